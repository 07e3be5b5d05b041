// The browser's WIZARD road played through the real windows: new layer data, the five wizard
// steps, the super-master and unit dialogs, the progress window and the check report; then the
// layer listed, previewed and stored, also after a restart. A cancel at any step, a stopped run
// and a plant the check finds faulty leave no layer behind.
#include "plan/wizard/frmPB.h"
#include "plan/wizard/frmWizard.h"
#include "plan/wizard/tests/wizard_hands.h"

#include "core/Windows.h"
#include "core/browser/AnteprimaLayer.h"
#include "core/browser/frmOpen.h"
#include "core/browser/tests/browser_fixture.h"
#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/frmStart.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/clsLayer.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/dialogs/frmRepControllo.h"
#include "plan/window/frmPianta.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <sqlite3.h>

#include <sstream>
#include <stdexcept>
#include <vector>

using namespace wizard_test;

namespace
{

class WizardRoadTest : public BrowserTest
{
  public: // the cases of a table play the user through the fixture
    void SetUp() override
    {
        BrowserTest::SetUp();
        progetto(QStringLiteral("100"), QStringLiteral("ACME"), QStringLiteral("Rossi"),
                 QStringLiteral("05/03/2024"));
    }

    using ProgramTest::messages;
    using ProgramTest::modals;

