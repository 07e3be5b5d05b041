// Reading the climate tables' fields: a Null number reads as 0 and a Null text as empty,
// as the program's field reader gives them, but numbers are taken as numbers, never
// through text in the user's regional format.
#pragma once

#include "dao/dao.h"

#include <cstdint>

namespace campi
{

inline double Numero(const dao::Recordset& rs, const char* field)
{
    const QVariant value = rs.Value(QString::fromLatin1(field));
    return value.isNull() ? 0.0 : value.toDouble();
}
inline float Singolo(const dao::Recordset& rs, const char* field)
{
    return static_cast<float>(Numero(rs, field));
}
inline int16_t Intero16(const dao::Recordset& rs, const char* field)
{
    return static_cast<int16_t>(Numero(rs, field));
}
inline int32_t Intero32(const dao::Recordset& rs, const char* field)
{
    return static_cast<int32_t>(Numero(rs, field));
}
inline QString Testo(const dao::Recordset& rs, const char* field)
{
    const QVariant value = rs.Value(QString::fromLatin1(field));
    return value.isNull() ? QString() : value.toString();
}

} // namespace campi
