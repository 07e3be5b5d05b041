-- SAMPLE DATA: footer lines written for this installation.
INSERT INTO PiePagina (Lingua, Riga1, Riga2) VALUES
    (0, 'Tesmo - distinta materiali dei controlli',
        'Dati di esempio: prezzi e codici sono segnaposto, non costituiscono offerta.'),
    (1, 'Tesmo - controls bill of materials',
        'Sample data: prices and codes are placeholders and do not make an offer.');
