// The plant wizard played through its buttons: what enables "&Avanti >" and "&Fine", what each
// step stores, what going back clears, and what reaches the buffer on finish and cancel.
#include "plan/wizard/frmWizard.h"
#include "plan/wizard/tests/wizard_hands.h"

#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/tests/fixture.h"
#include "plan/clsBuffer.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace wizard_test;

namespace
{

class WizardTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
    }
    // Shows the wizard modally with the script playing the user.
    void play(const std::function<void(frmWizard&)>& script)
    {
        frmWizard& w = Windows::Get<frmWizard>();
        modals.On(QStringLiteral("frmWizard"), [&](forms::Form&) { script(w); });
        w.ShowModal();
    }
    static QString step(frmWizard& w)
    {
        for (int i = 0; i <= 4; ++i)
            if (w(QStringLiteral("picStep"), i).Visible())
                return QString::number(i);
        return QStringLiteral("none");
    }
};

TEST_F(WizardTest, FinishLeavesEveryAnswerInTheBuffer)
{
    struct Case {
        const char* name;
        Answers answers;
        int16_t n, m, interface;
        bool central, same;
    } cases[] = {
        {"all chosen", {"10", "3", 2, 0, 0}, 10, 3, 2, true, true},
        {"no, no", {"20", "1", 3, 1, 1}, 20, 1, 3, false, false},
        {"no interface chosen", {"7", "2", 0, 1, 0}, 7, 2, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer->resetBuffer();
        buffer->W_Fine = false;
        buffer->Modello = QStringLiteral("stale");
        play([&](frmWizard& w) { answer(w, c.answers); });
        EXPECT_FALSE(Windows::Get<frmWizard>().IsLoaded());
        EXPECT_TRUE(buffer->W_Fine);
        EXPECT_EQ(buffer->W_NFanCoil, c.n);
        EXPECT_EQ(buffer->W_NZone, c.m);
        EXPECT_EQ(buffer->W_Interface, c.interface);
        EXPECT_EQ(buffer->W_Centralizzare, c.central);
        EXPECT_EQ(buffer->W_ACC, c.same);
        EXPECT_EQ(buffer->Modello, "-") << "the buffer is emptied on finish";
    }
}

TEST_F(WizardTest, NextWaitsForAnAnswer)
{
    play([&](frmWizard& w) {
        EXPECT_EQ(step(w), "0");
        EXPECT_FALSE(enabled(w, Next));
        EXPECT_FALSE(enabled(w, Finish));
        type(w, QStringLiteral("txtNFC"), QStringLiteral("dieci"));
        EXPECT_FALSE(enabled(w, Next)) << "not a number";
        type(w, QStringLiteral("txtNFC"), QStringLiteral("12"));
        EXPECT_TRUE(enabled(w, Next));
        press(w, QStringLiteral("cmdNav"), Next);
        EXPECT_EQ(step(w), "1");
        EXPECT_EQ(w.nFanCoil(), 12);
        EXPECT_FALSE(enabled(w, Next)) << "until the new step is answered";
        type(w, QStringLiteral("txtNZone"), QStringLiteral("4"));
        press(w, QStringLiteral("cmdNav"), Next);
        EXPECT_FALSE(enabled(w, Next));
        choose(w, QStringLiteral("optInterface"), 3);
        EXPECT_TRUE(enabled(w, Next));
        press(w, QStringLiteral("cmdNav"), Next);
        EXPECT_EQ(w.interfaccia(), 3);
        EXPECT_FALSE(enabled(w, Next));
        choose(w, QStringLiteral("optCentral"), 0);
        press(w, QStringLiteral("cmdNav"), Next);
        EXPECT_EQ(step(w), "4");
        EXPECT_TRUE(w.centralizzare());
        EXPECT_FALSE(enabled(w, Finish));
        choose(w, QStringLiteral("optacc"), 1);
        EXPECT_TRUE(enabled(w, Finish));
        EXPECT_FALSE(enabled(w, Next)) << "an accessories answer enables only Fine";
        press(w, QStringLiteral("cmdNav"), Cancel);
    });
}

// A plant needs a fan coil, and every zone one of them: other counts are refused in the step
// where they are typed, with the reason, and the step stays for another answer.
TEST_F(WizardTest, CountsThatMakeNoPlantAreRefusedWhereTheyAreTyped)
{
    const struct {
        const char* fanCoils;
        const char* zones; // nullptr: refused before
        const char* code;
    } cases[] = {
        {"0", nullptr, "WIZ01"},
        {"-5", nullptr, "WIZ01"},
        {"0,4", nullptr, "WIZ01"},
        // A count with a fraction is never rounded: 2,7 fan coils are not 3, nor 2,5 two.
        {"2,7", nullptr, "WIZ01"},
        {"2,5", nullptr, "WIZ01"},
        {"6", "2,5", "WIZ02"},
        {"6", "0", "WIZ02"},
        {"6", "-1", "WIZ02"},
        {"6", "7", "WIZ02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fanCoils) + " / " + (c.zones ? c.zones : "-"));
        messages.Clear();
        play([&](frmWizard& w) {
            type(w, QStringLiteral("txtNFC"),
                 QString::fromLatin1(c.fanCoils).replace(',', QLocale().decimalPoint()));
            press(w, QStringLiteral("cmdNav"), Next);
            if (c.zones) {
                ASSERT_TRUE(messages.Shown().empty());
                type(w, QStringLiteral("txtNZone"), QString::fromLatin1(c.zones));
                press(w, QStringLiteral("cmdNav"), Next);
            }
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QString::fromLatin1(c.code)));
            EXPECT_EQ(step(w), c.zones ? "1" : "0") << "the step stays";
            EXPECT_TRUE(enabled(w, Next));
            // A count that makes a plant goes on.
            type(w, QStringLiteral("txtNFC"), QStringLiteral("6"));
            type(w, QStringLiteral("txtNZone"), QStringLiteral("6"));
            press(w, QStringLiteral("cmdNav"), Next);
            EXPECT_EQ(step(w), c.zones ? "2" : "1");
            press(w, QStringLiteral("cmdNav"), Cancel);
        });
    }
}

