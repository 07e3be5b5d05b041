/*
 * Checks the translation service against the test's copy of the texts database. It covers how a
 * window and each kind of control take their texts by language, how messages are fetched, matched
 * to a count and shown, and month and product names. The fixture inserts rows for a window named
 * frmProva in languages 0 and 1 and only then calls StartServices, so the rows are already there
 * when the services start. Tests switch linguaVideo between 0 and 1. The fixture's messages and
 * beeps record what was shown and hand out the answers queued with Answer, in order.
 */
#include "fixture.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "forms/form.h"

namespace
{

using forms::ControlKind;

// A window of its own with texts in both languages, added to the test's copy of the
// texts database.
class TranslationTest : public ProgramTest
{
  protected:
    // Adds the frmProva rows, then starts the services; the base SetUp has to run first because it
    // provides folder.
    void SetUp() override
    {
        ProgramTest::SetUp();
        auto db = dao::OpenDatabase(folder->File(QStringLiteral("Archivi/Testi.mdb")));
        // d7 is set to NULL in both rows, which is what the labelWithEmptyText case reads; the
        // other six placeholders follow the column list in order.
        const QString insert = QStringLiteral("INSERT INTO TestiVideo (Lingua, Form, d2, d3, d5, d7, d76, "
                                              "d120) VALUES (?, ?, ?, ?, ?, NULL, ?, ?)");
        // The language 0 row: d120 holds "Prova", which the first test expects as the window
        // caption, and d2 holds "Immagine", which it expects in the picture's Tag.
        db->Execute(insert,
                    {0, QStringLiteral("frmProva"), QStringLiteral("Immagine"), QStringLiteral("Copia"),
                     QStringLiteral("Aiuto"), QStringLiteral("Suggerimento"), QStringLiteral("Prova")});
        // The language 1 row, which only AnotherLanguageRetranslatesAnOpenWindow reaches by
        // setting linguaVideo to 1.
        db->Execute(insert,
                    {1, QStringLiteral("frmProva"), QStringLiteral("Picture"), QStringLiteral("Copy it"),
                     QStringLiteral("Help"), QStringLiteral("Hint"), QStringLiteral("Trial")});
        StartServices();
    }
};

// One control of the table below: a null caption means SetCaption is not called and the caption is
// not checked afterwards, and an empty toolTip or expectedToolTip means the tooltip is neither set
// nor checked.
struct ControlCase {
    const char* name;
    ControlKind kind;
    const char* caption; // design caption
    const char* tag;
    const char* dataField;
    const char* toolTip;
    const char* expectedCaption;
    const char* expectedTag;
    const char* expectedToolTip;
};

// Expected values come from the language 0 row: d200 and noRedim were never inserted, so those
// labels keep "Design"; iconButtonTooltipOnly keeps "S" and gets "Suggerimento" from its tooltip
// key d76; buttonByTooltipKey takes its caption from the tooltip key d5 ("Aiuto") over its Tag d3.
const ControlCase kControlCases[] = {
    {"labelWithEmptyText", ControlKind::Label, "Design", "", "d7", "", "", "", ""},
    {"labelWithUnknownKey", ControlKind::Label, "Design", "", "d200", "", "Design", "", ""},
    {"labelWithLayoutMark", ControlKind::Label, "Design", "", "noRedim", "", "Design", "", ""},
    {"checkBox", ControlKind::CheckBox, "Design", "", "d3", "", "Copia", "", ""},
    {"frameByTag", ControlKind::Frame, "Design", "d3", "", "", "Copia", "d3", ""},
    {"optionByTag", ControlKind::OptionButton, "Design", "d3", "", "", "Copia", "d3", ""},
    {"menuByTag", ControlKind::MenuItem, "Design", "d3", "", "", "Copia", "d3", ""},
    {"iconButtonKeepsCaption", ControlKind::CommandButton, "?", "d5", "", "", "?", "d5", ""},
    {"iconButtonTooltipOnly", ControlKind::CommandButton, "S", "noRedim", "", "d76", "S", "noRedim",
     "Suggerimento"},
    {"buttonByTag", ControlKind::CommandButton, "Copy", "d3", "", "", "Copia", "d3", ""},
    {"buttonByTooltipKey", ControlKind::CommandButton, "Copy", "d3", "", "d5", "Aiuto", "d3", "Aiuto"},
    {"textBoxNotTranslated", ControlKind::TextBox, nullptr, "d3", "d3", "", nullptr, "d3", ""},
};

TEST_F(TranslationTest, EachControlKindTakesItsTextFromItsOwnKeyProperty)
{
    // The name has to equal the Form column of the inserted rows, or no texts are found.
    forms::Form window(QStringLiteral("frmProva"), 6000, 4000);
    window.SetCaption(QStringLiteral("Design caption"));
    // A picture box takes its text into Tag rather than its caption, as checked after the
    // translation.
    forms::Control& picture = window.Add(ControlKind::PictureBox, QStringLiteral("picture"));
    picture.DataField = QStringLiteral("d2");
    for (const ControlCase& c : kControlCases) {
        forms::Control& control = window.Add(c.kind, QString::fromLatin1(c.name));
        if (c.caption)
            control.SetCaption(QString::fromUtf8(c.caption));
        control.Tag = QString::fromLatin1(c.tag);
        control.DataField = QString::fromLatin1(c.dataField);
        // An empty toolTip leaves the control without one, so only rows that name a key set it.
        if (*c.toolTip)
            control.SetToolTipText(QString::fromLatin1(c.toolTip));
    }

    // Traduzioni returns whether texts were found for the window; the checks below are only
    // meaningful when it is true.
    ASSERT_TRUE(traduzioni->Traduzioni(window));

    EXPECT_EQ(window.Caption(), QStringLiteral("Prova"));
    EXPECT_EQ(picture.Tag, QStringLiteral("Immagine"));
    for (const ControlCase& c : kControlCases) {
        SCOPED_TRACE(c.name);
        // The form's call operator looks a control up by the name it was added with.
        forms::Control& control = window(QString::fromLatin1(c.name));
        if (c.expectedCaption)
            EXPECT_EQ(control.Caption(), QString::fromUtf8(c.expectedCaption));
        EXPECT_EQ(control.Tag, QString::fromLatin1(c.expectedTag));
        if (*c.expectedToolTip)
            EXPECT_EQ(control.ToolTipText(), QString::fromUtf8(c.expectedToolTip));
    }
}

TEST_F(TranslationTest, AnotherLanguageRetranslatesAnOpenWindow)
{
    forms::Form window(QStringLiteral("frmProva"), 6000, 4000);
    forms::Control& label = window.Add(ControlKind::Label, QStringLiteral("label"));
    label.DataField = QStringLiteral("d3");
    // The first pass, in language 0, leaves the window translated; the second pass has to
    // overwrite those texts, not only design texts.
    traduzioni->Traduzioni(window);
    traduzioni->linguaVideo = 1;
    ASSERT_TRUE(traduzioni->Traduzioni(window));
    EXPECT_EQ(label.Caption(), QStringLiteral("Copy it"));
    EXPECT_EQ(window.Caption(), QStringLiteral("Trial"));
}

TEST_F(TranslationTest, AWindowWithoutTextsBeepsAndStaysAsDesigned)
{
    forms::Form window(QStringLiteral("frmUnknown"), 6000, 4000);
    window.SetCaption(QStringLiteral("Design caption"));
    forms::Control& label = window.Add(ControlKind::Label, QStringLiteral("label"));
    label.SetCaption(QStringLiteral("Design"));
    label.DataField = QStringLiteral("d3");

    // frmUnknown has no rows, so Traduzioni returns false, beeps once and leaves the design texts
    // alone.
    EXPECT_FALSE(traduzioni->Traduzioni(window));
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(window.Caption(), QStringLiteral("Design caption"));
    EXPECT_EQ(label.Caption(), QStringLiteral("Design"));
}

TEST_F(TranslationTest, MessagesWithAndWithoutTheirText)
{
    // A code without a text gives the code followed by ": Error code not found", whereas 008 has a
    // real text.
    EXPECT_EQ(traduzioni->GetMessage(QStringLiteral("099")), QStringLiteral("099: Error code not found"));
    EXPECT_FALSE(traduzioni->GetMessage(QStringLiteral("008")).isEmpty());
    EXPECT_FALSE(traduzioni->GetMessage(QStringLiteral("008")).contains(QStringLiteral("not found")));

    traduzioni->SendMessage(QStringLiteral("099"), forms::msg::Exclamation);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, QStringLiteral("099: Error code not found"));
    EXPECT_EQ(messages.Shown()[0].style, forms::msg::Exclamation);
    // The title is built from the code, here "Tesmo: Message: 099".
    EXPECT_EQ(messages.Shown()[0].title, QStringLiteral("Tesmo: Message: 099"));
}

