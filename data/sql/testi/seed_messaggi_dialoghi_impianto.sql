-- SAMPLE DATA: messages of the plant dialogs (indoor unit, super master, pipe lengths).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('UE01', 0, 'Scegliere il tipo di super master.'),
    ('UE01', 1, 'Choose the super-master type.');
-- The plant wizard and the plant it makes.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('WIZ01', 0, 'Il numero di fan coil deve essere almeno 1.'),
    ('WIZ01', 1, 'The number of fan coils must be at least 1.'),
    ('WIZ02', 0, 'Il numero di locali o zone deve essere almeno 1 e non superiore al numero di fan coil.'),
    ('WIZ02', 1, 'The number of rooms or zones must be at least 1 and no more than the number of fan coils.'),
    ('WIZ03', 0, 'L''impianto non ha superato la verifica delle reti (vedere il rapporto): il layer non viene creato.'),
    ('WIZ03', 1, 'The plant did not pass the network check (see the report): the layer is not created.');
