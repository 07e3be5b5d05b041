// The project register on a fresh copy of the project database.
#include "core/projects/clsProgetti.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"

#include <gtest/gtest.h>

namespace
{

// A full record for `code`: designer and name derive from the code ("P1" gives "Designer of P1"
// and "Name of P1"), so a check can tell which row a value came from; design values keep their
// defaults.
clsDatiProgetto progetto(const QString& code, const QString& customer = {}, const QString& date = {})
{
    clsDatiProgetto record;
    record.Code = code;
    record.customer = customer;
    record.salesRep = QStringLiteral("Designer of ") + code;
    record.Data = date;
    record.Denominazione = QStringLiteral("Name of ") + code;
    record.Nazione = QStringLiteral("Italy");
    record.Localita = QStringLiteral("Roma");
    return record;
}

// The listed codes in list order, to compare against an expected order.
QStringList codici(const clsProgetti& register_)
{
    QStringList codes;
    for (const auto& voce : register_.listaProgetti)
        codes << voce.dati.Code;
    return codes;
}

class ProgettiTest : public ProgramTest
{
  protected:
    // The register and a second database handle are opened on the same project file; the handle
    // reads and writes rows without going through the register.
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        prj = std::make_unique<clsProgetti>();
        db = dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
    }
    // The register and the handle are released before the fixture tears down the folder they use.
    void TearDown() override
    {
        prj.reset();
        db.reset();
        ProgramTest::TearDown();
    }
    // One column of the stored row of `code`.
    QVariant colonna(const QString& code, const QString& column)
    {
        // The code is bound as a parameter, so codes holding quotes are looked up as they are.
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Progetti WHERE codProgetto = ?"), {code});
        // A missing row gives an invalid QVariant rather than an error.
        return rs->RecordCount() > 0 ? rs->Value(column) : QVariant();
    }
    int righe() { return db->OpenRecordset(QStringLiteral("SELECT * FROM Progetti"))->RecordCount(); }

    std::unique_ptr<clsProgetti> prj;
    std::shared_ptr<dao::Database> db;
};

TEST_F(ProgettiTest, EmptyRegisterListsNothing)
{
    // loadProgetti returns whether anything was listed: false on an empty table.
    EXPECT_FALSE(prj->loadProgetti());
    EXPECT_TRUE(prj->listaProgetti.empty());
    EXPECT_FALSE(prj->esisteProgetto(QStringLiteral("P1")));
}

