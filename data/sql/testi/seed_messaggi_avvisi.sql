-- SAMPLE DATA: notices of failed copies, saves, loads and deletes of layers and projects, of a
-- full layer and of commands this version does not offer, in Italian (Lingua 0) and English
-- (Lingua 1). The program shows what the notice is about (layer, project, files) on lines of
-- their own below the text; the technical cause goes to the log.

INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('Avv01', 0, 'La copia non è stata fatta: nulla è stato copiato. Controllare che il database dei progetti non sia aperto da un altro programma e che il disco non sia pieno o protetto.'),
    ('Avv01', 1, 'The copy was not made: nothing was copied. Check that the projects database is not open in another program and that the disk is not full or write-protected.'),
    ('Avv02', 0, 'Questo comando non è disponibile in questa versione.'),
    ('Avv02', 1, 'This command is not available in this version.'),
    ('Avv03', 0, 'Il layer contiene già 2000 unità: non se ne possono aggiungere altre.'),
    ('Avv03', 1, 'The layer already holds 2000 units: no more can be added.'),
    ('Avv04', 0, 'Il layer contiene già 50 unità esterne: non se ne possono aggiungere altre.'),
    ('Avv04', 1, 'The layer already holds 50 outdoor units: no more can be added.'),
    ('Avv05', 0, 'Il layer contiene già 2000 reti C-Bus: non se ne possono aggiungere altre.'),
    ('Avv05', 1, 'The layer already holds 2000 C-Bus networks: no more can be added.'),
    ('Avv06', 0, 'Il layer contiene già 2000 reti t-LAN: non se ne possono aggiungere altre.'),
    ('Avv06', 1, 'The layer already holds 2000 t-LAN networks: no more can be added.'),
    ('Avv07', 0, 'Il layer non è stato salvato. I dati salvati in precedenza sono rimasti invariati; le modifiche sono ancora aperte.'),
    ('Avv07', 1, 'The layer was not saved. The data saved before are unchanged; the changes are still open.'),
    ('Avv08', 0, 'Questi file del disegno non si sono potuti eliminare (forse sono aperti da un altro programma):'),
    ('Avv08', 1, 'These drawing files could not be deleted (another program may have them open):'),
    ('Avv09', 0, 'Il layer non è stato eliminato: nulla è stato cancellato.'),
    ('Avv09', 1, 'The layer was not deleted: nothing has been deleted.'),
    ('Avv10', 0, 'Il progetto non è stato eliminato: nulla è stato cancellato.'),
    ('Avv10', 1, 'The project was not deleted: nothing has been deleted.'),
    ('Avv11', 0, 'Questi layer non si sono potuti leggere dal database dei progetti: non si possono aprire né salvare.'),
    ('Avv11', 1, 'These layers could not be read from the projects database: they cannot be opened or saved.'),
    ('Avv12', 0, 'Importazione completata.'),
    ('Avv12', 1, 'Import completed.'),
    ('Avv13', 0, 'Il layer non si può salvare con un altro nome: la sua anteprima non si è potuta aprire, quindi i suoi dati non sono stati letti.'),
    ('Avv13', 1, 'The layer cannot be saved under another name: its preview could not be opened, so its data were not read.'),
    ('Avv14', 0, 'Nessuno'),
    ('Avv14', 1, 'Nothing'),
    ('Avv15', 0, 'Importazione layer :'),
    ('Avv15', 1, 'Import layer :'),
    ('Avv16', 0, 'Dati layer'),
    ('Avv16', 1, 'Layer data');
