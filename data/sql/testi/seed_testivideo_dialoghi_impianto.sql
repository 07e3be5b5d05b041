-- SAMPLE DATA: window texts of the plant dialogs added to their rows.
-- The C-Bus information box labels its terminal count with a key of its own (d5).
UPDATE TestiVideo SET d5 = 'Terminali [N°]: ' WHERE Lingua = 0 AND Form = 'frmRetiCB';
UPDATE TestiVideo SET d5 = 'Terminals [N°]: ' WHERE Lingua = 1 AND Form = 'frmRetiCB';
