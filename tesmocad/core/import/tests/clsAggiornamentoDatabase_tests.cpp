// The table copier on two small databases of its own: the field rule of the row copies and
// the schema merge. The unit appends and the fan-coil merge are walked by the import tests.
#include "core/import/clsAggiornamentoDatabase.h"
#include "dao/dao.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

using dao::DataType;

// Builds a field description; size 0 leaves a text column unchecked by copiaValore.
dao::FieldInfo field(const QString& name, DataType type, int size = 0, bool autoIncrement = false)
{
    dao::FieldInfo f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.autoIncrement = autoIncrement;
    return f;
}

dao::FieldInfo autonumber()
{
    // An auto-incrementing Long named exactly ID, the column that every row copy skips.
    return field(QStringLiteral("ID"), DataType::Long, 0, true);
}

class CopierTest : public ::testing::Test
{
  protected:
    // An empty file is an empty database.
    std::shared_ptr<dao::Database> database(const char* name)
    {
        // The file lives in the fixture's temporary directory and goes with it.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.close();
        return dao::OpenDatabase(path);
    }
    // The fetched list is kept in the member fields so that the returned pointer outlives the
    // call; the next find invalidates it.
    const dao::FieldInfo* find(dao::Database& db, const QString& table, const QString& name)
    {
        fields = db.Fields(table);
        for (const auto& f : fields)
            if (f.name == name)
                return &f;
        return nullptr;
    }

    QTemporaryDir dir;
    clsAggiornamentoDatabase copier;
    std::vector<dao::FieldInfo> fields;
};

// Which source field reaches which target field: only an exact name, and "ID" never.
TEST_F(CopierTest, RowCopyMatchesFieldNamesExactly)
{
    struct Case {
        const char* sourceField;
        const char* targetField;
        bool copied;
    };
    // Each case gets its own pair of tables T0, T1 and so on, so no case sees another case's row.
    const Case cases[] = {
        {"Codice", "Codice", true}, {"Codice", "codice", false}, // differs only in letter case
        {"Id", "Id", true},                                      // not the excluded "ID"
        {"id", "id", true},         {"Codice", "Altro", false},
    };
    auto from = database("from.mdb");
    auto to = database("to.mdb");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sourceField) + " -> " + c.targetField);
        const QString table = QStringLiteral("T%1").arg(n++);
        from->CreateTable(table, {field(QString::fromLatin1(c.sourceField), DataType::Text, 20)});
        // The target has no "ID": the copy reports -1.
        to->CreateTable(table, {field(QString::fromLatin1(c.targetField), DataType::Text, 20)});
        from->Execute(QStringLiteral("INSERT INTO %1 VALUES ('abc')").arg(table));

        auto source = from->OpenTable(table);
        auto target = to->OpenTable(table);
        // Neither table has ID, so the result is -1 whatever is copied.
        EXPECT_EQ(copier.copyTable(*source, *target), -1);
        auto row = to->OpenRecordset(table);
        // A row is added even when nothing is copied; its only value is then Null.
        ASSERT_FALSE(row->EOF_());
        EXPECT_EQ(row->Value(0), c.copied ? QVariant(QStringLiteral("abc")) : QVariant());
    }
}

