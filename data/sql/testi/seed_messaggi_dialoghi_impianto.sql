-- SAMPLE DATA: messages of the plant dialogs (indoor unit, super master, pipe lengths).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('UE01', 0, 'Scegliere il tipo di super master.'),
    ('UE01', 1, 'Choose the super-master type.');
-- The plant wizard and the plant it makes.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('WIZ01', 0, 'Il numero di fan coil deve essere un numero intero da 1 a 2000, per esempio 12.'),
    ('WIZ01', 1, 'The number of fan coils must be a whole number from 1 to 2000, for example 12.'),
    ('WIZ02', 0, 'Il numero di locali o zone deve essere un numero intero almeno 1 e non superiore al numero di fan coil.'),
    ('WIZ02', 1, 'The number of rooms or zones must be a whole number of at least 1 and no more than the number of fan coils.'),
    ('WIZ03', 0, 'L''impianto non ha superato la verifica delle reti (vedere il rapporto): il layer non viene creato.'),
    ('WIZ03', 1, 'The plant did not pass the network check (see the report): the layer is not created.');
