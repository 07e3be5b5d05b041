-- Terminal catalogue Archivi/Terminali.mdb. Table SuperMaster holds the super-master types in
-- their order (ID): the position of a type in that order is the SuperMaster value of a unit of
-- that type (0 to 3). The program only reads it.
CREATE TABLE SuperMaster (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Descrizione TEXT(50) NOT NULL COLLATE NOCASE UNIQUE
);
