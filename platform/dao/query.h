// A statement the database keeps prepared: the road for code that runs the same SQL over and
// over (saving and loading the rows of a layer), without the recordset's copies of every row.
//
// Database::Prepare hands out the connection's cached statement for a given text, reset and
// with no values bound; it goes back to the cache when the Query is destroyed. While one Query
// holds the cached statement, a second Prepare of the same text gets a statement of its own.
// Values travel as bound parameters only; text holding more than one statement is refused.
#pragma once

#include "dao.h"

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace dao
{

namespace detail
{
class Connection;
class Statement;
} // namespace detail

// How SQLite holds a column's value in the current row.
enum class Storage { Null, Integer, Real, Text, Blob };

class Query
{
  public:
    Query(std::shared_ptr<detail::Connection> conn, detail::Statement* cached,
          std::unique_ptr<detail::Statement> own);
    ~Query();
    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters, numbered from 1, bound as SQLite stores them. A QVariant is bound as
    // Database::Execute binds it (booleans as 0/1, dates as stored text).
    void bindNull(int index);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString& value);
    void bind(int index, const QVariant& value);
    int parameterCount() const;

    // Steps once: true while a row is available. Binding a value, or the end of the rows,
    // rewinds the statement, so that it can be run again.
    bool next();
    // Runs a statement that returns no rows; the number of rows it changed.
    int run();

    // Columns of the rows, by position from 0.
    int columnCount() const;
    QString columnName(int column) const;
    // Exact, case-sensitive match of a column name; -1 when none.
    int columnIndex(const QString& name) const;
    // The field type of the column, from its declared type (Text for an expression).
    DataType columnType(int column) const;

    // The current row's value as SQLite holds it, read without conversion (inline: these run
    // once per column of every row).
    class Cell
    {
      public:
        explicit Cell(sqlite3_value* value) : value_(value) {}
        Storage storage() const
        {
            switch (sqlite3_value_type(value_)) {
            case SQLITE_INTEGER:
                return Storage::Integer;
            case SQLITE_FLOAT:
                return Storage::Real;
            case SQLITE_TEXT:
                return Storage::Text;
            case SQLITE_BLOB:
                return Storage::Blob;
            default:
                return Storage::Null;
            }
        }
        qint64 integer() const { return sqlite3_value_int64(value_); }
        double real() const { return sqlite3_value_double(value_); }
        QString text() const
        {
            const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(value_));
            return utf8 ? QString::fromUtf8(utf8, sqlite3_value_bytes(value_)) : QString();
        }

      private:
        sqlite3_value* value_; // valid while the row is current, on this thread
    };
    Cell cell(int column) const { return Cell(sqlite3_column_value(handle_, column)); }
    Storage storage(int column) const { return cell(column).storage(); }
    qint64 integer(int column) const { return sqlite3_column_int64(handle_, column); }
    double real(int column) const { return sqlite3_column_double(handle_, column); }
    QString text(int column) const
    {
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
        return utf8 ? QString::fromUtf8(utf8, sqlite3_column_bytes(handle_, column)) : QString();
    }
    // The value as SQLite holds it, unconverted: qint64, double, QString, QByteArray or null.
    QVariant stored(int column) const;
    // The value typed by the column's field type, as Recordset::Value reads it: null for
    // Null, an Error naming the column for stored data the type cannot hold.
    QVariant value(int column) const;

  private:
    void checkColumn(int column) const;
    void rewind();

    std::shared_ptr<detail::Connection> conn_;
    detail::Statement* statement_ = nullptr; // the cached one, or own_
    sqlite3_stmt* handle_ = nullptr;         // statement_'s
    std::unique_ptr<detail::Statement> own_;
    bool stepped_ = false; // stepped since the last reset
};

} // namespace dao
