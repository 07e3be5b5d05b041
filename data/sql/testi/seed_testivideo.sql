-- SAMPLE DATA: window texts in Italian (Lingua 0) and English (Lingua 1), written for this
-- installation. One row per window and language; dN is the text of the controls keyed "dN",
-- d120 the window caption. The row tabMesi holds the month names in d0 to d11.

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d120)
VALUES (0, 'frmStart', 'Nuovo progetto', 'Apri progetto', 'FINE', 'Tesmo', 'Il clima giusto, stanza per stanza', 'Importa progetto', 'Italiano', 'English', 'Guida in linea', 'Tesmo');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d120)
VALUES (1, 'frmStart', 'New project', 'Open project', 'END', 'Tesmo', 'Climate control, room by room', 'Import project', 'Italiano', 'English', 'Online help', 'Tesmo');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d17, d18, d19, d20, d22, d23, d24, d25, d27, d28, d29, d30, d120)
VALUES (0, 'frmOpen', 'PROGETTO', 'N° PROGETTO', 'CLIENTE', ' Progettista', 'DATA', 'Filtro ', 'Valore', 'LAYER DEL PROGETTO:', 'Anteprima', 'Dati progetto', 'Salva progetto con nome', 'ELIMINA', 'STAMPA', 'Salva layer con nome', 'Dati layer', 'Apri layer', 'Elimina layer', 'Schema elettrico', 'Esci', 'NUOVO', 'WIZARD', 'Apri');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d17, d18, d19, d20, d22, d23, d24, d25, d27, d28, d29, d30, d120)
VALUES (1, 'frmOpen', 'PROJECT', 'N° OF PRJ', 'CUSTOMER', ' Operator', 'DATE', 'Filter ', 'Value', 'LAYER OF PROJECT:', 'Preview', 'Project data', 'Save project as', 'DELETE', 'PRINT', 'Save layer as', 'Layer data', 'Open layer', 'Delete layers', 'Wiring', 'Quit', 'NEW', 'WIZARD', 'Open');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d4, d5, d6, d7, d8, d17, d18, d19, d20, d21, d120)
VALUES (0, 'frmNewLayer', 'Codice', 'Descrizione', 'Quota relativa [m]', 'Disegno', 'Albero', 'Modello descrittivo', 'Salva', 'Esci', 'DATI LAYER:', 'Unità di misura del layer', 'millimetri', 'centimetri', 'metri', 'Nuovo layer');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d4, d5, d6, d7, d8, d17, d18, d19, d20, d21, d120)
VALUES (1, 'frmNewLayer', 'Code', 'Description', 'Relative height [m]', 'Drawing', 'Tree', 'Description model', 'Save', 'Quit', 'LAYER DATA:', 'Select unit for the layer', 'millimeter', 'centimeter', 'meter', 'New layer');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d120)
VALUES (0, 'frmCopyLayer', 'Numero progetto corrente', 'Codice layer corrente', 'Codice nuovo layer', 'Copia', 'Annulla', 'Copia layer');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d120)
VALUES (1, 'frmCopyLayer', 'Current project number', 'Code of current layer', 'Code of new layer', 'Copy', 'Abort', 'Copy Layer');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d120)
VALUES (0, 'frmCopyProject', 'Numero progetto corrente', 'Numero nuovo progetto', 'Copia', 'Annulla', 'Copia progetto');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d120)
VALUES (1, 'frmCopyProject', 'Current project number', 'New project number', 'Copy', 'Abort', 'Copy Project');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d16, d17, d120)
VALUES (0, 'frmProject', 'Dati progetto:', 'Cliente', 'Nome progetto', 'Numero progetto (codice)', 'Progettista', 'Nazione/Località', 'Data', 'Salva', 'ESCI', 'Dati progetto');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d16, d17, d120)
VALUES (1, 'frmProject', 'Project data:', 'Customer', 'Project Name', 'Project Number', 'Operator', 'Country/City', 'Date', 'Save', 'QUIT', 'Project data');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d120)
VALUES (0, 'frmInport', 'Seleziona unità:', 'Seleziona la cartella "Progetti" dei progetti Velbo', 'Seleziona cartella', 'Elenco progetti:', 'OK', 'ESCI', 'Importa');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d120)
VALUES (1, 'frmInport', 'Select drive:', 'Select the "Progetti" folder of the Velbo projects', 'Select directory', 'Project list:', 'OK', 'EXIT', 'Import');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d120)
VALUES (0, 'frmUM', 'Unità di misura del layer', 'millimetri', 'centimetri', 'metri', 'OK', 'Unità di misura');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d120)
VALUES (1, 'frmUM', 'Select unit for the layer', 'millimeter', 'centimeter', 'meter', 'OK', 'Measures');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d120)
VALUES (0, 'frmMoveArrow', 'Passo :', 'Passo rotazione:', 'Ok', 'Sposta e ruota');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d120)
VALUES (1, 'frmMoveArrow', 'Snap :', 'Rotate step:', 'Ok', 'Move and rotate');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d3, d4, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d25, d26, d29, d33, d35, d36, d37, d46, d47, d48, d49, d50, d51, d52, d53, d54, d55, d56, d57, d58, d59, d60, d61, d62, d63, d64, d65, d66, d67, d68, d69, d70, d71, d72, d73, d74, d75, d76, d77, d78, d79, d80, d120)
VALUES (0, 'frmPianta', 'File', 'Modifica', 'Locali', 'Terminali', 'Associazione', 'Salva', 'Importa DXF', 'Esporta DXF', 'Cancella tutto', 'Ridisegna', 'Esci', 'Definisci', 'Sposta', 'Sposta con frecce', 'Ruota', 'Lunghezza tubazioni', 'Elimina', 'Inserisci', 'Unità interne', 'Unità esterne', 'Schema elettrico', 'Orto', 'Snap:', 'Rotazione:', 'Fine', 'Annulla ultimo', 'Cancella tutto', 'Continua', 'Dal punto:', 'Al punto:', 'Stampa', 'Disegna', 'Dividi', 'Griglia', 'Layer', 'Gestione C-Bus', 'Gestione t-LAN', 'Verifica', 'Salva', 'Elimina', 'Sposta', 'Ridisegna', 'Unità esterna (super master)', 'Unità interna', 'Interfaccia utente (terminale t-LAN)', 'Interfaccia utente', 'Interfaccia utente (remota)', 'Scheda seriale C-Bus', 'Scheda seriale RS485', 'Rete C-Bus', 'Rete RS485', 'Rete t-LAN', 'Seleziona rete', 'Seleziona master', 'Aggiungi slave', 'Stato:', 'Passo griglia:', 'Guida in linea', 'Informazioni su Tesmo CAD', 'Tesmo - Pianta');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d3, d4, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d25, d26, d29, d33, d35, d36, d37, d46, d47, d48, d49, d50, d51, d52, d53, d54, d55, d56, d57, d58, d59, d60, d61, d62, d63, d64, d65, d66, d67, d68, d69, d70, d71, d72, d73, d74, d75, d76, d77, d78, d79, d80, d120)
VALUES (1, 'frmPianta', 'Files', 'Modify', 'Rooms', 'Terminals', 'Association', 'Save', 'Import DXF', 'Export DXF', 'Clear', 'Redraw', 'Quit', 'Define', 'Move', 'Move arrow', 'Rotate', 'Pipes length', 'Delete', 'Insert', 'Indoor units', 'Outdoor units', 'Wiring', 'Ortho', 'Snap:', 'Rotation:', 'End', 'Undo', 'Delete all', 'Continue', 'From point:', 'To point:', 'Print', 'Draw', 'Divide', 'Grid', 'Layers', 'Can Bus Management', 'T-Lan Management', 'Verify', 'Save', 'Delete', 'Move', 'Redraw', 'Outdoor unit (super master)', 'Indoor unit', 'User interface (t-LAN terminal)', 'User interface', 'User interface (remote)', 'C-Bus serial card', 'RS485 serial card', 'C-Bus network', 'RS485 network', 't-LAN network', 'Select network', 'Select master', 'Add slave', 'Status:', 'Grid val.:', 'Online help', 'About Tesmo CAD', 'Tesmo - Plan');

