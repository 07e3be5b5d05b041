-- Machine catalogue Archivi/Refrigeratori.mdb: the refrigerating machines with their series,
-- descriptions by language, sound data of each model and the attenuation spectra.

CREATE TABLE Serie (
    CodSerie    TEXT(20) PRIMARY KEY COLLATE NOCASE,
    codDescr    TEXT(20) COLLATE NOCASE,
    Descrizione TEXT(255)
);

-- One row per machine size.
CREATE TABLE Macchine (
    codMacchina        LONG PRIMARY KEY,
    CodSerie           TEXT(20) COLLATE NOCASE,
    codModello         TEXT(30) COLLATE NOCASE,
    Taglia             TEXT(20) COLLATE NOCASE,
    codScheda          TEXT(20) COLLATE NOCASE,
    codSchedaCat       TEXT(20) COLLATE NOCASE,
    PotenzaFrigorifera SINGLE,
    PotenzaAssorbita   SINGLE,
    EER                SINGLE,
    Peso               SINGLE
);

CREATE TABLE Macchine_ml (
    codMacchina LONG NOT NULL,
    codLingua   SHORT NOT NULL,
    Descrizione TEXT(255),
    PRIMARY KEY (codMacchina, codLingua)
);

-- Sound powers of a model, each with the attenuation spectrum that applies to it.
CREATE TABLE Modelli (
    CodModello      TEXT(30) PRIMARY KEY COLLATE NOCASE,
    PotSonora       SINGLE,
    CodAbbattimento TEXT(20) COLLATE NOCASE,
    PotSonTRatRipr  SINGLE,
    CodAbbRipr      TEXT(20) COLLATE NOCASE,
    PotSonTRatMand  SINGLE,
    CodAbbMand      TEXT(20) COLLATE NOCASE
);

-- Attenuation of each octave band, named by its centre frequency in hertz.
CREATE TABLE Abbattimenti (
    codAbbattimento TEXT(20) PRIMARY KEY COLLATE NOCASE,
    "63" SINGLE, "125" SINGLE, "250" SINGLE, "500" SINGLE,
    "1000" SINGLE, "2000" SINGLE, "4000" SINGLE, "8000" SINGLE
);

-- Every machine with its series' description code, its Italian description and the sound
-- data of its model: source 2 of the data sheets.
CREATE VIEW qrMacchine AS
SELECT Macchine.codMacchina, Macchine.CodSerie, Macchine.codModello, Macchine.Taglia,
       Macchine.codScheda, Macchine.codSchedaCat, Macchine.PotenzaFrigorifera,
       Macchine.PotenzaAssorbita, Macchine.EER, Macchine.Peso,
       Serie.codDescr, Macchine_ml.Descrizione,
       Modelli.PotSonora, Modelli.PotSonTRatRipr, Modelli.PotSonTRatMand
FROM Macchine
     INNER JOIN Serie ON Macchine.CodSerie = Serie.CodSerie
     LEFT JOIN Macchine_ml ON Macchine_ml.codMacchina = Macchine.codMacchina
                          AND Macchine_ml.codLingua = 0
     LEFT JOIN Modelli ON Modelli.CodModello = Macchine.codModello;
