-- Stored queries of the project store. The program adds its own filter on codProgetto and
-- codLayer (and the order) to each of them.

-- Totals of the bill of materials, per project and layer. Kind codes that mean "none"
-- (-1 or 0) are left out where the kind is an optional accessory.
CREATE VIEW qrControllore AS
    SELECT codProgetto, codLayer, SuperMaster,
           MAX(Prezzo) AS Prezzo,
           MAX(C1) AS MaxDiC1,
           COUNT(IDComponente) AS ConteggioDiIDComponente
    FROM UInterne
    GROUP BY codProgetto, codLayer, SuperMaster;

CREATE VIEW qrComunicazione AS
    SELECT codProgetto, codLayer, SerialCard, COUNT(*) AS SommaDiQta
    FROM UInterne WHERE SerialCard > 0
    GROUP BY codProgetto, codLayer, SerialCard;

CREATE VIEW qrInterface AS
    SELECT codProgetto, codLayer, Interface, COUNT(*) AS SommaDiQta
    FROM UInterne WHERE Interface > 0
    GROUP BY codProgetto, codLayer, Interface;

CREATE VIEW qrSchedeValvole AS
    SELECT codProgetto, codLayer, SV, COUNT(*) AS SommaDiQta
    FROM UInterne WHERE SV > 0
    GROUP BY codProgetto, codLayer, SV;

CREATE VIEW qrCTB AS
    SELECT codProgetto, codLayer, SUM(NumeroSonde) AS SommaDiNumeroSonde
    FROM UInterne
    GROUP BY codProgetto, codLayer;

-- Cable lengths by cable code. The second partial length is the allowance for the
-- connections at the units: one metre per terminal.
CREATE VIEW qrCaviCB AS
    SELECT codProgetto, codLayer, KindOfCable,
           SUM(LungRete) AS SommaDiLungRete,
           SUM(NTerminali) * 1.0 AS SommaDiLungRete1
    FROM RetiCB WHERE KindOfCable <> '-'
    GROUP BY codProgetto, codLayer, KindOfCable;

CREATE VIEW qrCaviTL AS
    SELECT codProgetto, codLayer, KindOfCable,
           SUM(LungRete) AS SommaDiLungRete,
           SUM(NTerminali) * 1.0 AS SommaDiLungRete1
    FROM RetiTL WHERE KindOfCable <> '-'
    GROUP BY codProgetto, codLayer, KindOfCable;