    static QListWidget& layers(frmOpen& b)
    {
        return *static_cast<QListWidget*>(b(QStringLiteral("lstLayer")).widget());
    }
    static QStringList voci(frmOpen& b)
    {
        QStringList out;
        for (int i = 0; i < layers(b).count(); ++i)
            out << layers(b).item(i)->text();
        return out;
    }
    std::shared_ptr<dao::Database> db() const
    {
        return dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
    }
    int conta(const QString& table) const
    {
        return db()
            ->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codProgetto = '100'").arg(table))
            ->Value(0)
            .toInt();
    }
    // What another program reads, and what a program killed at this moment leaves: only what
    // was committed.
    int contaCommessi(const char* sql) const
    {
        sqlite3* other = nullptr;
        const QByteArray file = QFile::encodeName(folder->File(QStringLiteral("Progetti/Progetti.mdb")));
        int n = -1;
        if (sqlite3_open_v2(file.constData(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(other, sql, -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(other);
        return n;
    }
    // The id the next new layer gets, which names its drawing files.
    int nextLayerId() const
    {
        auto rs = edificio->dbProgetti().OpenRecordset(
            QStringLiteral("SELECT COALESCE(MAX(seq), 0) + 1 FROM sqlite_sequence WHERE name = 'Layers'"));
        return rs->Value(0).toInt();
    }
    QStringList fileLayer() const
    {
        return QDir(folder->File(QStringLiteral("Progetti"))).entryList({QStringLiteral("L*")}, QDir::Files);
    }

    // The windows of the road, played as a user who confirms everything.
    void nuovoLayer(const QString& code, bool wizardRoad = true, int unit = 2)
    {
        modals.On(QStringLiteral("frmNewLayer"), [=](forms::Form& w) {
            EXPECT_NE(w(QStringLiteral("cmdFine")).Visible(), wizardRoad) << "no Quit on the wizard road";
            type(w, QStringLiteral("txtLayerCode"), code);
            type(w, QStringLiteral("txtLayerDescription"), QStringLiteral("Piano ") + code);
            choose(w, QStringLiteral("optUM"), unit);
            press(w, QStringLiteral("cmdSave"));
        });
    }
    void wizard(const Answers& a)
    {
        modals.On(QStringLiteral("frmWizard"), [=](forms::Form& w) { answer(w, a); });
    }
    void dialoghi(int superMasterType = 0)
    {
        modals.On(QStringLiteral("frmUE"), [=](forms::Form& w) {
            pickEntry(w, QStringLiteral("cmbSuperMaster"), superMasterType);
            type(w, QStringLiteral("txtcodUE"), QStringLiteral("SM1"));
            press(w, QStringLiteral("cmdConferma"));
        });
        modals.On(QStringLiteral("frmUI"), [this](forms::Form& w) {
            ++unitDialogs;
            press(w, QStringLiteral("cmdConferma"));
        });
        modals.On(QStringLiteral("frmRepControllo"), [this](forms::Form& w) {
            report = static_cast<frmRepControllo&>(w).Testo();
            const frmPB* pb = Windows::Existing<frmPB>();
            progressShown = pb && pb->isVisible();
            progressAtReport = pb ? pb->barra().value() : -1;
            progressMax = pb ? pb->barra().maximum() : -1;
        });
    }

    int unitDialogs = 0;
    QString report;
    bool progressShown = false;
    int progressAtReport = -1, progressMax = -1;
};

TEST_F(WizardRoadTest, WholeRoadLeavesTheLayerListedPreviewedAndStored)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("W1"));
    wizard({QStringLiteral("10"), QStringLiteral("3"), 1, 1, 0}); // not centralised, same accessories
    dialoghi();
    press(b, QStringLiteral("cmdWizard"));

    EXPECT_EQ(modals.Ran(), QStringList({"frmNewLayer", "frmWizard", "frmUI", "frmRepControllo"}));
    EXPECT_TRUE(report.contains("t-LAN")) << report.toStdString();
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(progressMax, 11);
    EXPECT_EQ(progressAtReport, 10);
    EXPECT_FALSE(Windows::Get<frmPB>().IsLoaded()) << "the progress window goes with the run";

    EXPECT_EQ(voci(b), QStringList({"W1: Piano W1"}));
    EXPECT_EQ(layers(b).currentRow(), 0);
    EXPECT_TRUE(b(QStringLiteral("dbPreview")).Visible());
    const grvocx::DrawingLayer* blocks = b.anteprima().motore().layer(clsGRAVIK::oLayerBlocchi);
    ASSERT_NE(blocks, nullptr);
    EXPECT_GE(blocks->records().size(), 10u) << "the preview shows the plant";
    EXPECT_EQ(conta("UInterne"), 10);
    EXPECT_EQ(conta("RetiTL"), 3);
    EXPECT_EQ(conta("Layers"), 1);
    EXPECT_EQ(edificio->CAD->schema, &b.anteprima().motore()) << "the adapter is back on the preview";

    // After a restart it is all there.
    Windows::ReleaseAll();
    RilasciaGlobali();
    StartServices();
    frmOpen& again = apri();
    EXPECT_EQ(voci(again), QStringList({"W1: Piano W1"}));
    layers(again).setCurrentRow(0);
    EXPECT_TRUE(again(QStringLiteral("dbPreview")).Visible());
    clsLayer& layer = *edificio->curLayer;
    EXPECT_EQ(layer.nUI(), 10);
    EXPECT_EQ(layer.nRetiTL(), 3);
    EXPECT_EQ(layer.ui(10).X, 15);
    EXPECT_EQ(layer.ui(10).Y, -15);
    EXPECT_GE(again.anteprima().motore().layer(clsGRAVIK::oLayerBlocchi)->records().size(), 10u);
}

TEST_F(WizardRoadTest, CentralisedPlantAsksTheSuperMasterAndEveryUnit)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("W2"));
    wizard({QStringLiteral("12"), QStringLiteral("1"), 2, 0, 1}); // centralised, accessories per unit
    dialoghi(0);
    press(b, QStringLiteral("cmdWizard"));
    EXPECT_EQ(unitDialogs, 12);
    EXPECT_EQ(modals.Ran().front(), "frmNewLayer");
    EXPECT_EQ(modals.Ran().at(2), "frmUE");
    EXPECT_EQ(modals.Ran().back(), "frmRepControllo");
    EXPECT_EQ(voci(b), QStringList({"W2: Piano W2"}));
    EXPECT_EQ(conta("UInterne"), 13);
    EXPECT_EQ(conta("RetiCB"), 1);
    auto rs = db()->OpenRecordset(
        QStringLiteral("SELECT MyAddress, MyFatherAddress FROM UInterne WHERE codLayer = 'W2' ORDER BY ID"));
    EXPECT_EQ(rs->Value(0).toInt(), 128);
}

TEST_F(WizardRoadTest, TheUnitDialogOpensOnANewUnitAfterTheSuperMaster)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("W3"));
    wizard({QStringLiteral("4"), QStringLiteral("1"), 1, 0, 0}); // centralised, same accessories
    dialoghi(0);
    QString roomShown = QStringLiteral("not shown");
    modals.On(QStringLiteral("frmUI"), [&](forms::Form& w) {
        roomShown = w(QStringLiteral("txtIDLocale")).Text();
        // The user clicks into the room box and types, keeping what it shows.
        for (const QChar ch : QStringLiteral("z1")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w(QStringLiteral("txtIDLocale")).widget(), &key);
        }
        press(w, QStringLiteral("cmdConferma"));
    });
    press(b, QStringLiteral("cmdWizard"));
    EXPECT_EQ(roomShown, QString()) << "a new unit has no room yet";
    auto rs = db()->OpenRecordset(QStringLiteral("SELECT IDLocale, COUNT(*) FROM UInterne WHERE codLayer = "
                                                 "'W3' AND SuperMaster = -1 GROUP BY IDLocale"));
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->Value(0).toString().toUpper(), QStringLiteral("Z1")) << "not \"-Z1\"";
    EXPECT_EQ(rs->Value(1).toInt(), 4);
}

