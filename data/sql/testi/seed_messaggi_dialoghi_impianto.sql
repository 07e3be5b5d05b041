-- SAMPLE DATA: messages of the plant dialogs (indoor unit, super master, pipe lengths).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('UE01', 0, 'Scegliere il tipo di super master.'),
    ('UE01', 1, 'Choose the super-master type.');
