-- Accessory associations of the price list Archivi/Listino.mdb, read by the quotation engine.
CREATE TABLE AssociazioneAccessori (
    CodProdotto  TEXT(30) NOT NULL COLLATE NOCASE,
    CodAccessorio TEXT(30) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (CodProdotto, CodAccessorio)
);
