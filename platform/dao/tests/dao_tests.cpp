// Tests of the database layer against fresh SQLite files in a temporary folder.
#include "dao/dao.h"
#include "dao/query.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

using dao::DataType;

// A temporary folder holding database files built from schema text. The files are made
// with raw SQLite because the layer itself never creates a database.
class daoTest : public ::testing::Test
{
  protected:
    // Creates or opens fileName in the temporary folder and runs the schema text. A failure is an
    // EXPECT, not an ASSERT, so the path is returned either way; message stays null on success,
    // and sqlite3_free of null does nothing.
    QString makeDatabase(const QString& fileName, const char* schema)
    {
        const QString path = dir_.filePath(fileName);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, &message), SQLITE_OK) << message;
        sqlite3_free(message);
        sqlite3_close(db);
        return path;
    }

    // Keeps the path in path_ so a test can open the same file again later.
    std::shared_ptr<dao::Database> open(const char* schema)
    {
        path_ = makeDatabase(QStringLiteral("test.mdb"), schema);
        return dao::OpenDatabase(path_);
    }

    // Every value of one field as text, walking the recordset from its first row to EOF.
    QStringList column(dao::Database& db, const QString& sql, const QString& field)
    {
        QStringList values;
        auto rs = db.OpenRecordset(sql);
        for (; !rs->EOF_(); rs->MoveNext())
            values << rs->Value(field).toString();
        return values;
    }

    QTemporaryDir dir_;
    QString path_;
};

// The three rows get IDs 1, 2 and 3, and Kind takes its default 'TI' because the insert leaves it
// out.
constexpr const char* unitsSchema = R"(
    CREATE TABLE Units (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(20) COLLATE NOCASE,
                        Kind TEXT(10) DEFAULT 'TI', Power DOUBLE);
    INSERT INTO Units (Name, Power) VALUES ('alpha', 1.5), ('beta', 2.5), ('gamma', 3.5);
)";

// --- Field types ---------------------------------------------------------------------

TEST(daoTypes, DeclaredTypesMapToFieldTypes)
{
    const struct {
        const char* declared;
        DataType type;
    } cases[] = {
        {"BIT", DataType::Boolean},
        {"boolean", DataType::Boolean},
        {"YESNO", DataType::Boolean},
        {"BYTE", DataType::Byte},
        {"TINYINT", DataType::Byte},
        {"SHORT", DataType::Integer},
        {"SMALLINT", DataType::Integer},
        {"INTEGER2", DataType::Integer},
        {"INTEGER", DataType::Long},
        {"LONG", DataType::Long},
        {"int", DataType::Long},
        {"COUNTER", DataType::Long},
        {"AUTOINCREMENT", DataType::Long},
        {"CURRENCY", DataType::Currency},
        {"MONEY", DataType::Currency},
        {"SINGLE", DataType::Single},
        {"REAL", DataType::Single},
        {"FLOAT4", DataType::Single},
        {"DOUBLE", DataType::Double},
        {"FLOAT", DataType::Double},
        {"NUMERIC", DataType::Double},
        {"DATE", DataType::Date},
        {"DATETIME", DataType::Date},
        {"TIME", DataType::Date},
        {"TEXT", DataType::Text},
        {"VARCHAR(20)", DataType::Text},
        {"CHAR (3)", DataType::Text},
        {"MEMO", DataType::Memo},
        {"LONGTEXT", DataType::Memo},
        {"CLOB", DataType::Memo},
        {"", DataType::Text},
        {"BLOB", DataType::Text},
        {"GEOMETRY", DataType::Text},
    };
    // Declared names match without case ("boolean", "int"), a size in parentheses does not change
    // the type, and an empty or unknown name gives Text.
    for (const auto& c : cases)
        EXPECT_EQ(dao::dataTypeFromDeclared(QString::fromLatin1(c.declared)), c.type) << c.declared;
}

TEST(daoTypes, DeclaredTypeForRoundTrips)
{
    // The declared text made for each type, here with size 30, must map back to that same type.
    for (DataType type :
         {DataType::Boolean, DataType::Byte, DataType::Integer, DataType::Long, DataType::Currency,
          DataType::Single, DataType::Double, DataType::Date, DataType::Text, DataType::Memo})
        EXPECT_EQ(dao::dataTypeFromDeclared(dao::declaredTypeFor(type, 30)), type) << int(type);
}

// --- Values ----------------------------------------------------------------------------

constexpr const char* allTypesSchema = R"(
    CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, B BOOLEAN, Y BYTE, I SHORT, L LONG,
                    C CURRENCY, S SINGLE, D DOUBLE, W DATETIME, X TEXT(50), M LONGTEXT);
)";

TEST_F(daoTest, ValuesRoundTripTypedAndNull)
{
    auto db = open(allTypesSchema);
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 10));
    // Each value carries the QVariant type the read must give back: the loop below checks typeId
    // as well as the value.
    const std::vector<std::pair<const char*, QVariant>> values = {
        {"B", true}, {"Y", 200},  {"I", -300},         {"L", 100000},           {"C", 12.3456}, {"S", 1.5f},
        {"D", 0.1},  {"W", when}, {"X", QString("x")}, {"M", QString("00123")}, // digit text stays text
    };

    // Table names match without case: "t" opens T.
    auto rs = db->OpenTable("t");
    rs->AddNew();
    for (const auto& [field, value] : values)
        rs->SetValue(field, value);
    // After Update the recordset stays on the new row, so Value reads what was just written.
    rs->Update();
    for (const auto& [field, value] : values) {
        const QVariant read = rs->Value(field);
        EXPECT_EQ(read.typeId(), value.typeId()) << field;
        EXPECT_EQ(read, value) << field;
    }

    // An empty QVariant writes NULL in every column; a second recordset reads the stored row to
    // confirm it.
    rs->Edit();
    for (const auto& [field, value] : values)
        rs->SetValue(field, QVariant());
    rs->Update();
    auto again = db->OpenTable("T");
    for (const auto& [field, value] : values)
        EXPECT_TRUE(again->Value(field).isNull()) << field;
}

