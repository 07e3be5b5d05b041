-- SAMPLE DATA: catalogue entries written for this installation (not a real product range),
-- a few per super-master type. Each note carries the Italian and the English text.
INSERT INTO Catalogo (Tipo, Cod, c1, c2, c3, c4, Prezzo) VALUES
    ('SM-CH Chiller', 'SMCH-100', 'Master C-Bus per refrigeratore / C-Bus chiller master', 'Fino a 100 unità / Up to 100 units', 'Alimentazione 230 V / 230 V supply', 'Montaggio a quadro / Panel mounting', 480),
    ('SM-CH Chiller', 'SMCH-200', 'Master C-Bus per refrigeratore / C-Bus chiller master', 'Fino a 200 unità / Up to 200 units', 'Alimentazione 230 V / 230 V supply', 'Con display / With display', 690),
    ('SM-CA Air', 'SMCA-050', 'Master C-Bus per unità aria / C-Bus air-unit master', 'Fino a 50 unità / Up to 50 units', 'Alimentazione 24 V / 24 V supply', 'Montaggio su guida DIN / DIN-rail mounting', 350),
    ('SM-CA Air', 'SMCA-150', 'Master C-Bus per unità aria / C-Bus air-unit master', 'Fino a 150 unità / Up to 150 units', 'Alimentazione 24 V / 24 V supply', 'Con orologio / With timer', 520),
    ('SM-CA Air', 'SMCA-150T', 'Master C-Bus per unità aria / C-Bus air-unit master', 'Fino a 150 unità / Up to 150 units', 'Alimentazione 24 V / 24 V supply', 'Con touch screen / With touch screen', 780),
    ('SM-PC Supervisor', 'SMPC-SW', 'PC di supervisione / Supervisor PC', 'Protocollo Mod-Bus / Mod-Bus protocol', 'Convertitore RS485 incluso / RS485 converter included', 'Licenza software / Software licence', 1250),
    ('SM-PC Supervisor', 'SMPC-WEB', 'Supervisione web / Web supervision', 'Protocollo Mod-Bus / Mod-Bus protocol', 'Server integrato / Built-in server', 'Accesso remoto / Remote access', 1640),
    ('SM-MA Module', 'SMMA-8', 'Modulo di interfaccia RS485 / RS485 interface module', 'Otto ingressi / Eight inputs', 'Alimentazione 24 V / 24 V supply', 'Montaggio su guida DIN / DIN-rail mounting', 210),
    ('SM-MA Module', 'SMMA-16', 'Modulo di interfaccia RS485 / RS485 interface module', 'Sedici ingressi / Sixteen inputs', 'Alimentazione 24 V / 24 V supply', 'Montaggio su guida DIN / DIN-rail mounting', 320);