INSERT INTO TestiVideo (Lingua, Form, d5, d9, d10, d11, d12, d24, d25, d26, d27, d28, d29, d32, d33, d34, d35, d36, d37, d38, d39, d40, d45, d46, d47, d120)
VALUES (0, 'frmUI', 'Codice locale', 'Gruppo (per lo schema)', 'Ordine (per lo schema)', 'OK', 'Esci', 'Modello scelto:', 'Scegli il modello:', 'Pf: ', 'Ps: ', 'Pt: ', 'Descrizione:', 'Nessuna valvola', 'Una valvola', 'Due valvole', 'Resistenza elettrica', 'Controllo temperatura batterie', 'Dip Switch :', 'Blocco remoto', 'Estate/inverno remoto', 'Controllo temp. batteria', 'Impianto 4 tubi', 'Riscaldamento elettrico', 'Sonda terminale', 'Unità interna');
INSERT INTO TestiVideo (Lingua, Form, d5, d9, d10, d11, d12, d24, d25, d26, d27, d28, d29, d32, d33, d34, d35, d36, d37, d38, d39, d40, d45, d46, d47, d120)
VALUES (1, 'frmUI', 'Room code', 'Group (for Wiring)', 'Item (for Wiring)', 'OK', 'Quit', 'Model selected:', 'Select model:', 'Pf: ', 'Ps: ', 'Pt: ', 'Description:', 'No valve', 'One valve', 'Two valves', 'Electric heater', 'Coil temperature control', 'Dip Switch :', 'Remote lock', 'Remote summer/winter', 'Coil temp. control', '4-pipe system', 'Electric heating', 'Unit probe', 'Indoor unit');

