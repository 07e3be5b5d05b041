/*
 * Turns database fields into typed Valore objects, writes a Valore as an SQL literal for the
 * ACCESS or SQL dialect, and formats one for display. valoreCampo reads a recordset field by its
 * declared DAO type. valoreSQL passes the value through letterale, which picks integer,
 * shortest-number, date, quoted-text, Null or boolean output by tipo. formattaValore takes the
 * caller's format or a default per type, then sends numbers through formattaNumero and
 * formatoNumerico and dates through formatoDataOra. The remaining helpers test whether a value's
 * text is empty and close a recordset once.
 */
#include "quotation/modAccessoDati.h"

#include "core/NumeroDigitato.h"
#include "dao/dao.h"

#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cmath>

using accessoDati::Tipo;
using accessoDati::Valore;

namespace accessoDati
{

Valore valoreCampo(const dao::Recordset& rs, const QString& campo)
{
    // An unknown field name throws dao::Error. A null value gives Valore::null() whatever the
    // column's type, so every typed case below sees a non-null variant.
    const int i = rs.FieldIndex(campo);
    if (i < 0)
        throw dao::Error(QStringLiteral("Item not found in this collection: %1").arg(campo));
    const QVariant v = rs.Value(i);
    if (v.isNull())
        return Valore::null();
    switch (rs.Field(i).type) {
    case dao::DataType::Boolean:
        return Valore::booleano(v.toBool());
    case dao::DataType::Byte:
        return Valore::byte(static_cast<quint8>(v.toUInt()));
    case dao::DataType::Integer:
        return Valore::intero(static_cast<qint16>(v.toInt()));
    case dao::DataType::Long:
        // Long columns are read through toInt, a 32-bit value.
        return Valore::lungo(v.toInt());
    case dao::DataType::Currency:
        return Valore::valuta(v.toDouble());
    case dao::DataType::Single:
        return Valore::singolo(v.toFloat());
    case dao::DataType::Double:
        return Valore::doppio(v.toDouble());
    case dao::DataType::Date:
        return Valore::data(v.toDateTime());
    // Text and Memo leave the switch and become testo, like any type not listed.
    case dao::DataType::Text:
    case dao::DataType::Memo:
        break;
    }
    return Valore::testo(v.toString());
}

} // namespace accessoDati

