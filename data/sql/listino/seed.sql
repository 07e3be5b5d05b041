-- SAMPLE DATA: a price list and component code tables written for this installation. The
-- product codes and prices are placeholders, not a real catalogue or real prices; replace
-- them with the real price list before quoting.

INSERT INTO Listino (CodiceProdotto, Prezzo) VALUES
    ('CTRFC01', 86.00),
    ('SMA0001', 1250.00),
    ('SMB0001', 1480.00),
    ('SMC0001', 1720.00),
    ('SMC0002', 240.00),
    ('SMD0001', 2100.00),
    ('SCCB01', 38.50),
    ('SC48501', 42.00),
    ('TA01', 64.00),
    ('TLCD01', 79.90),
    ('TAQ01', 112.00),
    ('SV01', 27.50),
    ('SV02', 31.00),
    ('SN01', 12.40),
    ('CB2X050', 0.85),
    ('CB2X075', 1.10),
    ('CB2X100', 1.45),
    ('RS2X050', 0.80),
    ('RS2X075', 1.05),
    ('RS2X100', 1.40),
    ('TL3X050', 0.95),
    ('TL3X075', 1.20),
    ('TL3X100', 1.55);

INSERT INTO Controllori (ID, Codice) VALUES
    (-1, 'CTRFC01'),
    (0, 'SMA0001'),
    (1, 'SMB0001'),
    (2, 'SMC0001'),
    (2, 'SMC0002'),
    (3, 'SMD0001');

INSERT INTO Comunicazione (ID, Codice) VALUES
    (2, 'SCCB01'),
    (3, 'SC48501');

INSERT INTO InterfacceUtente (ID, Codice) VALUES
    (1, 'TA01'),
    (2, 'TLCD01'),
    (3, 'TAQ01');

INSERT INTO Opzioni (ID, Codice) VALUES
    (1, 'SV01'),
    (2, 'SV02');

INSERT INTO Sensori (ID, Codice) VALUES
    (1, 'SN01');
