// A statement parameter's value as SQLite takes it, made from a client's VARIANT before the
// statement is touched: a value that cannot be bound exactly is refused then, and binding
// what was made changes the statement and nothing else.
#pragma once

#include "com/interfaces.h"

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace sqliterowset
{

class ParameterValue
{
  public:
    // The bytes the value takes, to weigh against the database's length limit.
    size_t Bytes() const { return kind_ == Kind::Text ? text_.size() : text16Bytes_; }
    // An SQLite result code.
    int Bind(sqlite3_stmt* statement, int index) const;

  private:
    friend HRESULT ParameterValueOf(const VARIANT& value, ParameterValue& parameter);
    enum class Kind { Null, Integer, Real, Text, Text16 };
    Kind kind_ = Kind::Null;
    int64_t integer_ = 0;
    double real_ = 0;
    std::string text_;                 // UTF-8
    const char16_t* text16_ = nullptr; // the caller's string, alive for the call
    size_t text16Bytes_ = 0;
};

// Nulls, booleans, whole numbers, reals and strings as they are; a currency as its exact
// decimal text; a date as "yyyy-MM-ddTHH:mm:ss" with ".zzz" where it has milliseconds, the
// texts the rowset reads back as dates. E_INVALIDARG for any other type or a date out of range.
HRESULT ParameterValueOf(const VARIANT& value, ParameterValue& parameter);

} // namespace sqliterowset
