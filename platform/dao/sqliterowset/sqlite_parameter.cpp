/*
 * Turns a COM VARIANT into a ParameterValue holding one stored form and a kind, which Bind later
 * hands to the matching sqlite3_bind call. ParameterValueOf resets the parameter first, so on
 * E_INVALIDARG it holds the reset value, the same one VT_EMPTY and VT_NULL are bound as.
 */
#include "sqlite_parameter.h"

#include "com/bstr.h"
#include "com/oledb_convert.h"
#include "com/utf.h"
#include "com/variant.h"

#include <sqlite3.h>

#include <cstdio>

namespace sqliterowset
{

int ParameterValue::Bind(sqlite3_stmt* statement, int index) const
{
    switch (kind_) {
    case Kind::Null:
        return sqlite3_bind_null(statement, index);
    case Kind::Integer:
        return sqlite3_bind_int64(statement, index, integer_);
    case Kind::Real:
        return sqlite3_bind_double(statement, index, real_);
    case Kind::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind, so they need not outlive
        // this call.
        return sqlite3_bind_text64(statement, index, text_.data(), text_.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    case Kind::Text16:
        // text16_ points into the caller's BSTR, so that VARIANT must still be alive when Bind
        // runs; the length is in bytes, without the terminator.
        return sqlite3_bind_text16(statement, index, text16_, int(text16Bytes_), SQLITE_TRANSIENT);
    }
    // Reached only for a kind value outside the enumeration.
    return SQLITE_MISUSE;
}

HRESULT ParameterValueOf(const VARIANT& value, ParameterValue& parameter)
{
    using Kind = ParameterValue::Kind;
    parameter = ParameterValue();
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return S_OK;
    case VT_BOOL:
        parameter.kind_ = Kind::Integer;
        // VARIANT_TRUE is -1, but true is stored as 1.
        parameter.integer_ = value.boolVal ? 1 : 0;
        return S_OK;
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    // Each listed integer type is widened to VT_I8 before it is stored. VT_UI8 and VT_UINT are not
    // listed, so they reach the default case.
    case VT_INT: {
        VARIANT wide;
        VariantInit(&wide);
        if (FAILED(VariantChangeType(&wide, &value, 0, VT_I8)))
            return E_INVALIDARG;
        parameter.kind_ = Kind::Integer;
        parameter.integer_ = wide.llVal;
        return S_OK;
    }
    case VT_R4:
        parameter.kind_ = Kind::Real;
        parameter.real_ = value.fltVal;
        return S_OK;
    case VT_R8:
        parameter.kind_ = Kind::Real;
        parameter.real_ = value.dblVal;
        return S_OK;
    case VT_CY:
        // A double holds 15 to 17 digits: a currency's 19 would be rounded.
        parameter.kind_ = Kind::Text;
        // Sent as text so all of the currency's digits reach the database.
        parameter.text_ = com::ToUtf8(com::CurrencyText(value.cyVal.int64));
        return S_OK;
    case VT_DATE: {
        DBTIMESTAMP stamp{};
        if (!com::oledb::TimestampFromDate(value.date, &stamp))
            return E_INVALIDARG;
        char text[64];
        // fraction counts nanoseconds, so 250,000,000 becomes 250 and appends ".250"; anything
        // under one millisecond is dropped and adds no suffix.
        const unsigned milliseconds = unsigned(stamp.fraction / 1000000u);
        int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u", stamp.year,
                                   stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
        if (milliseconds)
            length += std::snprintf(text + length, sizeof text - size_t(length), ".%03u", milliseconds);
        parameter.kind_ = Kind::Text;
        parameter.text_.assign(text, size_t(length));
        return S_OK;
    }
    case VT_BSTR:
        parameter.kind_ = Kind::Text16;
        // A null BSTR is bound as empty text, and SysStringByteLen gives 0 for it.
        parameter.text16_ = value.bstrVal ? value.bstrVal : u"";
        parameter.text16Bytes_ = SysStringByteLen(value.bstrVal);
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

} // namespace sqliterowset
