-- SAMPLE DATA: messages of the bill of materials and its report, in Italian (Lingua 0) and
-- English (Lingua 1).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('BOM01', 0, 'Impossibile preparare la distinta materiali; il report precedente resta com''era.'),
    ('BOM01', 1, 'The bill of materials could not be prepared; the previous report is left as it was.'),
    ('BOM02', 0, 'Impossibile mostrare il report della distinta materiali.'),
    ('BOM02', 1, 'The bill-of-materials report could not be shown.'),
    ('BOM03', 0, 'Impossibile leggere i dati del report della distinta materiali: un archivio manca o è danneggiato.'),
    ('BOM03', 1, 'The data of the bill-of-materials report could not be read: a database is missing or damaged.'),
    ('BOM04', 0, 'Impossibile avviare la stampante.'),
    ('BOM04', 1, 'The printer could not be started.'),
    ('BOM05', 0, 'Impossibile scrivere il file PDF.'),
    ('BOM05', 1, 'The PDF file could not be written.');
