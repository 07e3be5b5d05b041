-- SAMPLE DATA: why an import of a project failed, shown under message Imp03 in Italian
-- (Lingua 0) and English (Lingua 1). %1, %2... are filled in by the program.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('Imp05', 0, 'La cartella %1 non contiene più l''archivio Progetti.mdb.'),
    ('Imp05', 1, 'The folder %1 no longer holds the Progetti.mdb database.'),
    ('Imp06', 0, 'L''archivio di origine non contiene più il progetto %1.'),
    ('Imp06', 1, 'The source database no longer holds the project %1.'),
    ('Imp07', 0, 'La tabella %1 dell''archivio di origine manca o è danneggiata.'),
    ('Imp07', 1, 'The table %1 of the source database is missing or damaged.'),
    ('Imp08', 0, 'Nell''archivio di origine manca il campo %1.'),
    ('Imp08', 1, 'The source database has no field %1.'),
    ('Imp09', 0, 'Nell''archivio dei progetti manca il campo %1.'),
    ('Imp09', 1, 'The project database has no field %1.'),
    ('Imp10', 0, 'Il campo %1 contiene un testo di %2 caratteri, ma ne può contenere al massimo %3: "%4..."'),
    ('Imp10', 1, 'The field %1 holds a text of %2 characters, but it can hold at most %3: "%4..."'),
    ('Imp11', 0, 'Il file %1 non si è potuto copiare in %2.'),
    ('Imp11', 1, 'The file %1 could not be copied to %2.'),
    ('Imp12', 0, 'Il file %1 esiste già e non si è potuto sostituire.'),
    ('Imp12', 1, 'The file %1 already exists and could not be replaced.'),
    ('Imp13', 0, 'Un archivio non si è potuto leggere o scrivere; i dettagli sono nel registro del programma.'),
    ('Imp13', 1, 'A database could not be read or written; the details are in the program''s log.'),
    ('Imp14', 0, 'Questi file non si sono potuti eliminare:
%1'),
    ('Imp14', 1, 'These files could not be deleted:
%1'),
    ('Imp15', 0, 'Il codice del progetto "%1" è più lungo di %2 caratteri: il programma non potrebbe modificarlo.'),
    ('Imp15', 1, 'The project code "%1" is longer than %2 characters: the program could not edit it.'),
    ('Imp16', 0, 'Il progetto è stato importato, ma un suo file di disegno non ha potuto prendere il nome del suo layer, che è occupato: lo prenderà al prossimo avvio del programma. Il file che occupa il nome è:'),
    ('Imp16', 1, 'The project was imported, but one of its drawing files could not take its layer''s name, which is taken: it will take it when the program next starts. The file holding the name is:');
