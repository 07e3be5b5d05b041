-- SAMPLE DATA: messages of the number boxes, in Italian (Lingua 0) and English (Lingua 1). Each
-- names the limits its box keeps; the box keeps the typed text and nothing is stored.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('NUM01', 0, 'L''ordine (per il cablaggio) deve essere un numero intero da 0 a 32767, per esempio 3. I dati dell''unità non sono stati confermati.'),
    ('NUM01', 1, 'The item (for wiring) must be a whole number from 0 to 32767, for example 3. The unit''s data have not been confirmed.'),
    ('NUM02', 0, 'Le potenze Pf, Ps e Pt devono essere numeri da 0 a 1000 con al più 4 decimali, per esempio 2,7. I dati dell''unità non sono stati confermati.'),
    ('NUM02', 1, 'The powers Pf, Ps and Pt must be numbers from 0 to 1000 with at most 4 decimals, for example 2.7. The unit''s data have not been confirmed.'),
    ('NUM03', 0, 'Il prezzo deve essere un numero da 0 a 100000 di al più 7 cifre, delle quali al più 4 decimali, per esempio 1250,5. I dati del super master non sono stati confermati.'),
    ('NUM03', 1, 'The price must be a number from 0 to 100000 of at most 7 digits, at most 4 of them decimals, for example 1250.5. The super master''s data have not been confirmed.'),
    ('NUM04', 0, 'La lunghezza del tratto deve essere un numero da 0 a 10000 con al più 3 decimali, per esempio 2,7. La lunghezza non è stata salvata.'),
    ('NUM04', 1, 'The pipe length must be a number from 0 to 10000 with at most 3 decimals, for example 2.7. The length has not been saved.'),
    ('NUM05', 0, 'Lo snap deve essere un numero da 0 a 9999 con al più 3 decimali, per esempio 0,5. Lo snap non è stato cambiato.'),
    ('NUM05', 1, 'The snap must be a number from 0 to 9999 with at most 3 decimals, for example 0.5. The snap has not been changed.'),
    ('NUM06', 0, 'Il passo della griglia deve essere un numero da 0 a 9999 con al più 3 decimali, per esempio 2,5. La griglia non è stata cambiata.'),
    ('NUM06', 1, 'The grid step must be a number from 0 to 9999 with at most 3 decimals, for example 2.5. The grid has not been changed.'),
    ('NUM07', 0, 'La rotazione deve essere un numero di gradi da -360 a 360, per esempio 22,5. Nulla è stato ruotato.'),
    ('NUM07', 1, 'The rotation must be a number of degrees from -360 to 360, for example 22.5. Nothing has been rotated.'),
    ('NUM08', 0, 'Lo sconto deve essere un numero da 0 a 100 con al più 2 decimali, per esempio 12,5. La riga non è stata cambiata.'),
    ('NUM08', 1, 'The discount must be a number from 0 to 100 with at most 2 decimals, for example 12.5. The line has not been changed.'),
    ('NUM09', 0, 'Il prezzo deve essere un numero da 0 a 100000 con al più 2 decimali, per esempio 1250,5. La riga non è stata cambiata.'),
    ('NUM09', 1, 'The price must be a number from 0 to 100000 with at most 2 decimals, for example 1250.5. The line has not been changed.'),
    ('NUM10', 0, 'Il fattore di scala foglio deve essere un numero non minore di 1, per esempio 100. Non è stato stampato nulla.'),
    ('NUM10', 1, 'The sheet scale factor must be a number not below 1, for example 100. Nothing has been printed.'),
    ('NUM11', 0, 'La percentuale dell''unità di disegno comparata al mm non può essere minore di 1, per esempio 1000. Non è stato stampato nulla.'),
    ('NUM11', 1, 'The drawing unit compared with the millimetre cannot be below 1, for example 1000. Nothing has been printed.'),
    ('NUM12', 0, 'Il fattore di riduzione foglio deve essere un numero non minore di 1, per esempio 2. Non è stato stampato nulla.'),
    ('NUM12', 1, 'The sheet reduction factor must be a number not below 1, for example 2. Nothing has been printed.'),
    ('NUM13', 0, 'La posizione X e Y dell''area di stampa deve essere un numero di millimetri da -10000 a 10000, per esempio 12,5, o vuota. Non è stato stampato nulla.'),
    ('NUM13', 1, 'The X and Y position of the print area must be a number of millimetres from -10000 to 10000, for example 12.5, or empty. Nothing has been printed.'),
    ('NUM14', 0, 'Lo spessore della penna deve essere un numero di millimetri da 0,01 a 10, per esempio 0,25. Gli spessori non sono stati cambiati.'),
    ('NUM14', 1, 'The pen width must be a number of millimetres from 0.01 to 10, for example 0.25. The widths have not been changed.'),
    ('NUM15', 0, 'Il passo di rotazione deve essere un numero di gradi da -360 a 360, per esempio 15. Nulla è stato ruotato.'),
    ('NUM15', 1, 'The rotation step must be a number of degrees from -360 to 360, for example 15. Nothing has been rotated.');

