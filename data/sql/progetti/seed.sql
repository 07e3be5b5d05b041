-- SAMPLE DATA: network limits and cable kinds written for this installation. They are not
-- taken from any equipment maker's documentation; replace them with the real values.
-- The Progetti table is left empty on purpose: a fresh installation has no project.

INSERT INTO LinitiReti (MaxLReteTL, MaxLReteCB, MaxLReteRS485,
                        MaxSlaveCB_CA, MaxSlaveCB_CH, MaxMasterCB_CA, MaxMasterCB_CH,
                        MaxUICB_CA, MaxUICB_CH, MaxUICB_PC_MB, MaxUICB_PC_Mc, MaxUICB_mA)
VALUES (30, 800, 1000, 15, 15, 32, 32, 64, 64, 32, 207, 99);

-- Network types as the networks store them: "C-Bus" (also "C-BUS"; names compare without
-- case), "RS485" and "t-LAN".
INSERT INTO KindOfCable (Rete, Lmax, Cavo) VALUES
    ('C-Bus', 100, 'CB2X050'),
    ('C-Bus', 400, 'CB2X075'),
    ('C-Bus', 800, 'CB2X100'),
    ('RS485', 300, 'RS2X050'),
    ('RS485', 600, 'RS2X075'),
    ('RS485', 1000, 'RS2X100'),
    ('t-LAN', 10, 'TL3X050'),
    ('t-LAN', 20, 'TL3X075'),
    ('t-LAN', 30, 'TL3X100');
