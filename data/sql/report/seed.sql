-- SAMPLE DATA: data-sheet templates and nominal data written for this installation; the
-- values are placeholders, not measured data of any machine.
--
-- Template language, one printed row per line:
--   empty line          paragraph break
--   #G / #N / #S        row kind (heading, normal, sound row); other lines have kind "*"
--   [text]              a fixed cell
--   [@1.Field]          a field of the quotation position (table Posizioni)
--   [@2.Field]          a field of the machine (stored query qrMacchine)
-- Lines end with CR LF (the replace below turns the line feeds of the SQL text into them).
-- Cells of columns 3 to 5 are the machine columns; placeholders stand only there.

INSERT INTO Schede (Lingua, CodScheda, Contenuto) VALUES (0, 'SCH01', replace(
'#G[Dati tecnici][][@2.Descrizione]
#N[Potenza frigorifera][kW][@2.PotenzaFrigorifera][@2.PotenzaFrigorifera][@2.PotenzaFrigorifera]
#N[Potenza assorbita][kW][@2.PotenzaAssorbita]
#N[EER][][@2.EER]

#G[Dimensioni][][@1.Posizione]
#N[Peso][kg][@2.Peso]
#N[Quantità][n.][@1.Quant]

#G[Livelli sonori][][dB(A)]
#S[Potenza sonora][1][@2.PotSonora]
#S[Potenza sonora ridotta][2][@2.PotSonTRatRipr]', char(10), char(13) || char(10)));

INSERT INTO Schede (Lingua, CodScheda, Contenuto) VALUES (1, 'SCH01', replace(
'#G[Technical data][][@2.Descrizione]
#N[Cooling capacity][kW][@2.PotenzaFrigorifera][@2.PotenzaFrigorifera][@2.PotenzaFrigorifera]
#N[Power input][kW][@2.PotenzaAssorbita]
#N[EER][][@2.EER]

#G[Dimensions][][@1.Posizione]
#N[Weight][kg][@2.Peso]
#N[Quantity][n.][@1.Quant]

#G[Sound levels][][dB(A)]
#S[Sound power][1][@2.PotSonora]
#S[Reduced sound power][2][@2.PotSonTRatRipr]', char(10), char(13) || char(10)));

-- Template of the comparative data sheet: machine columns from 3.
INSERT INTO Schede (Lingua, CodScheda, Contenuto) VALUES (0, 'CAT01', replace(
'#G[Dati nominali][]
#N[Potenza frigorifera][kW][@1.PotenzaFrigorifera]
#N[EER][][@1.EER]
#N[Peso][kg][@2.Peso]', char(10), char(13) || char(10)));

INSERT INTO DatiNominali (codMacchina, Taglia, PotenzaFrigorifera, PotenzaAssorbita, EER, PortataAcqua, PerditaCarico) VALUES
    (1, '020', 20.5, 7.1, 2.89, 3.5, 28),
    (1, '030', 30.2, 10.4, 2.90, 5.2, 32),
    (2, '040', 41.0, 13.9, 2.95, 7.1, 35);
