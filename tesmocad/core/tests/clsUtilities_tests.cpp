/*
 * Tests clsUtilities and parseUserNumber. It covers reading database fields as text in the
 * regional format, reading numbers from text boxes and grid cells, and searching lists and
 * windows. It also covers selecting grid rows, a gradient fill, comparisons, text checks and
 * replacement, a cubic fitted through four points, null checks, emptying collections, file
 * existence and opening addresses. Tests that depend on the regional format change the default
 * QLocale and put it back afterwards, through ItalianLocale or by saving and restoring it by hand,
 * so the next test starts from the same locale. The GetField fixture builds a fresh database in a
 * temporary folder for each test.
 */
#include "core/clsUtilities.h"

#include "core/NumeroDigitato.h"
#include "dao/dao.h"
#include "forms/control.h"
#include "forms/dialogs.h"
#include "forms/form.h"
#include "plan/clsBuffer.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <list>
#include <vector>

using forms::Control;
using forms::ControlKind;
using forms::Form;

namespace
{

// Runs a test in a fixed regional format: Italian, with the decimal comma.
class ItalianLocale
{
  public:
    ItalianLocale() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    ~ItalianLocale() { QLocale::setDefault(saved_); }

  private:
    // Default-constructed before the constructor body runs, so it holds the default locale that
    // was in force before Italian was set; the destructor puts it back.
    QLocale saved_;
};

// --- getField ---------------------------------------------------------------------------

// A table with one field of every type; row 1 all Null, row 2 with values.
class GetField : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Every path below lies in this folder, and the folder and its files are removed with the
        // fixture.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("fields.mdb");
        QFile file(path); // an empty file is an empty database
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // The database file has to exist, even empty, before it is opened.
        db = dao::OpenDatabase(path);
        // One field of each dao type plus the ID; the 50 given to fText is its size.
        db->CreateTable("Campi", {
                                     {"ID", dao::DataType::Long, 0, true, true},
                                     {"fBool", dao::DataType::Boolean},
                                     {"fByte", dao::DataType::Byte},
                                     {"fInt", dao::DataType::Integer},
                                     {"fLong", dao::DataType::Long},
                                     {"fCur", dao::DataType::Currency},
                                     {"fSingle", dao::DataType::Single},
                                     {"fDouble", dao::DataType::Double},
                                     {"fDate", dao::DataType::Date},
                                     {"fText", dao::DataType::Text, 50},
                                     {"fMemo", dao::DataType::Memo},
                                 });
        // Only the ID is given, so every other field of row 1 is Null.
        db->Execute("INSERT INTO Campi (ID) VALUES (1)");
        // Values follow the column list: fCur gets 12.3456, fSingle 1.1, which a single cannot
        // hold exactly, and fDouble 2.5.
        db->Execute(
            "INSERT INTO Campi (ID, fBool, fByte, fInt, fLong, fCur, fSingle, fDouble, fDate, fText, fMemo) "
            "VALUES (2, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {true, 200, -1234, 1234567, 12.3456, 1.1, 2.5, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "abc",
             "long text"});
        // Row 3 exists to show that a stored false reads as "0".
        db->Execute("INSERT INTO Campi (ID, fBool) VALUES (3, ?)", {false});
    }

    // A new recordset on the one row with that ID each call, so every check starts on its record.
    std::unique_ptr<dao::Recordset> row(int id)
    {
        return db->OpenRecordset("SELECT * FROM Campi WHERE ID = ?", {id});
    }

    QTemporaryDir dir;
    std::shared_ptr<dao::Database> db;
    clsUtilities u;
};

