-- Customer database Archivi/Anagrafe.mdb: the customer of each quotation, by quotation key.
CREATE TABLE Clienti (
    Offerta       TEXT(80) PRIMARY KEY COLLATE NOCASE,
    RagioneSociale TEXT(255),
    Indirizzo     TEXT(255),
    Citta         TEXT(100),
    Telefono      TEXT(50)
);
