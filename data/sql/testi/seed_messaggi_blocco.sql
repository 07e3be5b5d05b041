-- SAMPLE DATA: the notice shown at start-up when no lock can be made in the data folder, in
-- Italian (Lingua 0) and English (Lingua 1).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('BLC01', 0, 'Nella cartella dei dati non si può creare il file di blocco (la cartella non è scrivibile): il programma parte, ma un secondo programma aperto sulla stessa cartella non verrebbe fermato.'),
    ('BLC01', 1, 'No lock file can be made in the data folder (the folder cannot be written): the program starts, but a second program opened on the same folder would not be stopped.');