TEST_F(GetField, NullGivesZeroForNumbersAndEmptyForTheRest)
{
    auto rs = row(1);
    struct {
        const char* field;
        const char* expected;
    } const cases[] = {
        {"fBool", "0"},   {"fByte", "0"},   {"fInt", "0"}, {"fLong", "0"}, {"fCur", "0"},
        {"fSingle", "0"}, {"fDouble", "0"}, {"fDate", ""}, {"fText", ""},  {"fMemo", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(u.getField(*rs, k.field), k.expected) << k.field;
}

TEST_F(GetField, ValuesInTheUsersRegionalFormat)
{
    // Restored when the test ends, even when an expectation fails.
    ItalianLocale italian;
    auto rs = row(2);
    struct {
        const char* field;
        QString expected;
    } const cases[] =
        {
            {"fBool", "-1"},     {"fByte", "200"},
            {"fInt", "-1234"},   {"fLong", "1234567"}, // no group separator
            {"fCur", "12,3456"}, {"fSingle", "1,1"},   // the single, not its double expansion
            {"fDouble", "2,5"},  {"fDate", "05/03/2024"},
            {"fText", "abc"},    {"fMemo", "long text"},
            {"ID", "2"},
        };
    for (const auto& k : cases)
        EXPECT_EQ(u.getField(*rs, k.field), k.expected) << k.field;

    EXPECT_EQ(u.getField(*row(3), "fBool"), "0");
}

// Any single or double a field holds shows, in the user's regional format, as a text in fixed
// form that reads back as the same number of its type: no exponent, no digit lost.
TEST_F(GetField, EveryStoredSingleAndDoubleShowsAsATextThatReadsBackAsIt)
{
    const QLocale saved;
    // rc::check runs the property on many generated cases and returns whether all of them held;
    // the EXPECT below makes a failure show in the test.
    const bool held = rc::check("a stored number shows as a text that reads back as it", [&] {
        // Both a comma and a dot decimal locale are tried.
        const auto locale = *rc::gen::element(QLocale(QLocale::Italian, QLocale::Italy),
                                              QLocale(QLocale::English, QLocale::UnitedStates));
        // Any bit pattern of a float, so subnormals and the largest values are tried as well; NaN
        // and infinity are filtered out.
        const float f =
            *rc::gen::suchThat(rc::gen::map(rc::gen::arbitrary<uint32_t>(),
                                            [](uint32_t bits) { return std::bit_cast<float>(bits); }),
                               [](float x) { return std::isfinite(x); });
        const double d =
            *rc::gen::suchThat(rc::gen::map(rc::gen::arbitrary<uint64_t>(),
                                            [](uint64_t bits) { return std::bit_cast<double>(bits); }),
                               [](double x) { return std::isfinite(x); });
        // Both values are written to row 2 before each case reads them back.
        db->Execute("UPDATE Campi SET fSingle = ?, fDouble = ? WHERE ID = 2", {f, d});
        QLocale::setDefault(locale);
        auto rs = row(2);
        const QString single = u.getField(*rs, "fSingle"), twice = u.getField(*rs, "fDouble");
        // Restored before any RC_ASSERT, which ends a failing case by throwing, so the default
        // locale never stays changed.
        QLocale::setDefault(saved);
        // Logged so that a failing case shows the texts it produced.
        RC_LOG() << single.toStdString() << " " << twice.toStdString() << "\n";

        // Back to the C form, then read exactly as its type.
        const auto cForm = [&](QString t) {
            // In Italian the comma becomes a dot; the sign is replaced too, so that from_chars
            // reads the text.
            t.replace(locale.decimalPoint(), QLatin1String("."));
            t.replace(locale.negativeSign(), QLatin1String("-"));
            return t.toStdString();
        };
        // An exponent or a group separator would break the fixed form that from_chars reads back
        // below.
        for (const QString& t : {single, twice})
            RC_ASSERT(!t.contains(QLatin1Char('e'), Qt::CaseInsensitive) &&
                      !t.contains(locale.groupSeparator()));
        const std::string s = cForm(single), w = cForm(twice);
        float fBack = 0;
        double dBack = 0;
        // The parse has to consume the whole text, so no trailing characters went unread.
        RC_ASSERT(std::from_chars(s.data(), s.data() + s.size(), fBack).ptr == s.data() + s.size());
        RC_ASSERT(std::from_chars(w.data(), w.data() + w.size(), dBack).ptr == w.data() + w.size());
        // Exact equality: a text with too few digits would read back as a neighbouring value.
        RC_ASSERT(fBack == f);
        RC_ASSERT(dBack == d);
    });
    EXPECT_TRUE(held);
}

TEST_F(GetField, DatesShowTheYearInFourDigitsInEveryLanguage)
{
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "05/03/2024"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/2024"},
    };
    const QLocale saved;
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(u.getField(*row(2), "fDate"), c.expected) << c.locale.name().toStdString();
    }
    // Reached even when an expectation fails, since EXPECT does not leave the test.
    QLocale::setDefault(saved);
}

