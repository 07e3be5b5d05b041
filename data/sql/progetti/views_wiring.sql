-- Stored queries of the wiring diagram. The program adds its filter on codProgetto and
-- codLayer and its order (posCB, posTL) to each of them.

-- Nodes of the C-Bus and RS485 networks: the units on such a network.
CREATE VIEW qrCB AS
    SELECT ID, codProgetto, codLayer, IDComponente, Bit, CodProdotto, Tipologia,
           IDCanBus, IDT_Lan, CTB, RE, SV, MyAddress, MyFatherAddress, Interface,
           SuperMaster, SerialCard, posCB, posTL
    FROM UInterne WHERE IDCanBus <> '-';

-- Nodes of the t-LAN networks: the units on a t-LAN.
CREATE VIEW qrTL AS
    SELECT ID, codProgetto, codLayer, IDComponente, Bit, CodProdotto, Tipologia,
           IDCanBus, IDT_Lan, CTB, RE, SV, MyAddress, MyFatherAddress, Interface,
           SuperMaster, SerialCard, posCB, posTL
    FROM UInterne WHERE IDT_Lan <> '-';
