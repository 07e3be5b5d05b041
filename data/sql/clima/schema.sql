-- Climate database Localita/DatiClimatici.mdb: countries, their localities and the
-- climate rows of each locality. The program only reads it.

CREATE TABLE Country (
    Paese               TEXT(50) NOT NULL COLLATE NOCASE,
    MeseInizioOraLegale SHORT,
    MeseFineOraLegale   SHORT,
    EUCO2               SINGLE,
    PRIMARY KEY (Paese)
);

CREATE TABLE Localita (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Sigla       TEXT(10) COLLATE NOCASE,
    Nazione     TEXT(50) NOT NULL COLLATE NOCASE REFERENCES Country (Paese),
    Localita    TEXT(100) NOT NULL COLLATE NOCASE,
    Altitudine  SHORT,
    Latitudine  TEXT(20) COLLATE NOCASE,
    Longitudine TEXT(20) COLLATE NOCASE,
    UNIQUE (Nazione, Localita)
);

-- Per locality: months 1 to 12, then row 13 with the summer design values (TMax, UMax)
-- and row 14 with the winter design values (TMin, UMax). The reader takes the design
-- rows by position in Mese order, so 13 and 14 must stay the two highest values.
CREATE TABLE DatiClimatici (
    Nazione    TEXT(50) NOT NULL COLLATE NOCASE,
    Localita   TEXT(100) NOT NULL COLLATE NOCASE,
    Mese       SINGLE NOT NULL,
    TMed       SINGLE,
    TMax       SINGLE,
    TMin       SINGLE,
    ET         SINGLE,
    UMin       SINGLE,
    UMax       SINGLE,
    Dur        SHORT,
    Hbh        SINGLE,
    Correttivo SINGLE,
    PRIMARY KEY (Nazione, Localita, Mese),
    FOREIGN KEY (Nazione, Localita) REFERENCES Localita (Nazione, Localita)
);

-- Room-use categories (read as "select * from DestinazioniUso order by Destinazione").
CREATE TABLE DestinazioniUso (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Destinazione TEXT(100) NOT NULL COLLATE NOCASE
);