TEST_F(GetField, MissingFieldOrNoCurrentRecordNeverThrows)
{
    auto rs = row(2);
    // A missing field gives "0", as a numeric Null does, rather than throwing.
    EXPECT_EQ(u.getField(*rs, "nonExistent"), "0");
    // Field names are matched case-sensitively, so FTEXT counts as missing.
    EXPECT_EQ(u.getField(*rs, "FTEXT"), "0"); // names match exactly

    // Past the end of a dynaset, and after a seek that found nothing: as Null.
    auto atEnd = row(2);
    // The dynaset holds one row, so one MoveNext puts it at EOF.
    atEnd->MoveNext();
    ASSERT_TRUE(atEnd->EOF_());
    auto table = db->OpenTable("Campi");
    table->SetIndex("PrimaryKey");
    // No ID is 999, so after the seek the table has no current record.
    table->Seek("=", {999});
    ASSERT_TRUE(table->NoMatch());
    // Both recordsets lack a current record, and each field reads as its Null would.
    for (dao::Recordset* r : {atEnd.get(), table.get()}) {
        EXPECT_EQ(u.getField(*r, "fLong"), "0");
        EXPECT_EQ(u.getField(*r, "fBool"), "0");
        EXPECT_EQ(u.getField(*r, "fText"), "");
        EXPECT_EQ(u.getField(*r, "fDate"), "");
    }
}

TEST_F(GetField, FieldAndTableExistence)
{
    auto rs = row(2);
    EXPECT_TRUE(u.EsisteCampo(*rs, "fText"));
    // Field names are matched case-sensitively, while table names are not.
    EXPECT_FALSE(u.EsisteCampo(*rs, "ftext"));
    EXPECT_FALSE(u.EsisteCampo(*rs, "other"));

    EXPECT_TRUE(u.esisteTabella(*db, "Campi"));
    EXPECT_TRUE(u.esisteTabella(*db, "campi"));
    EXPECT_FALSE(u.esisteTabella(*db, "Camp"));
}

// --- Numbers in controls ----------------------------------------------------------------

TEST(clsUtilities, getValueReadsNumbersByTheLocale)
{
    // getValue is expected to read the text by the default locale, which is set to Italian here.
    ItalianLocale italian;
    Form form{"frm", 3000, 3000};
    Control& txt = form.Add(ControlKind::TextBox, "txt");
    struct {
        const char* text;
        float expected;
    } const cases[] = {
        {"12,5", 12.5f}, {" 3 ", 3.0f}, {"-0,25", -0.25f}, {"1.234,5", 1234.5f},
        {"abc", 0.0f},   {"", 0.0f},    {"12abc", 0.0f},   {"1e999", 0.0f},
    };
    clsUtilities u;
    for (const auto& k : cases) {
        txt.SetText(k.text);
        EXPECT_FLOAT_EQ(u.getValue(txt), k.expected) << k.text;
    }
    // A control without a text is no number either.
    EXPECT_EQ(u.getValue(form.Add(ControlKind::Label, "lbl")), 0.0f);
}

