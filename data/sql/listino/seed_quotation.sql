-- SAMPLE DATA: prices of the fixed notes and machines of the sample quotation, written for
-- this installation (placeholders, not real prices). A note priced 0 prints without amount.
INSERT OR IGNORE INTO Listino (CodiceProdotto, Prezzo) VALUES
    ('NOTA-INTRO', 0),
    ('NOTA-UE', 0),
    ('NOTA-UI', 0),
    ('NOTA-COND', 0),
    ('NOTA-TRASP', 350.00),
    ('MOD-A020', 9800.00),
    ('MOD-A030', 12400.00),
    ('MOD-B040', 15900.00),
    ('FC-200', 490.00);
