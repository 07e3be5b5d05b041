/*
 * Maps declared SQL column type names to DataType and back, and converts values between the
 * QVariants the program uses and what SQLite stores. toStored and fromStored pick a conversion by
 * field type, sharing the helpers asNumber, asWhole, asBool and asDate, and raise Error when a
 * value does not fit. toBindable converts a bare statement parameter by its own QVariant type
 * instead. Dates in either direction go through dateToStored, so every written date has the same
 * local-time text form.
 */
#include "dao.h"
#include "values.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace dao
{

namespace
{

// The type name without its length and modifiers: "VARCHAR(50)" -> "VARCHAR".
QString baseTypeName(const QString& declaredType)
{
    // Upper-casing makes the lookup case-insensitive, so "varchar(50)" finds the same key as
    // "VARCHAR".
    QString base = declaredType.trimmed().toUpper();
    const int paren = base.indexOf(QLatin1Char('('));
    if (paren >= 0)
        base.truncate(paren);
    // simplified collapses inner runs of spaces, so "double   precision" still matches the
    // two-word key "DOUBLE PRECISION".
    return base.simplified();
}

} // namespace

DataType dataTypeFromDeclared(const QString& declaredType)
{
    // Built once on the first call; the keys are in the upper-case, parenthesis-free form that
    // baseTypeName produces.
    static const QHash<QString, DataType> byName = {
        {"BIT", DataType::Boolean},        {"BOOLEAN", DataType::Boolean},
        {"YESNO", DataType::Boolean},      {"BYTE", DataType::Byte},
        {"TINYINT", DataType::Byte},       {"SHORT", DataType::Integer},
        {"SMALLINT", DataType::Integer},   {"INTEGER2", DataType::Integer},
        {"INTEGER", DataType::Long},       {"LONG", DataType::Long},
        {"INT", DataType::Long},           {"COUNTER", DataType::Long},
        {"AUTOINCREMENT", DataType::Long}, {"CURRENCY", DataType::Currency},
        {"MONEY", DataType::Currency},     {"SINGLE", DataType::Single},
        {"REAL", DataType::Single},        {"FLOAT4", DataType::Single},
        {"DOUBLE", DataType::Double},      {"DOUBLE PRECISION", DataType::Double},
        {"FLOAT", DataType::Double},       {"NUMERIC", DataType::Double},
        {"DATE", DataType::Date},          {"DATETIME", DataType::Date},
        {"TIME", DataType::Date},          {"TEXT", DataType::Text},
        {"VARCHAR", DataType::Text},       {"CHAR", DataType::Text},
        {"MEMO", DataType::Memo},          {"LONGTEXT", DataType::Memo},
        {"CLOB", DataType::Memo},
    };
    // Any name not in the table maps to Text, so a column of unknown type is read and written as
    // text.
    return byName.value(baseTypeName(declaredType), DataType::Text);
}

QString declaredTypeFor(DataType type, int size)
{
    // Names chosen so that SQLite's type affinity keeps each value as written: a memo is
    // LONGTEXT (TEXT affinity), because MEMO would turn digit-only text into numbers.
    switch (type) {
    // Each name returned here is a key in dataTypeFromDeclared's table that maps back to the same
    // DataType, so a column created from a type reads back as that type.
    case DataType::Boolean:
        return QStringLiteral("BOOLEAN");
    case DataType::Byte:
        return QStringLiteral("TINYINT");
    case DataType::Integer:
        return QStringLiteral("SMALLINT");
    case DataType::Long:
        return QStringLiteral("INTEGER");
    case DataType::Currency:
        return QStringLiteral("CURRENCY");
    case DataType::Single:
        return QStringLiteral("SINGLE");
    case DataType::Double:
        return QStringLiteral("DOUBLE");
    case DataType::Date:
        return QStringLiteral("DATETIME");
    case DataType::Memo:
        return QStringLiteral("LONGTEXT");
    case DataType::Text:
        // Text leaves the switch so that its length can be added below.
        break;
    }
    // size matters only for Text: (Text, 50) gives "TEXT(50)", and (Text, 0) gives plain "TEXT".
    return size > 0 ? QStringLiteral("TEXT(%1)").arg(size) : QStringLiteral("TEXT");
}

namespace detail
{

namespace
{

// Used only for the type name in the error messages of mismatch and fromStored.
const char* typeName(DataType type)
{
    switch (type) {
    case DataType::Boolean:
        return "Boolean";
    case DataType::Byte:
        return "Byte";
    case DataType::Integer:
        return "Integer";
    case DataType::Long:
        return "Long";
    case DataType::Currency:
        return "Currency";
    case DataType::Single:
        return "Single";
    case DataType::Double:
        return "Double";
    case DataType::Date:
        return "Date";
    case DataType::Text:
        return "Text";
    case DataType::Memo:
        return "Memo";
    }
    return "?";
}

// Being [[noreturn]] lets toStored end on this call without a return statement.
[[noreturn]] void mismatch(const QVariant& value, DataType type, const QString& field)
{
    throw Error(QStringLiteral("Value \"%1\" does not fit field %2 of type %3")
                    .arg(value.toString(), field, QLatin1String(typeName(type))));
}

// Bool is not listed, so asNumber's own Bool branch turns True into -1 before this test runs.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A number from a number, a Boolean (True is -1, as the original runtime has it) or a
// numeric text in the C locale; nothing for anything else.
std::optional<double> asNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (isNumber(v)) {
        const double d = v.toDouble();
        // NaN and infinities are refused, so every number passed on can be compared and rounded.
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Surrounding spaces are trimmed first; "1.5" gives 1.5, while "1,5" fails and gives
        // nothing.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<qint64> asWhole(const QVariant& v)
{
    // Int and LongLong are returned without passing through double, so large 64-bit values keep
    // every digit.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    const auto d = asNumber(v);
    if (!d)
        return std::nullopt;
    // For example, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    const double rounded = std::nearbyint(*d); // halves to even, as the original runtime rounds
    // The ±9e18 bound lies inside qint64's range of about ±9.22e18, so the cast below cannot
    // overflow.
    if (rounded < -9.0e18 || rounded > 9.0e18)
        return std::nullopt;
    return qint64(rounded);
}

std::optional<bool> asBool(const QVariant& v)
{
    // Tried in order: a real Bool, then the words true or false in any case, then any number,
    // where nonzero is true; "0" gives false, "-1" gives true, and "yes" gives nothing.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    if (const auto d = asNumber(v))
        return *d != 0.0;
    return std::nullopt;
}

std::optional<QDateTime> asDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? std::optional<QDateTime>(dt) : std::nullopt;
    }
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        // A date alone becomes a date-time at midnight.
        return d.isValid() ? std::optional<QDateTime>(QDateTime(d, QTime(0, 0))) : std::nullopt;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Text is tried as ISO date-time, then with a space in place of the T, then as a date
        // alone at midnight.
        QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

// A missing value stays missing, and a value outside [low, high] becomes missing too, so callers
// handle one failure case.
std::optional<qint64> inRange(std::optional<qint64> v, qint64 low, qint64 high)
{
    if (v && *v >= low && *v <= high)
        return v;
    return std::nullopt;
}

// Byte takes 0..255 and Integer -32768..32767; the default case, which Long reaches, takes the
// 32-bit range. Both 256 and -1 fail for Byte.
std::optional<qint64> wholeOfType(const QVariant& v, DataType type)
{
    switch (type) {
    case DataType::Byte:
        return inRange(asWhole(v), 0, 255);
    case DataType::Integer:
        return inRange(asWhole(v), std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    default:
        return inRange(asWhole(v), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    }
}

// The largest amount the original's fixed-point currency could hold.
constexpr double maxCurrency = 922337203685477.0;

} // namespace

QString dateToStored(const QDateTime& when)
{
    // Converted to local time first, so a UTC value is stored as the local wall-clock time; the
    // text carries no offset.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QVariant toStored(const QVariant& value, DataType type, const QString& field)
{
    // A null passes through as null for every type, before any type check.
    if (value.isNull())
        return QVariant();
    switch (type) {
    case DataType::Boolean:
        if (const auto b = asBool(value))
            return QVariant(qint64(*b ? 1 : 0));
        break;
    case DataType::Byte:
    case DataType::Integer:
    case DataType::Long:
        if (const auto n = wholeOfType(value, type))
            return QVariant(*n);
        break;
    case DataType::Currency:
        if (const auto d = asNumber(value); d && std::fabs(*d) <= maxCurrency)
            return QVariant(std::nearbyint(*d * 10000.0) / 10000.0);
        break;
    case DataType::Single:
        if (const auto d = asNumber(value); d && std::fabs(*d) <= std::numeric_limits<float>::max())
            return QVariant(double(float(*d)));
        break;
    case DataType::Double:
        if (const auto d = asNumber(value))
            return QVariant(*d);
        break;
    case DataType::Date:
        if (const auto dt = asDate(value))
            return QVariant(dateToStored(*dt));
        break;
    case DataType::Text:
    case DataType::Memo:
        // Dates written into text fields take the stored date form; an invalid date breaks out to
        // the mismatch error instead of reaching toString.
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            if (const auto dt = asDate(value))
                return QVariant(dateToStored(*dt));
            break;
        }
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        if (value.canConvert<QString>())
            return QVariant(value.toString());
        break;
    }
    // Every break above lands here, so a value its case could not convert raises an Error naming
    // the field.
    mismatch(value, type, field);
}

QVariant fromStored(const QVariant& stored, DataType type, const QString& field)
{
    if (stored.isNull())
        return QVariant();
    switch (type) {
    case DataType::Boolean:
        if (const auto b = asBool(stored))
            return QVariant(*b);
        break;
    case DataType::Byte:
    case DataType::Integer:
    case DataType::Long:
        // All three whole types are range-checked again and returned as qint32, so a Byte reads
        // back as a 32-bit int.
        if (const auto n = wholeOfType(stored, type))
            return QVariant(qint32(*n));
        break;
    case DataType::Currency:
    // Currency is returned as stored, without the four-place rounding that toStored applies.
    case DataType::Double:
        if (const auto d = asNumber(stored))
            return QVariant(*d);
        break;
    case DataType::Single:
        if (const auto d = asNumber(stored); d && std::fabs(*d) <= std::numeric_limits<float>::max())
            return QVariant(float(*d));
        break;
    case DataType::Date:
        // Only text is accepted as a stored date; a number in a date column reaches the Error
        // below.
        if (stored.typeId() == QMetaType::QString)
            if (const auto dt = asDate(stored))
                return QVariant(*dt);
        break;
    case DataType::Text:
    case DataType::Memo:
        // Blob data in a text column is decoded as UTF-8.
        if (stored.typeId() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(stored.toByteArray()));
        // Any other stored value is returned as text, so Text and Memo never reach the Error.
        return QVariant(stored.toString());
    }
    throw Error(QStringLiteral("Stored value \"%1\" of field %2 is not a %3")
                    .arg(stored.toString(), field, QLatin1String(typeName(type))));
}

QVariant toBindable(const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    // The value's own QVariant type chooses the conversion, since no field type is known here, so
    // nothing is range-checked.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return QVariant(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Unsigned values above qint64's maximum cannot be bound as integers and are bound as
        // double, which keeps only about 15 to 17 significant digits.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(value.toLongLong());
        return QVariant(value.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        if (const auto dt = asDate(value))
            return QVariant(dateToStored(*dt));
        // An invalid date binds as null.
        return QVariant();
    case QMetaType::QByteArray:
        // Bytes are passed on as they are.
        return value;
    default:
        // Everything else, including QString, binds as text.
        return QVariant(value.toString());
    }
}

int declaredSize(const QString& declaredType)
{
    // Takes the first length in parentheses, at most nine digits so that toInt cannot overflow,
    // and a comma may end it: "NUMERIC(10,2)" gives 10, "TEXT(1234567890)" does not match and
    // gives 0.
    static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d{1,9})\\s*[,)]"));
    const auto match = length.match(declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace detail
} // namespace dao