// The view window stored with a new plant is its own, even after another layer was shown on
// the plan in the same run; the preview and the plan then open on the plant.
TEST_F(WizardRoadTest, ANewPlantIsStoredFittedToItself)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("A1"), false);
    press(b, QStringLiteral("cmdNewLayer"));
    layers(b).setCurrentRow(0);
    modals.On(QStringLiteral("frmPianta"),
              [](forms::Form& f) { static_cast<frmPianta&>(f).dbGraf().ZoomWindow(1000, 1000, 1010, 1010); });
    press(b, QStringLiteral("cmdOpenLayer"));
    ASSERT_TRUE(modals.Ran().contains(QStringLiteral("frmPianta")));

    nuovoLayer(QStringLiteral("W1"));
    wizard({QStringLiteral("10"), QStringLiteral("3"), 1, 1, 0}); // units at x 5 to 15, y 0 to -15
    dialoghi();
    press(b, QStringLiteral("cmdWizard"));
    auto rs = db()->OpenRecordset(
        QStringLiteral("SELECT ViewXMin, ViewYMin, ViewXMax, ViewYMax FROM Layers WHERE codLayer = 'W1'"));
    ASSERT_FALSE(rs->EOF_());
    const double xMin = rs->Value(0).toDouble(), yMin = rs->Value(1).toDouble();
    const double xMax = rs->Value(2).toDouble(), yMax = rs->Value(3).toDouble();
    EXPECT_LE(xMin, 5);
    EXPECT_GE(xMax, 15);
    EXPECT_LE(yMin, -15);
    EXPECT_GE(yMax, 0);
    EXPECT_LT(xMax - xMin, 100) << "fitted to the plant, not to another window";
}

// The user goes back from the last step to the first, types another count and walks forward
// again: the layer is made with that count, centralised as the page then says.
TEST_F(WizardRoadTest, ThePlantMadeIsTheOneThePagesShowAfterGoingBack)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("W1"));
    modals.On(QStringLiteral("frmWizard"), [](forms::Form& w) {
        type(w, QStringLiteral("txtNFC"), QStringLiteral("10"));
        press(w, QStringLiteral("cmdNav"), Next);
        type(w, QStringLiteral("txtNZone"), QStringLiteral("3"));
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optInterface"), 1);
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optCentral"), 1); // not centralised
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optacc"), 0);
        for (int i = 0; i < 4; ++i)
            press(w, QStringLiteral("cmdNav"), Back);
        type(w, QStringLiteral("txtNFC"), QStringLiteral("6"));
        press(w, QStringLiteral("cmdNav"), Finish); // disabled: nothing happens
        ASSERT_TRUE(w.IsLoaded());
        press(w, QStringLiteral("cmdNav"), Next);
        type(w, QStringLiteral("txtNZone"), QStringLiteral("3"));
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optInterface"), 1);
        press(w, QStringLiteral("cmdNav"), Next);
        choose(w, QStringLiteral("optCentral"), 0);
        press(w, QStringLiteral("cmdNav"), Next);
        press(w, QStringLiteral("cmdNav"), Finish);
    });
    dialoghi(0);
    press(b, QStringLiteral("cmdWizard"));
    EXPECT_EQ(voci(b), QStringList({"W1: Piano W1"}));
    EXPECT_EQ(conta("UInterne"), 7) << "six units and the super master";
    EXPECT_EQ(conta("RetiCB"), 1);
}