TEST_F(daoTest, ReadsStoredTrueAsMinusOneAndDateOnlyText)
{
    auto db = open(allTypesSchema);
    // Raw SQL stores true as -1 and a date with no time; the layer reads them as true and as
    // midnight of that day.
    db->Execute("INSERT INTO T (B, W) VALUES (-1, '2023-05-06')");
    auto rs = db->OpenTable("T");
    EXPECT_EQ(rs->Value("B"), QVariant(true));
    EXPECT_EQ(rs->Value("W"), QVariant(QDateTime(QDate(2023, 5, 6), QTime(0, 0))));
    // Dates are stored as ISO text, so other readers and SQL see them as such.
    EXPECT_EQ(column(*db, "SELECT W || '' AS Raw FROM T", "Raw"), QStringList{"2023-05-06"});
}

TEST_F(daoTest, ImpossibleConversionThrowsAndLeavesRowUnchanged)
{
    // Each value cannot be held by its column: text in a number, numbers outside the range of
    // Byte, SHORT or LONG, empty text in a DOUBLE, and text that is no date or truth value.
    const struct {
        const char* field;
        QVariant value;
    } cases[] = {
        {"L", QString("abc")},
        {"Y", 256},
        {"Y", -1},
        {"I", 40000},
        {"L", 3.0e9},
        {"D", QString("")},
        {"W", QString("not a date")},
        {"B", QString("maybe")},
    };
    auto db = open(allTypesSchema);
    db->Execute("INSERT INTO T (L, X) VALUES (7, 'kept')");
    auto rs = db->OpenTable("T");
    // A refused SetValue must leave the pending edit usable: X is set and Update still saves, and
    // the checks below show that none of the refused values reached the row.
    for (const auto& c : cases) {
        rs->Edit();
        EXPECT_THROW(rs->SetValue(c.field, c.value), dao::Error)
            << c.field << " " << c.value.toString().toStdString();
        rs->SetValue("X", QString("kept"));
        rs->Update();
    }
    EXPECT_EQ(column(*db, "SELECT L FROM T", "L"), QStringList{"7"});
    EXPECT_EQ(column(*db, "SELECT W FROM T WHERE W IS NULL AND B IS NULL AND Y IS NULL", "W").size(), 1);
}

// --- Seek --------------------------------------------------------------------------------

// Codice is declared without NOCASE: Seek must still compare it without case.
constexpr const char* messagesSchema = R"(
    CREATE TABLE Messaggi (Codice TEXT(10), Lingua SHORT, Messaggio TEXT(100),
                           PRIMARY KEY (Codice, Lingua));
    CREATE INDEX ByLanguage ON Messaggi (Lingua);
    INSERT INTO Messaggi VALUES ('E01', 1, 'error one'), ('E01', 0, 'errore uno'),
                                ('008', 0, 'otto'), ('008', 1, 'eight'), ('Inf01', 1, 'info');
    CREATE TABLE Codes (Code TEXT(10) PRIMARY KEY COLLATE NOCASE, N LONG);
    INSERT INTO Codes VALUES ('b', 2), ('A', 1), ('c', 3);
)";

TEST_F(daoTest, SeekFindsFirstMatchingKey)
{
    auto db = open(messagesSchema);
    auto rs = db->OpenTable("messaggi");
    // Index names match without case.
    rs->SetIndex("Primarykey");

    // Worked cases: (E01,0) with ">" finds (E01,1), the next key in order; "E" sorts before "E01",
    // so (E,0) with ">=" finds (E01,0); "E01" with "<" finds the largest key below every E01 row,
    // which is (008,1).
    const struct {
        QVariantList keys;
        const char* comparison;
        const char* found; // nullptr: no match
    } cases[] = {
        {{"E01", 0}, "=", "errore uno"}, {{"e01", 1}, "=", "error one"}, {{"INF01", 1}, "=", "info"},
        {{"008"}, "=", "otto"}, // a prefix of the key: first in key order
        {{"E01", 2}, "=", nullptr},      {{"099", 0}, "=", nullptr},     {{"E01", 0}, ">", "error one"},
        {{"E", 0}, ">=", "errore uno"},  {{"E01"}, "<", "eight"},
    };
    // On a miss there is no current row, the recordset stands at EOF and Value throws.
    for (const auto& c : cases) {
        rs->Seek(c.comparison, c.keys);
        SCOPED_TRACE(QVariant(c.keys).toStringList().join(",").toStdString() + c.comparison);
        if (c.found) {
            ASSERT_FALSE(rs->NoMatch());
            EXPECT_EQ(rs->Value("Messaggio").toString(), c.found);
        } else {
            EXPECT_TRUE(rs->NoMatch());
            EXPECT_FALSE(rs->HasCurrent());
            EXPECT_TRUE(rs->EOF_());
            EXPECT_THROW(rs->Value("Messaggio"), dao::Error);
        }
    }
    // More keys than the index has columns, or a key that cannot be converted to its column's
    // type, throws.
    EXPECT_THROW(rs->Seek("=", {"E01", 0, "extra"}), dao::Error);
    EXPECT_THROW(rs->Seek("=", {"E01", "not a number"}), dao::Error);
}

