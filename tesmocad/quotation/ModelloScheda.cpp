/*
 * Turns a data-sheet template into rows of cells. analizzaModello splits the text into lines and
 * passes each one to analizzaRiga, which fills a vector of colonne + 1 texts with the row kind in
 * slot 0. segnaposto then reads a single cell to find its source record and field.
 */
#include "quotation/ModelloScheda.h"

namespace scheda
{

bool analizzaRiga(const QString& linea, int colonne, int primaColonnaMacchina, Riga& celle, QString& errore)
{
    errore.clear();
    // The row is sized and blanked before any check, so an empty or failing line still holds
    // colonne + 1 empty texts; colonne 4 gives 5 slots.
    celle.assign(static_cast<size_t>(colonne) + 1, QString());
    QString resto = linea.trimmed();
    if (resto.isEmpty())
        return true;

    if (resto.startsWith(QLatin1Char('#'))) {
        // A lone "#" has no kind letter, so the null QChar matches none of G, N or S and the row
        // becomes a heading.
        const QChar tipo = resto.size() > 1 ? resto.at(1) : QChar();
        celle[0] = (tipo == QLatin1Char('G') || tipo == QLatin1Char('N') || tipo == QLatin1Char('S'))
                       ? QString(tipo)
                       : QStringLiteral("G");
        // mid(2) drops the "#" and the kind letter whatever it was, so "#X[a]" keeps only "[a]"
        // for the cells.
        resto = resto.mid(2);
    } else {
        celle[0] = QStringLiteral("*");
    }

    for (int i = 1; !resto.isEmpty(); ++i) {
        // This is checked only when text remains for another cell: with colonne 2, "[a][b]" passes
        // and "[a][b][c]" fails at i = 3.
        if (i > colonne) {
            errore = QStringLiteral("Too many columns.");
            return false;
        }
        const int apre = static_cast<int>(resto.indexOf(QLatin1Char('[')));
        const int chiude = static_cast<int>(resto.indexOf(QLatin1Char(']')));
        // Leftover text with no bracket pair fails the whole line: "[a] x" leaves "x", which has
        // no "[".
        if (apre < 0 || chiude < 0 || chiude < apre) {
            errore = QStringLiteral("Invalid number of brachet square.");
            return false;
        }
        const QString cella = resto.mid(apre + 1, chiude - apre - 1);
        // Trimming here lets trailing blanks after the last "]" become empty text, which ends the
        // loop instead of failing.
        resto = resto.mid(chiude + 1).trimmed();
        if (i < primaColonnaMacchina && cella.startsWith(QLatin1Char('@'))) {
            errore = QStringLiteral("The field ") + cella + QStringLiteral(" starts in wrong position.");
            return false;
        }
        celle[static_cast<size_t>(i)] = cella;
    }
    return true;
}

Segnaposto segnaposto(const QString& cella)
{
    // Only the exact prefixes "@1." and "@2." make a placeholder; "@3.x" or "@1x" gives source 0
    // and an empty field.
    if (cella.startsWith(QLatin1String("@1.")))
        return {1, cella.mid(3)};
    if (cella.startsWith(QLatin1String("@2.")))
        return {2, cella.mid(3)};
    return {};
}

bool analizzaModello(const QString& testo, int colonne, int primaColonnaMacchina, Modello& modello,
                     QString& errore)
{
    errore.clear();
    modello.colonne = colonne;
    modello.righe.clear();
    const QString contenuto = testo.trimmed();
    if (contenuto.isEmpty())
        return true;
    // The text is split only on CR LF, so lines separated by a bare LF stay one line; the earlier
    // trim drops blank lines at both ends.
    const QStringList linee = contenuto.split(QStringLiteral("\r\n"));
    for (int i = 0; i < linee.size(); ++i) {
        Riga riga;
        QString motivo;
        if (!analizzaRiga(linee.at(i), colonne, primaColonnaMacchina, riga, motivo)) {
            errore = QStringLiteral("Error at Line: %1\r\n").arg(i) + motivo;
            return false;
        }
        modello.righe.push_back(std::move(riga));
    }
    return true;
}

} // namespace scheda