// Every number box reads the decimal sign of the language the windows speak first, whatever
// the system's locale, and refuses a text that reads as a grouped whole number as well.
TEST(clsUtilities, NumbersAreReadInTheWindowsLanguageInEveryLocale)
{
    // parseUserNumber returns no value where the text is refused, instead of 0.
    const QLocale saved;
    const std::optional<double> none;
    const struct {
        int16_t lingua; // 0 Italian, 1 English
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {0, "0,500", 0.5},      {0, "0,250", 0.25},     {0, "2,700", 2.7},      {0, "2,7", 2.7},
        {0, "0.5", 0.5},        {0, "1.500", none},     {0, "1.234,5", 1234.5}, {0, "1.234.567", 1234567},
        {0, "1,234.5", 1234.5}, {0, "1,2,3", none},     {0, "-0,25", -0.25},    {0, " 12 ", 12},
        {0, ",5", 0.5},         {0, "0.500", 0.5},      {0, "01.500", 1.5},     {0, "1.5000", 1.5},
        {1, "0.500", 0.5},      {1, "2,700", none},     {1, "2,7", 2.7},        {1, "0,250", 0.25},
        {1, "1,500", none},     {1, "1,234.5", 1234.5}, {1, "1.234,5", 1234.5}, {1, "1,234,567", 1234567},
        {1, "2.700", 2.7},      {1, "1.2.3", none},     {1, "+3", 3},           {0, "", none},
        {0, "abc", none},       {0, "0,5mm", none},     {0, "1e3", none},       {0, "--1", none},
        {0, "1.23.456", none},  {1, "inf", none},       {1, "-", none},
    };
    // Each system locale must give the same results, since only lingua is meant to decide.
    for (const char* system : {"C", "en_US", "it_IT", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(system)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(system) + (c.lingua ? " English " : " Italian ") + c.text);
            EXPECT_EQ(parseUserNumber(QString::fromLatin1(c.text), c.lingua), c.value);
        }
    }
    QLocale::setDefault(saved);
}

TEST(clsUtilities, getValueMatrixReadsOneCell)
{
    ItalianLocale italian;
    Form form{"frm", 3000, 3000};
    Control& grid = form.Add(ControlKind::Grid, "grd");
    // A Grid control's widget is a QTableWidget; the check stops the test before a null table is
    // used.
    auto* table = qobject_cast<QTableWidget*>(grid.widget());
    ASSERT_NE(table, nullptr);
    table->setRowCount(3);
    table->setColumnCount(2);
    // The table takes ownership of the items set into it.
    table->setItem(2, 1, new QTableWidgetItem("4,75"));
    table->setItem(1, 1, new QTableWidgetItem("n/a"));

    clsUtilities u;
    EXPECT_FLOAT_EQ(u.getValueMatrix(grid, 2, 1), 4.75f);
    EXPECT_EQ(u.getValueMatrix(grid, 1, 1), 0.0f);
    // A cell without an item reads as 0, as text that is not a number does.
    EXPECT_EQ(u.getValueMatrix(grid, 0, 0), 0.0f); // an empty cell
    // Row 3 is past the three rows and throws rather than reading 0.
    EXPECT_THROW(u.getValueMatrix(grid, 3, 0), std::out_of_range);
}

// --- Lists, grids, windows --------------------------------------------------------------

TEST(clsUtilities, cercadatoIgnoresCaseAndBlanks)
{
    Form form{"frm", 3000, 3000};
    Control& lst = form.Add(ControlKind::ListBox, "lst");
    Control& cbo = form.Add(ControlKind::ComboBox, "cbo");
    // " MILANO " at index 1 and "MILANO" at index 3 are equal once trimmed and case-folded, so the
    // search has to return the first.
    const QStringList entries{"ROMA", " MILANO ", "Torino", "MILANO"};
    qobject_cast<QListWidget*>(lst.widget())->addItems(entries);
    // The same entries in a list box and a combo box, so both widget kinds are searched in the
    // same way.
    qobject_cast<QComboBox*>(cbo.widget())->addItems(entries);

    struct {
        const char* value;
        bool found;
        int16_t index;
    } const cases[] = {
        {"  milano ", true, 1}, // the first of two
        {"torino", true, 2},
        {"Napoli", false, -1},
        {"", false, -1},
    };
    clsUtilities u;
    for (Control* list : {&lst, &cbo}) {
        for (const auto& k : cases) {
            // Set to 99 first to show the index is always written: with -1 when nothing is found.
            int16_t index = 99;
            EXPECT_EQ(u.cercadato(*list, k.value, index), k.found) << k.value;
            EXPECT_EQ(index, k.index) << k.value;
        }
    }
}