// The plan window keeps the block scale of the layer it showed last; a plant made afterwards
// in a layer of another unit is drawn in its own unit all the same.
TEST_F(WizardRoadTest, APlantIsDrawnInTheUnitOfItsOwnLayer)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("C1"), false, 1); // centimetres
    press(b, QStringLiteral("cmdNewLayer"));
    layers(b).setCurrentRow(0);
    modals.On(QStringLiteral("frmPianta"), [](forms::Form&) {});
    press(b, QStringLiteral("cmdOpenLayer"));
    ASSERT_TRUE(modals.Ran().contains(QStringLiteral("frmPianta")));
    ASSERT_EQ(edificio->CAD->ScX, 100) << "the plan window drew in centimetres";

    nuovoLayer(QStringLiteral("W1")); // metres
    wizard({QStringLiteral("6"), QStringLiteral("1"), 1, 1, 0});
    dialoghi();
    press(b, QStringLiteral("cmdWizard"));
    ASSERT_EQ(voci(b).size(), 2);
    layers(b).setCurrentRow(voci(b).indexOf(QStringLiteral("W1: Piano W1")));
    const grvocx::DrawingLayer* blocks = b.anteprima().motore().layer(clsGRAVIK::oLayerBlocchi);
    ASSERT_NE(blocks, nullptr);
    int inserts = 0;
    for (const grvocx::Record& r : blocks->records()) {
        if (!r.is(grvocx::kind::Insert))
            continue;
        ++inserts;
        EXPECT_EQ(r.vx2, 1) << r.id;
        EXPECT_EQ(r.vy2, 1) << r.id;
    }
    EXPECT_GE(inserts, 6);
}

// The new layer's row and its plant are one commit: while the plant is being made, a program
// killed would leave neither.
TEST_F(WizardRoadTest, TheLayerIsStoredOnlyWithItsPlant)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("W1"));
    wizard({QStringLiteral("3"), QStringLiteral("1"), 1, 1, 0});
    dialoghi();
    std::vector<int> rowsMidway;
    modals.On(QStringLiteral("frmUI"), [&](forms::Form& w) {
        rowsMidway.push_back(contaCommessi("SELECT COUNT(*) FROM Layers WHERE codLayer = 'W1'"));
        press(w, QStringLiteral("cmdConferma"));
    });
    press(b, QStringLiteral("cmdWizard"));
    ASSERT_FALSE(rowsMidway.empty());
    EXPECT_EQ(rowsMidway.front(), 0);
    EXPECT_EQ(contaCommessi("SELECT COUNT(*) FROM Layers WHERE codLayer = 'W1'"), 1);
    EXPECT_EQ(contaCommessi("SELECT COUNT(*) FROM UInterne WHERE codLayer = 'W1'"), 3);
}

// Whatever the step the user gives up at, the browser ends as it began: no row, no file, no entry.
TEST_F(WizardRoadTest, CancelAtAnyStepLeavesNoLayer)
{
    struct Case {
        const char* name;
        std::function<void(WizardRoadTest&)> script;
        bool told; // a message says the plant was not made
    } cases[] = {
        {"new layer window closed",
         [](WizardRoadTest& t) { t.modals.On(QStringLiteral("frmNewLayer"), [](forms::Form&) {}); }, false},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int step = 0; step <= 4; ++step)
        all.push_back({"wizard cancelled",
                       [step](WizardRoadTest& t) {
                           t.modals.On(QStringLiteral("frmWizard"), [step](forms::Form& w) {
                               type(w, QStringLiteral("txtNFC"), QStringLiteral("8"));
                               type(w, QStringLiteral("txtNZone"), QStringLiteral("2"));
                               choose(w, QStringLiteral("optInterface"), 1);
                               choose(w, QStringLiteral("optCentral"), 0);
                               for (int s = 0; s < step; ++s)
                                   press(w, QStringLiteral("cmdNav"), Next);
                               press(w, QStringLiteral("cmdNav"), Cancel);
                           });
                       },
                       false});
    all.push_back({"super master cancelled",
                   [](WizardRoadTest& t) {
                       t.wizard({QStringLiteral("8"), QStringLiteral("2"), 1, 0, 0});
                       t.modals.On(QStringLiteral("frmUE"),
                                   [](forms::Form& w) { press(w, QStringLiteral("cmdAnnulla")); });
                   },
                   true});
    all.push_back({"fourth unit cancelled",
                   [](WizardRoadTest& t) {
                       t.wizard({QStringLiteral("8"), QStringLiteral("2"), 1, 1, 1});
                       t.modals.On(QStringLiteral("frmUI"), [&t](forms::Form& w) {
                           press(w, ++t.unitDialogs == 4 ? QStringLiteral("cmdAnnulla")
                                                         : QStringLiteral("cmdConferma"));
                       });
                   },
                   true});

    frmOpen& b = apri();
    int n = 0;
    for (const Case& c : all) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
        unitDialogs = 0;
        nuovoLayer(QStringLiteral("C%1").arg(n++));
        dialoghi();
        c.script(*this);
        messages.Clear();
        press(b, QStringLiteral("cmdWizard"));
        EXPECT_TRUE(voci(b).isEmpty());
        EXPECT_EQ(conta("Layers"), 0);
        EXPECT_EQ(conta("UInterne"), 0);
        EXPECT_TRUE(fileLayer().isEmpty()) << fileLayer().join(' ').toStdString();
        EXPECT_EQ(edificio->nLayer, 0);
        EXPECT_EQ(!messages.Shown().empty(), c.told);
        EXPECT_FALSE(Windows::Get<frmPB>().IsLoaded());
        EXPECT_NE(edificio->CAD->schema, &Windows::Get<frmPianta>().dbGraf()) << "the plan window is let go";
    }
}

