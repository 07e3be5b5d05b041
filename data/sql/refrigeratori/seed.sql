-- SAMPLE DATA: a small machine catalogue written for this installation. Codes, sizes and
-- values are placeholders, not real machines.

INSERT INTO Serie (CodSerie, codDescr, Descrizione) VALUES
    ('SRA', 'DM01', 'Serie A - refrigeratori aria/acqua (esempio)'),
    ('SRB', 'DM02', 'Serie B - pompe di calore (esempio)');

INSERT INTO Macchine (codMacchina, CodSerie, codModello, Taglia, codScheda, codSchedaCat, PotenzaFrigorifera, PotenzaAssorbita, EER, Peso) VALUES
    (1, 'SRA', 'MOD-A020', '020', 'SCH01', 'CAT01', 20.5, 7.1, 2.89, 180),
    (2, 'SRA', 'MOD-A030', '030', 'SCH01', 'CAT01', 30.2, 10.4, 2.90, 240),
    (3, 'SRB', 'MOD-B040', '040', 'SCH01', 'CAT01', 41.0, 13.9, -100, 310);

INSERT INTO Macchine_ml (codMacchina, codLingua, Descrizione) VALUES
    (1, 0, 'Refrigeratore esempio A 020'), (1, 1, 'Sample chiller A 020'),
    (2, 0, 'Refrigeratore esempio A 030'), (2, 1, 'Sample chiller A 030'),
    (3, 0, 'Pompa di calore esempio B 040'), (3, 1, 'Sample heat pump B 040');

INSERT INTO Modelli (CodModello, PotSonora, CodAbbattimento, PotSonTRatRipr, CodAbbRipr, PotSonTRatMand, CodAbbMand) VALUES
    ('MOD-A020', 78, 'AB01', 74, 'AB02', 72, 'AB02'),
    ('MOD-A030', 81, 'AB01', 77, 'AB02', 75, 'AB02'),
    ('MOD-B040', 84, 'AB01', 80, 'AB02', 78, 'AB02');

INSERT INTO Abbattimenti (codAbbattimento, "63", "125", "250", "500", "1000", "2000", "4000", "8000") VALUES
    ('AB01', 16, 12, 8, 4, 0, 2, 6, 12),
    ('AB02', 18, 14, 10, 6, 2, 4, 8, 14);
