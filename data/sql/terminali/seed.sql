-- SAMPLE DATA: the four super-master types, in the order of their SuperMaster value:
-- 0 C-Bus master for chillers, 1 C-Bus master for air handling, 2 supervisor PC (RS485),
-- 3 RS485 interface module. Each name is also the type key of its catalogue entries in
-- Archivi/SuperMaster.mdb.
INSERT INTO SuperMaster (Descrizione) VALUES
    ('SM-CH Chiller'),
    ('SM-CA Air'),
    ('SM-PC Supervisor'),
    ('SM-MA Module');
