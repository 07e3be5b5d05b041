-- Stored queries of the bill of materials: totals per project and layer. The program filters
-- each of them on codProgetto and codLayer. Kind codes that mean "none" (-1 or 0) are left
-- out where the kind is an optional accessory; every unit has a controller (SuperMaster -1
-- is the controller of an ordinary indoor unit, 0 to 3 a super-master type).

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

-- Drawing units per metre of a layer, by its unit of measure (0 mm, 1 cm, 2 m; a layer
-- whose unit is not chosen yet draws in metres).
CREATE VIEW qrScalaLayer AS
    SELECT codProgetto, codLayer,
           MAX(CASE UMSelected WHEN 0 THEN 1000.0 WHEN 1 THEN 100.0 ELSE 1.0 END) AS UnitaPerMetro
    FROM Layers
    GROUP BY codProgetto, codLayer;

-- Cable lengths in metres by cable code: the networks store their lengths in drawing units.
-- The second partial length is the allowance for the connections at the units: one metre
-- per terminal.
CREATE VIEW qrCaviCB AS
    SELECT r.codProgetto AS codProgetto, r.codLayer AS codLayer, r.KindOfCable AS KindOfCable,
           SUM(r.LungRete) / COALESCE(s.UnitaPerMetro, 1.0) AS SommaDiLungRete,
           SUM(r.NTerminali) * 1.0 AS SommaDiLungRete1
    FROM RetiCB r
    LEFT JOIN qrScalaLayer s ON s.codProgetto = r.codProgetto AND s.codLayer = r.codLayer
    WHERE r.KindOfCable <> '-'
    GROUP BY r.codProgetto, r.codLayer, r.KindOfCable;

CREATE VIEW qrCaviTL AS
    SELECT r.codProgetto AS codProgetto, r.codLayer AS codLayer, r.KindOfCable AS KindOfCable,
           SUM(r.LungRete) / COALESCE(s.UnitaPerMetro, 1.0) AS SommaDiLungRete,
           SUM(r.NTerminali) * 1.0 AS SommaDiLungRete1
    FROM RetiTL r
    LEFT JOIN qrScalaLayer s ON s.codProgetto = r.codProgetto AND s.codLayer = r.codLayer
    WHERE r.KindOfCable <> '-'
    GROUP BY r.codProgetto, r.codLayer, r.KindOfCable;
