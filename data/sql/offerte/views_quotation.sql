-- Stored queries the economic summary is built from: list-price and quantity totals per
-- quotation and product, for the outdoor units, their accessories, the indoor units and
-- theirs.

CREATE VIEW QR_riep_base AS
SELECT Offerta, COD AS CodModello, SUM(ListinoMaK) AS SommaDiListinoMak,
       SUM(Quant) AS SommaDiQuant, codDescr AS CodDescr
FROM Posizioni WHERE TipoUnita = 0
GROUP BY Offerta, COD, codDescr;

CREATE VIEW QR_riep_UI AS
SELECT Offerta, COD AS CodModello, SUM(ListinoMaK) AS SommaDiListinoMak,
       SUM(Quant) AS SommaDiQuant, codDescr AS CodDescr
FROM Posizioni WHERE TipoUnita = 1
GROUP BY Offerta, COD, codDescr;

CREATE VIEW QR_riep_AccessoriCV AS
SELECT PosizioniAcc.offerta AS Offerta, PosizioniAcc.CodMak AS CodMak,
       SUM(PosizioniAcc.Listino) AS SommaDiListino, SUM(PosizioniAcc.Quant) AS SommaDiQuant,
       PosizioniAcc.codDescr AS CodDescr
FROM PosizioniAcc INNER JOIN Posizioni
     ON Posizioni.Offerta = PosizioniAcc.offerta AND Posizioni.Posizione = PosizioniAcc.Posizione
WHERE Posizioni.TipoUnita = 0
GROUP BY PosizioniAcc.offerta, PosizioniAcc.CodMak, PosizioniAcc.codDescr;

CREATE VIEW QR_riep_AccessoriFC AS
SELECT PosizioniAcc.offerta AS Offerta, PosizioniAcc.CodMak AS CodMak,
       SUM(PosizioniAcc.Listino) AS SommaDiListino, SUM(PosizioniAcc.Quant) AS SommaDiQuant,
       PosizioniAcc.codDescr AS CodDescr
FROM PosizioniAcc INNER JOIN Posizioni
     ON Posizioni.Offerta = PosizioniAcc.offerta AND Posizioni.Posizione = PosizioniAcc.Posizione
WHERE Posizioni.TipoUnita = 1
GROUP BY PosizioniAcc.offerta, PosizioniAcc.CodMak, PosizioniAcc.codDescr;