TEST_F(ProgettiTest, LoadsAllInCodeOrderOrThroughABoundFilter)
{
    // Added out of code order, so the listing has to sort them.
    for (const char* code : {"P3", "P1", "P2"})
        prj->addProgetto(
            progetto(QString::fromLatin1(code), QStringLiteral("Rossi"), QStringLiteral("05/11/2023")));
    // A quote in the customer lets the filter case show its value is bound, not pasted into the
    // SQL.
    prj->addProgetto(progetto(QStringLiteral("P0"), QStringLiteral("O'Brien")));

    struct Case {
        const char* what;
        QString sql;
        QVariantList params;
        QStringList expected;
    } cases[] = {
        {"all, by code", {}, {}, {"P0", "P1", "P2", "P3"}},
        {"filter",
         QStringLiteral("SELECT * FROM Progetti WHERE Cliente = ? ORDER BY codProgetto DESC"),
         {QStringLiteral("Rossi")},
         {"P3", "P2", "P1"}},
        {"filter with a quote",
         QStringLiteral("SELECT * FROM Progetti WHERE Cliente = ?"),
         {QStringLiteral("O'Brien")},
         {"P0"}},
        {"no row",
         QStringLiteral("SELECT * FROM Progetti WHERE Cliente = ?"),
         {QStringLiteral("Nobody")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filter's own ORDER BY is kept (DESC in the second case); empty SQL lists everything
        // by code; a filter matching nothing returns false.
        EXPECT_EQ(prj->loadProgetti(c.sql, c.params), !c.expected.isEmpty());
        EXPECT_EQ(codici(*prj), c.expected);
    }

    prj->loadProgetti();
    // The lookup ignores case: "p1" finds P1.
    const clsDatiProgetto* p1 = prj->progettoInLista(QStringLiteral("p1"));
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->customer, "Rossi");
    EXPECT_EQ(p1->salesRep, "Designer of P1");
    EXPECT_EQ(p1->Data, "05/11/2023");
    // The list query fills only code, customer, designer and date; the name stays empty.
    EXPECT_TRUE(p1->Denominazione.isEmpty())
        << "a listed project carries only code, customer, designer, date";
}

TEST_F(ProgettiTest, ValuesOfAFieldForTheFilterList)
{
    // Codes C0 to C3 come from the row count at each add, so the repeated "Verdi" sits on two
    // distinct rows.
    for (const char* customer : {"Verdi", "Bianchi", "Verdi", "Azzurri"})
        prj->addProgetto(progetto(QStringLiteral("C%1").arg(righe()), QString::fromLatin1(customer)));

    prj->getValoriCampo(QStringLiteral("Cliente"));
    // Four rows give three distinct values, sorted; valoreCampo counts from 1.
    ASSERT_EQ(prj->nValoriCampo, 3);
    EXPECT_EQ(prj->valoreCampo(1), "Azzurri");
    EXPECT_EQ(prj->valoreCampo(2), "Bianchi");
    EXPECT_EQ(prj->valoreCampo(3), "Verdi");

    // An empty field name lists nothing and does not throw.
    prj->getValoriCampo(QString());
    EXPECT_EQ(prj->nValoriCampo, 0);

    // A column name goes into the statement: only the table's own columns are taken.
    EXPECT_THROW(prj->getValoriCampo(QStringLiteral("Cliente FROM Progetti; DELETE FROM Progetti; --")),
                 dao::Error);
    // The injected column name throws dao::Error before anything runs: all four rows remain.
    EXPECT_EQ(righe(), 4);
    // Index 0 lies below the 1-based range and throws out_of_range.
    EXPECT_THROW(prj->valoreCampo(0), std::out_of_range);
}

TEST_F(ProgettiTest, AtMost99ValuesAreListed)
{
    // Designers D000 to D149, zero-padded so that text order is numeric order.
    for (int i = 0; i < 150; ++i)
        db->Execute(QStringLiteral("INSERT INTO Progetti (codProgetto, Progettista) VALUES (?, ?)"),
                    {QStringLiteral("P%1").arg(i), QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'))});
    prj->getValoriCampo(QStringLiteral("Progettista"));
    // Only the first 99 sorted values are listed: D000 to D098, D099 and later are dropped.
    EXPECT_EQ(prj->nValoriCampo, 99);
    EXPECT_EQ(prj->valoreCampo(1), "D000");
    EXPECT_EQ(prj->valoreCampo(99), "D098");
}

TEST_F(ProgettiTest, AddThenEditTheSameCode)
{
    // A code that would break an SQL string built by joining text; it must be stored and found
    // exactly.
    const QString code = QStringLiteral("X'); DELETE FROM Progetti; --");
    prj->addProgetto(progetto(QStringLiteral("OTHER")));
    prj->addProgetto(progetto(code, QStringLiteral("First"), QStringLiteral("01/02/2024")));
    EXPECT_TRUE(prj->esisteProgetto(code));
    // "X", the part of the code before the quote, matches nothing.
    EXPECT_FALSE(prj->esisteProgetto(QStringLiteral("X")));
    ASSERT_EQ(prj->listaProgetti.size(), 2u);
    // An added record enters the list with an empty key.
    EXPECT_TRUE(prj->listaProgetti.back().chiave.isEmpty()) << "an added record is listed without a key";

    // A second add with the same code updates the row and does not list the record again.
    prj->addProgetto(progetto(code, QStringLiteral("Second"), QStringLiteral("3/4/2025")));
    EXPECT_EQ(prj->listaProgetti.size(), 2u) << "an edit does not list the record again";
    EXPECT_EQ(righe(), 2);
    EXPECT_EQ(colonna(code, QStringLiteral("Cliente")).toString(), "Second");
    // Day first, whatever the locale: 3 April.
    EXPECT_EQ(colonna(code, QStringLiteral("Data")).toDateTime().date(), QDate(2025, 4, 3));
}

TEST_F(ProgettiTest, EditingOnlyTheDialogsColumnsKeepsTheDesignValues)
{
    // Every design value the dialog does not show is set, to see which survive each write mode.
    clsDatiProgetto full = progetto(QStringLiteral("D1"));
    full.TiEstiva = 24.5f;
    full.URiEstiva = 50;
    full.codDestinazione = 7;
    full.TaImmCTA = 21;
    full.URImmCTA = 45;
    full.TeEstiva = 34;
    full.TeInvernale = -2;
    full.UReInvernale = 80;
    full.UReEstiva = 60;
    full.Tipologia = 3;
    prj->addProgetto(full);

    clsDatiProgetto shown = progetto(QStringLiteral("D1"), QStringLiteral("New customer"));
    // Maschera writes only the dialog's columns: the customer changes, the design values, category
    // and type stay.
    prj->addProgetto(shown, clsProgetti::Colonne::Maschera);
    EXPECT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("Cliente")).toString(), "New customer");
    EXPECT_FLOAT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("TiEstiva")).toFloat(), 24.5f);
    EXPECT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("codDestinazione")).toInt(), 7);
    // URImmCTA is stored in the URImm column.
    EXPECT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("URImm")).toInt(), 45);
    EXPECT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("Tipologia")).toInt(), 3);

    // Tutte writes every column, so the zero defaults of `shown` replace the stored design values.
    prj->addProgetto(shown, clsProgetti::Colonne::Tutte);
    EXPECT_FLOAT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("TiEstiva")).toFloat(), 0.0f);
    EXPECT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("codDestinazione")).toInt(), 0);
}