TEST_F(daoTest, IndexSetsOrderAndSeekWorksOnEachIndex)
{
    auto db = open(messagesSchema);
    auto codes = db->OpenTable("Codes");
    // Seek needs an index chosen by SetIndex first.
    EXPECT_THROW(codes->Seek("=", {"a"}), dao::Error); // no index yet
    codes->SetIndex("PRIMARYKEY");
    QStringList order;
    for (; !codes->EOF_(); codes->MoveNext())
        order << codes->Value("Code").toString();
    // The rows were inserted as b, A, c; the NOCASE key orders them A, b, c.
    EXPECT_EQ(order, (QStringList{"A", "b", "c"}));
    codes->Seek("=", {"B"});
    // The key "B" finds the row stored as 'b', since the column compares without case.
    EXPECT_EQ(codes->Value("N"), QVariant(2));

    auto messages = db->OpenTable("Messaggi");
    messages->SetIndex("bylanguage");
    messages->Seek("=", {1});
    // ByLanguage holds Lingua alone; three rows have Lingua 1 and the first inserted one is found.
    EXPECT_EQ(messages->Value("Messaggio").toString(), "error one"); // equal keys in insertion order
    EXPECT_THROW(messages->SetIndex("NoSuchIndex"), dao::Error);
}

// --- Editing --------------------------------------------------------------------------------

TEST_F(daoTest, AddNewGivesAutonumberThatIsNeverReused)
{
    auto db = open(unitsSchema);
    auto rs = db->OpenTable("Units");
    rs->SetIndex("PrimaryKey");
    rs->AddNew();
    rs->SetValue("Name", QString("delta"));
    rs->Update();
    // The new row takes ID 4 after the 1, 2 and 3 of the schema.
    EXPECT_EQ(rs->Value("ID"), QVariant(4));
    EXPECT_EQ(rs->Value("Kind").toString(), "TI"); // column default
    EXPECT_EQ(rs->RecordCount(), 4);

    // Row 4 is deleted and an empty row added: it takes ID 5, because AUTOINCREMENT never hands
    // out an ID once used, not even the largest one just deleted.
    rs->Delete();
    rs->AddNew();
    rs->Update();
    EXPECT_EQ(rs->Value("ID"), QVariant(5));
    // In PrimaryKey order the new row is the last one.
    rs->MoveLast();
    EXPECT_EQ(rs->Value("ID"), QVariant(5));
}

TEST_F(daoTest, EditAndDeleteThroughTableRecordset)
{
    auto db = open(unitsSchema);
    auto rs = db->OpenTable("Units");
    // From alpha, the first row in rowid order, MoveNext reaches beta.
    rs->MoveNext();
    rs->Edit();
    rs->SetValue("Power", 9.0);
    rs->Update();
    EXPECT_EQ(rs->Value("Name").toString(), "beta"); // still on the edited row

    // After Delete there is no current row, and MoveNext goes on to the row that followed the
    // deleted one.
    rs->Delete();
    EXPECT_FALSE(rs->HasCurrent());
    EXPECT_THROW(rs->Value("Name"), dao::Error);
    rs->MoveNext();
    EXPECT_EQ(rs->Value("Name").toString(), "gamma");
    EXPECT_EQ(rs->RecordCount(), 2);
    // A bare table name opens that whole table as a recordset.
    EXPECT_EQ(column(*db, "Units", "Name"), (QStringList{"alpha", "gamma"}));

    // Deleting the last row ends a delete-while-walking loop cleanly.
    rs->Delete();
    // With no row left after the deleted one, MoveNext lands on EOF instead of throwing.
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF_());
}

TEST_F(daoTest, EditingOutOfOrderIsRefused)
{
    auto db = open(unitsSchema);
    auto rs = db->OpenTable("Units");
    // SetValue and Update need a pending AddNew or Edit.
    EXPECT_THROW(rs->SetValue("Name", QString("x")), dao::Error);
    EXPECT_THROW(rs->Update(), dao::Error);
    rs->AddNew();
    // An autonumber field and an unknown field both refuse values.
    EXPECT_THROW(rs->SetValue("ID", 99), dao::Error); // autonumber
    EXPECT_THROW(rs->SetValue("Nope", 1), dao::Error);
    // CancelUpdate drops the pending row: Update then has nothing to save and the count stays 3.
    rs->CancelUpdate();
    EXPECT_THROW(rs->Update(), dao::Error);
    EXPECT_EQ(rs->RecordCount(), 3);
}

// A row saved by its key reads that row only, however many rows the table holds: a table of
// many projects must not be read whole on each save.
TEST_F(daoTest, SavingARowByKeyReadsNoOtherRows)
{
    // 3000 rows: Project cycles through P0 to P6 by i % 7 and Code is 'R' followed by i. Row 1501
    // has 1501 % 7 = 3, so it is (P3, R1501).
    auto db = open(R"(
        CREATE TABLE Rooms (ID INTEGER PRIMARY KEY AUTOINCREMENT, Project TEXT(10) COLLATE NOCASE,
                            Code TEXT(10) COLLATE NOCASE, Area DOUBLE);
        CREATE INDEX ByCode ON Rooms (Project, Code);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
        INSERT INTO Rooms (Project, Code, Area) SELECT 'P' || (i % 7), 'R' || i, i FROM n;
    )");
    // The ID 1500 is found, (p3, r1501) finds row 1501 without case, and 99999 misses so AddNew
    // adds a row: three rows end with Area 1.25.
    const struct {
        const char* index;
        QVariantList key;
    } cases[] = {{"PrimaryKey", {1500}}, {"ByCode", {"p3", "r1501"}}, {"PrimaryKey", {99999}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Statement counters of the connection; their difference bounds what open, seek, save and
        // close read together.
        const dao::StatementCounts before = db->Counts();
        auto rs = db->OpenTable("Rooms");
        rs->SetIndex(c.index);
        rs->Seek("=", c.key);
        if (rs->NoMatch())
            rs->AddNew();
        else
            rs->Edit();
        rs->SetValue("Area", 1.25);
        rs->Update();
        EXPECT_EQ(rs->Value("Area"), QVariant(1.25));
        rs->Close();
        const dao::StatementCounts after = db->Counts();
        // Fewer than 20 rows returned and scan steps, in a table of 3000 rows.
        EXPECT_LT(after.rowsReturned - before.rowsReturned, 20);
        EXPECT_LT(after.fullScanSteps - before.fullScanSteps, 20); // the schema's, not the rows'
    }
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) AS N FROM Rooms WHERE Area = 1.25")->Value("N"),
              QVariant(3));
}

