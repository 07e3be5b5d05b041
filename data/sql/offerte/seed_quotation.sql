-- SAMPLE DATA: fixed notes of the economic summary and one quotation, written for this
-- installation. Codes are placeholders; the quotation key is project-layer-outdoor unit.

INSERT INTO NoteFisse_1 (IDParagrafo) VALUES ('NOTA-INTRO');
INSERT INTO NoteFisse_2 (IDParagrafo) VALUES ('NOTA-UE');
INSERT INTO NoteFisse_3 (IDParagrafo) VALUES ('NOTA-UI');
INSERT INTO NoteFisse_4 (IDParagrafo) VALUES ('NOTA-COND'), ('NOTA-TRASP');

INSERT INTO Offerte (Offerta, Off, Descrizione, TotaleListino) VALUES
    ('DEMO-PT-UE01', 'A', 'Offerta di esempio', 0);
INSERT INTO Posizioni (Offerta, Posizione, COD, codDescr, codScheda, TipoUnita, Quant, ListinoMaK) VALUES
    ('DEMO-PT-UE01', '001', 'MOD-A020', 'DM01', 'SCH01', 0, 1, 9800),
    ('DEMO-PT-UE01', '002', 'FC-200', 'FC200', '', 1, 6, 2940);
INSERT INTO PosizioniAcc (offerta, Posizione, CodMak, codDescr, Quant, Listino) VALUES
    ('DEMO-PT-UE01', '001', 'SV01', 'SV01', 1, 120),
    ('DEMO-PT-UE01', '002', 'TA01', 'TA01', 6, 540);