TEST(clsUtilities, SetRigaSelectsAWholeRowFromRowTwo)
{
    Form form{"frm", 3000, 3000};
    Control& grid = form.Add(ControlKind::Grid, "grd");
    auto* table = qobject_cast<QTableWidget*>(grid.widget());
    table->setRowCount(5);
    table->setColumnCount(4);
    clsUtilities u;

    // Rows 1 and below select nothing and leave no current cell.
    for (int16_t r : {int16_t(1), int16_t(0), int16_t(-3)}) {
        u.SetRiga(grid, r);
        EXPECT_TRUE(table->selectionModel()->selectedIndexes().isEmpty()) << r;
        EXPECT_FALSE(table->currentIndex().isValid()) << r;
    }

    // Row 3 of the five rows becomes current at column 0, and all four of its cells are selected.
    u.SetRiga(grid, 3);
    EXPECT_EQ(table->currentRow(), 3);
    EXPECT_EQ(table->currentColumn(), 0);
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 4);
    for (const QModelIndex& i : selected)
        EXPECT_EQ(i.row(), 3);
    // Highlighted even when the grid has no focus.
    const QPalette p = table->palette();
    // The inactive highlight is made the same as the active one.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight),
              p.color(QPalette::Active, QPalette::Highlight));

    // Row 5 is past the last row, 4, and throws.
    EXPECT_THROW(u.SetRiga(grid, 5), std::out_of_range);
}

TEST(clsUtilities, esisteOggettoIgnoresCaseAndBlanks)
{
    Form form{"frm", 3000, 3000};
    form.Add(ControlKind::Label, "lblTitolo");
    // Lookup is by name, whatever the third argument.
    form.Add(ControlKind::CommandButton, "cmdOk", 2);
    clsUtilities u;
    EXPECT_TRUE(u.esisteOggetto(form, " LBLTITOLO "));
    EXPECT_TRUE(u.esisteOggetto(form, "cmdok"));
    // A prefix of a name does not count as a match.
    EXPECT_FALSE(u.esisteOggetto(form, "lblTit"));
}

TEST(clsUtilities, DitherFillsTheBoxWithTheGradient)
{
    Form form{"frm", 6000, 3000};
    Control& pic = form.Add(ControlKind::PictureBox, "pic");
    // 15 units a pixel give a 512 by 20 pixel picture.
    pic.Move(0, 0, 512 * 15, 20 * 15); // two pixels a stripe

    clsUtilities().Dither(pic);

    // The gradient is read back from the picture the call left on the control.
    const QImage image = pic.Picture().toImage();
    ASSERT_EQ(image.size(), QSize(512, 20));
    // Flat over the left half; at the middle the exact half rounds to even and each
    // component climbs by one per stripe after, until its ceiling.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(13, 73, 165));
    EXPECT_EQ(image.pixelColor(255, 19), QColor(13, 73, 165));
    EXPECT_EQ(image.pixelColor(256, 0), QColor(14, 74, 166));
    EXPECT_EQ(image.pixelColor(258, 0), QColor(15, 75, 167));
    EXPECT_EQ(image.pixelColor(511, 19), QColor(72, 157, 221));
}

// --- Values and texts -------------------------------------------------------------------

