-- Quotation tables of Archivi/Offerte.mdb: quotations, their positions (one quoted unit each)
-- and accessories, the economic summary with its fixed notes and the stored queries it is
-- built from, and the print tables of the printed quotation.

CREATE TABLE Offerte (
    Offerta       TEXT(80) PRIMARY KEY COLLATE NOCASE,
    Off           TEXT(1),
    Descrizione   TEXT(255),
    Data          DATETIME,
    TotaleListino SINGLE
);

-- One quoted unit per row. TipoUnita: 0 outdoor unit (machine), 1 indoor unit.
CREATE TABLE Posizioni (
    Offerta    TEXT(80) NOT NULL COLLATE NOCASE,
    Posizione  TEXT(20) NOT NULL COLLATE NOCASE,
    COD        TEXT(30) COLLATE NOCASE,
    codDescr   TEXT(20) COLLATE NOCASE,
    codScheda  TEXT(20) COLLATE NOCASE,
    TipoUnita  SHORT DEFAULT 0,
    Quant      SHORT DEFAULT 1,
    ListinoMaK SINGLE DEFAULT 0,
    PRIMARY KEY (Offerta, Posizione)
);

-- Accessories of a position, from the price list.
CREATE TABLE PosizioniAcc (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    offerta   TEXT(80) NOT NULL COLLATE NOCASE,
    Posizione TEXT(20) NOT NULL COLLATE NOCASE,
    CodMak    TEXT(30) COLLATE NOCASE,
    codDescr  TEXT(30) COLLATE NOCASE,
    Quant     SHORT DEFAULT 1,
    Listino   SINGLE DEFAULT 0
);

-- Special accessories of a position, described by product code.
CREATE TABLE AccSpeciali (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    offerta   TEXT(80) NOT NULL COLLATE NOCASE,
    Posizione TEXT(20) NOT NULL COLLATE NOCASE,
    COD       TEXT(30) COLLATE NOCASE
);

-- Economic summary: one row per line, in ID order.
CREATE TABLE RiepEconomico (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    Offerta        TEXT(80) COLLATE NOCASE,
    CodProdotto    TEXT(30) COLLATE NOCASE,
    Descrizione    TEXT(255),
    Qta            SHORT,
    Listino        SINGLE,
    ScontoMak      SINGLE,
    Netto          SINGLE,
    CodDescrizione TEXT(30) COLLATE NOCASE,
    IDParagrafo    TEXT(30),
    Tipo           SHORT
);
CREATE INDEX RiepEconomico_Offerta ON RiepEconomico (Offerta);

CREATE TABLE IndicestampaEco (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Offerta TEXT(80) COLLATE NOCASE,
    Lingua  SHORT,
    Report  TEXT(30)
);

-- Fixed notes of the economic summary, four groups; IDParagrafo is a product code.
CREATE TABLE NoteFisse_1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDParagrafo TEXT(30) COLLATE NOCASE);
CREATE TABLE NoteFisse_2 (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDParagrafo TEXT(30) COLLATE NOCASE);
CREATE TABLE NoteFisse_3 (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDParagrafo TEXT(30) COLLATE NOCASE);
CREATE TABLE NoteFisse_4 (ID INTEGER PRIMARY KEY AUTOINCREMENT, IDParagrafo TEXT(30) COLLATE NOCASE);

-- Print tables of the printed quotation (one quotation at a time).
CREATE TABLE indiceStampa (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Offerta   TEXT(80) COLLATE NOCASE,
    Posizione TEXT(20) COLLATE NOCASE,
    Sezioni   TEXT(13),
    Report    TEXT(30),
    Lingua    SHORT
);
CREATE TABLE datiStampa (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Posizione    TEXT(20) COLLATE NOCASE,
    idx          TEXT(10),
    codParagrafo TEXT(30) COLLATE NOCASE,
    Lingua       SHORT,
    codSerie     TEXT(20) COLLATE NOCASE
);
CREATE TABLE DatiStampaAccessori (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    pos         TEXT(20) COLLATE NOCASE,
    Descrizione LONGTEXT
);
CREATE TABLE DatiPosEco (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    Posizione TEXT(20) COLLATE NOCASE,
    Importo   SINGLE
);
CREATE TABLE DescrizioneAccessoriStampa (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    pos         TEXT(20) COLLATE NOCASE,
    Par         TEXT(30),
    Descrizione LONGTEXT
);
