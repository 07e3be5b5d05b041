-- SAMPLE DATA: messages of commands of the plan, wiring and economic-summary windows and of
-- the plan's dialogs that meet a failure of their data, in Italian (Lingua 0) and English
-- (Lingua 1). What they are about (a layer, a project, a type) follows on a line of its own.
INSERT OR IGNORE INTO Messaggi (Codice, Lingua, Messaggio) VALUES
    ('Fin01', 0, 'Il comando della pianta non è stato completato: i dati sono rimasti come erano.'),
    ('Fin01', 1, 'The plan command could not be completed: the data are left as they were.'),
    ('Fin02', 0, 'Il cablaggio non può essere aperto per intero: la finestra mostra quanto è stato disegnato.'),
    ('Fin02', 1, 'The wiring could not be opened completely: the window shows what could be drawn.'),
    ('Fin03', 0, 'Il comando del cablaggio non è stato completato: lo schema è rimasto com''era.'),
    ('Fin03', 1, 'The wiring command could not be completed: the diagram is left as it was.'),
    ('Fin04', 0, 'Il comando del riepilogo economico non è stato completato: i dati sono rimasti come erano.'),
    ('Fin04', 1, 'The economic summary command could not be completed: the data are left as they were.'),
    ('Fin05', 0, 'I tratti di tubo del layer non possono essere letti.'),
    ('Fin05', 1, 'The pipe sections of the layer could not be read.'),
    ('Fin06', 0, 'La lunghezza del tratto di tubo non è stata salvata: il tratto conserva quella di prima.'),
    ('Fin06', 1, 'The length of the pipe section could not be saved: the section keeps its previous length.'),
    ('Fin07', 0, 'I dati del locale non sono stati salvati: il locale è rimasto com''era.'),
    ('Fin07', 1, 'The data of the room could not be saved: the room is left as it was.'),
    ('Fin08', 0, 'I modelli di fan coil non possono essere letti: l''unità si può modificare anche senza.'),
    ('Fin08', 1, 'The fan-coil models could not be read: the unit can be edited without them.'),
    ('Fin09', 0, 'I tipi di super master non possono essere letti.'),
    ('Fin09', 1, 'The super-master types could not be read.'),
    ('Fin10', 0, 'I codici del tipo di super master non possono essere letti.'),
    ('Fin10', 1, 'The codes of the super-master type could not be read.'),
    ('Fin11', 0, 'La pianta non è stata esportata: il file non può essere scritto. Nulla è stato cambiato.'),
    ('Fin11', 1, 'The plan was not exported: the file cannot be written. Nothing was changed.'),
    ('Fin12', 0, 'Lo schema del cablaggio non è stato esportato: il file non può essere scritto. Nulla è stato cambiato.'),
    ('Fin12', 1, 'The wiring diagram was not exported: the file cannot be written. Nothing was changed.');
