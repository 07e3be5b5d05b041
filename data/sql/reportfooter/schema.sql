-- Report footer database Archivi/ReportFooter.mdb: the lines printed at the foot of every
-- page of the bill-of-materials report, one row per language (0 Italian, 1 English).
CREATE TABLE PiePagina (
    Lingua SHORT NOT NULL,
    Riga1  TEXT(255),
    Riga2  TEXT(255),
    PRIMARY KEY (Lingua)
);