TEST_F(ProgettiTest, AnInvalidDateWritesNothing)
{
    prj->addProgetto(progetto(QStringLiteral("D1"), QStringLiteral("Kept"), QStringLiteral("01/02/2024")));
    // An impossible day, the ISO form and a word all fail the day-first reading.
    for (const char* bad : {"31/02/2024", "2024-02-01", "tomorrow"}) {
        SCOPED_TRACE(bad);
        // Both an update of the existing D1 and an insert of a new D2 throw before anything is
        // written.
        EXPECT_THROW(prj->addProgetto(
                         progetto(QStringLiteral("D1"), QStringLiteral("Lost"), QString::fromLatin1(bad))),
                     dao::Error);
        EXPECT_THROW(prj->addProgetto(progetto(QStringLiteral("D2"), {}, QString::fromLatin1(bad))),
                     dao::Error);
    }
    EXPECT_EQ(colonna(QStringLiteral("D1"), QStringLiteral("Cliente")).toString(), "Kept");
    EXPECT_FALSE(prj->esisteProgetto(QStringLiteral("D2")));
    // The failed insert is not added to the list either: only D1 is listed.
    EXPECT_EQ(prj->listaProgetti.size(), 1u);
}

TEST_F(ProgettiTest, LoadOneProjectFillsExactlyTheSevenFields)
{
    prj->addProgetto(progetto(QStringLiteral("L1"), QStringLiteral("Neri"), QStringLiteral("09/10/2022")));

    // Prefilled so the test sees which fields loadDatiProgetto leaves alone.
    clsDatiProgetto record;
    record.Code = QStringLiteral("untouched");
    record.TiEstiva = 99;
    record.codDestinazione = 5;
    // An unknown code leaves the record as it was.
    prj->loadDatiProgetto(QStringLiteral("NONE"), record);
    EXPECT_EQ(record.Code, "untouched");

    prj->loadDatiProgetto(QStringLiteral("l1"), record);
    // Code takes the argument as given, "l1", not the stored "L1": only the lookup ignores case.
    EXPECT_EQ(record.Code, "l1");
    EXPECT_EQ(record.customer, "Neri");
    EXPECT_EQ(record.salesRep, "Designer of L1");
    EXPECT_EQ(record.Data, "09/10/2022");
    EXPECT_EQ(record.Denominazione, "Name of L1");
    EXPECT_EQ(record.Nazione, "Italy");
    EXPECT_EQ(record.Localita, "Roma");
    // Design values and the category keep their previous contents: only the seven dialog fields
    // are filled.
    EXPECT_FLOAT_EQ(record.TiEstiva, 99);
    EXPECT_EQ(record.codDestinazione, 5);
}

TEST(FormatoData, ReadsDayMonthYearOnly)
{
    struct Case {
        const char* text;
        QDate expected; // invalid: not a date
    } cases[] = {
        {"01/02/2024", QDate(2024, 2, 1)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {" 29/02/2024 ", QDate(2024, 2, 29)},
        {"", QDate()},
        {"29/02/2023", QDate()},
        {"13/13/2024", QDate()},
        {"2024-02-01", QDate()},
        {"02/01/24x", QDate()},
    };
    // Surrounding spaces and single-digit day or month are accepted; 29 February only in a leap
    // year; anything after the year, or the ISO form, gives an invalid date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatoData::Leggi(QString::fromLatin1(c.text)), c.expected);
    }
    // Writing pads day and month to two digits.
    EXPECT_EQ(FormatoData::Testo(QDate(2024, 2, 1)), "01/02/2024");
}

} // namespace