TEST_F(WizardTest, BackClearsTheAnswerOfTheStepShown)
{
    play([&](frmWizard& w) {
        type(w, QStringLiteral("txtNFC"), QStringLiteral("10"));
        press(w, QStringLiteral("cmdNav"), Next);
        type(w, QStringLiteral("txtNZone"), QStringLiteral("3"));
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optInterface"), 2);
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optCentral"), 0);
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optacc"), 0);

        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_EQ(step(w), "3");
        EXPECT_FALSE(w.centralizzare());
        EXPECT_EQ(w(QStringLiteral("optCentral"), 0).Value(), 0);
        EXPECT_EQ(w(QStringLiteral("optCentral"), 1).Value(), 0);
        EXPECT_TRUE(enabled(w, Next));
        EXPECT_FALSE(enabled(w, Finish)) << "until the page is read again";

        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_EQ(w.interfaccia(), 0);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w(QStringLiteral("optInterface"), i).Value(), 0);
        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_EQ(w.nZone(), 0);
        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_EQ(step(w), "0");
        EXPECT_EQ(w.nFanCoil(), 0) << "stored again only by Next";
        EXPECT_EQ(w(QStringLiteral("txtNFC")).Text(), "10") << "the box keeps its text";
        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_EQ(step(w), "0");
        press(w, QStringLiteral("cmdNav"), Next);
        EXPECT_EQ(w.nFanCoil(), 10);
        press(w, QStringLiteral("cmdNav"), Cancel);
    });
}