// A row found by its key, then walked from: the walk goes on from that row's place in the
// order of the index, also after the row was written with a new key.
TEST_F(daoTest, MovesGoOnFromARowFoundByKey)
{
    auto db = open(messagesSchema);
    auto codes = db->OpenTable("Codes");
    codes->SetIndex("PrimaryKey");
    // SetIndex makes the first row in key order current, neither BOF nor EOF.
    EXPECT_TRUE(codes->HasCurrent());
    EXPECT_FALSE(codes->BOF_());
    EXPECT_EQ(codes->Value("Code").toString(), "A");
    // After a Seek, RecordCount lists all three rows, and MoveNext still goes on from b to c.
    codes->Seek("=", {"b"});
    EXPECT_EQ(codes->RecordCount(), 3);
    codes->MoveNext();
    EXPECT_EQ(codes->Value("Code").toString(), "c");

    // A becomes d and moves to the end of the order; MovePrevious reaches c, so the row's place
    // followed its new key.
    codes->Seek("=", {"A"});
    codes->Edit();
    codes->SetValue("Code", QString("d"));
    codes->Update();
    EXPECT_EQ(codes->Value("N"), QVariant(1));
    codes->MovePrevious();
    EXPECT_EQ(codes->Value("Code").toString(), "c");

    // A missed Seek leaves the recordset after the last row: EOF but not BOF, and MovePrevious
    // reaches the last row, d.
    codes->Seek("=", {"zz"});
    EXPECT_TRUE(codes->EOF_());
    EXPECT_FALSE(codes->BOF_());
    codes->MovePrevious();
    EXPECT_EQ(codes->Value("Code").toString(), "d");

    // On an empty table EOF and BOF both hold and the count is 0.
    db->Execute("DELETE FROM Codes");
    auto empty = db->OpenTable("Codes");
    EXPECT_TRUE(empty->EOF_());
    EXPECT_TRUE(empty->BOF_());
    EXPECT_EQ(empty->RecordCount(), 0);
}

// The IDs of a recordset's rows from the first to the last, and the place of its current row
// among them (-1: none), found by moves alone; the current row is current again afterwards.
struct Walk {
    std::vector<qint64> ids;
    int place = -1;
};
// The place is the number of MovePrevious steps until BOF; the IDs are then read from the first
// row; finally the current row is restored by that many MoveNext steps from the first.
Walk walk(dao::Recordset& rs)
{
    Walk w;
    if (rs.HasCurrent()) {
        w.place = 0;
        for (rs.MovePrevious(); !rs.BOF_(); rs.MovePrevious())
            ++w.place;
    }
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext())
        w.ids.push_back(rs.Value("ID").toLongLong());
    rs.MoveFirst();
    for (int i = 0; i < w.place; ++i)
        rs.MoveNext();
    return w;
}

// A new recordset lists the rows as stored, so its order is the one the written recordset must
// match; an empty index name keeps rowid order.
std::vector<qint64> freshOrder(dao::Database& db, const char* index)
{
    auto rs = db.OpenTable("Rooms");
    if (*index)
        rs->SetIndex(index);
    return walk(*rs).ids;
}

