-- SAMPLE DATA: messages shown when stored data are missing or damaged, or an input is
-- refused, in Italian (Lingua 0) and English (Lingua 1). %1 and %2 are filled in by the program.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('ROB01', 0, 'L''archivio dei progetti manca o è danneggiato: i progetti non possono essere letti. Nessun dato è stato modificato.'),
    ('ROB01', 1, 'The project database is missing or damaged: the projects cannot be read. No data have been changed.'),
    ('ROB02', 0, 'L''archivio dei dati climatici manca o è danneggiato: nazioni e località non sono disponibili.'),
    ('ROB02', 1, 'The climate database is missing or damaged: countries and localities are not available.'),
    ('ROB03', 0, 'Il comando non è stato eseguito: i dati sono rimasti come erano.'),
    ('ROB03', 1, 'The command was not carried out: the data are left as they were.');

INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('ROB04', 0, 'Il layer %1 ha %2 unità, ma un layer ne contiene al massimo %3: il progetto non è stato importato.'),
    ('ROB04', 1, 'Layer %1 has %2 units, but a layer holds at most %3: the project has not been imported.');

INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('ROB05', 0, 'L''altezza del layer deve essere un numero da 0 a 1000 con al più 4 decimali, per esempio 2,7. Il layer non è stato salvato.'),
    ('ROB05', 1, 'The layer height must be a number from 0 to 1000 with at most 4 decimals, for example 2.7. The layer has not been saved.'),
    ('ROB06', 0, 'La descrizione del layer può avere al massimo 255 caratteri. Il layer non è stato salvato.'),
    ('ROB06', 1, 'The layer description can have at most 255 characters. The layer has not been saved.');

INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('ROB07', 0, 'Il programma è già aperto sui dati di questa cartella (i suoi progetti o archivi, anche raggiunti da un''altra cartella): si possono usare da un solo programma alla volta. Nessun dato è stato modificato.'),
    ('ROB07', 1, 'The program is already running on the data of this folder (its projects or archives, also when reached from another folder): only one program at a time can use them. No data have been changed.'),
    ('ROB08', 0, 'L''archivio dei progetti non si è potuto scrivere: il disco può essere pieno o la cartella di sola lettura. Nessun dato è stato modificato.'),
    ('ROB08', 1, 'The project database could not be written: the disk may be full or the folder read-only. No data have been changed.');