INSERT INTO TestiVideo (Lingua, Form, d0, d6, d7, d29, d30, d31, d32, d33, d34, d120)
VALUES (0, 'frmUE', 'Codice unità esterna', 'OK', 'ESCI', 'Prezzo:', 'Scegli predefinito:', 'Nota', 'Nota', 'Nota', 'Nota', 'Super master');
INSERT INTO TestiVideo (Lingua, Form, d0, d6, d7, d29, d30, d31, d32, d33, d34, d120)
VALUES (1, 'frmUE', 'Outdoor unit code', 'OK', 'QUIT', 'Price:', 'Select default:', 'Note', 'Note', 'Note', 'Note', 'Super master');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d11, d12, d120)
VALUES (0, 'frmLocale', 'Codice locale', 'Descrizione', 'OK', 'Esci', 'Dati locale');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d11, d12, d120)
VALUES (1, 'frmLocale', 'Room code', 'Description', 'OK', 'Quit', 'Room data');

INSERT INTO TestiVideo (Lingua, Form, d1, d2, d3, d4, d120)
VALUES (0, 'frmRetiCB', 'ID rete:  ', 'Tipo di rete: ', 'Lunghezza prevista:  ', 'Cavo:', 'Rete:');
INSERT INTO TestiVideo (Lingua, Form, d1, d2, d3, d4, d120)
VALUES (1, 'frmRetiCB', 'Network ID:  ', 'Network type: ', 'Expected length:  ', 'Cable:', 'Network:');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d120)
VALUES (0, 'frmRetiTL', 'ID rete:  ', 'Nome: ', 'Terminali [N°]: ', 'Lunghezza teorica:  ', 'Cavo:', 'Rete:');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d120)
VALUES (1, 'frmRetiTL', 'Network ID:  ', 'Name: ', 'Terminals [N°]: ', 'Theoretical length:  ', 'Cable:', 'Network:');

INSERT INTO TestiVideo (Lingua, Form, d120)
VALUES (0, 'frmRepControllo', 'Verifica reti');
INSERT INTO TestiVideo (Lingua, Form, d120)
VALUES (1, 'frmRepControllo', 'Network check');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d120)
VALUES (0, 'frmWizard', 'Quanti locali o zone sono presenti nell''impianto?', '?', 'Annulla', '< &Indietro', '&Avanti >', '&Fine', 'Che tipo di interfaccia utente desideri utilizzare?', 'Terminale ''Acqua''', 'Telecomando LCD', 'Terminale da incasso', 'Vuoi centralizzare l''impianto?', 'sì', 'no', 'Quanti fancoil necessita l''impianto?', 'I fan coil hanno tutti gli stessi accessori?', 'WIZARD');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d120)
VALUES (1, 'frmWizard', 'How many rooms or zones does the plant have?', '?', 'Cancel', '< &Back', '&Next >', '&Finish', 'Which user interface do you want to use?', '''Water'' terminal', 'LCD remote control', 'Wall-mounted terminal', 'Do you want a centralised plant?', 'yes', 'no', 'How many fan coils does the plant need?', 'Do all fan coils have the same accessories?', 'WIZARD');

INSERT INTO TestiVideo (Lingua, Form, d120)
VALUES (0, 'frmPB', 'Attendere prego');
INSERT INTO TestiVideo (Lingua, Form, d120)
VALUES (1, 'frmPB', 'Please wait');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d120)
VALUES (0, 'frmPipeLenght', ' Tubo N°:', ' Codice linea:', ' Lunghezza [m]', 'Lunghezza tubazioni');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d120)
VALUES (1, 'frmPipeLenght', ' Pipe N°:', ' Line code:', ' Length [m]', 'Pipes length');

INSERT INTO TestiVideo (Lingua, Form, d0, d2, d3, d4, d5, d120)
VALUES (0, 'frmWiring', 'File', 'Esporta DXF', 'Cancella', 'Ridisegna', 'Esci', 'SCHEMA ELETTRICO');
INSERT INTO TestiVideo (Lingua, Form, d0, d2, d3, d4, d5, d120)
VALUES (1, 'frmWiring', 'Files', 'Export DXF', 'Clear', 'Redraw', 'Quit', 'WIRING');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11)
VALUES (0, 'tabMesi', 'Gennaio', 'Febbraio', 'Marzo', 'Aprile', 'Maggio', 'Giugno', 'Luglio', 'Agosto', 'Settembre', 'Ottobre', 'Novembre', 'Dicembre');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11)
VALUES (1, 'tabMesi', 'January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December');

INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d120)
VALUES (0, 'frmShowLayer', 'Nome layer:', 'ON/OFF', 'Sfondo', 'Blocchi', 'Etichette', 'Griglia', 'C-Bus', 't-LAN', 'Locali', 'Esci', 'Layer');
INSERT INTO TestiVideo (Lingua, Form, d0, d1, d2, d3, d4, d5, d6, d7, d8, d9, d120)
VALUES (1, 'frmShowLayer', 'Layer name:', 'ON/OFF', 'Background', 'Blocks', 'Labels', 'Grid', 'C-Bus', 't-LAN', 'Rooms', 'Quit', 'Layers');
