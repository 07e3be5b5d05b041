-- SAMPLE DATA: messages of the plan window in Italian (Lingua 0) and English (Lingua 1).
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('DWG01', 0, 'Come sfondo si possono usare solo disegni DXF: salvare il disegno in formato DXF e importarlo di nuovo.'),
    ('DWG01', 1, 'Only DXF drawings can be used as a background: save the drawing as DXF and import it again.'),
    ('DWG02', 0, 'Il disegno non contiene nulla da mostrare come sfondo: lo sfondo è rimasto com''era.'),
    ('DWG02', 1, 'The drawing holds nothing to show as a background: the background is left as it was.'),
    -- The open dialog's filter for any file, beside the DXF drawings.
    ('DWG03', 0, 'Tutti i file (*)'),
    ('DWG03', 1, 'All files (*)');
-- Prompts of the network drawing.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('NET01', 0, 'Selezionare l''unità DI PARTENZA'),
    ('NET01', 1, 'Select the STARTING unit'),
    ('NET02', 0, 'Selezionare l''unità successiva'),
    ('NET02', 1, 'Select the next unit');
-- Told in the message line when text is typed where a point of the drawing is asked for.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('PNT01', 0, 'Qui si indica un punto del disegno: clic sul punto (Invio: il punto sotto il cursore; Esc o tasto destro: fine). Il testo scritto non è stato preso.'),
    ('PNT01', 1, 'A point of the drawing is asked for here: click on it (Enter: the point under the cursor; Esc or right click: end). The text typed was not taken.');