TEST(clsUtilities, MinimoMassimoReturnTheSecondOnEquality)
{
    clsUtilities u;
    EXPECT_EQ(u.Minimo(1, 2), 1);
    EXPECT_EQ(u.Massimo(1, 2), 2);
    EXPECT_EQ(u.Minimo(2.5, 1.0), 1.0);

    // Equal values that can be told apart: the second comes back.
    const QVariant one(1), oneDouble(1.0);
    // An int 1 and a double 1.0 compare equal, so the type shows which argument came back.
    EXPECT_EQ(u.Minimo(one, oneDouble).typeId(), QMetaType::Double);
    EXPECT_EQ(u.Massimo(one, oneDouble).typeId(), QMetaType::Double);
    EXPECT_EQ(u.Minimo(oneDouble, one).typeId(), QMetaType::Int);

    // Numbers compare as numbers, texts as texts.
    EXPECT_EQ(u.Minimo(QVariant(10), QVariant(9.5)), QVariant(9.5));
    // Texts compare as texts, so "9" is above "10".
    EXPECT_EQ(u.Massimo(QVariant("10"), QVariant("9")), QVariant("9"));
    // The comparison is case-sensitive: lowercase "a" is above uppercase "B".
    EXPECT_EQ(u.Massimo(QVariant("a"), QVariant("B")), QVariant("a"));
}

TEST(clsUtilities, analizzaStringaUpperCasesAndAcceptsLettersAndDigits)
{
    struct {
        QString text;
        QString upper;
        bool valid;
    } const cases[] = {
        {"abc123", "ABC123", true}, {"", "", true}, {"ab-12", "AB-12", false}, {"a b", "A B", false},
        {"città", "CITTÀ", false},
    };
    clsUtilities u;
    for (const auto& k : cases) {
        QString text = k.text;
        EXPECT_EQ(u.analizzaStringa(text), k.valid) << k.text.toStdString();
        EXPECT_EQ(text, k.upper);
    }
}

TEST(clsUtilities, convertiTestoReplacesEveryOccurrence)
{
    struct {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    } const cases[] = {
        {"1.234.5", ".", ",", "1,234,5"},
        {"abc", "x", "y", "abc"},
        {"Aa", "a", "", "A"},   // case-sensitive
        {"aabb", "ab", "", ""}, // a replacement that forms a new occurrence is replaced too
        // Would never end by searching again: each original occurrence once.
        {"a.b.c", ".", "..", "a..b..c"},
        {"abc", "", "x", "abc"},
    };
    clsUtilities u;
    // An empty find string leaves the text as it is.
    for (const auto& k : cases)
        EXPECT_EQ(u.convertiTesto(k.text, k.find, k.replacement), k.expected) << k.text << " " << k.find;
}

TEST(clsUtilities, cubicaFitsFourPoints)
{
    struct {
        std::array<float, 4> x, y;
        // The four numbers are the coefficients from x cubed down to the constant: the first case
        // fits y = x^3 + 1, the second y = 2x^3 - 3x^2 + 0.5x - 4, where x = 2 gives 16 - 12 + 1 -
        // 4 = 1.
        double a, b, c, d;
    } const cases[] = {
        {{0, 1, 2, 3}, {1, 2, 9, 28}, 1, 0, 0, 1},
        {{-1, 0.5f, 2, 4}, {-9.5f, -4.25f, 1, 78}, 2, -3, 0.5, -4}, // unevenly spaced
    };
    clsUtilities u;
    for (const auto& k : cases) {
        // Preset to 9 so that the checks prove each output was written.
        double a = 9, b = 9, c = 9, d = 9;
        ASSERT_TRUE(u.cubica(k.x, k.y, a, b, c, d));
        EXPECT_NEAR(a, k.a, 1e-12);
        EXPECT_NEAR(b, k.b, 1e-12);
        EXPECT_NEAR(c, k.c, 1e-12);
        EXPECT_NEAR(d, k.d, 1e-12);
    }

    // Two equal abscissae: no cubic, and the outputs are left alone.
    const std::array<float, 4> degenerate[] = {{0, 0, 2, 3}, {0, 1, 1, 3}, {0, 1, 2, 2}, {3, 1, 2, 3}};
    for (const auto& x : degenerate) {
        double a = 7, b = 7, c = 7, d = 7;
        EXPECT_FALSE(u.cubica(x, {1, 2, 3, 4}, a, b, c, d));
        EXPECT_EQ(a, 7);
        EXPECT_EQ(b, 7);
        EXPECT_EQ(c, 7);
        EXPECT_EQ(d, 7);
    }
}

