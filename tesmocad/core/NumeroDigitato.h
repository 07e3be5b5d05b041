// A number the user typed into a box: in the user's format, with a point, or with a decimal
// comma (the messages give their examples with one), so that every locale takes what the
// messages show.
#pragma once

#include <QString>

#include <optional>

// The number; none when the text is blank or no number.
std::optional<double> parseUserNumber(const QString& text);
