-- SAMPLE DATA: one customer written for this installation.
INSERT INTO Clienti (Offerta, RagioneSociale, Indirizzo, Citta, Telefono) VALUES
    ('DEMO-PT-UE01', 'Cliente di esempio S.r.l.', 'Via Esempio 1', 'Padova', '000 000000');
