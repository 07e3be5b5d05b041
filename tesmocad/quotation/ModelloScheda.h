// The template language of the data sheets. A template is a text, one printed row per line:
//   - an empty line is a paragraph break (row kind empty, no cells);
//   - "#" + kind ("G" heading, "N" normal, "S" sound row; any other letter counts as "G")
//     then the cells; any other line has kind "*" and its cells from its first character;
//   - a cell is the text between "[" and the next "]", untrimmed; text before a "[" is
//     ignored, and after each "]" the rest of the line is trimmed;
//   - a cell "@1.Field" or "@2.Field" is a placeholder for a field of source record 1 or 2,
//     and any cell beginning with "@" may only stand from the first machine column on.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace scheda
{

// One parsed row: index 0 the row kind, 1 to the template's column count the cells (empty
// where the line has fewer).
using Riga = std::vector<QString>;

// Parses one line into `celle` (column count + 1 texts). False with the reason in `errore`:
// "Too many columns.", "Invalid number of brachet square." or
// "The field <cell> starts in wrong position.".
bool analizzaRiga(const QString& linea, int colonne, int primaColonnaMacchina, Riga& celle, QString& errore);

// The field a placeholder names and its source (1 or 2); source 0 when the cell is fixed.
struct Segnaposto {
    int sorgente = 0;
    QString campo;
};
Segnaposto segnaposto(const QString& cella);

// A parsed template: its rows in order. Parsing stops at the first faulty line; the rows
// before it are kept and `errore` becomes "Error at Line: <i>" + CR LF + the reason, with
// lines counted from 0.
struct Modello {
    int colonne = 0;
    std::vector<Riga> righe;
};
bool analizzaModello(const QString& testo, int colonne, int primaColonnaMacchina, Modello& modello,
                     QString& errore);

} // namespace scheda
