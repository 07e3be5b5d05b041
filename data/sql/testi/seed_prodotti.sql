-- SAMPLE DATA: a few product descriptions and fluids, in Italian (Lingua 0) and English
-- (Lingua 1). Product codes are placeholders, not real catalogue codes.

INSERT INTO Prodotti (CodDescr, Lingua, DescrizioneSTD, DescrizioneRidotta) VALUES
    ('CB2X050', 0, 'Cavo bus schermato 2x0,50 mm²', 'Cavo C-Bus 2x0,50'),
    ('CB2X050', 1, 'Shielded bus cable 2x0.50 mm²', 'C-Bus cable 2x0.50'),
    ('CB2X075', 0, 'Cavo bus schermato 2x0,75 mm²', 'Cavo C-Bus 2x0,75'),
    ('CB2X075', 1, 'Shielded bus cable 2x0.75 mm²', 'C-Bus cable 2x0.75'),
    ('TL3X050', 0, 'Cavo t-LAN 3x0,50 mm²', 'Cavo t-LAN 3x0,50'),
    ('TL3X050', 1, 't-LAN cable 3x0.50 mm²', 't-LAN cable 3x0.50'),
    ('SCCB01', 0, 'Scheda seriale C-Bus per unità interna', 'Scheda seriale C-Bus'),
    ('SCCB01', 1, 'C-Bus serial card for indoor unit', 'C-Bus serial card'),
    ('SC48501', 0, 'Scheda seriale RS485 per unità interna', 'Scheda seriale RS485'),
    ('SC48501', 1, 'RS485 serial card for indoor unit', 'RS485 serial card'),
    ('SV01', 0, 'Scheda comando valvole', 'Scheda valvole'),
    ('SV01', 1, 'Valve control board', 'Valve board'),
    ('TA01', 0, 'Terminale ambiente da incasso', 'Terminale incasso'),
    ('TA01', 1, 'Wall-mounted room terminal', 'Wall terminal'),
    ('SN01', 0, 'Sonda di temperatura acqua', 'Sonda acqua'),
    ('SN01', 1, 'Water temperature probe', 'Water probe');

INSERT INTO Fluidi (Fluido, Lingua, codice) VALUES
    ('Acqua', 0, 1),
    ('Water', 1, 1),
    ('Acqua glicolata 20%', 0, 2),
    ('Water with 20% glycol', 1, 2);

INSERT INTO LinguaDiStampa (LinguaDiStampa) VALUES (0);
