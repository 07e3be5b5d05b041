#include "core/NumeroDigitato.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace
{

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The digits of a whole number written with `separator` between groups of three ("1.234"),
// the first group of one to three digits and not starting with 0; none otherwise.
std::optional<QString> groupedDigits(QStringView text, QChar separator)
{
    const QList<QStringView> groups = text.split(separator);
    if (groups.size() < 2 || groups[0].isEmpty() || groups[0].size() > 3 || groups[0][0] == QLatin1Char('0'))
        return std::nullopt;
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (!allDigits(groups[i]) || (i > 0 && groups[i].size() != 3))
            return std::nullopt;
        digits += groups[i];
    }
    return digits;
}

// The whole and fractional digits split at the one `decimal` sign; none when there is not
// exactly one or the parts are not digits (the whole part may carry `group` separators).
std::optional<QString> decimalDigits(QStringView text, QChar decimal, QChar group)
{
    const qsizetype at = text.indexOf(decimal);
    if (at < 0 || text.indexOf(decimal, at + 1) >= 0)
        return std::nullopt;
    QStringView whole = text.left(at);
    const QStringView fraction = text.mid(at + 1);
    if (!allDigits(fraction) || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    QString digits;
    if (whole.contains(group)) {
        const std::optional<QString> grouped = groupedDigits(whole, group);
        if (!grouped)
            return std::nullopt;
        digits = *grouped;
    } else if (allDigits(whole)) {
        digits = whole.toString();
    } else {
        return std::nullopt;
    }
    return digits + QLatin1Char('.') + fraction.toString();
}

} // namespace

std::optional<QString> userNumberDigits(const QString& text, int16_t lingua)
{
    QStringView t = QStringView(text).trimmed();
    QString sign;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        sign = t.left(1).toString();
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    const QChar point = QLatin1Char('.'), comma = QLatin1Char(',');
    const QChar decimal = lingua == 0 ? comma : point;
    const QChar other = lingua == 0 ? point : comma;

    // Every reading the text allows, in C form; the language's decimal sign, when the text
    // has it once, is read as that and nothing else.
    std::optional<QString> reading;
    if (allDigits(t)) {
        reading = t.toString();
    } else if (const auto own = decimalDigits(t, decimal, other)) {
        reading = own;
    } else if (t.contains(decimal)) {
        // The language's decimal sign is never a thousands separator: read only as the other
        // language writes a grouped decimal number ("1,234.5" in an Italian window).
        reading = decimalDigits(t, other, decimal);
    } else {
        const std::optional<QString> grouped = groupedDigits(t, other);
        const std::optional<QString> asDecimal = decimalDigits(t, other, decimal);
        if (grouped && asDecimal)
            return std::nullopt; // "1.500" in an Italian window: 1500 or 1.5
        reading = grouped ? grouped : asDecimal;
    }
    if (!reading)
        return std::nullopt;
    return sign + *reading;
}

std::optional<double> parseUserNumber(const QString& text, int16_t lingua)
{
    const std::optional<QString> digits = userNumberDigits(text, lingua);
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(*digits, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QChar userDecimalSign()
{
    const int16_t lingua = traduzioni ? traduzioni->linguaVideo : linguaCorrente;
    return lingua == 0 ? QLatin1Char(',') : QLatin1Char('.');
}

namespace
{

// The shortest fixed-point text (C form) that reads back as `value` of its own type. No value of
// either type needs more than 330 characters in fixed form.
template <typename Number> QString shortestFixed(Number value)
{
    if (value == 0)
        value = 0; // no "-0"
    char text[400];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return QString::fromLatin1(text, r.ptr - text);
}

} // namespace

QString formatUserNumber(double value)
{
    return shortestFixed(value).replace(QLatin1Char('.'), userDecimalSign());
}

QString formatUserSingle(float value)
{
    return shortestFixed(value).replace(QLatin1Char('.'), userDecimalSign());
}

double decimalOfSingle(float value)
{
    const std::string text = shortestFixed(value).toStdString();
    double decimal = 0;
    std::from_chars(text.data(), text.data() + text.size(), decimal);
    return decimal;
}

std::optional<double> parseUserNumber(const QString& text)
{
    return parseUserNumber(text, traduzioni ? traduzioni->linguaVideo : linguaCorrente);
}
