// Entity fields of the engine's current record as numbers. The engine exposes every field as
// text in the C locale; these helpers read a number from that text and write a number back as
// the shortest text that reads back to the same value.
#pragma once

#include <QString>

#include <string>

namespace grvocx
{
class Grvocx;
}

namespace entity_fields
{

// The field's number; 0 for an empty or non-numeric text.
double number(const grvocx::Grvocx& engine, const char* field);
void setNumber(grvocx::Grvocx& engine, const char* field, double value);
// The field's text without leading and trailing blanks.
std::string text(const grvocx::Grvocx& engine, const char* field);
bool startsWith(const std::string& text, const char* prefix);

inline std::string key(const char* section, const QString& id)
{
    return section + id.trimmed().toStdString();
}

} // namespace entity_fields
