-- Project store Progetti/Progetti.mdb: the projects, their layers and everything drawn on
-- a layer. Every row of a layer table carries codProgetto and codLayer.
--
-- Column order matters: the project copy copies rows field by field by position and skips
-- every LONG field, so the only LONG columns of the copied tables (Climb, Giunti, Layers,
-- Locali, Pipe, Progetti, UEsterne, UInterne) are the autonumbers, plus
-- Progetti.codDestinazione, which a copy deliberately does not carry over.
-- Text compares ignore case everywhere, as the program's lookups expect.

CREATE TABLE Progetti (
    codProgetto     TEXT(50) NOT NULL COLLATE NOCASE,
    Denominazione   TEXT(100) COLLATE NOCASE,
    Nazione         TEXT(50) COLLATE NOCASE,
    Localita        TEXT(100) COLLATE NOCASE,
    Cliente         TEXT(100) COLLATE NOCASE,
    Data            DATETIME,
    Progettista     TEXT(100) COLLATE NOCASE,
    TiEstiva        SINGLE,
    URiEstiva       SINGLE,
    codDestinazione LONG,
    TaImm           SINGLE,
    URImm           SHORT,
    TeEstiva        SINGLE,
    TeInvernale     SINGLE,
    UReInvernale    SINGLE,
    UReEstiva       SINGLE,
    Tipologia       SHORT,
    PRIMARY KEY (codProgetto)
);

CREATE TABLE Layers (
    ID                 INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto        TEXT(50) COLLATE NOCASE,
    codLayer           TEXT(50) COLLATE NOCASE,
    Descrizione        TEXT(255) COLLATE NOCASE,
    UMSelected         SHORT,
    StatoProgetto      SHORT,
    BackGround         TEXT(255) COLLATE NOCASE,
    ViewXMax           DOUBLE,
    ViewXMin           DOUBLE,
    ViewYMax           DOUBLE,
    ViewYMin           DOUBLE,
    Altezza            SINGLE,
    TipoImpianto       SHORT,
    NumeroTubiImpianto SHORT
);
CREATE INDEX Layers_Progetto ON Layers (codProgetto, codLayer);

-- Indoor units and super masters.
CREATE TABLE UInterne (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto     TEXT(50) COLLATE NOCASE,
    codLayer        TEXT(50) COLLATE NOCASE,
    IDComponente    TEXT(50) COLLATE NOCASE,
    IDLocale        TEXT(50) COLLATE NOCASE,
    Gruppo          TEXT(50) COLLATE NOCASE,
    Ordine          SHORT,
    NomeBloccoW     TEXT(50) COLLATE NOCASE,
    NomeBloccoP     TEXT(50) COLLATE NOCASE,
    codUE           TEXT(50) COLLATE NOCASE,
    Bit             TEXT(10) COLLATE NOCASE,
    X               SINGLE,
    Y               SINGLE,
    CodProdotto     TEXT(50) COLLATE NOCASE,
    Tipologia       SHORT,
    IDCanBus        TEXT(50) COLLATE NOCASE,
    IDT_Lan         TEXT(50) COLLATE NOCASE,
    CTB             SHORT,
    RE              SHORT,
    SV              SHORT,
    MyAddress       SHORT,
    MyFatherAddress SHORT,
    SuperMaster     SHORT,
    Interface       SHORT,
    posTL           SHORT,
    posCB           SHORT,
    SerialCard      SHORT,
    Modello         TEXT(100) COLLATE NOCASE,
    Pf              SINGLE,
    Ps              SINGLE,
    Pt              SINGLE,
    DescFc          TEXT(255) COLLATE NOCASE,
    C1              TEXT(255) COLLATE NOCASE,
    C2              TEXT(255) COLLATE NOCASE,
    C3              TEXT(255) COLLATE NOCASE,
    C4              TEXT(255) COLLATE NOCASE,
    Prezzo          SINGLE,
    nSlave          SHORT,
    NumeroSonde     SHORT
);
CREATE INDEX UInterne_Layer ON UInterne (codProgetto, codLayer);

-- Outdoor units: the first twenty columns of UInterne.
CREATE TABLE UEsterne (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto     TEXT(50) COLLATE NOCASE,
    codLayer        TEXT(50) COLLATE NOCASE,
    IDComponente    TEXT(50) COLLATE NOCASE,
    IDLocale        TEXT(50) COLLATE NOCASE,
    Gruppo          TEXT(50) COLLATE NOCASE,
    Ordine          SHORT,
    NomeBloccoW     TEXT(50) COLLATE NOCASE,
    codUE           TEXT(50) COLLATE NOCASE,
    Bit             TEXT(10) COLLATE NOCASE,
    X               SINGLE,
    Y               SINGLE,
    CodProdotto     TEXT(50) COLLATE NOCASE,
    Tipologia       SHORT,
    IDCanBus        TEXT(50) COLLATE NOCASE,
    IDT_Lan         TEXT(50) COLLATE NOCASE,
    CTB             SHORT,
    RE              SHORT,
    SV              SHORT,
    MyAddress       SHORT,
    MyFatherAddress SHORT
);
CREATE INDEX UEsterne_Layer ON UEsterne (codProgetto, codLayer);