TEST_F(CopierTest, RowCopyGivesTheTargetsNewIdAndCarriesNull)
{
    auto from = database("from.mdb");
    auto to = database("to.mdb");
    from->CreateTable(QStringLiteral("Layers"),
                      {autonumber(), field(QStringLiteral("codLayer"), DataType::Text, 50),
                       field(QStringLiteral("Altezza"), DataType::Single)});
    to->CreateTable(QStringLiteral("Layers"),
                    {autonumber(), field(QStringLiteral("codLayer"), DataType::Text, 50),
                     field(QStringLiteral("Altezza"), DataType::Single)});
    // The source's ID 42 is never copied; the target assigns its own number.
    from->Execute(QStringLiteral("INSERT INTO Layers VALUES (42, 'PT', NULL)"));
    // IDs beyond 16 bits keep their value.
    to->Execute(QStringLiteral("INSERT INTO Layers VALUES (40000, 'X', 3)"));

    auto source = from->OpenTable(QStringLiteral("Layers"));
    auto target = to->OpenTable(QStringLiteral("Layers"));
    // 40000 + 1: the target's autonumber continues after its highest ID.
    EXPECT_EQ(copier.copyTable(*source, *target), 40001);
    auto row = to->OpenRecordset(QStringLiteral("SELECT * FROM Layers WHERE ID = 40001"));
    ASSERT_FALSE(row->EOF_());
    EXPECT_EQ(row->Value("codLayer").toString(), QStringLiteral("PT"));
    // Null arrives as Null, not as 0.
    EXPECT_TRUE(row->Value("Altezza").isNull());
}

TEST_F(CopierTest, UpgradeAddsMissingTablesAndFields)
{
    auto from = database("from.mdb");
    auto to = database("to.mdb");
    from->CreateTable(QStringLiteral("Clienti"),
                      {autonumber(), field(QStringLiteral("Nome"), DataType::Text, 80),
                       field(QStringLiteral("Sconto"), DataType::Double),
                       field(QStringLiteral("Note"), DataType::Memo)});
    from->CreateTable(QStringLiteral("Listini"),
                      {autonumber(), field(QStringLiteral("Prezzo"), DataType::Currency)});
    // A view, which the merge must skip.
    from->Execute(QStringLiteral("CREATE VIEW Elenco AS SELECT Nome FROM Clienti"));
    // The target spells the table and one of its fields in other letter cases.
    to->CreateTable(QStringLiteral("CLIENTI"),
                    {autonumber(), field(QStringLiteral("NOME"), DataType::Text, 80)});
    to->Execute(QStringLiteral("INSERT INTO CLIENTI (NOME) VALUES ('Rossi')"));

    // Only the paths are set; both passwords stay empty.
    copier.PathDbFrom = from->Name();
    copier.PathDbTo = to->Name();
    copier.UPGRADE();

    // TabExist is exact: Listini exists only with the source's spelling.
    EXPECT_TRUE(copier.TabExist(QStringLiteral("Listini")));
    EXPECT_FALSE(copier.TabExist(QStringLiteral("listini")));
    EXPECT_FALSE(to->HasTable(QStringLiteral("Elenco"))) << "a stored query is no table";
    // ID and Prezzo: the created table has exactly the source's fields.
    ASSERT_EQ(to->Fields(QStringLiteral("Listini")).size(), 2u);
    const dao::FieldInfo* price = find(*to, QStringLiteral("Listini"), QStringLiteral("Prezzo"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->type, DataType::Currency);

    // ID and NOME keep the target's spelling and are not added again; the missing fields follow in
    // source order.
    const QStringList expected{QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("Sconto"),
                               QStringLiteral("Note")};
    QStringList names;
    for (const auto& f : to->Fields(QStringLiteral("CLIENTI")))
        names << f.name;
    EXPECT_EQ(names, expected);
    EXPECT_EQ(find(*to, QStringLiteral("CLIENTI"), QStringLiteral("Sconto"))->type, DataType::Double);
    EXPECT_EQ(find(*to, QStringLiteral("CLIENTI"), QStringLiteral("Note"))->type, DataType::Memo);
    auto row = to->OpenRecordset(QStringLiteral("CLIENTI"));
    // The row that was already there survives the merge.
    EXPECT_EQ(row->Value("NOME").toString(), QStringLiteral("Rossi"));

    // A second merge finds nothing to add.
    copier.UPGRADE();
    // Still four columns: every source field now matches either exactly or apart from letter case.
    EXPECT_EQ(to->Fields(QStringLiteral("CLIENTI")).size(), 4u);
}

} // namespace