// What a plant creation left bound when it ended: the plan window's drawing (never shown on
// this road) holding files, the adapter or a layer still reporting to the plan or progress
// window, the progress window up, the browser still waiting. Empty when nothing.
std::string leftBound(frmOpen& b)
{
    std::ostringstream why;
    frmPianta& plan = Windows::Get<frmPianta>();
    for (int n : plan.dbGraf().layerNumbers())
        if (plan.dbGraf().layer(n)->bound())
            why << "the plan window's drawing layer " << n << " is bound; ";
    if (edificio->CAD->schema == &plan.dbGraf() || edificio->CAD->Text == &plan.txtMSG() ||
        edificio->CAD->view == &plan.vista())
        why << "the adapter stays on the plan window; ";
    for (int16_t n = 1; n <= edificio->nLayer; ++n)
        if (const clsLayer* l = edificio->layer(n); l && (l->txtWizard || l->PB))
            why << "layer " << n << " still reports its progress; ";
    if (Windows::Get<frmPB>().IsLoaded())
        why << "the progress window stays; ";
    if (!b(QStringLiteral("cmdWizard")).Enabled())
        why << "the browser still waits; ";
    return why.str();
}

// Generated plants, each ended at a generated dialog of the creation in a generated way: the user
// confirms every dialog, cancels one, or one fails (the error reaches the browser); or the plan's
// drawing files cannot be opened at all. Whatever the end, nothing of the creation stays bound,
// and the layer is listed exactly when its plant was made.
TEST_F(WizardRoadTest, NoPlantCreationLeavesAnythingBoundHoweverItEnds)
{
    enum Ending { Confirmed, Cancelled, Failed, SheetUnopenable, kEndings };
    const char* const endings[] = {"confirmed", "cancelled", "failed", "sheet unopenable"};
    frmOpen& b = apri();
    int made = 0, run = 0;
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    params.maxSuccess = 8;
    const auto result = rc::detail::checkTestable(
        [&] {
            const int fanCoils = *rc::gen::inRange(1, 6);
            const int zones = *rc::gen::inRange(1, fanCoils + 1);
            const bool central = *rc::gen::arbitrary<bool>();
            const bool same = *rc::gen::arbitrary<bool>();
            const Ending ending = Ending(*rc::gen::inRange(0, int(kEndings)));
            // The dialog the ending comes at: the super master's (0, in a centralised plant), a
            // unit's, or the check's report (the last).
            const int at = *rc::gen::inRange(0, 8);
            RC_LOG() << fanCoils << " fan coils, " << zones << " zones, " << (central ? "" : "not ")
                     << "centralised, " << (same ? "the same" : "own") << " accessories; " << endings[ending]
                     << " at dialog " << at << "\n";

            const QString code = QStringLiteral("R%1").arg(run++);
            // The new layer's rooms file, the last of its sheet, is no drawing file: made once the
            // layer is, the sheet opens up to it and fails there.
            const QString damaged = folder->File(
                QStringLiteral("Progetti/L%1_Loc.dbf").arg(nextLayerId(), 7, 10, QLatin1Char('0')));
            nuovoLayer(code);
            const Answers answers{QString::number(fanCoils), QString::number(zones), 1, central ? 0 : 1,
                                  same ? 0 : 1};
            modals.On(QStringLiteral("frmWizard"), [&](forms::Form& w) {
                answer(w, answers);
                if (ending == SheetUnopenable) {
                    QFile file(damaged);
                    if (file.open(QIODevice::WriteOnly))
                        file.write("no drawing file");
                }
            });
            dialoghi();
            int dialog = 0;
            bool ended = ending == SheetUnopenable;
            // The report has nothing to give up: it is only closed, or fails.
            const auto endHere = [&](forms::Form& w, const QString& confirm, const QString& cancel) {
                if (dialog++ == at && (ending == Failed || (ending == Cancelled && !cancel.isEmpty()))) {
                    ended = true;
                    if (ending == Failed)
                        throw std::runtime_error("the dialog failed");
                    press(w, cancel);
                    return;
                }
                if (!confirm.isEmpty())
                    press(w, confirm);
            };
            modals.On(QStringLiteral("frmUE"), [&](forms::Form& w) {
                pickEntry(w, QStringLiteral("cmbSuperMaster"), 0);
                type(w, QStringLiteral("txtcodUE"), QStringLiteral("SM1"));
                endHere(w, QStringLiteral("cmdConferma"), QStringLiteral("cmdAnnulla"));
            });
            modals.On(QStringLiteral("frmUI"), [&](forms::Form& w) {
                endHere(w, QStringLiteral("cmdConferma"), QStringLiteral("cmdAnnulla"));
            });
            modals.On(QStringLiteral("frmRepControllo"), [&](forms::Form& w) { endHere(w, {}, {}); });
            messages.Clear();
            press(b, QStringLiteral("cmdWizard"));
            QFile::remove(damaged);
            const bool listed = voci(b).contains(code + QStringLiteral(": Piano ") + code);
            made += listed;
            RC_ASSERT(leftBound(b) == std::string());
            RC_ASSERT(listed == !ended);
            RC_ASSERT(voci(b).size() == made);
            RC_ASSERT(conta(QStringLiteral("Layers")) == made);
        },
        rc::detail::TestMetadata{}, params);
    std::ostringstream told;
    rc::detail::printResultMessage(result, told);
    EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << told.str();
}