// Rows written and deleted through a table recordset that has listed its rows take the place
// a fresh listing gives them, and the written row is the current one there: keys equal but
// for their letter case, null keys, ties between equal keys, a new primary key.
TEST_F(daoTest, WrittenRowsTakeTheirPlaceInTheListedOrder)
{
    constexpr const char* schema = R"(
        CREATE TABLE Rooms (ID INTEGER PRIMARY KEY, Code TEXT(10) COLLATE NOCASE, Floor LONG);
        CREATE INDEX ByCode ON Rooms (Code, Floor);
        INSERT INTO Rooms VALUES (10, 'b', 1), (20, 'A', 2), (30, NULL, 1), (40, 'c', 0), (50, 'B', 1),
                                 (60, 'a', 2);
    )";
    enum class Op { Add, Edit, NewId, Delete, GoTo };
    // In ByCode order the NULL code sorts first, and equal codes tie: the first Add ('B', 1) takes
    // rowid 61 and goes after rows 10 and 50, which equal it but for case.
    const struct {
        Op op;
        QVariant code; // GoTo: the place; NewId: the ID
        QVariant floor;
    } steps[] = {
        {Op::Add, "B", 1}, // equal to two rows but for the case: after them
        {Op::Add, {}, 0},  // a null key
        {Op::GoTo, 2, {}},   {Op::Edit, "C", 0},   {Op::GoTo, 0, {}},  {Op::Delete, {}, {}},
        {Op::GoTo, 3, {}},   {Op::NewId, 5, {}},   {Op::Edit, "a", 2}, {Op::Add, "zz", 9},
        {Op::GoTo, 1, {}},   {Op::Delete, {}, {}}, {Op::GoTo, 4, {}},  {Op::Edit, {}, {}},
        {Op::NewId, 99, {}},
    };
    // The same steps run in rowid, primary key and ByCode order, each on its own file, so every
    // run starts from the same six rows.
    for (const char* index : {"", "PrimaryKey", "ByCode"}) {
        SCOPED_TRACE(*index ? index : "rowid order");
        auto db = dao::OpenDatabase(makeDatabase(QStringLiteral("rooms%1.mdb").arg(index), schema));
        auto rs = db->OpenTable("Rooms");
        if (*index)
            rs->SetIndex(index);
        // Once the rowids are listed, every later write must keep that list in order, since a
        // fresh listing is what it is compared with.
        rs->MoveLast(); // lists the rows
        for (size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(i);
            const auto& step = steps[i];
            switch (step.op) {
            case Op::Add:
            case Op::Edit:
                step.op == Op::Add ? rs->AddNew() : rs->Edit();
                rs->SetValue("Code", step.code);
                rs->SetValue("Floor", step.floor);
                rs->Update();
                break;
            case Op::NewId:
                rs->Edit();
                rs->SetValue("ID", step.code);
                rs->Update();
                break;
            case Op::Delete:
                rs->Delete();
                // Delete and GoTo leave no written row, so they skip the checks below.
                continue;
            case Op::GoTo:
                rs->MoveFirst();
                for (int k = 0; k < step.code.toInt(); ++k)
                    rs->MoveNext();
                continue;
            }
            // After each write, the recordset's own order must equal a fresh one, and the written
            // row must be current and stand at the same place in both.
            const qint64 written = rs->Value("ID").toLongLong();
            const Walk listed = walk(*rs);
            const std::vector<qint64> fresh = freshOrder(*db, index);
            EXPECT_EQ(listed.ids, fresh);
            ASSERT_GE(listed.place, 0);
            EXPECT_EQ(fresh[size_t(listed.place)], written);
            EXPECT_EQ(rs->Value("ID").toLongLong(), written);
        }
    }
}

// A walk over a table that writes, adds or deletes rows as it goes reads the table once, not
// once per row written.
TEST_F(daoTest, WritingWhileWalkingReadsTheTableOnce)
{
    constexpr int kRows = 2000;
    constexpr int kVisited = 100;
    enum class Op { EditValue, EditKey, Add, Delete };
    for (const Op op : {Op::EditValue, Op::EditKey, Op::Add, Op::Delete}) {
        SCOPED_TRACE(int(op));
        auto db = dao::OpenDatabase(makeDatabase(QStringLiteral("walk%1.mdb").arg(int(op)), R"(
            CREATE TABLE Rooms (ID INTEGER PRIMARY KEY, Code TEXT(10) COLLATE NOCASE, Area DOUBLE);
            CREATE INDEX ByCode ON Rooms (Code);
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
            INSERT INTO Rooms (Code, Area) SELECT printf('R%05d', i), i FROM n;
        )"));
        // Statement counts are taken inside the transaction, so they cover the walk alone.
        dao::Transaction transaction(*db); // one commit, not one a row
        const dao::StatementCounts before = db->Counts();
        auto rs = db->OpenTable("Rooms");
        rs->SetIndex("ByCode");
        int visited = 0;
        // The walk stops after 100 rows, whatever each step did to the table.
        for (rs->MoveFirst(); !rs->EOF_() && visited < kVisited; rs->MoveNext(), ++visited) {
            switch (op) {
            case Op::EditValue:
            case Op::EditKey:
                rs->Edit();
                if (op == Op::EditKey) // the row moves on to a place the walk has passed
                    rs->SetValue("Code", "Q" + rs->Value("Code").toString());
                rs->SetValue("Area", 0.5);
                rs->Update();
                break;
            case Op::Add: { // a row right after the walk's row, which the walk goes on from
                const QString code = rs->Value("Code").toString();
                rs->AddNew();
                rs->SetValue("Code", code + "b");
                rs->Update();
                break;
            }
            case Op::Delete:
                // The loop's MoveNext then goes on to the row that followed the deleted one.
                rs->Delete();
                break;
            }
        }
        rs->Close();
        const dao::StatementCounts after = db->Counts();
        EXPECT_EQ(visited, kVisited);
        // Bounds: one listing of about 2000 rowids plus at most 50 rows for each visited row, 2000
        // + 50 * 100 = 7000, and fewer scan steps than two passes over the table.
        EXPECT_LT(after.rowsReturned - before.rowsReturned, kRows + 50 * kVisited);
        EXPECT_LT(after.fullScanSteps - before.fullScanSteps, 2 * kRows);
    }
}

// --- Dynasets ---------------------------------------------------------------------------

TEST_F(daoTest, DynasetBindsParametersAsData)
{
    auto db = open(unitsSchema);
    // The text is bound as a value, so its quote and semicolon reach the column unchanged.
    const QString hostile = "X'); DELETE FROM Units; --";
    EXPECT_EQ(db->Execute("INSERT INTO Units (Name) VALUES (?)", {hostile}), 1);

    auto rs = db->OpenRecordset("SELECT Name FROM Units WHERE Name = ?", {hostile});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value("Name").toString(), hostile);
    // Four rows: the bound text added its row and ran as nothing else.
    EXPECT_EQ(db->OpenRecordset("Units")->RecordCount(), 4);
    // A placeholder with no value given throws.
    EXPECT_THROW(db->OpenRecordset("SELECT * FROM Units WHERE ID = ?", {}), dao::Error);
}

