-- Super-master catalogue Archivi/SuperMaster.mdb: the entries of every super-master type in one
-- table, Tipo naming the type as Archivi/Terminali.mdb lists it. The dialog lists the entries of
-- one type in their order (ID). The program only reads it.
CREATE TABLE Catalogo (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    Tipo   TEXT(50) NOT NULL COLLATE NOCASE,
    Cod    TEXT(50) NOT NULL COLLATE NOCASE,
    c1     TEXT(255),
    c2     TEXT(255),
    c3     TEXT(255),
    c4     TEXT(255),
    Prezzo SINGLE
);
CREATE INDEX CatalogoTipo ON Catalogo (Tipo, ID);
