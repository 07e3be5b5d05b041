// A number the user typed into a box, read in the language the windows speak, whatever the
// system's locale: an Italian window takes the comma as its decimal sign ("0,5"), an English
// one the point ("0.5"). The other sign is read as a decimal sign as well when the text can
// mean nothing else ("0.5" in an Italian window), and as a thousands separator when it can
// only be one ("1.234.567", "1.234,5"). A text that reads as a grouped whole number and as a
// decimal number alike ("1.500" in an Italian window, "2,700" in an English one) is refused:
// guessing would store a number a thousand times off.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The number in the language of the windows (0 Italian, 1 English); none when the text is
// blank, no number, or a number that reads two ways.
std::optional<double> parseUserNumber(const QString& text, int16_t lingua);
// The same in the language the windows speak now.
std::optional<double> parseUserNumber(const QString& text);
// The number the text names, digit for digit, in C form ("-1234.50", "0.5", "+7"): what
// parseUserNumber reads before rounding it to a double; none where it reads none. Limits on
// places and digits are judged on this, since a double keeps only about 17 digits.
std::optional<QString> userNumberDigits(const QString& text, int16_t lingua);

// The decimal sign of the windows' language: ',' in Italian, '.' in English.
QChar userDecimalSign();

// A number as a box shows it for the reader above to take back: the decimal sign of the
// windows' language, no group separators, no exponent, and the fewest digits that read back as
// the same double. "1.125" in an Italian window would read two ways; "1,125" reads one.
QString formatUserNumber(double value);
// The same for a number kept in single precision: the fewest digits that read back as the same
// single ("12,345679" for the single nearest 12.3456789, "0,00001" for the one nearest 1e-5).
QString formatUserSingle(float value);
// The decimal number a single names: the value of the text formatUserSingle writes. A price kept
// as a single is billed as this, not as the single's binary value (12345.67, not 12345.669921875).
double decimalOfSingle(float value);