-- C-Bus and RS485 networks.
CREATE TABLE RetiCB (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto  TEXT(50) COLLATE NOCASE,
    codLayer     TEXT(50) COLLATE NOCASE,
    IDGrafico    TEXT(50) COLLATE NOCASE,
    Name         TEXT(50) COLLATE NOCASE,
    Full_CB      BOOLEAN,
    Full_TL      BOOLEAN,
    NTerminali   SHORT,
    Tipo         TEXT(20) COLLATE NOCASE,
    LungRete     SINGLE,
    KindOfCable  TEXT(50) COLLATE NOCASE,
    nMaster      SHORT,
    nSuperMaster SHORT,
    Protocollo   TEXT(50) COLLATE NOCASE
);
CREATE INDEX RetiCB_Layer ON RetiCB (codProgetto, codLayer);

-- t-LAN networks: the same columns as RetiCB.
CREATE TABLE RetiTL (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto  TEXT(50) COLLATE NOCASE,
    codLayer     TEXT(50) COLLATE NOCASE,
    IDGrafico    TEXT(50) COLLATE NOCASE,
    Name         TEXT(50) COLLATE NOCASE,
    Full_CB      BOOLEAN,
    Full_TL      BOOLEAN,
    NTerminali   SHORT,
    Tipo         TEXT(20) COLLATE NOCASE,
    LungRete     SINGLE,
    KindOfCable  TEXT(50) COLLATE NOCASE,
    nMaster      SHORT,
    nSuperMaster SHORT,
    Protocollo   TEXT(50) COLLATE NOCASE
);
CREATE INDEX RetiTL_Layer ON RetiTL (codProgetto, codLayer);

-- Rooms; each room writes its own row as soon as it is drawn or edited.
CREATE TABLE Locali (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto    TEXT(50) COLLATE NOCASE,
    codLayer       TEXT(50) COLLATE NOCASE,
    IDComponente   TEXT(50) COLLATE NOCASE,
    codLocale      TEXT(50) COLLATE NOCASE,
    Descrizione    TEXT(255) COLLATE NOCASE,
    Pf             SINGLE,
    Ps             SINGLE,
    Pt             SINGLE,
    hMaxEstate     SHORT,
    meseMaxEstate  SHORT,
    hMaxInverno    SHORT,
    meseMaxInverno SHORT,
    TaEstate       SINGLE,
    TaInverno      SINGLE,
    sup            SINGLE,
    Altezza        SINGLE,
    UR             SHORT
);
CREATE INDEX Locali_Layer ON Locali (codProgetto, codLayer);

-- Pipe segments of a layer (note the spelling CodLayer, kept as the program reads it).
CREATE TABLE Pipe (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto TEXT(50) COLLATE NOCASE,
    CodLayer    TEXT(50) COLLATE NOCASE,
    X1          DOUBLE,
    Y1          DOUBLE,
    X2          DOUBLE,
    Y2          DOUBLE,
    LEff        SINGLE
);

-- Work table of pipe lengths: no key, emptied before every use.
CREATE TABLE TempLenght (
    X1    DOUBLE,
    X2    DOUBLE,
    Y1    DOUBLE,
    Y2    DOUBLE,
    Metri SINGLE
);

-- Risers linking a layer to another.
CREATE TABLE Climb (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto TEXT(50) COLLATE NOCASE,
    codLayer    TEXT(50) COLLATE NOCASE,
    linkedLayer TEXT(50) COLLATE NOCASE,
    linkedClimb TEXT(50) COLLATE NOCASE
);

-- Joints of a layer; only copied with the project.
CREATE TABLE Giunti (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    codProgetto  TEXT(50) COLLATE NOCASE,
    codLayer     TEXT(50) COLLATE NOCASE,
    IDComponente TEXT(50) COLLATE NOCASE
);

-- Network limits: only the first row is read, the twelve columns in this order.
CREATE TABLE LinitiReti (
    MaxLReteTL     SINGLE,
    MaxLReteCB     SINGLE,
    MaxLReteRS485  SINGLE,
    MaxSlaveCB_CA  SHORT,
    MaxSlaveCB_CH  SHORT,
    MaxMasterCB_CA SHORT,
    MaxMasterCB_CH SHORT,
    MaxUICB_CA     SHORT,
    MaxUICB_CH     SHORT,
    MaxUICB_PC_MB  SHORT,
    MaxUICB_PC_Mc  SHORT,
    MaxUICB_mA     SHORT
);

-- Cable choice by network type: the first row with Lmax not below the length, by Lmax.
CREATE TABLE KindOfCable (
    ID   INTEGER PRIMARY KEY AUTOINCREMENT,
    Rete TEXT(20) NOT NULL COLLATE NOCASE,
    Lmax LONG NOT NULL,
    Cavo TEXT(50) NOT NULL COLLATE NOCASE
);
CREATE INDEX KindOfCable_Rete ON KindOfCable (Rete, Lmax);