TEST_F(daoTest, DynasetEofBofAndFieldTypes)
{
    auto db = open(unitsSchema);
    auto empty = db->OpenRecordset("SELECT * FROM Units WHERE ID > ?", {100});
    EXPECT_TRUE(empty->EOF_());
    EXPECT_TRUE(empty->BOF_());
    EXPECT_EQ(empty->RecordCount(), 0);

    // Each field takes its type from the column behind it: ID is a Long autonumber, Label is Name
    // with its size of 20 under an alias, Power * 2 is a Double and the window count is a Long.
    auto rs =
        db->OpenRecordset("SELECT ID, Name AS Label, Power * 2 AS Twice, count(*) OVER () AS N FROM Units");
    EXPECT_EQ(rs->Field(0).type, DataType::Long);
    EXPECT_TRUE(rs->Field(0).autoIncrement);
    EXPECT_EQ(rs->Field(1).type, DataType::Text);
    EXPECT_EQ(rs->Field(1).size, 20);
    EXPECT_EQ(rs->Field(2).type, DataType::Double);
    EXPECT_EQ(rs->Field(3).type, DataType::Long);
    EXPECT_EQ(rs->Value("N"), QVariant(3));
    // Field names match exactly: "label" is not "Label".
    EXPECT_EQ(rs->FieldIndex("label"), -1); // field names match exactly
    rs->MoveLast();
    // Power 3.5 doubles to 7.0.
    EXPECT_EQ(rs->Value("Twice"), QVariant(7.0));
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF_());
    // MoveNext at EOF throws.
    EXPECT_THROW(rs->MoveNext(), dao::Error);
}

TEST_F(daoTest, DynasetOverOneTableWritesToIt)
{
    auto db = open(unitsSchema);
    // Power > 2 keeps beta and gamma, and ORDER BY Name DESC puts gamma first.
    auto rs = db->OpenRecordset("SELECT ID, Name FROM Units WHERE Power > ? ORDER BY Name DESC", {2.0});
    ASSERT_EQ(rs->Value("Name").toString(), "gamma");
    rs->Edit();
    rs->SetValue("Name", QString("GAMMA"));
    rs->Update();
    EXPECT_EQ(rs->Value("Name").toString(), "GAMMA");

    rs->AddNew();
    rs->SetValue("Name", QString("omega"));
    rs->Update();
    // The added row takes ID 4 and stays in the recordset, which counts it although its NULL Power
    // does not meet the WHERE.
    EXPECT_EQ(rs->Value("ID"), QVariant(4));
    EXPECT_EQ(rs->RecordCount(), 3);

    rs->MoveFirst();
    rs->MoveNext(); // beta
    rs->Delete();
    // MoveNext after deleting beta reaches omega.
    rs->MoveNext();
    EXPECT_EQ(rs->Value("Name").toString(), "omega");
    EXPECT_EQ(column(*db, "SELECT Name FROM Units ORDER BY ID", "Name"),
              (QStringList{"alpha", "GAMMA", "omega"}));
}

TEST_F(daoTest, DynasetOnCompoundKeyWritesTheRightRow)
{
    auto db = open(messagesSchema);
    // The key has two columns and both rows here share Codice '008', so a write must use Lingua as
    // well to reach the right row.
    auto rs = db->OpenRecordset("SELECT Lingua, Codice, Messaggio FROM Messaggi WHERE Codice = ?", {"008"});
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->MoveLast();
    rs->Edit();
    rs->SetValue("Messaggio", QString("eight!"));
    rs->Update();
    rs->MoveFirst();
    rs->Delete();
    EXPECT_EQ(column(*db, "SELECT Messaggio FROM Messaggi WHERE Codice = '008'", "Messaggio"),
              QStringList{"eight!"});
    EXPECT_EQ(db->OpenRecordset("Messaggi")->RecordCount(), 4);
}

TEST_F(daoTest, DynasetThatCannotBeWrittenRefusesEdits)
{
    auto db = open(R"(CREATE TABLE NoKey (Name TEXT, N LONG); INSERT INTO NoKey VALUES ('a', 1);
                      CREATE TABLE Units (ID INTEGER PRIMARY KEY, Name TEXT);)");
    // A sum, a table with no primary key and an outer join: the layer must refuse both Edit and
    // AddNew on each.
    for (const char* sql : {"SELECT sum(N) AS Total FROM NoKey", "SELECT Name FROM NoKey",
                            "SELECT NoKey.Name, Units.ID FROM NoKey LEFT JOIN Units ON 1"}) {
        auto rs = db->OpenRecordset(sql);
        EXPECT_THROW(rs->Edit(), dao::Error) << sql;
        EXPECT_THROW(rs->AddNew(), dao::Error) << sql;
    }
}

// --- Execute ------------------------------------------------------------------------------

TEST_F(daoTest, ExecuteRunsOneStatementAndCountsChanges)
{
    auto db = open(unitsSchema);
    // A trailing semicolon and comment are accepted; the result is the number of changed rows,
    // beta and gamma.
    EXPECT_EQ(db->Execute("UPDATE Units SET Power = 0 WHERE Power > ?;  -- all but one", {2.0}), 2);
    EXPECT_EQ(db->Execute("CREATE TABLE Other (A TEXT)"), 0);
    // Two statements, a SELECT, blank text and an unknown table each throw.
    EXPECT_THROW(db->Execute("DELETE FROM Units WHERE ID = 1; DELETE FROM Units"), dao::Error);
    EXPECT_THROW(db->Execute("SELECT * FROM Units"), dao::Error);
    EXPECT_THROW(db->Execute("   "), dao::Error);
    EXPECT_THROW(db->Execute("DELETE FROM NoSuchTable"), dao::Error);
    EXPECT_EQ(db->OpenRecordset("Units")->RecordCount(), 3); // the refused text ran no part
}

