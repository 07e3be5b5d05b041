-- SAMPLE DATA: the message of the project window when a text is longer than its column, in
-- Italian (Lingua 0) and English (Lingua 1).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('LUN01', 0, 'Il nome del progetto, il cliente e il progettista possono avere al massimo 100 caratteri ciascuno. Il progetto non è stato salvato.'),
    ('LUN01', 1, 'The project name, the customer and the designer can have at most 100 characters each. The project has not been saved.');