-- The plan print's question when the printer writes to a file that is there already.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('STP01', 0, 'Il file %1 esiste già.' || char(10) || 'Sostituirlo?'),
    ('STP01', 1, 'The file %1 exists already.' || char(10) || 'Replace it?');

-- The heading of each network on the wiring diagram: project, layer, network id, length,
-- cable and kind of network.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('WIR01', 0, 'Progetto: '), ('WIR01', 1, 'Project: '),
    ('WIR02', 0, 'Layer: '), ('WIR02', 1, 'Layer: '),
    ('WIR03', 0, 'ID rete: '), ('WIR03', 1, 'Net ID: '),
    ('WIR04', 0, 'Lunghezza: '), ('WIR04', 1, 'Lenght: '),
    ('WIR05', 0, 'Cavo: '), ('WIR05', 1, 'Cable: '),
    ('WIR06', 0, 'Rete: '), ('WIR06', 1, 'Net: ');

-- What the plan print tells when it cannot print.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('STP02', 0, 'La posizione dell''area di stampa è fuori dal foglio.'),
    ('STP02', 1, 'The position of the print area is off the sheet.'),
    ('STP03', 0, 'La dimensione dei caratteri dell''intestazione deve essere maggiore di zero.'),
    ('STP03', 1, 'The font size of the header must be above zero.'),
    ('STP04', 0, 'Il disegno è vuoto: non c''è niente da stampare.'),
    ('STP04', 1, 'The drawing is empty: there is nothing to print.'),
    ('STP05', 0, 'La finestra di stampa non ha larghezza o altezza: sceglierne un''altra.'),
    ('STP05', 1, 'The print window has no width or height: choose another.'),
    ('STP06', 0, 'L''intestazione è più alta del foglio.'),
    ('STP06', 1, 'The header is taller than the sheet.'),
    ('STP07', 0, 'La stampa non è partita: %1'),
    ('STP07', 1, 'The print did not start: %1'),
    ('STP08', 0, 'La stampa non è riuscita: %1'),
    ('STP08', 1, 'The print failed: %1'),
    ('STP09', 0, 'Il foglio della stampante non ha dimensioni.'),
    ('STP09', 1, 'The printer''s sheet has no size.'),
    ('STP10', 0, 'Il file %1 non è stato scritto: il disco è pieno. Nulla è stato cambiato.'),
    ('STP10', 1, 'The file %1 was not written: the disk is full. Nothing was changed.'),
    ('STP11', 0, 'Il file %1 non può essere scritto: è di sola lettura per questo utente. Nulla è stato cambiato.'),
    ('STP11', 1, 'The file %1 cannot be written: it is read-only for this user. Nothing was changed.'),
    ('STP12', 0, 'Il file %1 non può essere scritto: quel nome è di una cartella o di qualcosa che non è un file. Nulla è stato cambiato.'),
    ('STP12', 1, 'The file %1 cannot be written: the name is that of a folder or of something that is no file. Nothing was changed.'),
    ('STP13', 0, 'Il file %1 non può essere scritto: la sua cartella non esiste.'),
    ('STP13', 1, 'The file %1 cannot be written: its folder does not exist.'),
    ('STP14', 0, 'Il file %1 non è stato scritto (%2). Nulla è stato cambiato.'),
    ('STP14', 1, 'The file %1 was not written (%2). Nothing was changed.'),
    ('STP15', 0, 'Il file %1 non può essere scritto: questo utente non può scrivere nella sua cartella. Nulla è stato cambiato.'),
    ('STP15', 1, 'The file %1 cannot be written: this user may not write into its folder. Nothing was changed.'),
    ('STP16', 0, 'Il file %1 non può essere scritto: la sua cartella è su un disco di sola lettura. Nulla è stato cambiato.'),
    ('STP16', 1, 'The file %1 cannot be written: its folder is on a read-only disk. Nothing was changed.'),
    ('STP17', 0, 'Il file %1 non può essere scritto: questo utente non può dare al nuovo file il gruppo o i permessi di quello che sostituirebbe. Nulla è stato cambiato.'),
    ('STP17', 1, 'The file %1 cannot be written: this user may not give the new file the group or permissions of the one it would replace. Nothing was changed.');