namespace
{

bool numerico(Tipo t)
{
    // The integer kinds count as numeric here too; letterale tests intero first, so only the
    // fractional kinds reach numeroConPunto.
    switch (t) {
    case Tipo::Intero:
    case Tipo::Lungo:
    case Tipo::Byte:
    case Tipo::Singolo:
    case Tipo::Doppio:
    case Tipo::Valuta:
    case Tipo::Decimale:
        return true;
    default:
        return false;
    }
}

bool intero(Tipo t)
{
    return t == Tipo::Intero || t == Tipo::Lungo || t == Tipo::Byte;
}

// The fewest digits that read back as the same number of its own type, with a point.
template <typename Numero> QString piuBreve(Numero valore)
{
    // -0.0 compares equal to 0, and assigning 0 makes it positive, so the text is "0".
    if (valore == 0)
        valore = 0; // no "-0"
    char testo[64];
    // to_chars without a format writes the shortest text that reads back exactly, always with '.'
    // whatever the locale; 0.1f gives "0.1", not the widened double's digits. 64 chars hold any
    // float or double.
    const std::to_chars_result r = std::to_chars(testo, testo + sizeof testo, valore);
    return QString::fromLatin1(testo, r.ptr - testo);
}

// A number in the shortest exact form of its precision, with a point and no groups.
QString numeroConPunto(const Valore& v)
{
    switch (v.tipo) {
    case Tipo::Singolo:
        return piuBreve(v.dato.toFloat());
    case Tipo::Valuta: {
        // Currency keeps four decimals, then drops trailing zeros and a bare point: 12.5 gives
        // "12.5000", then "12.5". -0.00001 gives "-0.0000", then "-0", which is written "0".
        QString s = QString::number(v.dato.toDouble(), 'f', 4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    default:
        return piuBreve(v.dato.toDouble());
    }
}

QString dataSQL(const QDateTime& quando, const QString& dialetto)
{
    // Only hours and minutes decide whether the time is written, so a value at 00:00:30 is written
    // as its date alone.
    const bool conOra = quando.time().hour() > 0 || quando.time().minute() > 0;
    if (dialetto == QLatin1String("ACCESS"))
        return QLatin1Char('#') + quando.toString(conOra ? "MM/dd/yyyy HH:mm:ss" : "MM/dd/yyyy") +
               QLatin1Char('#');
    if (dialetto == QLatin1String("SQL"))
        return QStringLiteral(" CONVERT(DATETIME, '") +
               quando.toString(conOra ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd") + QStringLiteral("', 102 )");
    // A dialect other than ACCESS or SQL gets an empty literal.
    return {};
}

bool soloSpazi(const QString& s)
{
    // An empty string also counts as all spaces.
    for (QChar c : s)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

QString letterale(Valore& v, bool vuotoComeNull, const QString& dialetto)
{
    if (intero(v.tipo))
        return QString::number(v.dato.toLongLong());
    if (numerico(v.tipo))
        return numeroConPunto(v);
    switch (v.tipo) {
    case Tipo::Data:
        return dataSQL(v.dato.toDateTime(), dialetto);
    case Tipo::Testo: {
        QString testo = v.dato.toString();
        // Text with a non-space character is trimmed and stored back into v, which is why v is not
        // const. All-space text is kept as is, so "   " is written as '   ' even with
        // vuotoComeNull, and only empty text becomes Null.
        if (!testo.isEmpty() && !soloSpazi(testo)) {
            testo = testo.trimmed();
            v.dato = testo;
        }
        if (vuotoComeNull && testo.isEmpty())
            return QStringLiteral("Null");
        return QLatin1Char('\'') + quotaSQL(testo) + QLatin1Char('\'');
    }
    case Tipo::Null:
        return QStringLiteral("Null");
    case Tipo::Booleano:
        // True is -1 for ACCESS and 1 for SQL; any other dialect gets an empty literal.
        if (dialetto == QLatin1String("ACCESS"))
            return v.dato.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        if (dialetto == QLatin1String("SQL"))
            return v.dato.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return {};
    default:
        return {};
    }
}

// --- display formats ---------------------------------------------------------------------

QLocale localeSenzaGruppi()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// A number pattern of 0, #, "," and ".": group separators when a "," stands before the
// decimal point, as many decimals as the digits after it ("0" always written, "#" only
// when not zero), at least as many integer digits as the "0" before it.
QString formatoNumerico(double numero, const QString& formato)
{
    // "#,##0.00" yields groups on, 2 fixed and 2 maximum decimals, and 1 integer digit. "0.0#" on
    // 2.5 formats "2.50", and one optional zero is dropped, giving "2.5".
    const int punto = formato.indexOf(QLatin1Char('.'));
    const QString parteIntera = punto >= 0 ? formato.left(punto) : formato;
    const QString parteDecimale = punto >= 0 ? formato.mid(punto + 1) : QString();
    const bool gruppi = parteIntera.contains(QLatin1Char(','));
    const int decimaliFissi = parteDecimale.count(QLatin1Char('0'));
    const int decimaliMax = decimaliFissi + parteDecimale.count(QLatin1Char('#'));
    const int cifreIntere = parteIntera.count(QLatin1Char('0'));

    QLocale locale = gruppi ? QLocale() : localeSenzaGruppi();
    if (gruppi)
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
    // The absolute value is formatted. The sign is added at the end only if the rounded text is
    // not zero, so -0.001 with "0.00" shows "0.00".
    QString testo = locale.toString(std::fabs(numero), 'f', decimaliMax);
    const QChar virgola = locale.decimalPoint().at(0);
    if (decimaliMax > decimaliFissi) {
        int togli = 0;
        while (togli < decimaliMax - decimaliFissi && testo.endsWith(QLatin1Char('0'))) {
            testo.chop(1);
            ++togli;
        }
        if (testo.endsWith(virgola))
            testo.chop(1);
    }
    int posVirgola = testo.indexOf(virgola);
    if (posVirgola < 0)
        posVirgola = static_cast<int>(testo.size());
    // With no "0" before the point, a lone leading zero goes: 0.5 with "#.##" becomes "0.50", then
    // "0.5", then ".5".
    if (testo.startsWith(QLatin1Char('0')) && posVirgola == 1 && cifreIntere == 0)
        testo.remove(0, 1);
    int cifre = 0;
    for (int i = 0; i < posVirgola; ++i)
        if (testo.at(i).isDigit())
            ++cifre;
    // Short integer parts are padded: 7 with "000" gives "007".
    if (cifre < cifreIntere)
        testo.prepend(QString(cifreIntere - cifre, QLatin1Char('0')));
    const double arrotondato = locale.toDouble(testo.isEmpty() ? QStringLiteral("0") : testo);
    if (numero < 0 && arrotondato != 0)
        testo.prepend(QLatin1Char('-'));
    return testo;
}

// Any of the letters d, m, y, h, n or s, in either case, makes formattaValore read a format as a
// date pattern.
bool formatoData(const QString& formato)
{
    for (QChar c : formato) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y') ||
            l == QLatin1Char('h') || l == QLatin1Char('n') || l == QLatin1Char('s'))
            return true;
    }
    return false;
}

// d, dd, m, mm (minutes right after an hour), yy, yyyy, h, hh, n, nn, s, ss; the rest as it is.
QString formatoDataOra(const QDateTime& quando, const QString& formato)
{
    QString out;
    bool dopoOra = false;
    // Each run of one letter, in either case, is read as a single token. n is the run length and
    // picks one or two digits.
    for (int i = 0; i < formato.size();) {
        const QChar c = formato.at(i).toLower();
        int n = 1;
        while (i + n < formato.size() && formato.at(i + n).toLower() == c)
            ++n;
        auto cifre = [&](int valore, int minimo) {
            out += QString::number(valore).rightJustified(minimo, '0');
        };
        if (c == QLatin1Char('d')) {
            cifre(quando.date().day(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('m')) {
            if (dopoOra)
                cifre(quando.time().minute(), n >= 2 ? 2 : 1);
            else
                cifre(quando.date().month(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('y')) {
            // A run of three or more y's writes the full year; one or two write year % 100 in two
            // digits.
            if (n >= 3)
                cifre(quando.date().year(), 4);
            else
                cifre(quando.date().year() % 100, 2);
        } else if (c == QLatin1Char('h')) {
            cifre(quando.time().hour(), n >= 2 ? 2 : 1);
            // The flag survives the separators in the else branch, so the mm in "hh:mm" writes
            // minutes. Any other token clears it.
            dopoOra = true;
            i += n;
            continue;
        } else if (c == QLatin1Char('n')) {
            cifre(quando.time().minute(), n >= 2 ? 2 : 1);
        } else if (c == QLatin1Char('s')) {
            cifre(quando.time().second(), n >= 2 ? 2 : 1);
        } else {
            out += formato.mid(i, n);
            i += n;
            continue;
        }
        dopoOra = false;
        i += n;
    }
    return out;
}

QString formatoPerTipo(Tipo t)
{
    // These default names are resolved by formattaNumero; the date default goes to formatoDataOra.
    switch (t) {
    case Tipo::Intero:
    case Tipo::Lungo:
    case Tipo::Byte:
        return QStringLiteral("General Number");
    case Tipo::Singolo:
        return QStringLiteral("Fixed");
    case Tipo::Doppio:
        return QStringLiteral("#,##0.00000");
    case Tipo::Valuta:
        return QStringLiteral("Currency");
    case Tipo::Data:
        return QStringLiteral("dd/mm/yyyy");
    case Tipo::Booleano:
        return QStringLiteral("Yes/No");
    default:
        return {};
    }
}

QString formattaNumero(double numero, bool daIntero, const QString& formato)
{
    // Named formats are matched without regard to case. Any other non-empty string is taken as a
    // number pattern.
    const QString nome = formato.toLower();
    if (nome == QLatin1String("general number")) {
        if (daIntero)
            return QString::number(static_cast<qlonglong>(numero));
        // Non-integers show up to 15 significant digits, with no group separators.
        return localeSenzaGruppi().toString(numero, 'g', 15);
    }
    if (nome == QLatin1String("fixed"))
        return formatoNumerico(numero, QStringLiteral("0.00"));
    if (nome == QLatin1String("standard"))
        return formatoNumerico(numero, QStringLiteral("#,##0.00"));
    if (nome == QLatin1String("percent"))
        return formatoNumerico(numero * 100, QStringLiteral("0.00")) + QLatin1Char('%');
    if (nome == QLatin1String("currency"))
        return QLocale().toCurrencyString(numero);
    if (nome == QLatin1String("yes/no"))
        return numero != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (nome == QLatin1String("true/false"))
        return numero != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (nome == QLatin1String("on/off"))
        return numero != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    if (formato.isEmpty())
        return daIntero ? QString::number(static_cast<qlonglong>(numero))
                        : localeSenzaGruppi().toString(numero, 'g', 15);
    return formatoNumerico(numero, formato);
}

} // namespace

// The literal from letterale, or an empty one if it throws. With conOperatore, Null becomes " IS
// NULL " and anything else is prefixed with " = ", so an empty literal gives a bare " = ".
QString valoreSQL(Valore& valore, bool vuotoComeNull, const QString& dialetto, bool conOperatore)
{
    QString risultato;
    try {
        risultato = letterale(valore, vuotoComeNull, dialetto);
    } catch (const std::exception&) {
        // A value that cannot be written gives an empty literal.
        risultato.clear();
    }
    if (!conOperatore)
        return risultato;
    if (risultato == QLatin1String("Null"))
        return QStringLiteral(" IS NULL ");
    return QStringLiteral(" = ") + risultato;
}

QString quotaSQL(const QString& testo)
{
    QString s = testo;
    // Apostrophes are doubled and each '|' becomes '?'.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    s.replace(QLatin1Char('|'), QLatin1Char('?'));
    return s;
}

QString formattaValore(const Valore& valore, const QString& formato)
{
    // An empty format falls back to the type's default; a Singolo then shows as "Fixed", which is
    // two decimals.
    const QString f = formato.isEmpty() ? formatoPerTipo(valore.tipo) : formato;
    switch (valore.tipo) {
    case Tipo::Vuoto:
    case Tipo::Null:
    case Tipo::Altro:
        return {};
    case Tipo::Data: {
        const QDateTime quando = valore.dato.toDateTime();
        if (formatoData(f))
            return formatoDataOra(quando, f);
        return QLocale().toString(quando, QLocale::ShortFormat);
    }
    case Tipo::Booleano:
        // True is passed as -1, so Yes/No, True/False and On/Off each pick the first word.
        return formattaNumero(valore.dato.toBool() ? -1 : 0, true, f);
    case Tipo::Intero:
    case Tipo::Lungo:
    case Tipo::Byte:
        return formattaNumero(valore.dato.toDouble(), true, f);
    case Tipo::Singolo:
        // A single shows the decimal it holds (the fewest digits that read back as it, up to
        // nine), not those of its double widening nor a rounding of them.
        return formattaNumero(decimalOfSingle(valore.dato.toFloat()), false, f);
    case Tipo::Doppio:
    case Tipo::Valuta:
        return formattaNumero(valore.dato.toDouble(), false, f);
    case Tipo::Decimale:
    case Tipo::Testo:
        break;
    }
    return valore.dato.toString();
}

bool nonVuoto(const Valore& valore)
{
    // Emptiness is judged by the value's text form, not by its tipo.
    return !valore.dato.toString().isEmpty();
}

bool vuoto(const Valore& valore)
{
    return valore.dato.toString().isEmpty();
}

void chiudiRecordset(dao::Recordset& rs, bool& aperto)
{
    if (!aperto)
        return;
    // The flag is cleared before Close, so a second call does nothing, even if Close throws.
    aperto = false;
    rs.Close();
}
