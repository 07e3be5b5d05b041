// SQL literals and display texts of field values, over the rules of each kind and dialect.
#include "quotation/modAccessoDati.h"

#include "dao/dao.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <vector>

using accessoDati::Valore;

namespace
{

// The user's format for these tests: a decimal comma, so that a point in a literal shows
// that the locale was not used.
class ConLocaleItaliano : public ::testing::Test
{
  protected:
    // The default locale is process-wide, so SetUp saves it before switching to Italian and
    // TearDown restores it; otherwise the decimal comma would carry over into every later test in
    // the same run.
    void SetUp() override
    {
        previous_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }
    void TearDown() override { QLocale::setDefault(previous_); }

  private:
    QLocale previous_;
};

// Every case falls on 1 March 2004 and only the time varies, so the expected ACCESS literals put
// the month first, as in #03/01/2004#.
QDateTime quando(int h, int m, int s)
{
    return QDateTime(QDate(2004, 3, 1), QTime(h, m, s));
}

// One row of the literal table: the name reported on failure, the value, whether empty text
// becomes Null, the dialect name, whether a comparison operator goes in front, and the expected
// text.
struct CasoLetterale {
    const char* nome;
    Valore valore;
    bool vuotoComeNull;
    QString dialetto;
    bool conOperatore;
    QString atteso;
};

using ValoreSQL = ConLocaleItaliano;

TEST_F(ValoreSQL, WritesEachKindAsTheDialectReadsIt)
{
    // Dialect names are compared case by case: "access" gives an empty literal for dates and
    // booleans. Seconds alone keep the short date, while any minute or hour selects the long form.
    // With the operator, Null becomes " IS NULL " and other values get " = " in front. Empty text
    // turns into Null only when vuotoComeNull is set.
    const std::vector<CasoLetterale> casi = {
        {"16-bit integer", Valore::intero(-7), false, "ACCESS", false, "-7"},
        {"32-bit integer with operator", Valore::lungo(12), false, "ACCESS", true, " = 12"},
        {"byte", Valore::byte(200), false, "SQL", false, "200"},
        {"double with a point despite the comma", Valore::doppio(3.5), false, "ACCESS", false, "3.5"},
        {"single keeps its own digits", Valore::singolo(0.1f), false, "ACCESS", false, "0.1"},
        {"large double has no group separators", Valore::doppio(1234567.25), false, "ACCESS", false,
         "1234567.25"},
        {"currency", Valore::valuta(12.5), false, "ACCESS", false, "12.5"},
        {"date at midnight", Valore::data(quando(0, 0, 0)), false, "ACCESS", false, "#03/01/2004#"},
        {"seconds alone keep the short date", Valore::data(quando(0, 0, 30)), false, "ACCESS", false,
         "#03/01/2004#"},
        {"minutes select the long date", Valore::data(quando(0, 1, 0)), false, "ACCESS", false,
         "#03/01/2004 00:01:00#"},
        {"date with time", Valore::data(quando(8, 15, 0)), false, "ACCESS", false, "#03/01/2004 08:15:00#"},
        {"server date", Valore::data(quando(0, 0, 0)), false, "SQL", false,
         " CONVERT(DATETIME, '2004-03-01', 102 )"},
        {"server date with time", Valore::data(quando(8, 15, 0)), false, "SQL", false,
         " CONVERT(DATETIME, '2004-03-01 08:15:00', 102 )"},
        {"date of an unknown dialect", Valore::data(quando(8, 15, 0)), false, "access", false, ""},
        {"quote and bar", Valore::testo("O'Neil|x"), false, "ACCESS", false, "'O''Neil?x'"},
        {"text is trimmed", Valore::testo("  abc  "), false, "ACCESS", false, "'abc'"},
        {"spaces only stay", Valore::testo("   "), false, "ACCESS", false, "'   '"},
        {"empty text quoted", Valore::testo(""), false, "ACCESS", false, "''"},
        {"empty text as Null", Valore::testo(""), true, "ACCESS", false, "Null"},
        {"empty text as Null with operator", Valore::testo(""), true, "ACCESS", true, " IS NULL "},
        {"Null", Valore::null(), false, "ACCESS", false, "Null"},
        {"Null with operator", Valore::null(), false, "SQL", true, " IS NULL "},
        {"true for the local databases", Valore::booleano(true), false, "ACCESS", false, "-1"},
        {"false for the local databases", Valore::booleano(false), false, "ACCESS", false, "0"},
        {"true for the server", Valore::booleano(true), false, "SQL", false, "1"},
        {"true of a lower-case dialect name", Valore::booleano(true), false, "access", false, ""},
        {"empty value", Valore::vuoto(), false, "ACCESS", false, ""},
        {"other kind with operator", Valore{accessoDati::Tipo::Altro, {}}, false, "ACCESS", true, " = "},
    };
    // Each case is copied because valoreSQL can rewrite the text of the value it is passed (see
    // TrimsTheCallersText…), and the table itself is const.
    for (CasoLetterale c : casi)
        EXPECT_EQ(valoreSQL(c.valore, c.vuotoComeNull, c.dialetto, c.conOperatore), c.atteso) << c.nome;
}

// Any finite single or double becomes a literal the database reads back as the same number of
// its type: every digit it needs, a point whatever the locale.
TEST_F(ValoreSQL, EveryNumberIsWrittenAsALiteralThatReadsBackAsIt)
{
    // rc::check runs the property on many generated inputs inside this TEST_F, so the fixture's
    // Italian locale is in force. It returns whether all of them passed, and EXPECT_TRUE turns
    // that into a gtest failure.
    const bool held = rc::check("a number's literal reads back as it", [] {
        // Drawing raw bit patterns reaches every float, subnormals and the largest values
        // included. suchThat discards infinities and NaNs, which have no numeric literal.
        const auto f = *rc::gen::suchThat(
            rc::gen::map(rc::gen::arbitrary<uint32_t>(), [](uint32_t b) { return std::bit_cast<float>(b); }),
            [](float x) { return std::isfinite(x); });
        const auto d = *rc::gen::suchThat(
            rc::gen::map(rc::gen::arbitrary<uint64_t>(), [](uint64_t b) { return std::bit_cast<double>(b); }),
            [](double x) { return std::isfinite(x); });
        Valore singolo = Valore::singolo(f), doppio = Valore::doppio(d);
        const std::string s = valoreSQL(singolo, false, "ACCESS", false).toStdString();
        const std::string w = valoreSQL(doppio, false, "ACCESS", false).toStdString();
        RC_LOG() << s << " " << w << "\n";
        float fLetto = 0;
        double dLetto = 0;
        // from_chars ignores the locale and must consume the whole literal. A comma, a group
        // separator or trailing text would stop it early and fail the check.
        RC_ASSERT(std::from_chars(s.data(), s.data() + s.size(), fLetto).ptr == s.data() + s.size());
        RC_ASSERT(std::from_chars(w.data(), w.data() + w.size(), dLetto).ptr == w.data() + w.size());
        // Exact equality needs every digit the value needs, not a fixed count of decimals: 0.1f
        // must read back as the same float, which "0.1" does.
        RC_ASSERT(fLetto == f);
        RC_ASSERT(dLetto == d);
    });
    EXPECT_TRUE(held);
}

// valoreSQL writes the trimmed text back into the caller's value. Text made only of spaces stays
// whole, both here and in its literal '   '.
TEST(ValoreSQLTesto, TrimsTheCallersTextOnlyWhenItHoldsMoreThanSpaces)
{
    Valore v = Valore::testo("  abc  ");
    valoreSQL(v, false, "ACCESS", false);
    EXPECT_EQ(v.dato.toString(), "abc");
    Valore spazi = Valore::testo("   ");
    valoreSQL(spazi, false, "ACCESS", false);
    EXPECT_EQ(spazi.dato.toString(), "   ");
}

// Each single quote is doubled, so an existing '' becomes '''', and each bar becomes ?. Empty text
// stays empty.
TEST(QuotaSQL, DoublesQuotesAndReplacesBars)
{
    EXPECT_EQ(quotaSQL("a'b''c|d"), "a''b''''c?d");
    EXPECT_EQ(quotaSQL(""), "");
}

// One row of the display table; an empty format lets formattaValore pick one from the value's
// kind.
struct CasoFormato {
    const char* nome;
    Valore valore;
    QString formato;
    QString atteso;
};

using FormattaValore = ConLocaleItaliano;

TEST_F(FormattaValore, ChoosesAFormatByKindAndFollowsTheGivenOne)
{
    // With no format, singles show two fixed decimals, doubles are grouped with five decimals,
    // dates show day/month/year and booleans show Yes/No, all with the Italian separators. "0.0"
    // rounds 876.96 to 877,0 and -1.25 to -1,3. In a date pattern, mm after hh means minutes, and
    // nn also means minutes. Text, Null and empty values ignore the format.
    const std::vector<CasoFormato> casi = {
        {"integer, general number", Valore::lungo(1234567), "", "1234567"},
        {"byte", Valore::byte(7), "", "7"},
        {"single, fixed", Valore::singolo(3.14159f), "", "3,14"},
        {"single below one", Valore::singolo(0.5f), "", "0,50"},
        {"double, grouped with five decimals", Valore::doppio(1234.5), "", "1.234,50000"},
        {"date", Valore::data(quando(8, 15, 0)), "", "01/03/2004"},
        {"true", Valore::booleano(true), "", "Yes"},
        {"false", Valore::booleano(false), "", "No"},
        {"text unchanged", Valore::testo(" abc "), "", " abc "},
        {"text ignores the format", Valore::testo("12"), "0.0", "12"},
        {"Null", Valore::null(), "", ""},
        {"Null with a format", Valore::null(), "0.0", ""},
        {"empty", Valore::vuoto(), "0", ""},
        {"other kind", Valore{accessoDati::Tipo::Altro, QVariant(5)}, "", ""},
        {"one decimal", Valore::doppio(12.34), "0.0", "12,3"},
        {"rounding up", Valore::doppio(876.96), "0.0", "877,0"},
        {"no decimals", Valore::intero(6), "0", "6"},
        {"negative", Valore::doppio(-1.25), "0.0", "-1,3"},
        {"optional decimals", Valore::doppio(2.5), "0.##", "2,5"},
        {"date and time pattern", Valore::data(quando(8, 5, 9)), "dd/mm/yyyy hh:nn:ss",
         "01/03/2004 08:05:09"},
        {"minutes after hours", Valore::data(quando(8, 5, 9)), "hh:mm", "08:05"},
        {"named true/false", Valore::booleano(true), "True/False", "True"},
        {"boolean as a number", Valore::booleano(true), "0", "-1"},
    };
    for (const CasoFormato& c : casi)
        EXPECT_EQ(formattaValore(c.valore, c.formato), c.atteso) << c.nome;
}

// A single in a field shows the decimal it holds: any price in cents that a single keeps apart
// from its neighbours shows to the cent in the fixed form, and any finite single in the general
// form reads back as the same single.
TEST_F(FormattaValore, ASingleShowsTheDecimalItHolds)
{
    const bool held = rc::check("a single's text names the decimal it holds", [] {
        // The range's upper bound is exclusive, so the top price is 131071,99. Below 2^17 the gap
        // between floats is at most 2^-7, which is less than a cent, so every cent amount maps to
        // its own float.
        const auto centesimi = *rc::gen::inRange<int64_t>(0, 13107200); // below 2^17
        // Dividing in double and then narrowing gives the float nearest the price; 1999 cents
        // becomes about 19.9899997, which must still show as "19,99".
        const Valore prezzo = Valore::singolo(float(double(centesimi) / 100.0));
        // The expected text uses integer arithmetic: 5 cents gives "0,05" through the zero
        // padding, and no group separator is expected even above a thousand.
        const QString atteso =
            QStringLiteral("%1,%2").arg(centesimi / 100).arg(centesimi % 100, 2, 10, QLatin1Char('0'));
        const QString fisso = formattaValore(prezzo, QString());
        RC_LOG() << fisso.toStdString() << "\n";
        RC_ASSERT(fisso == atteso);

        const auto f = *rc::gen::suchThat(
            rc::gen::map(rc::gen::arbitrary<uint32_t>(), [](uint32_t b) { return std::bit_cast<float>(b); }),
            [](float x) { return std::isfinite(x); });
        // The "General Number" text is parsed with the Italian locale, so it must use the comma
        // and carry enough digits to give back the identical float.
        const QString generale = formattaValore(Valore::singolo(f), QStringLiteral("General Number"));
        bool ok = false;
        const float letto = QLocale().toFloat(generale, &ok);
        RC_LOG() << generale.toStdString() << "\n";
        RC_ASSERT(ok);
        RC_ASSERT(letto == f);
    });
    EXPECT_TRUE(held);
}

// Only the length of the text counts, so a single space is not empty.
TEST(VuotoNonVuoto, LookAtTheLengthOfTheText)
{
    EXPECT_TRUE(vuoto(Valore::testo("")));
    EXPECT_FALSE(nonVuoto(Valore::testo("")));
    EXPECT_TRUE(nonVuoto(Valore::testo(" ")));
    EXPECT_FALSE(vuoto(Valore::testo("x")));
}

// A recordset that only counts how often it is closed.
class RecordsetContato : public dao::Recordset
{
  public:
    // Counts calls to Close. Every other member reports an empty, finished recordset and does
    // nothing.
    int chiusure = 0;
    int FieldCount() const override { return 0; }
    const dao::FieldInfo& Field(int) const override { throw dao::Error("none"); }
    int FieldIndex(const QString&) const override { return -1; }
    QVariant Value(const QString&) const override { return {}; }
    QVariant Value(int) const override { return {}; }
    void SetValue(const QString&, const QVariant&) override {}
    bool EOF_() const override { return true; }
    bool BOF_() const override { return true; }
    bool HasCurrent() const override { return false; }
    int RecordCount() const override { return 0; }
    void MoveFirst() override {}
    void MoveLast() override {}
    void MoveNext() override {}
    void MovePrevious() override {}
    void SetIndex(const QString&) override {}
    void Seek(const QString&, const QVariantList&) override {}
    bool NoMatch() const override { return true; }
    void AddNew() override {}
    void Edit() override {}
    void Update() override {}
    void CancelUpdate() override {}
    void Delete() override {}
    void Close() override { ++chiusure; }
};

// chiudiRecordset closes only while the flag is true and then clears it, so a second call with the
// same flag does nothing. A flag that starts false never closes.
TEST(ChiudiRecordset, ClosesOnceAndOnlyWhenOpen)
{
    RecordsetContato rs;
    bool aperto = true;
    chiudiRecordset(rs, aperto);
    chiudiRecordset(rs, aperto);
    EXPECT_EQ(rs.chiusure, 1);
    EXPECT_FALSE(aperto);
    bool mai = false;
    chiudiRecordset(rs, mai);
    EXPECT_EQ(rs.chiusure, 1);
}

} // namespace
