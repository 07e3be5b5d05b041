-- Report database Archivi/Report.mdb: the work tables the machine data sheets are printed
-- from, the data-sheet templates (Schede) and the nominal data of the catalogue sizes. The
-- data-sheet builder rewrites the work tables; the templates and nominal data are shipped.

-- One row per machine of a comparative data sheet, with the report sections to print.
CREATE TABLE Macchina (
    ID                  INTEGER PRIMARY KEY AUTOINCREMENT,
    codMacchina         LONG,
    Lingua              SHORT,
    CodSerie            TEXT(20) COLLATE NOCASE,
    Descrizione         TEXT(255),
    codScheda           TEXT(20) COLLATE NOCASE,
    codSchedaCat        TEXT(20) COLLATE NOCASE,
    codDescr            TEXT(20) COLLATE NOCASE,
    FSevap              TEXT(50),
    FluidoEvap          TEXT(50),
    FScond              TEXT(50),
    FluidoCond          TEXT(50),
    FSrec               TEXT(50),
    FluidoRec           TEXT(50),
    codFluidoEvap       LONG,
    codFluidoCond       LONG,
    codFluidoRec        LONG,
    Titolo              TEXT(255),
    Descrizione1        LONGTEXT,
    Descrizione2        LONGTEXT,
    Descrizione3        LONGTEXT,
    Offerta             TEXT(50),
    Posizione           TEXT(20),
    ReportBase          TEXT(30),
    ReportCopertina     TEXT(30),
    ReportDescrizione   TEXT(30),
    ReportDatiTecnici   TEXT(30),
    ReportPrestazioni   TEXT(30),
    ReportLivelliSonori TEXT(30)
);

-- Performance table: two rows per column of the table.
CREATE TABLE DatiTabella (
    Id         LONG PRIMARY KEY,
    Gruppo     SHORT,
    Taglia     TEXT(20),
    iTaglia    SHORT,
    Descr      TEXT(255),
    Dato0 SINGLE, Dato1 SINGLE, Dato2 SINGLE, Dato3 SINGLE, Dato4 SINGLE, Dato5 SINGLE,
    Dato6 SINGLE, Dato7 SINGLE, Dato8 SINGLE, Dato9 SINGLE, Dato10 SINGLE, Dato11 SINGLE,
    Dato12 SINGLE, Dato13 SINGLE, Dato14 SINGLE, Dato15 SINGLE, Dato16 SINGLE, Dato17 SINGLE,
    Lingua     SHORT,
    Report     TEXT(30),
    stampaNote BOOLEAN
);

-- Headings of the performance table, one row per group.
CREATE TABLE IntestaTabella (
    Gruppo SHORT PRIMARY KEY,
    Int0 SINGLE, Int1 SINGLE, Int2 SINGLE, Int3 SINGLE, Int4 SINGLE, Int5 SINGLE,
    Int_2_0 SINGLE, Int_2_1 SINGLE, Int_2_2 SINGLE, Int_2_3 SINGLE, Int_2_4 SINGLE, Int_2_5 SINGLE
);

-- Nominal data of each machine size (source 1 of the comparative data sheet).
CREATE TABLE DatiNominali (
    codMacchina         LONG NOT NULL,
    Taglia              TEXT(20) NOT NULL COLLATE NOCASE,
    PotenzaFrigorifera  SINGLE,
    PotenzaAssorbita    SINGLE,
    EER                 SINGLE,
    PortataAcqua        SINGLE,
    PerditaCarico       SINGLE,
    PRIMARY KEY (codMacchina, Taglia)
);

-- Comparative data sheet: one row per page and template row, one column per machine.
CREATE TABLE DatiReportQt (
    Posizione SHORT NOT NULL,
    Id        SHORT NOT NULL,
    Fmt1      TEXT(2),
    Lingua    SHORT,
    Report    TEXT(30),
    Paragrafo SHORT,
    C1 TEXT(255), C2 TEXT(255), C3 TEXT(255), C4 TEXT(255), C5 TEXT(255),
    C6 TEXT(255), C7 TEXT(255), C8 TEXT(255), C9 TEXT(255), C10 TEXT(255),
    PRIMARY KEY (Posizione, Id)
);

-- Data sheet of each quotation position: one row per template row, each template column a
-- pair of fields (cell text, row kind), in this order. A position printed twice has its rows
-- twice, so (Posizione, Id) is not unique; Riga keeps the rows apart.
CREATE TABLE DatiReport (
    Posizione TEXT(20) NOT NULL COLLATE NOCASE,
    Id        SHORT NOT NULL,
    C1 TEXT(255), Fmt1 TEXT(2),
    C2 TEXT(255), Fmt2 TEXT(2),
    C3 TEXT(255), Fmt3 TEXT(2),
    C4 TEXT(255), Fmt4 TEXT(2),
    C5 TEXT(255), Fmt5 TEXT(2),
    Paragrafo SHORT,
    Riga      INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX DatiReport_Posizione ON DatiReport (Posizione, Id);

-- Data-sheet templates: one text per sheet code and language (see seed.sql for the language).
CREATE TABLE Schede (
    Lingua    SHORT NOT NULL,
    CodScheda TEXT(20) NOT NULL COLLATE NOCASE,
    Contenuto LONGTEXT,
    PRIMARY KEY (Lingua, CodScheda)
);

-- Octave-band sound levels of the printed positions. ID is the data-sheet row they belong
-- to (0 for a row of zeros); Riga only keeps the rows apart.
CREATE TABLE LivelliSonori (
    Riga    INTEGER PRIMARY KEY AUTOINCREMENT,
    pos     TEXT(20) COLLATE NOCASE,
    ID      SHORT,
    Hz63 SINGLE, Hz125 SINGLE, Hz250 SINGLE, Hz500 SINGLE,
    Hz1000 SINGLE, Hz2000 SINGLE, Hz4000 SINGLE, Hz8000 SINGLE
);