// --- Kept statements -------------------------------------------------------------------------

TEST_F(daoTest, KeptStatementIsReusedWithItsValuesClearedAndSecondUserGetsItsOwn)
{
    auto db = open(unitsSchema);
    const QString byPower = "SELECT Name FROM Units WHERE Power > ? ORDER BY ID";
    // Text of column 0 for each row until next() returns false.
    auto names = [&](dao::Query& q) {
        QStringList out;
        while (q.next())
            out << q.text(0);
        return out;
    };
    {
        dao::Query q = db->Prepare(byPower);
        // Parameters are numbered from 1, as in SQLite.
        q.bind(1, 2.0);
        EXPECT_EQ(names(q), QStringList({"beta", "gamma"}));
        // Once next() has returned false, a new bind and next() run the statement again.
        q.bind(1, 3.0); // run again on the same statement
        EXPECT_EQ(names(q), QStringList({"gamma"}));
    }
    {
        // The kept statement comes back with nothing bound (Power > NULL holds for no row),
        // and a second Prepare while the first is still stepping has a statement of its own.
        dao::Query outer = db->Prepare(byPower);
        EXPECT_TRUE(names(outer).isEmpty());
        outer.bind(1, 0.0);
        ASSERT_TRUE(outer.next());
        dao::Query inner = db->Prepare(byPower);
        inner.bind(1, 2.0);
        EXPECT_EQ(names(inner), QStringList({"beta", "gamma"}));
        // The outer query is still on alpha after the inner one ran to its end.
        EXPECT_EQ(outer.text(0), "alpha");
        EXPECT_EQ(names(outer), QStringList({"beta", "gamma"}));
    }

    // Writes count their rows; a statement prepared before a schema change still runs after it.
    dao::Query insert = db->Prepare("INSERT INTO Units (Name, Power) VALUES (?, ?)");
    insert.bind(1, QString("delta"));
    insert.bind(2, qint64(4));
    EXPECT_EQ(insert.run(), 1);
    db->Execute("ALTER TABLE Units ADD COLUMN Extra LONG");
    insert.bind(1, QString("epsilon"));
    insert.bindNull(2);
    EXPECT_EQ(insert.run(), 1);
    dao::Query all = db->Prepare("SELECT * FROM Units ORDER BY ID");
    // Extra is the fifth column, index 4 counting from 0; columnIndex matches case exactly.
    EXPECT_EQ(all.columnIndex("Extra"), 4);
    EXPECT_EQ(all.columnIndex("extra"), -1);

    // Two statements or an unknown table throw; the repeat shows the failed text was not kept for
    // reuse.
    EXPECT_THROW(db->Prepare("DELETE FROM Units; DELETE FROM Units"), dao::Error);
    EXPECT_THROW(db->Prepare("SELECT * FROM NoSuchTable"), dao::Error);
    EXPECT_THROW(db->Prepare("SELECT * FROM NoSuchTable"), dao::Error); // a failed text is not kept
    EXPECT_EQ(db->OpenRecordset("Units")->RecordCount(), 5);
}

TEST_F(daoTest, KeptStatementReadsStoredValuesAndTypedValues)
{
    auto db = open(R"(
        CREATE TABLE T (ID INTEGER PRIMARY KEY, N LONG, B BOOLEAN, S SINGLE, Txt TEXT(10), Empty LONG);
        INSERT INTO T VALUES (1, 42, -1, 2.5, 'è testo', NULL);
        INSERT INTO T VALUES (2, 'not a number', 0, 1e300, 7, NULL);
    )");
    // Computed is column 5, so column 6 does not exist and value(6) throws.
    dao::Query q = db->Prepare("SELECT N, B, S, Txt, Empty, N + 1 AS Computed FROM T ORDER BY ID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.storage(0), dao::Storage::Integer);
    EXPECT_EQ(q.integer(0), 42);
    EXPECT_EQ(q.storage(2), dao::Storage::Real);
    EXPECT_EQ(q.real(2), 2.5);
    EXPECT_EQ(q.text(3), "è testo");
    EXPECT_EQ(q.stored(0), QVariant(qint64(42))); // as SQLite holds it, unconverted
    EXPECT_EQ(q.stored(1), QVariant(qint64(-1)));
    EXPECT_EQ(q.storage(4), dao::Storage::Null);
    EXPECT_EQ(q.columnType(1), DataType::Boolean);
    EXPECT_EQ(q.columnType(5), DataType::Text); // an expression has no declared type
    EXPECT_EQ(q.value(1), QVariant(true));
    EXPECT_EQ(q.value(2), QVariant(2.5f));
    EXPECT_TRUE(q.value(4).isNull());
    EXPECT_THROW(q.value(6), dao::Error);

    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.storage(0), dao::Storage::Text);
    EXPECT_EQ(q.storage(3), dao::Storage::Text); // text affinity keeps the number as text
    // Column 0 holds 'not a number' in a LONG and column 2 holds 1e300, beyond the range of a
    // float, in a SINGLE; value() must throw an error that names the column.
    for (int column : {0, 2}) {
        try {
            q.value(column);
            ADD_FAILURE() << "no error for column " << column;
        } catch (const dao::Error& e) {
            EXPECT_TRUE(QString(e.what()).contains(q.columnName(column))) << e.what();
        }
    }
    EXPECT_FALSE(q.next());
}

// --- Opening and sharing --------------------------------------------------------------------