TEST_F(TranslationTest, AQuestionReturnsTheButtonPressed)
{
    // The answers are used in the order queued: the first SendMessage gets Yes, the second No.
    messages.Answer(forms::msg::Yes);
    messages.Answer(forms::msg::No);
    EXPECT_EQ(traduzioni->SendMessage(QStringLiteral("008"), forms::msg::YesNo), forms::msg::Yes);
    EXPECT_EQ(traduzioni->SendMessage(QStringLiteral("008"), forms::msg::YesNo), forms::msg::No);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("008")));
}

// Notices the program shows from its own code: each has a text in both languages, and the
// two differ (a row copied without translating it would not).
TEST_F(TranslationTest, NoticesOfTheProgramHaveTextsInBothLanguages)
{
    for (int n = 1; n <= 16; ++n) {
        // The code is zero padded to two digits: n = 7 gives "Avv07", n = 16 gives "Avv16".
        const QString code = QStringLiteral("Avv%1").arg(n, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(code.toStdString());
        traduzioni->linguaVideo = 0;
        const QString italian = traduzioni->GetMessage(code);
        traduzioni->linguaVideo = 1;
        const QString english = traduzioni->GetMessage(code);
        EXPECT_FALSE(italian.contains(QStringLiteral("not found")));
        EXPECT_FALSE(english.contains(QStringLiteral("not found")));
        // Equal texts in both languages would point to a row left untranslated.
        EXPECT_NE(italian, english);
    }
}

// A text that goes with a count agrees with it: one drawing, two drawings; one unit to connect,
// none or several units. The singular is asked for by the count, in either language.
TEST_F(TranslationTest, AMessageThatCountsAgreesWithItsCount)
{
    // A null text means the counted lookup must equal the lookup without a count.
    const struct {
        int16_t lingua;
        const char* code;
        qint64 count;
        const char* text;
    } cases[] = {
        {0, "Ria06", 1, "disegno senza riga tolto"},
        {0, "Ria06", 2, "disegni senza riga tolti"},
        {1, "Ria06", 1, "drawing of no row removed"},
        {1, "Ria06", 0, "drawings of no row removed"},
        {0, "Inf05", 1, " - collegarla prima di generare lo schema elettrico."},
        {1, "Inf04", 1, "Unit connected to no network"},
        {1, "Inf04", 3, "Units connected to no network"},
        // A message whose words do not change with the count has one text for all.
        {1, "008", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.count) + " lingua " +
                     std::to_string(c.lingua));
        traduzioni->linguaVideo = c.lingua;
        const QString code = QString::fromLatin1(c.code);
        // Count 1 picks the singular, while 0, 2 and 3 all pick the plural, as the English Ria06
        // with 0 shows.
        EXPECT_EQ(traduzioni->GetMessage(code, c.count),
                  c.text ? QString::fromUtf8(c.text) : traduzioni->GetMessage(code));
    }
}

