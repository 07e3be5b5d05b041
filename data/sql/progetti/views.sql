-- Stored queries of the project store. The program adds its own filter on codProgetto and
-- codLayer (and the order) to each of them.

-- Nodes of the wiring diagram: units on a C-Bus/RS485 network, units on a t-LAN.
CREATE VIEW qrCB AS
    SELECT * FROM UInterne WHERE IDCanBus <> '-';
CREATE VIEW qrTL AS
    SELECT * FROM UInterne WHERE IDT_Lan <> '-';