// --- References, collections, files, addresses ------------------------------------------

struct WithoutName {
    // A type with no Name, which isNothing treats as nothing even when the pointer is set.
    int value = 0;
};

TEST(clsUtilities, isNothingNeedsAnObjectWithAName)
{
    clsUtilities u;
    clsBuffer buffer;
    WithoutName other;
    Form form{"frm", 3000, 3000};
    const clsBuffer* none = nullptr;

    // Null pointers of any kind and objects without a Name count as nothing, whether passed raw,
    // shared or unique.
    EXPECT_FALSE(u.isNothing(&buffer));
    EXPECT_TRUE(u.isNothing(none));
    EXPECT_TRUE(u.isNothing(nullptr));
    EXPECT_TRUE(u.isNothing(&other));
    EXPECT_FALSE(u.isNothing(&form)); // Name() counts as a Name
    EXPECT_FALSE(u.isNothing(std::make_shared<clsBuffer>()));
    EXPECT_TRUE(u.isNothing(std::unique_ptr<clsBuffer>()));
}

TEST(clsUtilities, delCollectionEmptiesItForEveryHolder)
{
    clsUtilities u;
    auto items = std::make_shared<std::vector<QString>>(std::vector<QString>{"a", "b", "c"});
    const auto otherHolder = items;
    // The collection itself is emptied, which the other holder sees, and the pointer passed in is
    // reset.
    u.delCollection(items);
    EXPECT_EQ(items, nullptr);
    EXPECT_TRUE(otherHolder->empty());

    auto owned = std::make_unique<std::list<int>>(std::list<int>{1, 2, 3});
    u.delCollection(owned);
    EXPECT_EQ(owned, nullptr);

    std::shared_ptr<std::vector<int>> none;
    // A null holder is accepted without throwing.
    EXPECT_NO_THROW(u.delCollection(none));
}

TEST(clsUtilities, EsisteFileOnlyForReadableFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath("empty.txt");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString locked = dir.filePath("locked.txt");
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::WriteOnly));
    lockedFile.write("x");
    lockedFile.close();
    // With only owner write permission the file cannot be read by its owner.
    lockedFile.setPermissions(QFileDevice::WriteOwner);

    clsUtilities u;
    // An empty file still counts, while a folder, a missing file and an empty path do not.
    EXPECT_TRUE(u.EsisteFile(empty));
    EXPECT_FALSE(u.EsisteFile(dir.path()));
    EXPECT_FALSE(u.EsisteFile(dir.filePath("missing.txt")));
    EXPECT_FALSE(u.EsisteFile(""));
    // Only where the rights of the test do not read any file anyway (not as root).
    if (!QFile(locked).open(QIODevice::ReadOnly))
        EXPECT_FALSE(u.EsisteFile(locked));
}

// Records each address instead of opening it.
class RecordingOpener : public UrlOpener
{
  public:
    void Open(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

TEST(clsUtilities, BrowserOpensTheAddress)
{
    RecordingOpener opener;
    // The opener is set for the whole class and is reset to nullptr afterwards, so no later call
    // reaches this object once it is gone.
    clsUtilities::SetUrlOpener(&opener);
    clsUtilities u;
    u.Browser("https://example.com/help/index.htm", false);
    u.Browser("www.example.com", true);
    clsUtilities::SetUrlOpener(nullptr);

    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], QUrl("https://example.com/help/index.htm"));
    EXPECT_EQ(opener.opened[1].host(), "www.example.com");
}

} // namespace
