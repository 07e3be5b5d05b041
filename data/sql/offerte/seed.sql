-- SAMPLE DATA: the work tables start empty but for the report language (Italian).
INSERT INTO Lingua (Lingua) VALUES (0);
INSERT INTO LinguaDiStampa (LinguaDiStampa) VALUES (0);
