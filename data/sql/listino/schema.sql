-- Price-list database Archivi/Listino.mdb: the price of every product code, and for each
-- component kind of a layer the product codes it is made of. The program only reads it.

-- One price per product code.
CREATE TABLE Listino (
    CodiceProdotto TEXT(50) NOT NULL COLLATE NOCASE,
    Prezzo         CURRENCY,
    PRIMARY KEY (CodiceProdotto)
);

-- Code tables: the product codes of one component kind, one row per code; several rows
-- with the same ID give several codes, listed in the order of their rows (Riga).
-- Controllers, by the unit's SuperMaster value (-1 the controller of an ordinary indoor
-- unit, 0 to 3 the super-master types).
CREATE TABLE Controllori (
    Riga   INTEGER PRIMARY KEY AUTOINCREMENT,
    ID     SHORT NOT NULL,
    Codice TEXT(50) NOT NULL COLLATE NOCASE
);
CREATE INDEX Controllori_ID ON Controllori (ID);

-- Communication cards, by the unit's SerialCard value (2 C-Bus, 3 RS485).
CREATE TABLE Comunicazione (
    Riga   INTEGER PRIMARY KEY AUTOINCREMENT,
    ID     SHORT NOT NULL,
    Codice TEXT(50) NOT NULL COLLATE NOCASE
);
CREATE INDEX Comunicazione_ID ON Comunicazione (ID);

-- User interfaces, by the unit's Interface value (1 standard, 2 type T, 3 type M).
CREATE TABLE InterfacceUtente (
    Riga   INTEGER PRIMARY KEY AUTOINCREMENT,
    ID     SHORT NOT NULL,
    Codice TEXT(50) NOT NULL COLLATE NOCASE
);
CREATE INDEX InterfacceUtente_ID ON InterfacceUtente (ID);

-- Valve boards, by the unit's SV value (1 one valve, 2 two valves).
CREATE TABLE Opzioni (
    Riga   INTEGER PRIMARY KEY AUTOINCREMENT,
    ID     SHORT NOT NULL,
    Codice TEXT(50) NOT NULL COLLATE NOCASE
);
CREATE INDEX Opzioni_ID ON Opzioni (ID);

-- Probes: the codes of ID 1 are the probes of every layer.
CREATE TABLE Sensori (
    Riga   INTEGER PRIMARY KEY AUTOINCREMENT,
    ID     SHORT NOT NULL,
    Codice TEXT(50) NOT NULL COLLATE NOCASE
);
CREATE INDEX Sensori_ID ON Sensori (ID);
