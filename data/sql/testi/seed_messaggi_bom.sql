-- SAMPLE DATA: messages of the bill of materials and its report, in Italian (Lingua 0) and
-- English (Lingua 1).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('BOM01', 0, 'Impossibile preparare la distinta materiali; il report precedente resta com''era.'),
    ('BOM01', 1, 'The bill of materials could not be prepared; the previous report is left as it was.'),
    ('BOM02', 0, 'Impossibile mostrare il report della distinta materiali.'),
    ('BOM02', 1, 'The bill-of-materials report could not be shown.');
