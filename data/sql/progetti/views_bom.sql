-- Stored queries of the bill of materials: totals per project and layer. The program filters
-- each of them on codProgetto and codLayer. Kind codes that mean "none" (-1 or 0) are left
-- out where the kind is an optional accessory; every unit has a controller (SuperMaster -1
-- is the controller of an ordinary indoor unit, 0 to 3 a super-master type).

-- Super masters of one type are products of their own catalogue with their own prices and
-- descriptions: one line per price and description, so that each line is billed at its own.
CREATE VIEW qrControllore AS
    SELECT codProgetto, codLayer, SuperMaster,
           Prezzo,
           MAX(C1) AS MaxDiC1,
           COUNT(IDComponente) AS ConteggioDiIDComponente
    FROM UInterne
    GROUP BY codProgetto, codLayer, SuperMaster, Prezzo, C1;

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

-- Cable lengths in metres by cable code (the networks store their lengths in metres).
-- The second partial length is the allowance for the connections at the units: one metre
-- per terminal. A network with no cable to buy counts nowhere, its allowance included: one of
-- no length (a single unit, never drawn, keeps an empty code) or one whose cable has no code
-- ('-' when no cable is long enough, empty or none when none was chosen).
CREATE VIEW qrCaviCB AS
    SELECT r.codProgetto AS codProgetto, r.codLayer AS codLayer, r.KindOfCable AS KindOfCable,
           SUM(r.LungRete) * 1.0 AS SommaDiLungRete,
           SUM(r.NTerminali) * 1.0 AS SommaDiLungRete1
    FROM RetiCB r
    WHERE r.LungRete > 0 AND TRIM(r.KindOfCable) NOT IN ('', '-')
    GROUP BY r.codProgetto, r.codLayer, r.KindOfCable;

CREATE VIEW qrCaviTL AS
    SELECT r.codProgetto AS codProgetto, r.codLayer AS codLayer, r.KindOfCable AS KindOfCable,
           SUM(r.LungRete) * 1.0 AS SommaDiLungRete,
           SUM(r.NTerminali) * 1.0 AS SommaDiLungRete1
    FROM RetiTL r
    WHERE r.LungRete > 0 AND TRIM(r.KindOfCable) NOT IN ('', '-')
    GROUP BY r.codProgetto, r.codLayer, r.KindOfCable;
