// Database layer of tesmocad: the record-oriented access the program was written
// against (databases, table and dynaset recordsets, fields with their types, table
// definitions, transactions), standing on SQLite.
//
// Conventions kept from the original storage:
//  - text keys compare without case (columns are declared COLLATE NOCASE);
//  - an autonumber is never handed out twice (INTEGER PRIMARY KEY AUTOINCREMENT);
//  - every column has one of the field types below, taken from its declared type.
// What is not kept: SQL is never pasted together from values; every value travels as a
// bound parameter.
//
// How values are stored, for SQL written by hand (seed data, Execute, WHERE clauses):
//  - Boolean: 0 / 1 (a stored -1 also reads as true); bind a bool or 0/1 to compare;
//  - Date: local-time text "yyyy-MM-ddTHH:mm:ss" (a date-only text reads as midnight);
//    a QDateTime or QDate parameter is bound as that text, so it compares correctly;
//  - Currency: a double rounded to 4 decimals; Single: a double holding a float value;
//  - Memo: declare LONGTEXT (MEMO has numeric affinity in SQLite and would turn text
//    such as "00123" into the number 123).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace dao
{

// Field type codes, numbered as the program's field-type tests expect them.
enum class DataType {
    Boolean = 1,
    Byte = 2,
    Integer = 3, // 16-bit
    Long = 4,    // 32-bit (autonumbers too)
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

// Maps a declared SQLite column type (BOOLEAN, BYTE, SHORT, LONG, COUNTER, CURRENCY,
// SINGLE, DOUBLE, DATETIME, TEXT(n), MEMO and their usual synonyms) to its field type.
DataType dataTypeFromDeclared(const QString& declaredType);
// The declared type written for a field type when a column is created.
QString declaredTypeFor(DataType type, int size = 0);

// Raised by every failing call; the message names the database or the statement.
class Error : public std::runtime_error
{
  public:
    // Why the database could not be written, where the database engine told so; a caller
    // tells a full disk apart from a damaged file.
    enum class Cause { Other, DiskFull, NotWritable };
    explicit Error(const QString& message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), cause_(cause)
    {
    }
    Cause cause() const { return cause_; }

  private:
    Cause cause_;
};

struct FieldInfo {
    QString name;
    DataType type = DataType::Text;
    int size = 0;               // text length, 0 when not limited
    bool autoIncrement = false; // the autonumber key
    bool required = false;
};

// What the statements run on one database file did since it was opened in this process: the
// rows they returned, and the rows SQLite stepped through in scans of whole tables. Tests and
// benchmarks read it to see that a write costs what it writes, not what the table holds.
struct StatementCounts {
    qint64 rowsReturned = 0;
    qint64 fullScanSteps = 0;
};

class Recordset;
class Database;
class Query; // query.h

// How a database file is opened.
//  - ReadWrite: a database of the program; switched to write-ahead logging.
//  - ReadOnly: a database the program only reads (catalogues, texts, climate, the databases
//    of another program it imports from). Its bytes and journal mode stay as they were, and
//    it opens from a read-only folder too (read as it stands on disk, when the folder does
//    not even allow the lock file of a write-ahead log). Writing through it is an Error.
enum class Access { ReadWrite, ReadOnly };

// Opens a database file. Every open of the same file with the same access in the process
// shares one connection. A connect string such as ";pwd=secret" is accepted and ignored:
// the files carry no password. A missing file is an Error naming it; nothing is created.
std::shared_ptr<Database> OpenDatabase(const QString& path, const QString& connect = {},
                                       Access access = Access::ReadWrite);

class Database
{
  public:
    virtual ~Database() = default;

    virtual QString Name() const = 0; // the file path

    // Table-type recordset over every row of a table, in key order once an index is set
    // (SetIndex), in insertion order before.
    virtual std::unique_ptr<Recordset> OpenTable(const QString& table) = 0;
    // Dynaset from a SELECT statement or the name of a table or view; `params` bind to
    // the statement's ? placeholders in order.
    virtual std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrName,
                                                     const QVariantList& params = {}) = 0;
    // Runs a statement that returns no rows; the number of rows it changed. Text holding
    // more than one statement, or a statement that returns rows, is an Error.
    virtual int Execute(const QString& sql, const QVariantList& params = {}) = 0;
    // The statement of `sql`, kept prepared by the database for the next call with the same
    // text (see query.h): for SQL run many times, read without copying the rows.
    virtual Query Prepare(const QString& sql) = 0;

    // Table definitions: the names of tables and views (system tables of the store
    // included), their fields, and creation of tables and fields.
    virtual QStringList TableNames() const = 0;
    virtual bool HasTable(const QString& name) const = 0; // ignores case
    virtual std::vector<FieldInfo> Fields(const QString& table) const = 0;
    virtual void CreateTable(const QString& table, const std::vector<FieldInfo>& fields) = 0;
    virtual void CreateField(const QString& table, const FieldInfo& field) = 0;

    // Counted on the connection, so every Database open on the same file shares them.
    virtual StatementCounts Counts() const = 0;

    // Transactions nest: only the outermost commit writes.
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void Rollback() = 0;
};

// Rolls back on destruction unless committed: the guard for all-or-nothing writes.
class Transaction
{
  public:
    explicit Transaction(Database& db) : db_(db) { db_.BeginTrans(); }
    ~Transaction()
    {
        if (!done_) {
            try {
                db_.Rollback();
            } catch (...) {
            }
        }
    }
    void Commit()
    {
        db_.CommitTrans();
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Database& db_;
    bool done_ = false;
};

class Recordset
{
  public:
    virtual ~Recordset() = default;

    // Fields, in the order of the table or the SELECT.
    virtual int FieldCount() const = 0;
    virtual const FieldInfo& Field(int index) const = 0;
    // Exact, case-sensitive match of a field name; -1 when none.
    virtual int FieldIndex(const QString& name) const = 0;

    // Value of a field of the current record: a null QVariant for Null. An unknown
    // field or no current record is an Error.
    virtual QVariant Value(const QString& field) const = 0;
    virtual QVariant Value(int index) const = 0;
    // Sets a field of the record being added or edited (AddNew / Edit).
    virtual void SetValue(const QString& field, const QVariant& value) = 0;

    virtual bool EOF_() const = 0;
    virtual bool BOF_() const = 0;
    virtual bool HasCurrent() const = 0;
    // MoveFirst/MoveLast on an empty recordset change nothing; MoveNext at EOF and
    // MovePrevious at BOF are Errors. After Delete there is no current record and
    // MoveNext goes on with the row that followed the deleted one.
    virtual int RecordCount() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;

    // Table-type recordsets only: "PrimaryKey" (any case) selects the table's primary
    // key, any other name one of its indexes. Seek with "=" finds the first record
    // whose key fields equal `keys` (text without case); NoMatch tells the outcome and
    // a failed seek leaves no current record.
    virtual void SetIndex(const QString& indexName) = 0;
    virtual void Seek(const QString& comparison, const QVariantList& keys) = 0;
    virtual bool NoMatch() const = 0;

    // Editing. Update writes the record and makes it the current one, so that the
    // autonumber of a new record can be read right after. SetValue converts at once: a
    // value the field cannot hold is an Error and nothing is pending for it. The
    // autonumber and computed fields of a dynaset cannot be set. A dynaset can be edited
    // when its columns come from one table and include that table's INTEGER PRIMARY KEY
    // or all of its primary key columns; otherwise AddNew, Edit and Delete are Errors.
    virtual void AddNew() = 0;
    virtual void Edit() = 0;
    virtual void Update() = 0;
    virtual void CancelUpdate() = 0;
    virtual void Delete() = 0;

    virtual void Close() = 0;
};

} // namespace dao
