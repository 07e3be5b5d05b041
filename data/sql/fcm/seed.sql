-- SAMPLE DATA: fan-coil models written for this installation (not a real product range).
-- Descriptions carry the Italian and the English text.
INSERT INTO FCM (FCM, TipFC, PfDef, PsDef, PtDef) VALUES
    ('FCW-20', 'Ventilconvettore a parete / Wall-mounted fan coil', 1.8, 1.4, 2.2),
    ('FCW-30', 'Ventilconvettore a parete / Wall-mounted fan coil', 2.7, 2.0, 3.3),
    ('FCP-25', 'Ventilconvettore a pavimento / Floor-standing fan coil', 2.3, 1.7, 2.9),
    ('FCP-40', 'Ventilconvettore a pavimento / Floor-standing fan coil', 3.8, 2.8, 4.6),
    ('FCC-35', 'Cassetta 4 vie 600x600 / 4-way cassette 600x600', 3.4, 2.5, 4.1),
    ('FCC-60', 'Cassetta 4 vie 840x840 / 4-way cassette 840x840', 5.9, 4.3, 7.0),
    ('FCD-50', 'Canalizzabile / Ducted fan coil', 4.9, 3.6, 5.8),
    ('FCD-80', 'Canalizzabile alta prevalenza / High-pressure ducted fan coil', 7.8, 5.7, 9.2);