// Every singular form stands beside its message, in both languages, and says something else
// than the plural: a language without one would tell "1 drawings".
TEST_F(TranslationTest, EverySingularFormHasItsMessageInBothLanguages)
{
    auto db = dao::OpenDatabase(folder->File(QStringLiteral("Archivi/Testi.mdb")));
    // Singular rows are those whose Codice ends in ".1"; DISTINCT gives each once even though both
    // languages have one.
    auto rs =
        db->OpenRecordset(QStringLiteral("SELECT DISTINCT Codice FROM Messaggi WHERE Codice LIKE '%.1'"));
    QStringList singulars;
    for (; !rs->EOF_(); rs->MoveNext())
        singulars << rs->Value(0).toString();
    ASSERT_FALSE(singulars.isEmpty());
    for (const QString& singular : singulars) {
        // Strips the ".1": a Codice such as "Inf04.1" gives the message code "Inf04".
        const QString code = singular.chopped(2);
        for (int16_t lingua : {0, 1}) {
            SCOPED_TRACE(singular.toStdString() + " lingua " + std::to_string(lingua));
            auto row = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Messaggi WHERE Codice = ? AND "
                                                        "Lingua = ? AND Messaggio <> ''"),
                                         {singular, lingua});
            // Exactly one non-empty row for each language, so neither language is missing its
            // singular nor has it twice.
            EXPECT_EQ(row->Value(0).toInt(), 1) << "no singular form in this language";
            traduzioni->linguaVideo = lingua;
            EXPECT_FALSE(traduzioni->GetMessage(code).contains(QStringLiteral("not found")));
            // A singular equal to the plural would let a count of 1 read with the plural's words.
            EXPECT_NE(traduzioni->GetMessage(code, 1), traduzioni->GetMessage(code, 2));
        }
    }
}

TEST_F(TranslationTest, AMessageAboutSomethingNamesItOnALineOfItsOwn)
{
    messages.Answer(forms::msg::No);
    // The third argument names the thing the message is about.
    EXPECT_EQ(traduzioni->SendMessage(QStringLiteral("008"), forms::msg::YesNo | forms::msg::DefaultButton2,
                                      QStringLiteral("P1: Ground")),
              forms::msg::No);
    ASSERT_EQ(messages.Shown().size(), 1u);
    // That text follows the message after one blank line.
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("008")) + "\n\nP1: Ground");
    EXPECT_EQ(messages.Shown()[0].style, forms::msg::YesNo | forms::msg::DefaultButton2);
}

TEST_F(TranslationTest, MonthNamesFollowTheLanguage)
{
    // Months are numbered 1 to 12; 0 gives an empty string.
    EXPECT_EQ(traduzioni->Mese(0), QString());
    EXPECT_EQ(traduzioni->Mese(1), QStringLiteral("Gennaio"));
    traduzioni->linguaVideo = 1;
    EXPECT_EQ(traduzioni->Mese(12), QStringLiteral("December"));
}

TEST_F(TranslationTest, AProductWithoutDescriptionsIsNamedByItsCode)
{
    QString standard, reduced;
    // Without a description the call returns false and still fills both outputs, each with the
    // code itself.
    EXPECT_FALSE(traduzioni->getDescrizioneAccessorio(QStringLiteral("NO-SUCH-CODE"), standard, reduced));
    EXPECT_EQ(standard, QStringLiteral("NO-SUCH-CODE"));
    EXPECT_EQ(reduced, QStringLiteral("NO-SUCH-CODE"));
}

} // namespace