TEST_F(WizardRoadTest, ExistingLayersAreNeverTouched)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("A1"), false);
    press(b, QStringLiteral("cmdNewLayer"));
    ASSERT_EQ(voci(b), QStringList({"A1: Piano A1"}));
    const QStringList before = fileLayer();

    // A faulty plant goes again; so does one stopped by a cancel. A1 stays as it was.
    db()->Execute(QStringLiteral("UPDATE LinitiReti SET MaxLReteTL = 1"));
    nuovoLayer(QStringLiteral("B1"));
    wizard({QStringLiteral("6"), QStringLiteral("1"), 1, 1, 0});
    dialoghi();
    messages.Clear();
    press(b, QStringLiteral("cmdWizard"));
    EXPECT_FALSE(report.isEmpty()) << "the user saw the report of the faulty plant";
    ASSERT_EQ(messages.Shown().size(), 1u) << "and is told that the layer goes with it";
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("WIZ03")));
    EXPECT_EQ(voci(b), QStringList({"A1: Piano A1"}));
    EXPECT_EQ(conta("Layers"), 1);
    EXPECT_EQ(conta("UInterne"), 0);
    EXPECT_EQ(fileLayer(), before);
}

// The new-layer window has no Quit on this road: Escape is the way out. It closes the window
// without saving, as Quit would, and the road ends there: no wizard, no new layer, and the
// layer that was current (selected before) is neither filled nor deleted.
TEST_F(WizardRoadTest, EscapeInTheNewLayerWindowEndsTheRoad)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("A1"), false);
    press(b, QStringLiteral("cmdNewLayer"));
    layers(b).setCurrentRow(0);
    const QStringList before = fileLayer();
    wizard({QStringLiteral("3"), QStringLiteral("1"), 1, 1, 0});
    dialoghi();
    bool closedByEscape = false;
    modals.On(QStringLiteral("frmNewLayer"), [&](forms::Form& w) {
        type(w, QStringLiteral("txtLayerCode"), QStringLiteral("W1"));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
        closedByEscape = !w.IsLoaded() && !w.isVisible();
    });
    messages.Clear();
    press(b, QStringLiteral("cmdWizard"));
    EXPECT_TRUE(closedByEscape);
    EXPECT_EQ(modals.Ran().count(QStringLiteral("frmWizard")), 0);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(voci(b), QStringList({"A1: Piano A1"}));
    EXPECT_EQ(conta("Layers"), 1);
    EXPECT_EQ(conta("UInterne"), 0);
    EXPECT_EQ(fileLayer(), before);
    EXPECT_EQ(edificio->NomeLayer(), QStringLiteral("A1"));
}

