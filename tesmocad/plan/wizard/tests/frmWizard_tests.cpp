// The plant wizard played through its buttons: what enables "&Avanti >" and "&Fine", what each
// step stores, what going back clears, and what reaches the buffer on finish and cancel.
#include "plan/wizard/frmWizard.h"
#include "plan/wizard/tests/wizard_hands.h"

#include "core/NumeroDigitato.h"
#include "core/Windows.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "core/tests/fixture.h"
#include "plan/clsBuffer.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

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

// A plant needs a fan coil, and every zone one of them: other counts are no answer, so the step
// where they are typed keeps "&Avanti >" off and stays for another answer. The page says why, in
// the user's language and without a box: its own message beside the button that is off.
TEST_F(WizardTest, CountsThatMakeNoPlantAreRefusedWhereTheyAreTyped)
{
    const struct {
        const char* fanCoils;
        const char* zones; // nullptr: refused before
    } cases[] = {
        {"0", nullptr},
        {"-5", nullptr},
        {"0,4", nullptr},
        {"2001", nullptr},
        // A count with a fraction is never rounded: 2,7 fan coils are not 3, nor 2,5 two.
        {"2,7", nullptr},
        {"2,5", nullptr},
        {"6", "2,5"},
        {"6", "0"},
        {"6", "-1"},
        {"6", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fanCoils) + " / " + (c.zones ? c.zones : "-"));
        messages.Clear();
        play([&](frmWizard& w) {
            type(w, QStringLiteral("txtNFC"),
                 QString::fromLatin1(c.fanCoils).replace(',', QLocale().decimalPoint()));
            press(w, QStringLiteral("cmdNav"), Next);
            if (c.zones) {
                type(w, QStringLiteral("txtNZone"),
                     QString::fromLatin1(c.zones).replace(',', QLocale().decimalPoint()));
                press(w, QStringLiteral("cmdNav"), Next);
            }
            EXPECT_FALSE(enabled(w, Next));
            EXPECT_TRUE(messages.Shown().empty());
            EXPECT_EQ(step(w), c.zones ? "1" : "0") << "the step stays";
            const int page = c.zones ? 1 : 0;
            forms::Control& why = w(QStringLiteral("lbPerche"), page);
            EXPECT_TRUE(why.Visible()) << "the page does not say why";
            EXPECT_EQ(why.Caption(),
                      traduzioni->GetMessage(page ? QStringLiteral("WIZ02") : QStringLiteral("WIZ01")));
            // Nothing is told of a box not typed in yet, nor of a count that makes a plant.
            type(w, c.zones ? QStringLiteral("txtNZone") : QStringLiteral("txtNFC"), QString());
            EXPECT_FALSE(why.Visible());
            // A count that makes a plant goes on.
            type(w, QStringLiteral("txtNFC"), QStringLiteral("6"));
            type(w, QStringLiteral("txtNZone"), QStringLiteral("6"));
            EXPECT_FALSE(why.Visible());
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
        EXPECT_TRUE(enabled(w, Next)) << "going back lets the user go on";
        EXPECT_FALSE(enabled(w, Finish)) << "until the page is read again";

        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_EQ(step(w), "2");
        EXPECT_EQ(w.interfaccia(), 0);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w(QStringLiteral("optInterface"), i).Value(), 0);
        EXPECT_TRUE(enabled(w, Next)) << "going back from the centralise page lets the user go on";
        press(w, QStringLiteral("cmdNav"), Next);
        EXPECT_EQ(step(w), "3");
        EXPECT_EQ(w.interfaccia(), 0) << "a page passed without a choice stores none";
        EXPECT_FALSE(enabled(w, Next)) << "a page reached going on waits for its answer";
        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_TRUE(enabled(w, Next));
        press(w, QStringLiteral("cmdNav"), Back);
        EXPECT_EQ(w.nZone(), 0);
        EXPECT_TRUE(enabled(w, Next)) << "the box's text still answers";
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

// Any walk of the user's hands over the wizard: numbers typed (or words), options chosen, Back,
// Avanti and Fine pressed in any order. After every move "&Avanti >" is on exactly while the page
// shown has its answer or was reached by Back with its input untouched since, and "&Fine" exactly
// on the last page answered; a walk that ends in Fine leaves in the buffer what the pages show
// (an option page passed without a choice: no interface, not centralised).
TEST_F(WizardTest, EveryWalkFinishesWithWhatThePagesShowOrNotAtAll)
{
    const bool tenuta = rc::check("a wizard walk finishes with what the pages show", [&] {
        enum Mossa { Digita, Scegli, Indietro, Avanti, Fine };
        // Counts mostly of a plant (zones no more than fan coils half of the time), now and then
        // none: 0, a word (-1) or more zones than the wizard takes.
        const auto conta = rc::gen::weightedOneOf<int>(
            {{4, rc::gen::inRange(1, 7)}, {1, rc::gen::element(-1, 0, 13, 2001)}});
        const auto mosse = *rc::gen::container<std::vector<std::pair<Mossa, int>>>(
            *rc::gen::noShrink(rc::gen::resize(rc::kNominalSize, rc::gen::inRange(1, 80))),
            rc::gen::pair(rc::gen::weightedElement<Mossa>(
                              {{3, Digita}, {3, Scegli}, {1, Indietro}, {5, Avanti}, {1, Fine}}),
                          conta));
        buffer->resetBuffer();
        buffer->W_Fine = false;
        messages.Clear();
        bool finito = false;
        play([&](frmWizard& w) {
            // A failed check leaves the wizard closed for the next walk.
            struct Chiudi {
                frmWizard& w;
                ~Chiudi()
                {
                    if (w.IsLoaded())
                        w.Unload();
                }
            } chiudi{w};
            static const char* const opzioni[] = {"", "", "optInterface", "optCentral", "optacc"};
            static const int primo[] = {0, 0, 1, 0, 0}, ultimo[] = {0, 0, 3, 1, 1};
            const auto scelta = [&](int passo) {
                for (int i = primo[passo]; i <= ultimo[passo]; ++i)
                    if (w(QString::fromLatin1(opzioni[passo]), i).Value() == 1)
                        return i;
                return -1;
            };
            const auto numero = [&](int passo) {
                return w(QLatin1String(passo == 0 ? "txtNFC" : "txtNZone")).Text();
            };
            bool dopoIndietro = false; // the page shown was reached by Back, its input untouched
            for (const auto& [mossa, n] : mosse) {
                const int passo = w.passo();
                switch (mossa) {
                case Digita: // on a number page: a count, or a word (-1)
                    if (passo <= 1)
                        type(w, QLatin1String(passo == 0 ? "txtNFC" : "txtNZone"),
                             n < 0 ? QStringLiteral("molti") : QString::number(n));
                    break;
                case Scegli:
                    if (passo >= 2)
                        choose(w, QString::fromLatin1(opzioni[passo]),
                               primo[passo] + std::abs(n) % (ultimo[passo] - primo[passo] + 1));
                    break;
                case Indietro:
                    press(w, QStringLiteral("cmdNav"), Back);
                    break;
                case Avanti:
                    press(w, QStringLiteral("cmdNav"), Next);
                    break;
                case Fine:
                    break;
                }
                if (mossa == Fine) {
                    // What the pages show as Fine is pressed.
                    const int passoFine = w.passo();
                    const bool acceso = enabled(w, Finish);
                    const QString nfc = numero(0), zone = numero(1);
                    const int interfaccia = scelta(2), centrale = scelta(3), accessori = scelta(4);
                    press(w, QStringLiteral("cmdNav"), Finish);
                    finito = !w.IsLoaded();
                    RC_ASSERT(finito == acceso);
                    if (!finito)
                        continue;
                    RC_ASSERT(passoFine == 4);
                    RC_ASSERT(accessori >= 0);
                    RC_ASSERT(buffer->W_NFanCoil == nfc.toInt());
                    RC_ASSERT(buffer->W_NZone == zone.toInt());
                    RC_ASSERT(buffer->W_Interface == std::max(interfaccia, 0));
                    RC_ASSERT(buffer->W_Centralizzare == (centrale == 0));
                    RC_ASSERT(buffer->W_ACC == (accessori == 0));
                    return;
                }
                // The way forward follows the answer of the page shown, or the Back that reached it.
                const int ora = w.passo();
                if (ora != passo)
                    dopoIndietro = ora < passo;
                else if ((mossa == Digita && ora <= 1) || (mossa == Scegli && ora >= 2))
                    dopoIndietro = false;
                // A count answers within its page's limits: 1 to 2000 fan coils, 1 zone to as many
                // as the fan coils taken.
                const std::optional<double> letto = ora <= 1 ? parseUserNumber(numero(ora)) : std::nullopt;
                const int massimo = ora == 0 ? 2000 : w.nFanCoil();
                const bool risposta =
                    ora <= 1 ? letto && *letto >= 1 && *letto <= massimo && *letto == std::floor(*letto)
                             : scelta(ora) >= 0;
                RC_ASSERT(enabled(w, Back) == (ora > 0));
                RC_ASSERT(enabled(w, Next) == (ora < 4 && (risposta || dopoIndietro)));
                RC_ASSERT(enabled(w, Finish) == (ora == 4 && risposta));
            }
            press(w, QStringLiteral("cmdNav"), Cancel);
        });
        RC_ASSERT(buffer->W_Fine == finito);
        RC_CLASSIFY(finito, "finished");
    });
    EXPECT_TRUE(tenuta);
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