TEST_F(daoTest, MissingOrInvalidFileIsAnErrorAndNothingIsCreated)
{
    // The folder does not exist: the error must name the path, and neither the file nor its folder
    // may be created.
    const QString missing = dir_.filePath("Archivi/Testi.mdb");
    try {
        dao::OpenDatabase(missing, ";pwd=secret");
        FAIL() << "no error";
    } catch (const dao::Error& e) {
        EXPECT_NE(QString::fromStdString(e.what()).indexOf(missing), -1) << e.what();
    }
    EXPECT_FALSE(QFile::exists(missing));
    // A folder is no database file.
    EXPECT_THROW(dao::OpenDatabase(dir_.path()), dao::Error);

    QFile junk(dir_.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'j' are no SQLite file, so the open throws.
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    EXPECT_THROW(dao::OpenDatabase(junk.fileName()), dao::Error);
}

TEST_F(daoTest, OpensOfOneFileShareTheConnection)
{
    auto first = open(unitsSchema);
    // A path through "/./" with another connect string names the same file, so both Database
    // objects share one connection.
    auto second = dao::OpenDatabase(dir_.path() + "/./test.mdb", ";pwd=tolparun");
    auto reader = second->OpenTable("Units");
    reader->SetIndex("PrimaryKey");

    first->BeginTrans();
    first->Execute("INSERT INTO Units (Name) VALUES ('inside')");
    // The second object sees the uncommitted insert because it is on the same connection.
    EXPECT_EQ(column(*second, "SELECT Name FROM Units WHERE ID = 4", "Name"), QStringList{"inside"});
    reader->Seek("=", {4});
    EXPECT_FALSE(reader->NoMatch());
    second->Rollback(); // one connection: the transaction is the same one
    // The rollback through the second object ended the transaction, so the first has none left to
    // commit.
    EXPECT_THROW(first->CommitTrans(), dao::Error);
    EXPECT_EQ(first->OpenRecordset("Units")->RecordCount(), 3);
}

TEST_F(daoTest, TransactionsNestAndRollBack)
{
    auto db = open(unitsSchema);
    auto names = [&] { return column(*db, "SELECT Name FROM Units ORDER BY ID", "Name"); };
    const QStringList before = names();

    db->BeginTrans();
    db->Execute("DELETE FROM Units");
    db->Rollback();
    EXPECT_EQ(names(), before);

    db->BeginTrans();
    db->Execute("INSERT INTO Units (Name) VALUES ('outer')");
    db->BeginTrans();
    db->Execute("INSERT INTO Units (Name) VALUES ('inner rolled back')");
    // Rolling back the inner level undoes only its own insert; the outer insert stays.
    db->Rollback();
    db->BeginTrans();
    db->Execute("INSERT INTO Units (Name) VALUES ('inner kept')");
    db->CommitTrans();
    db->CommitTrans();
    EXPECT_EQ(names(), before + QStringList({"outer", "inner kept"}));

    {
        // A guard left without Commit rolls back: the table still holds 5 rows, the 3 of the
        // schema plus 'outer' and 'inner kept'.
        dao::Transaction guard(*db);
        db->Execute("DELETE FROM Units");
    } // left without Commit
    EXPECT_EQ(names().size(), 5);
    // With no transaction open, CommitTrans and Rollback both throw.
    EXPECT_THROW(db->CommitTrans(), dao::Error);
    EXPECT_THROW(db->Rollback(), dao::Error);

    // Committed data survives the last release of the connection.
    db.reset();
    // The reset releases the connection; a new open reads the 5 committed rows from the file.
    EXPECT_EQ(dao::OpenDatabase(path_)->OpenRecordset("Units")->RecordCount(), 5);
}

// --- Table definitions -----------------------------------------------------------------------

TEST_F(daoTest, CreateTableAndFieldThenReadFields)
{
    auto db = open(unitsSchema);
    // Each field gives name, type, size, autonumber and required, in the order of the expected
    // list below.
    db->CreateTable("Layers", {{"ID", DataType::Long, 0, true, false},
                               {"Name", DataType::Text, 40, false, true},
                               {"Visible", DataType::Boolean}});
    // CreateField finds the table without case.
    db->CreateField("layers", {"Notes", DataType::Memo});
    db->CreateField("Layers", {"Scale", DataType::Single});

    EXPECT_TRUE(db->HasTable("LAYERS"));
    // HasTable matches without case, but only the whole name.
    EXPECT_FALSE(db->HasTable("Layer"));
    EXPECT_TRUE(db->TableNames().contains("Layers"));

    const auto fields = db->Fields("Layers");
    const struct {
        const char* name;
        DataType type;
        int size;
        bool autoIncrement;
        bool required;
    } expected[] = {{"ID", DataType::Long, 0, true, false},
                    {"Name", DataType::Text, 40, false, true},
                    {"Visible", DataType::Boolean, 0, false, false},
                    {"Notes", DataType::Memo, 0, false, false},
                    {"Scale", DataType::Single, 0, false, false}};
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].type, expected[i].type) << expected[i].name;
        EXPECT_EQ(fields[i].size, expected[i].size) << expected[i].name;
        EXPECT_EQ(fields[i].autoIncrement, expected[i].autoIncrement) << expected[i].name;
        EXPECT_EQ(fields[i].required, expected[i].required) << expected[i].name;
    }

    // Created text columns compare without case.
    db->Execute("INSERT INTO Layers (Name) VALUES ('Piano Terra')");
    EXPECT_EQ(db->OpenRecordset("SELECT * FROM Layers WHERE Name = ?", {"PIANO TERRA"})->RecordCount(), 1);
    // An unknown table throws for both CreateField and Fields.
    EXPECT_THROW(db->CreateField("NoSuchTable", {"X"}), dao::Error);
    EXPECT_THROW(db->Fields("NoSuchTable"), dao::Error);
}

} // namespace