TEST_F(WizardRoadTest, BrowserWaitsWhileThePlantIsMade)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("W1"));
    wizard({QStringLiteral("3"), QStringLiteral("1"), 1, 1, 1});
    dialoghi();
    bool stillLoaded = false;
    modals.On(QStringLiteral("frmUI"), [&](forms::Form& w) {
        if (++unitDialogs == 2) {
            // The user clicks the browser's commands and its close box meanwhile.
            press(b, QStringLiteral("cmdNewLayer"));
            press(b, QStringLiteral("cmdDelLayers"));
            b.close();
            stillLoaded = b.IsLoaded();
            Windows::Get<frmPB>().close();
            EXPECT_TRUE(Windows::Get<frmPB>().IsLoaded()) << "the progress window stays";
        }
        press(w, QStringLiteral("cmdConferma"));
    });
    press(b, QStringLiteral("cmdWizard"));
    EXPECT_TRUE(stillLoaded);
    EXPECT_EQ(modals.Ran().count("frmNewLayer"), 1);
    EXPECT_EQ(voci(b), QStringList({"W1: Piano W1"}));
    EXPECT_EQ(conta("UInterne"), 3);
    // Afterwards the commands work again.
    messages.Clear();
    press(b, QStringLiteral("cmdDelLayers"));
    EXPECT_EQ(voci(b), QStringList());
}

// Four fan coils in two rooms, remote control, centralised, one set of accessories: the super
// master heads one C-Bus that reaches the first unit of each room, which carries the remote
// control and starts the room's t-LAN; the second unit of each room hangs on that t-LAN.
TEST_F(WizardRoadTest, EveryAnswerShapesThePlantStored)
{
    frmOpen& b = apri();
    nuovoLayer(QStringLiteral("P1"));
    wizard({QStringLiteral("4"), QStringLiteral("2"), 2, 0, 0});
    dialoghi(0);
    press(b, QStringLiteral("cmdWizard"));
    ASSERT_EQ(voci(b), QStringList({"P1: Piano P1"}));

    const struct {
        double x, y;
        int superMaster, interface, address, father;
        const char *bus, *tLan;
    } expected[] = {
        {0, 0, 0, -1, 128, 128, "1", "-"}, // the super master names the C-Bus
        {5, 0, -1, 2, 21, 21, "1", "2"},   {5, -5, -1, -1, -1, -1, "-", "2"},
        {10, 0, -1, 2, 22, 22, "1", "4"},  {10, -5, -1, -1, -1, -1, "-", "4"},
    };
    auto rs = db()->OpenRecordset(
        QStringLiteral("SELECT X, Y, SuperMaster, Interface, MyAddress, MyFatherAddress, "
                       "IDCanBus, IDT_Lan FROM UInterne WHERE codLayer = 'P1' ORDER BY ID"));
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << "unit at " << e.x << ", " << e.y);
        ASSERT_FALSE(rs->EOF_());
        EXPECT_EQ(rs->Value(0).toDouble(), e.x);
        EXPECT_EQ(rs->Value(1).toDouble(), e.y);
        EXPECT_EQ(rs->Value(2).toInt(), e.superMaster);
        EXPECT_EQ(rs->Value(3).toInt(), e.interface) << "the remote control on the first unit of a room";
        EXPECT_EQ(rs->Value(4).toInt(), e.address);
        EXPECT_EQ(rs->Value(5).toInt(), e.father);
        EXPECT_EQ(rs->Value(6).toString().trimmed(), QString::fromLatin1(e.bus));
        EXPECT_EQ(rs->Value(7).toString().trimmed(), QString::fromLatin1(e.tLan));
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(conta("RetiCB"), 1);
    EXPECT_EQ(conta("RetiTL"), 2);
    // The check's report names each network by the entity it was drawn from.
    EXPECT_TRUE(report.contains(QStringLiteral("Rete: 1\nTipo: C-BUS"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Rete: 2\nTipo: t-LAN"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Rete: 4\nTipo: t-LAN"))) << report.toStdString();
}

} // namespace
