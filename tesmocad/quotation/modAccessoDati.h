// Field values as SQL literals and as display texts, and the closing of a recordset the
// caller may have opened. No state.
//
// The literals are a kept interface for SQL text written by hand; the program's own data
// access binds every value as a parameter and does not build SQL from them.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace dao
{
class Recordset;
}

namespace accessoDati
{

// The kinds a value of the database layer can have; the functions dispatch on them.
enum class Tipo {
    Vuoto, // empty: never assigned
    Null,
    Intero, // 16-bit integer
    Lungo,  // 32-bit integer
    Byte,
    Singolo, // single precision
    Doppio,  // double precision
    Valuta,  // currency
    Decimale,
    Data, // date with time of day
    Testo,
    Booleano,
    Altro, // object, error, array, user-defined: no literal, no display text
};

struct Valore {
    Tipo tipo = Tipo::Vuoto;
    QVariant dato;

    static Valore vuoto() { return {}; }
    static Valore null() { return {Tipo::Null, {}}; }
    static Valore intero(qint16 v) { return {Tipo::Intero, QVariant::fromValue(v)}; }
    static Valore lungo(qint32 v) { return {Tipo::Lungo, QVariant::fromValue(v)}; }
    static Valore byte(quint8 v) { return {Tipo::Byte, QVariant::fromValue(v)}; }
    static Valore singolo(float v) { return {Tipo::Singolo, QVariant::fromValue(v)}; }
    static Valore doppio(double v) { return {Tipo::Doppio, QVariant::fromValue(v)}; }
    static Valore valuta(double v) { return {Tipo::Valuta, QVariant::fromValue(v)}; }
    static Valore data(const QDateTime& v) { return {Tipo::Data, QVariant::fromValue(v)}; }
    static Valore testo(const QString& v) { return {Tipo::Testo, QVariant::fromValue(v)}; }
    static Valore booleano(bool v) { return {Tipo::Booleano, QVariant::fromValue(v)}; }
};

// A field of the recordset's current row with the kind of its field type.
Valore valoreCampo(const dao::Recordset& rs, const QString& campo);

} // namespace accessoDati

// The value as an SQL literal of `dialetto` ("ACCESS" or "SQL", compared exactly):
//  - integers in digits; other numbers with a decimal point, without group separators;
//  - dates as #mm/dd/yyyy# (ACCESS) or CONVERT(DATETIME, 'yyyy-mm-dd', 102) (SQL), with
//    " hh:nn:ss" when the hour or minute is not 0;
//  - texts quoted by quotaSQL, trimmed (and trimmed in the caller's value too) unless made of
//    spaces only; an empty text is "Null" when `vuotoComeNull`;
//  - Null "Null"; booleans -1/0 (ACCESS) or 1/0 (SQL); anything else, and a date or boolean
//    of an unknown dialect, an empty text.
// With `conOperatore` the literal gets its comparison: " IS NULL " for Null, " = " + literal
// otherwise.
QString valoreSQL(accessoDati::Valore& valore, bool vuotoComeNull, const QString& dialetto,
                  bool conOperatore);

// Doubles every single quote and turns every "|" into "?".
QString quotaSQL(const QString& testo);

// The value as display text in the user's regional format. An empty `formato` chooses one
// by kind: "General Number" for integers and bytes, "Fixed" for singles, "#,##0.00000" for
// doubles, "Currency", "dd/mm/yyyy" for dates, "Yes/No" for booleans. Formats known: the
// named ones (General Number, Fixed, Standard, Currency, Percent, Yes/No, True/False,
// On/Off), number patterns of 0, #, "," and "." and date patterns of d, m, y, h, n, s.
// Empty, Null and other kinds give an empty text; texts and decimals come back as text.
QString formattaValore(const accessoDati::Valore& valore, const QString& formato = {});

// Whether the value's text has at least one character / none.
bool nonVuoto(const accessoDati::Valore& valore);
bool vuoto(const accessoDati::Valore& valore);

// Closes the recordset once: when the flag is set it is cleared first, then the recordset
// is closed; a clear flag does nothing.
void chiudiRecordset(dao::Recordset& rs, bool& aperto);
