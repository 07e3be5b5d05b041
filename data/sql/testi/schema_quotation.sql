-- Texts of the quotation and the machine data sheets in Archivi/Testi.mdb.

-- Descriptive texts of a machine series, by description code and language.
CREATE TABLE DescrMak (
    codDescr     TEXT(20) NOT NULL COLLATE NOCASE,
    Lingua       SHORT NOT NULL,
    Titolo       TEXT(255),
    Descrizione1 LONGTEXT,
    Descrizione2 LONGTEXT,
    Descrizione3 LONGTEXT,
    PRIMARY KEY (codDescr, Lingua)
);

-- The paragraphs printed for a machine series, in Paragrafo order.
CREATE TABLE testiMacchine (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    codDescr     TEXT(20) COLLATE NOCASE,
    Paragrafo    SHORT,
    codParagrafo TEXT(30) COLLATE NOCASE
);

-- Paragraph texts of the printed quotation, by code and language.
CREATE TABLE Paragrafi (
    CodParagrafo TEXT(30) NOT NULL COLLATE NOCASE,
    lingua       SHORT NOT NULL,
    Descrizione  LONGTEXT,
    PRIMARY KEY (CodParagrafo, lingua)
);
