-- Fan-coil catalogue Archivi/FCM.mdb: one row per fan-coil model, in the order the
-- indoor-unit dialog lists them (ID). The program only reads it.
CREATE TABLE FCM (
    ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    FCM   TEXT(50) NOT NULL COLLATE NOCASE, -- model name
    TipFC TEXT(255),                        -- description
    PfDef SINGLE,                           -- default cooling power Pf [kW]
    PsDef SINGLE,                           -- default sensible power Ps [kW]
    PtDef SINGLE                            -- default heating power Pt [kW]
);
