-- SAMPLE DATA: machine texts, quotation paragraphs and the descriptions of the quotation's
-- product codes, in Italian (Lingua 0) and English (Lingua 1), written for this installation.

INSERT OR IGNORE INTO DescrMak (codDescr, Lingua, Titolo, Descrizione1, Descrizione2, Descrizione3) VALUES
    ('DM01', 0, 'Refrigeratori serie A', 'Refrigeratore aria/acqua per installazione esterna.', 'Compressori scroll, ventilatori assiali.', 'Testo di esempio.'),
    ('DM01', 1, 'Series A chillers', 'Air-to-water chiller for outdoor installation.', 'Scroll compressors, axial fans.', 'Sample text.'),
    ('DM02', 0, 'Pompe di calore serie B', 'Pompa di calore reversibile aria/acqua.', 'Valvola a quattro vie.', 'Testo di esempio.'),
    ('DM02', 1, 'Series B heat pumps', 'Reversible air-to-water heat pump.', 'Four-way valve.', 'Sample text.');

INSERT OR IGNORE INTO testiMacchine (codDescr, Paragrafo, codParagrafo) VALUES
    ('DM01', 1, 'GF_DESCR_1'),
    ('DM01', 2, 'GF_DESCR_2'),
    ('DM02', 1, 'GF_DESCR_1');

INSERT OR IGNORE INTO Paragrafi (CodParagrafo, lingua, Descrizione) VALUES
    ('GF_DESCR_1', 0, 'Descrizione generale (testo di esempio).'),
    ('GF_DESCR_1', 1, 'General description (sample text).'),
    ('GF_DESCR_2', 0, 'Caratteristiche costruttive (testo di esempio).'),
    ('GF_DESCR_2', 1, 'Construction (sample text).'),
    ('GF_ACC_1', 0, 'Accessori'),
    ('GF_ACC_1', 1, 'Accessories');

INSERT OR IGNORE INTO Prodotti (CodDescr, Lingua, DescrizioneSTD, DescrizioneRidotta) VALUES
    ('NOTA-INTRO', 0, 'Premessa: offerta di esempio', 'Premessa'),
    ('NOTA-INTRO', 1, 'Foreword: sample quotation', 'Foreword'),
    ('NOTA-UE', 0, 'Unità esterna', 'Unità esterna'),
    ('NOTA-UE', 1, 'Outdoor unit', 'Outdoor unit'),
    ('NOTA-UI', 0, 'Unità interne', 'Unità interne'),
    ('NOTA-UI', 1, 'Indoor units', 'Indoor units'),
    ('NOTA-COND', 0, 'Condizioni di fornitura', 'Condizioni'),
    ('NOTA-COND', 1, 'Terms of supply', 'Terms'),
    ('NOTA-TRASP', 0, 'Trasporto escluso', 'Trasporto'),
    ('NOTA-TRASP', 1, 'Transport not included', 'Transport'),
    ('DM01', 0, 'Refrigeratore aria/acqua serie A', 'Refrigeratore A'),
    ('DM01', 1, 'Series A air-to-water chiller', 'Chiller A'),
    ('FC200', 0, 'Ventilconvettore FC 200 (esempio)', 'FC 200'),
    ('FC200', 1, 'FC 200 fan coil (sample)', 'FC 200');

INSERT OR IGNORE INTO TestiVideo (Lingua, Form, d1, d2, d3, d4, d5, d12, d13, d14, d120) VALUES
    (0, 'frmGestOfferta', 'Codice Prodotto', 'Serie', 'Qta', 'Sc.', 'Prezzo', 'Ricarica', 'Salva', 'Esci', 'Riepilogo economico'),
    (1, 'frmGestOfferta', 'Product code', 'Series', 'Qty', 'Disc.', 'Price', 'Reload', 'Save', 'Quit', 'Economic summary');

INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('OFF01', 0, 'Per il riepilogo economico serve un layer corrente con un''unità esterna corrente.'),
    ('OFF01', 1, 'The economic summary needs a current layer with a current outdoor unit.');