// Walks that go back and change an answer: "&Fine" stays disabled until the pages walked back
// over are read again, and then finishes with what the pages show. A walk is a script: "<" back,
// ">" next, "#6" types 6 into the number box of the step shown, "o2" chooses option 2 of the
// step shown.
TEST_F(WizardTest, FineFinishesWithWhatThePagesShowAfterGoingBack)
{
    const QString full = QStringLiteral("#10 > #3 > o2 > o1 > o0");
    const struct Case {
        const char* name;
        const char* walk;      // after the full walk to the last step
        const char* finishing; // the rest of the walk, after Fine was found disabled
        int16_t n, m, interface;
        bool central;
    } cases[] = {
        {"back to the first step, a new count", "< < < < #6", "> #3 > o2 > o1 >", 6, 3, 2, false},
        {"back one step, centralised now", "< o0", ">", 10, 3, 2, true},
        {"back two steps, another interface", "< < o3", "> o1 >", 10, 3, 3, false},
        {"back over the interface, which back cleared", "< < >", "o1 >", 10, 3, 0, false},
    };
    const auto walk = [](frmWizard& w, const QString& moves) {
        static const char* const numberBox[] = {"txtNFC", "txtNZone"};
        static const char* const options[] = {"", "", "optInterface", "optCentral", "optacc"};
        for (const QString& move : moves.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (move == QLatin1String("<"))
                press(w, QStringLiteral("cmdNav"), Back);
            else if (move == QLatin1String(">"))
                press(w, QStringLiteral("cmdNav"), Next);
            else if (move.startsWith(QLatin1Char('#')))
                type(w, QString::fromLatin1(numberBox[w.passo()]), move.mid(1));
            else
                choose(w, QString::fromLatin1(options[w.passo()]), move.mid(1).toInt());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer->W_Fine = false;
        play([&](frmWizard& w) {
            walk(w, full);
            ASSERT_TRUE(enabled(w, Finish));
            walk(w, QString::fromLatin1(c.walk));
            EXPECT_FALSE(enabled(w, Finish)) << "the pages walked back over are not read yet";
            press(w, QStringLiteral("cmdNav"), Finish);
            ASSERT_TRUE(w.IsLoaded());
            walk(w, QString::fromLatin1(c.finishing));
            EXPECT_EQ(w.passo(), 4);
            EXPECT_TRUE(enabled(w, Finish)) << "the accessories answer kept counts again";
            press(w, QStringLiteral("cmdNav"), Finish);
        });
        EXPECT_TRUE(buffer->W_Fine);
        EXPECT_EQ(buffer->W_NFanCoil, c.n);
        EXPECT_EQ(buffer->W_NZone, c.m);
        EXPECT_EQ(buffer->W_Interface, c.interface);
        EXPECT_EQ(buffer->W_Centralizzare, c.central);
        EXPECT_TRUE(buffer->W_ACC);
    }
}

TEST_F(WizardTest, CancelLeavesTheOtherAnswers)
{
    buffer->W_Fine = true; // an earlier run's
    buffer->W_NFanCoil = 99;
    play([&](frmWizard& w) {
        EXPECT_FALSE(buffer->W_Fine) << "not finished while it is open";
        type(w, QStringLiteral("txtNFC"), QStringLiteral("10"));
        press(w, QStringLiteral("cmdNav"), Next);
        press(w, QStringLiteral("cmdNav"), Cancel);
    });
    EXPECT_FALSE(Windows::Get<frmWizard>().IsLoaded());
    EXPECT_FALSE(buffer->W_Fine);
    EXPECT_EQ(buffer->W_NFanCoil, 99);
}

TEST_F(WizardTest, DesignedItalianTextsInEveryLanguage)
{
    traduzioni->linguaVideo = 1;
    play([&](frmWizard& w) {
        EXPECT_EQ(w(QStringLiteral("lbDomanda"), 0).Caption(), "Quanti fancoil necessita l'impianto?");
        EXPECT_EQ(w(QStringLiteral("cmdNav"), Next).Caption(), "&Avanti >");
        EXPECT_EQ(w(QStringLiteral("optInterface"), 3).Caption(), "Terminale 'Acqua'");
        EXPECT_EQ(w.Caption(), "WIZARD");
        press(w, QStringLiteral("cmdNav"), Cancel);
    });
}

} // namespace
