-- Report work database Archivi/Offerte.mdb, bill-of-materials part: the three work tables
-- that the bill of materials rewrites before every printed report and that the report reads.
-- Nothing else reads or writes them. (The quotation tables of this database are in files of
-- their own.)

-- One row per product code listed.
CREATE TABLE List (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    CodProdotto TEXT(50) COLLATE NOCASE,
    Prezzo      CURRENCY,
    Descr       TEXT(255),
    Qta         LONG
);

-- One row per cable code of a network kind: the length in metres.
CREATE TABLE Cavi (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    CodProdotto TEXT(50) COLLATE NOCASE,
    L           SINGLE
);

-- Exactly one row: the language of the report (0 Italian, 1 English).
CREATE TABLE Lingua (
    Lingua SHORT
);

-- Exactly one row: the language of the last report shown, as the report window records it
-- (here and not in the shipped texts database, which the program never writes).
CREATE TABLE LinguaDiStampa (
    LinguaDiStampa SHORT
);
