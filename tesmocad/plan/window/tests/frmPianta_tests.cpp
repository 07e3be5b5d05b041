// The plan window played as a user plays it: opened from the browser, its toolbar and menus
// pressed, points clicked on the drawing, dialogs answered.
#include "plan/window/tests/plan_fixture.h"

#include "core/NumeroDigitato.h"
#include "core/browser/AnteprimaLayer.h"
#include "core/tests/NoticeLog.h"
#include "drawing/MessageLine.h"
#include "grvocx/view/grvocx_view.h"
#include "grvocx/view/renderer.h"
#include "output/wiring/frmWiring.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"
#include "userfile/tests/user_file_property.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <filesystem>

namespace
{

using PlanWindowRoadTest = PlanWindowTest;

// Reads the caption of the lbStatus control; the tests compare it with the mode name that
// operazioneCorrente reports, such as "Ready" or "Move".
QString status(frmPianta& p)
{
    return p(QStringLiteral("lbStatus")).Caption();
}

// Fires the QAction behind item `index` of the menu control array `menu`, as a user's menu choice
// does, so the call goes through the action's connections; hidden items are reached instead by
// calling mnModifica_Click directly.
void trigger(frmPianta& p, const QString& menu, int index)
{
    p(menu, index).action()->trigger();
}

// With no row selected in the layer list, Open Layer must show exactly one message, message "010",
// and must not run the plan window. The button is enabled by hand first, so the press reaches its
// handler whatever state the missing selection left it in.
TEST_F(PlanWindowRoadTest, OpenLayerWithoutSelectionSaysSo)
{
    frmOpen& b = browser();
    layerList().setCurrentRow(-1);
    b(QStringLiteral("cmdOpenLayer")).SetEnabled(true);
    press(b, QStringLiteral("cmdOpenLayer"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("010")));
    EXPECT_FALSE(modals.Ran().contains(QStringLiteral("frmPianta")));
}

// While the plan is open, the shared adapter edificio->CAD draws on the plan's engine and writes
// to its message line. Once the window closes, the adapter goes back to the browser's preview
// engine, the preview shows, row 0 stays selected and the plan window is unloaded.
TEST_F(PlanWindowRoadTest, OpensTheLayerOnThePlanAndHandsItBackToThePreview)
{
    frmOpen& b = browser();
    bool ran = false;
    // The callback runs only while the window is open; `ran` is checked afterwards because
    // expectations inside a callback that never ran would pass without a word.
    openLayer([&](frmPianta& p) {
        ran = true;
        EXPECT_EQ(edificio->CAD->schema, &p.dbGraf()) << "the adapter draws on the plan";
        EXPECT_EQ(edificio->CAD->Text, &p.txtMSG());
        EXPECT_EQ(layer().CAD, edificio->CAD.get());
        EXPECT_EQ(status(p), QStringLiteral("Ready"));
        EXPECT_EQ(layer().BackGroundVisible, 0);
        EXPECT_NE(layer().AUX, nullptr) << "the layer has the window's split control";
        EXPECT_DOUBLE_EQ(edificio->CAD->ScX, 1) << "metres";
        EXPECT_TRUE(p.dbGraf().layer(clsGRAVIK::oLayerBlocchi) != nullptr);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(edificio->CAD->schema, &b.anteprima().motore()) << "the preview has the adapter again";
    EXPECT_TRUE(b(QStringLiteral("dbPreview")).Visible());
    EXPECT_EQ(layerList().currentRow(), 0);
    EXPECT_FALSE(Windows::Get<frmPianta>().IsLoaded());
    // This layer was opened without frmUM being shown; the next test clears the layer's unit to
    // make the window ask for it.
    EXPECT_FALSE(modals.Ran().contains(QStringLiteral("frmUM")));

    // The window shown when the plan closed is stored with the layer and shown at the next opening.
    grvocx::Box shown;
    // The zoom asks for x 100..140 and y 200..230; the engine may widen one side to fit the view's
    // shape, so the box actually shown is read back rather than assumed.
    openLayer([&](frmPianta& p) {
        p.dbGraf().ZoomWindow(100, 200, 140, 230);
        shown = p.dbGraf().viewWindow();
    });
    // After closing, the layer holds the corners of the box that was shown, not of the one that
    // was asked for.
    EXPECT_NEAR(layer().ViewXMin, shown.minX, 1e-6);
    EXPECT_NEAR(layer().ViewYMax, shown.maxY, 1e-6);
    // At the next opening the centre is the same, (100+140)/2 = 120 and (200+230)/2 = 215, and the
    // box still covers the asked rectangle; widening is allowed, so bounds are checked with <= and
    // >= rather than equality.
    openLayer([&](frmPianta& p) {
        const grvocx::Box again = p.dbGraf().viewWindow();
        EXPECT_NEAR((again.minX + again.maxX) / 2, 120, 1e-6);
        EXPECT_NEAR((again.minY + again.maxY) / 2, 215, 1e-6);
        EXPECT_LE(again.minX, 100 + 1e-6);
        EXPECT_GE(again.maxY, 230 - 1e-6);
    });
}

// A layer saved with unit -1 makes the opening show frmUM. The handler picks option 0 and
// confirms; the layer keeps UMSelected 0 and the adapter scales both axes by 1000. The final count
// proves the question is not asked again on close.
TEST_F(PlanWindowRoadTest, ALayerWithoutUnitAsksForItAndScalesTheDrawing)
{
    edificio->setUMSelectedLayer(-1);
    edificio->saveLayer();
    // modals.On registers what the user does when the named form is shown modally; here option 0
    // is clicked before Confirm so the dialog has a choice to confirm.
    modals.On(QStringLiteral("frmUM"), [](forms::Form& w) {
        static_cast<QRadioButton*>(w(QStringLiteral("optUM"), 0).widget())->click();
        press(w, QStringLiteral("cmdConferma"));
    });
    openLayer([&](frmPianta&) {
        EXPECT_EQ(modals.Ran().count(QStringLiteral("frmUM")), 1);
        EXPECT_EQ(layer().UMSelected, 0);
        EXPECT_DOUBLE_EQ(edificio->CAD->ScX, 1000);
        EXPECT_DOUBLE_EQ(edificio->CAD->ScY, 1000);
    });
    EXPECT_EQ(modals.Ran().count(QStringLiteral("frmUM")), 1) << "asked once";
}

TEST_F(PlanWindowRoadTest, ToolbarAndMenusChooseTheModes)
{
    openLayer([&](frmPianta& p) {
        // Toolbar index and the mode name each button sets. Indexes 0, 2, 8 and 16 are left out:
        // the other tests use 0 to save, 2 and 8 to open dialogs before inserting, and 16 to
        // redraw.
        const struct {
            int index;
            const char* mode;
        } buttons[] = {{1, "Delete"},    {3, "Interface"},   {4, "SerialCardCB"}, {5, "C-Bus"},
                       {6, "Move"},      {7, "T-Lan"},       {9, "SelMaster"},    {10, "SelReteCB"},
                       {11, "addSlave"}, {12, "InterfaceT"}, {13, "InterfaceM"},  {14, "SerialCardRS485"},
                       {15, "RS485"}};
        for (const auto& b : buttons) {
            // The buffer is filled before each press, so finding "-" afterwards proves that press
            // emptied it rather than an earlier one.
            buffer->Modello = QStringLiteral("left over");
            press(p, QStringLiteral("cmdIcon"), b.index);
            EXPECT_EQ(p.operazioneCorrente(), QString::fromLatin1(b.mode)) << b.index;
            EXPECT_EQ(status(p), QString::fromLatin1(b.mode));
            EXPECT_EQ(buffer->Modello, QStringLiteral("-")) << "every button empties the buffer";
        }
        // Menu items that set a mode; Rotate (item 4) is placed before the others so the check
        // after the loop shows its angle box survives later choices.
        const struct {
            const char* menu;
            int index;
            const char* mode;
        } items[] = {{"mnModifica", 2, "Move"},
                     {"mnModifica", 4, "Rotate"},
                     {"mnModifica", 7, "Delete"},
                     {"mnLocali", 1, "DrawLocale"},
                     {"mnLocali", 2, "DivLocale"}};
        for (const auto& i : items) {
            trigger(p, QString::fromLatin1(i.menu), i.index);
            EXPECT_EQ(p.operazioneCorrente(), QString::fromLatin1(i.mode)) << i.menu << i.index;
        }
        // The last mode chosen was DivLocale, so the box still showing means the Delete,
        // DrawLocale and DivLocale choices after Rotate did not hide it.
        EXPECT_TRUE(p(QStringLiteral("txtRot")).Visible()) << "Rotate shows its angle box";
        p.mnModifica_Click(3); // the hidden Move arrow item
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("MoveArrow"));
        // Item 0 of mnCalcolo starts association: the flag is set, the second PicIcon shows and
        // the message line carries Inf06.
        trigger(p, QStringLiteral("mnCalcolo"), 0);
        EXPECT_TRUE(p.associazioneAttiva());
        EXPECT_TRUE(p(QStringLiteral("PicIcon"), 1).Visible());
        EXPECT_EQ(p.txtMSG().text(), traduzioni->GetMessage(QStringLiteral("Inf06")));

        // Verify leaves the mode, ends association and shows the report.
        trigger(p, QStringLiteral("mnCalcolo"), 2);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("SelReteCB"));
        EXPECT_FALSE(p.associazioneAttiva());
        EXPECT_FALSE(p(QStringLiteral("PicIcon"), 1).Visible());
        EXPECT_TRUE(modals.Ran().contains(QStringLiteral("frmRepControllo")));

        // A click on the status or the message line returns to Ready.
        p.txtMSG().setText(QStringLiteral("x"));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(p(QStringLiteral("lbStatus")).widget(), &release);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));
        EXPECT_EQ(p.txtMSG().text(), QString());

        // A cancelled unit dialog keeps the mode; a confirmed one inserts.
        press(p, QStringLiteral("cmdIcon"), 2);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("insertUI"));
    });
}

// Clicks in insertUI add a unit each from the same buffer, snapped to 0.5: 10.2 becomes 10 and
// 10.1 becomes 10. A click on a spot that already has a unit is refused with message 022 and the
// mode stays, ready for another spot.
TEST_F(PlanWindowRoadTest, InsertsUnitsWhereTheUserClicksAndRefusesATakenSpot)
{
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 10.2, 10.1);
        p.MouseClick(1, 20, 10);
        EXPECT_EQ(layer().nUI(), 2) << "every click adds a unit from the same buffer";
        EXPECT_DOUBLE_EQ(layer().ui(1).X, 10) << "snapped to 0.5";
        EXPECT_DOUBLE_EQ(layer().ui(1).Y, 10);
        // `model` is checked non-empty first, so the equality below cannot pass on two empty
        // strings.
        EXPECT_FALSE(model.isEmpty());
        EXPECT_EQ(layer().ui(1).Modello, model);
        p.MouseClick(1, 20, 10);
        EXPECT_EQ(layer().nUI(), 2);
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_EQ(messages.Shown().back().prompt, traduzioni->GetMessage(QStringLiteral("022")));
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("insertUI"));

        // A super master: one click, then Ready.
        modals.On(QStringLiteral("frmUE"), [](forms::Form& w) {
            auto* types = static_cast<QComboBox*>(w(QStringLiteral("cmbSuperMaster")).widget());
            types->setCurrentIndex(0);
            emit types->activated(0);
            w(QStringLiteral("txtcodUE")).SetText(QStringLiteral("SM1"));
            press(w, QStringLiteral("cmdConferma"));
        });
        // Button 8 enters SuperMaster. The first click places unit 3 and returns to Ready, so the
        // second click at (50, 10) adds nothing and the count stays 3.
        press(p, QStringLiteral("cmdIcon"), 8);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("SuperMaster"));
        p.MouseClick(1, 40, 10);
        p.MouseClick(1, 50, 10);
        EXPECT_EQ(layer().nUI(), 3);
        EXPECT_TRUE(layer().ui(3).isSupermaster());
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));
    });
    // The row count is read after the callback, once the window has closed, and shows all three
    // units were written to UInterne.
    EXPECT_EQ(rows(QStringLiteral("UInterne")), 3) << "closing the window saved the layer";
}

// A mode that inserts from the buffer inserts only what its dialog confirmed: a command pressed
// between two clicks (Save, Redraw) or the dialog opened again and cancelled leaves either that
// unit to insert or no mode that inserts.
TEST_F(PlanWindowRoadTest, AnInsertingModeInsertsOnlyWhatItsDialogConfirmed)
{
    const auto confirmSuperMaster = [&] {
        modals.On(QStringLiteral("frmUE"), [](forms::Form& w) {
            auto* types = static_cast<QComboBox*>(w(QStringLiteral("cmbSuperMaster")).widget());
            types->setCurrentIndex(0);
            emit types->activated(0);
            w(QStringLiteral("txtcodUE")).SetText(QStringLiteral("SM1"));
            press(w, QStringLiteral("cmdConferma"));
        });
    };
    const auto cancel = [&](const char* dialog) {
        modals.On(QString::fromLatin1(dialog),
                  [](forms::Form& w) { press(w, QStringLiteral("cmdAnnulla")); });
    };
    // Each case starts a mode, presses one toolbar button in between and clicks once; `cancelled`
    // names the dialog the in-between button opens and the user cancels.
    const struct Case {
        const char* name;
        int mode;              // the toolbar button that starts the mode: 2 units, 8 a super master
        int between;           // the toolbar button pressed after the mode started
        const char* cancelled; // the dialog that button opens and the user cancels; null: none
    } cases[] = {
        {"units, Save", 2, 0, nullptr},
        {"units, Redraw", 2, 16, nullptr},
        {"units, the unit dialog cancelled", 2, 2, "frmUI"},
        {"a super master, Save", 8, 0, nullptr},
        {"a super master, Redraw", 8, 16, nullptr},
        {"a super master, its dialog cancelled", 8, 8, "frmUE"},
    };
    openLayer([&](frmPianta& p) {
        // The click moves 10 to the right in each case, so no case clicks on a spot an earlier
        // case filled, and a refusal for a taken spot cannot explain a missing unit.
        double x = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The confirming handler is registered before the mode's button, so the mode starts
            // with a unit the user confirmed.
            if (c.mode == 2)
                confirmUnitDialog();
            else
                confirmSuperMaster();
            press(p, QStringLiteral("cmdIcon"), c.mode);
            // A mode that is still Ready here would make the rest of the case prove nothing, so
            // the case stops.
            ASSERT_NE(p.operazioneCorrente(), QStringLiteral("Ready"));
            // The cancelling handler is registered only after the first dialog was confirmed, so
            // only the dialog opened by the in-between button is cancelled.
            if (c.cancelled)
                cancel(c.cancelled);
            press(p, QStringLiteral("cmdIcon"), c.between);
            const int before = layer().nUI();
            p.MouseClick(1, x += 10, 50);
            // Either outcome is allowed: no unit at all, or a unit equal to what the first dialog
            // confirmed; an unconfirmed or mixed unit is what fails.
            if (layer().nUI() == before)
                continue; // no mode inserts any more
            const clsIndoorUnit& added = layer().ui(layer().nUI());
            if (c.mode == 2) {
                EXPECT_FALSE(added.isSupermaster());
                EXPECT_EQ(added.Modello, model);
            } else {
                EXPECT_TRUE(added.isSupermaster());
                EXPECT_EQ(added.codUE, QStringLiteral("SM1"));
            }
            // Back to Ready for the next case: a click on the status.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(p(QStringLiteral("lbStatus")).widget(), &release);
        }
    });
}

// A real mouse press on the view, not MouseClick, must insert a unit. The zoom fixes the world
// box, and toDevice maps world (30, 40) to the pixel to press; both values are multiples of 0.5,
// so snapping leaves them exact.
TEST_F(PlanWindowRoadTest, TheRealMouseClicksOnTheDrawing)
{
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        grvocx::view::GrvocxView& view = p.vistaGrafica();
        // The view must have a real size, or the device point and the world point would not map to
        // each other usefully.
        ASSERT_GT(view.width(), 100);
        p.dbGraf().ZoomWindow(0, 0, 100, 100);
        const QPointF at = view.toDevice({30, 40});
        QMouseEvent pressEvent(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &pressEvent);
        ASSERT_EQ(layer().nUI(), 1);
        EXPECT_DOUBLE_EQ(layer().ui(1).X, 30);
        EXPECT_DOUBLE_EQ(layer().ui(1).Y, 40);

        // A move with no button held updates the cursor read-out. parseUserNumber yields no value
        // for unreadable text; NAN then fails EXPECT_NEAR instead of passing.
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        EXPECT_NEAR(parseUserNumber(p(QStringLiteral("txtX")).Text()).value_or(NAN), 30, 0.5);
        EXPECT_NEAR(parseUserNumber(p(QStringLiteral("txtY")).Text()).value_or(NAN), 40, 0.5);
    });
}

// Three units are placed at x = 0, 10 and 20 on y = 0; the clicks below pick them by those spots.
TEST_F(PlanWindowRoadTest, CardsInterfacesNetworksAndAssociation)
{
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        for (double x : {0.0, 10.0, 20.0})
            p.MouseClick(1, x, 0);
        ASSERT_EQ(layer().nUI(), 3);

        // SerialCardCB puts a card on units 1 and 2; the third click, again on unit 2, is refused,
        // so its value stays 2, and unit 3, never clicked, keeps 0.
        press(p, QStringLiteral("cmdIcon"), 4);
        p.MouseClick(1, 0, 0);
        p.MouseClick(1, 10, 0);
        p.MouseClick(1, 10, 0); // a second card is refused
        EXPECT_EQ(layer().ui(1).SerialCard, 2);
        EXPECT_EQ(layer().ui(2).SerialCard, 2);
        EXPECT_EQ(layer().ui(3).SerialCard, 0);
        press(p, QStringLiteral("cmdIcon"), 3);
        p.MouseClick(1, 20, 0);
        EXPECT_EQ(layer().ui(3).Interface, 1);

        // The C-Bus network from the first unit to the second; the third has no card. While the
        // network asks for its points the commands wait, and closing the window is refused.
        press(p, QStringLiteral("cmdIcon"), 5);
        points.point(10, 0);
        points.cancel();
        bool enabledWhileDrawing = true;
        // The watcher runs while the network asks for a point; it records whether the Save button
        // is enabled and tries to close the window, which must be refused.
        WatchedPointInput watching(points, [&] {
            enabledWhileDrawing = enabledWhileDrawing && p(QStringLiteral("cmdIcon"), 0).Enabled();
            p.Unload();
        });
        // The watcher is swapped in only for this click and taken out at once, so later requests
        // go to the plain scripted points.
        p.dbGraf().setPointInput(&watching);
        p.MouseClick(1, 0, 0);
        p.dbGraf().setPointInput(&points);
        EXPECT_FALSE(enabledWhileDrawing);
        EXPECT_TRUE(p.IsLoaded());
        EXPECT_TRUE(p(QStringLiteral("cmdIcon"), 0).Enabled());
        ASSERT_EQ(layer().nRetiCB(), 1);
        // Both units on the network carry its graphic id as IDCanBus; unit 3 has no card and was
        // not joined.
        const QString net = layer().reteCB(1).IDGrafico;
        EXPECT_EQ(layer().ui(1).IDCanBus, net);
        EXPECT_EQ(layer().ui(2).IDCanBus, net);

        // Association: network, master, slave; another button detaches.
        trigger(p, QStringLiteral("mnCalcolo"), 0);
        p.MouseClick(1, 5, 0);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("SelMaster"));
        p.MouseClick(1, 0, 0);
        EXPECT_TRUE(layer().ui(1).isMaster());
        EXPECT_EQ(layer().curMaster, &layer().ui(1));
        press(p, QStringLiteral("cmdIcon"), 11);
        p.MouseClick(1, 10, 0);
        EXPECT_EQ(layer().ui(2).MyFatherAddress, layer().ui(1).MyAddress);
        EXPECT_EQ(layer().ui(1).nSlave, 1);
        p.MouseClick(2, 10, 0);
        EXPECT_EQ(layer().ui(2).MyFatherAddress, -1);
    });
    // One network row is stored after the window closed.
    EXPECT_EQ(rows(QStringLiteral("RetiCB")), 1);
}

// The click at (0, 0) is the first corner and the scripted points give the others, so the room is
// the rectangle 0..20 by 0..10; the cancel ends it. The room is written at once: Locali already
// has its row.
TEST_F(PlanWindowRoadTest, RoomsAreDrawnDividedAndDeleted)
{
    openLayer([&](frmPianta& p) {
        trigger(p, QStringLiteral("mnLocali"), 1);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("DrawLocale"));
        for (auto [x, y] : {std::pair{20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}})
            points.point(x, y);
        points.cancel();
        p.MouseClick(1, 0, 0);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));
        ASSERT_EQ(layer().nLocali(), 1);
        EXPECT_EQ(rows(QStringLiteral("Locali")), 1);

        // Divided: the cut line is drawn across the room and ended from the control's menu.
        trigger(p, QStringLiteral("mnLocali"), 2);
        // The split control's events reach the window while the user draws the cut line.
        std::vector<bool> enabled;
        QStringList prompts;
        WatchedPointInput watching(points, [&] {
            enabled.push_back(p(QStringLiteral("cmdIcon"), 0).Enabled());
            prompts << p.txtMSG().text();
        });
        // The cut runs from (10, -1) to (10, 11), across the whole height of the room at x = 10;
        // the click at (15, 5) picks the room, which splits into two.
        p.dbGraf().setPointInput(&watching);
        points.point(10, -1);
        points.point(10, 11);
        points.cancel();
        p.MouseClick(1, 15, 5);
        EXPECT_EQ(layer().nLocali(), 2);
        EXPECT_EQ(rows(QStringLiteral("Locali")), 2);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));
        p.dbGraf().setPointInput(&points);
        // The enabled flags are checked together; since prompts is asserted non-empty below, the
        // watcher did run and the vector is not trivially empty.
        EXPECT_EQ(enabled, std::vector<bool>(enabled.size(), false))
            << "the commands wait while the cut is drawn";
        ASSERT_FALSE(prompts.isEmpty());
        EXPECT_EQ(prompts.front(), p(QStringLiteral("lbDescr"), 12).Caption()) << "the control's prompt";
        EXPECT_TRUE(p(QStringLiteral("cmdIcon"), 0).Enabled()) << "enabled again after the cut";

        // Delete asks first; No keeps the room.
        press(p, QStringLiteral("cmdIcon"), 1);
        messages.Answer(forms::msg::No);
        p.MouseClick(1, 15, 5);
        EXPECT_EQ(layer().nLocali(), 2);
        messages.Answer(forms::msg::Yes);
        p.MouseClick(1, 15, 5);
        EXPECT_EQ(layer().nLocali(), 1);
    });
    // Read after the window closed: the deleted room left no row behind.
    EXPECT_EQ(rows(QStringLiteral("Locali")), 1) << "no ghost room";
}

// Move picks the unit at (0, 0) and takes its new place from the scripted point (5.2, 5.1),
// snapped to 0.5 as (5, 5).
TEST_F(PlanWindowRoadTest, MoveRotateAndTheOtherButton)
{
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 0);
        press(p, QStringLiteral("cmdIcon"), 6);
        points.point(5.2, 5.1);
        p.MouseClick(1, 0, 0);
        EXPECT_DOUBLE_EQ(layer().ui(1).X, 5);
        EXPECT_DOUBLE_EQ(layer().ui(1).Y, 5);

        // Each angle is set and the message log cleared, so exactly one message, NUM07, must
        // follow the click on the unit; the mode, the box and the text typed all stay.
        trigger(p, QStringLiteral("mnModifica"), 4);
        // An angle that does not read is refused before anything is picked; the box keeps it.
        for (const char* angolo : {"1e3", "abc", "999"}) {
            p(QStringLiteral("txtRot")).SetText(QString::fromLatin1(angolo));
            messages.Clear();
            p.MouseClick(1, 5, 5);
            ASSERT_EQ(messages.Shown().size(), 1u) << angolo;
            EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("NUM07")));
            EXPECT_EQ(p(QStringLiteral("txtRot")).Text(), QString::fromLatin1(angolo));
            EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Rotate"));
        }
        messages.Clear();
        p(QStringLiteral("txtRot")).SetText(QStringLiteral("45"));
        // A click on empty space keeps Rotate and its box; a click on the unit at (5, 5) turns it
        // by 45, returns to Ready and hides the box.
        p.MouseClick(1, 50, 50); // nothing there
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Rotate"));
        EXPECT_TRUE(p(QStringLiteral("txtRot")).Visible());
        p.MouseClick(1, 5, 5);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));
        EXPECT_FALSE(p(QStringLiteral("txtRot")).Visible());
        // Reads the unit's angle from the RAD field of its block entity, named "E" plus its
        // graphic id, on the blocks layer; the angle is read back from the drawing, not from the
        // unit record.
        auto rotation = [&] {
            p.dbGraf().SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
            p.dbGraf().SeekEntity("E" + layer().ui(1).IDGrafico.toStdString());
            return QString::fromStdString(p.dbGraf().GetField("RAD")).toDouble();
        };
        const double turned = rotation();
        p.MouseClick(2, 5, 5);
        EXPECT_NE(rotation(), turned) << "another button turns the unit";
    });
}

// A step or snap refused on Enter is told with the box's message, and the box keeps what the
// user typed, as every number box does, while the step and snap in force stay.
TEST_F(PlanWindowRoadTest, ARefusedGridOrSnapIsToldAndChangesNothing)
{
    // Each case pairs a box with the message that refuses it: a 30-digit step, a step with about
    // thirty decimals written with the locale's decimal point, a word, and a 30-digit snap.
    const struct {
        const char* box;
        const char* code;
        QString typed;
    } cases[] = {
        {"txtGridVal", "NUM06", QStringLiteral("123456789012345678901234567890")},
        {"txtGridVal", "NUM06",
         QStringLiteral("5") + QLocale().decimalPoint() + QStringLiteral("00000000000000000000000000001")},
        {"txtGridVal", "NUM06", QStringLiteral("cinque")},
        {"txt_SnapVal", "NUM05", QStringLiteral("123456789012345678901234567890")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString());
        messages.Clear();
        // Each case opens the layer afresh, so a case sees neither the window state nor the step
        // and snap of the one before.
        openLayer([&](frmPianta& p) {
            forms::Control& box = p(QString::fromLatin1(c.box));
            const float grid = edificio->CAD->GridVal, snap = edificio->CAD->SnapVal;
            box.SetText(c.typed);
            // `held` is read after SetText because the box may not take all that was typed; the
            // check after Enter compares with what it held.
            const QString held = box.Text(); // what the box took of the text typed
            // returnPressed is emitted directly, as the Enter key on the line edit would.
            emit static_cast<QLineEdit*>(box.widget())->returnPressed();
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QString::fromLatin1(c.code)));
            EXPECT_EQ(box.Text(), held);
            EXPECT_EQ(edificio->CAD->GridVal, grid);
            EXPECT_EQ(edificio->CAD->SnapVal, snap);
        });
    }
}

// Snap 2 is typed in the current locale and read with no Enter; oSnapVal then reads 1.5. A click
// at (2.9, 3.1) lands on (2, 4): 2.9 / 2 = 1.45 rounds to 1, giving 2, and 3.1 / 2 = 1.55 rounds
// to 2, giving 4.
TEST_F(PlanWindowRoadTest, SnapGridAndOrthoBoxes)
{
    openLayer([&](frmPianta& p) {
        p(QStringLiteral("txt_SnapVal")).SetText(QLocale().toString(2.0));
        EXPECT_FLOAT_EQ(edificio->CAD->SnapVal, 2);
        EXPECT_FLOAT_EQ(edificio->CAD->oSnapVal, 1.5);
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 2.9, 3.1);
        EXPECT_DOUBLE_EQ(layer().ui(1).X, 2);
        EXPECT_DOUBLE_EQ(layer().ui(1).Y, 4);

        // With the world 0..50 shown and a step of 10, the grid layer gets more than four records.
        p.dbGraf().ZoomWindow(0, 0, 50, 50);
        p(QStringLiteral("txtGridVal")).SetText(QStringLiteral("10"));
        emit static_cast<QLineEdit*>(p(QStringLiteral("txtGridVal")).widget())->returnPressed();
        const grvocx::DrawingLayer* grid = p.dbGraf().layer(clsGRAVIK::oLayerUt);
        ASSERT_NE(grid, nullptr);
        const size_t lines = grid->records().size();
        EXPECT_GT(lines, 4u);
        // Unchecking grid item 9 hides layer 3. ViewChanged, which rebuilds the grid for the
        // window shown, must not show it again while unchecked; checking the item restores it.
        trigger(p, QStringLiteral("mnModifica"), 9); // off: only hidden
        EXPECT_FALSE(p(QStringLiteral("mnModifica"), 9).action()->isChecked());
        EXPECT_EQ(edificio->CAD->oLayerVisible(3), 0);
        p.ViewChanged();
        EXPECT_EQ(edificio->CAD->oLayerVisible(3), 0) << "no grid while the item is unchecked";
        trigger(p, QStringLiteral("mnModifica"), 9);
        EXPECT_EQ(edificio->CAD->oLayerVisible(3), 1);

        // Ortho is a hidden item: its handler is called as the menu would.
        p.mnModifica_Click(8); // checked at start: now off
        EXPECT_FALSE(p(QStringLiteral("mnModifica"), 8).action()->isChecked());
        EXPECT_FALSE(edificio->CAD->Ortho);
        p.mnModifica_Click(8);
        EXPECT_TRUE(p(QStringLiteral("mnModifica"), 8).action()->isChecked());
        EXPECT_TRUE(edificio->CAD->Ortho);
    });
}

// The status boxes write their numbers in the window's language, as they read them, whatever the
// system's locale: the snap's half unit, the cursor read-out; also when the window shows again
// after the language changed.
TEST_F(PlanWindowRoadTest, TheBoxesWriteNumbersInTheWindowsLanguage)
{
    const QLocale saved;
    // Each case sets the system locale and the window's language, lingua 0 Italian and 1 English,
    // and lists the texts expected: the snap's 0.5 and the cursor at (1.5, -2.25) with two
    // decimals, separated by the language's mark whatever the system locale.
    const struct {
        const char* system;
        int16_t lingua;
        const char* snap;
        const char* x;
        const char* y;
    } cases[] = {
        {"de_DE", 1, "0.5", "1.50", "-2.25"},
        {"en_US", 0, "0,5", "1,50", "-2,25"},
        {"de_DE", 0, "0,5", "1,50", "-2,25"},
        {"C", 1, "0.5", "1.50", "-2.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.lingua ? " English" : " Italian"));
        QLocale::setDefault(QLocale(QString::fromLatin1(c.system)));
        traduzioni->linguaVideo = c.lingua;
        // The window is released so this opening builds it again under the new locale and
        // language.
        Windows::ReleaseAll(); // the plan window is made in this language and locale
        openLayer([&](frmPianta& p) {
            EXPECT_EQ(p(QStringLiteral("txt_SnapVal")).Text(), QString::fromLatin1(c.snap));
            EXPECT_FLOAT_EQ(edificio->CAD->SnapVal, 0.5f);
            p.MouseMove(1.5, -2.25);
            EXPECT_EQ(p(QStringLiteral("txtX")).Text(), QString::fromLatin1(c.x));
            EXPECT_EQ(p(QStringLiteral("txtY")).Text(), QString::fromLatin1(c.y));
        });
    }

    // A window first shown in Italian, shown again in English: it writes in English.
    traduzioni->linguaVideo = 0;
    Windows::ReleaseAll();
    openLayer([&](frmPianta& p) {
        p(QStringLiteral("txt_SnapVal")).SetText(QStringLiteral("0,25"));
        emit static_cast<QLineEdit*>(p(QStringLiteral("txt_SnapVal")).widget())->returnPressed();
    });
    traduzioni->linguaVideo = 1;
    openLayer([&](frmPianta& p) {
        EXPECT_EQ(p(QStringLiteral("txt_SnapVal")).Text(), QStringLiteral("0.5"))
            << "each opening starts again";
        EXPECT_FLOAT_EQ(edificio->CAD->SnapVal, 0.5f);
        p.MouseMove(3, 4.5);
        EXPECT_EQ(p(QStringLiteral("txtX")).Text(), QStringLiteral("3.00"));
        EXPECT_EQ(p(QStringLiteral("txtY")).Text(), QStringLiteral("4.50"));
    });
    // The language and the default locale are put back so later tests start from the state the
    // fixture gave.
    traduzioni->linguaVideo = 0;
    QLocale::setDefault(saved);
}

TEST_F(PlanWindowRoadTest, BackgroundDrawingAndDxfExportFollowTheFileDialog)
{
    const QString dxf = folder->File(QStringLiteral("plan.dxf"));
    // The menu names the one format a background is read in, in either language.
    for (const int16_t language : {int16_t(1), int16_t(0)}) {
        traduzioni->linguaVideo = language;
        openLayer([&](frmPianta& p) {
            const QString caption = p(QStringLiteral("mnFiles"), 4).Caption();
            EXPECT_TRUE(caption.contains(QLatin1String("DXF")) && !caption.contains(QLatin1String("DWG")))
                << caption.toStdString();
        });
    }
    // With no answer queued, both file dialogs are cancelled: asked twice, no background set and
    // no Plants.dxf written, though that name was proposed.
    openLayer([&](frmPianta& p) {
        // Cancelled dialogs do nothing.
        p(QStringLiteral("mnFiles"), 4).action()->trigger();
        p(QStringLiteral("mnFiles"), 5).action()->trigger();
        EXPECT_EQ(files.asked, 2);
        EXPECT_TRUE(layer().BackGround.isEmpty());
        EXPECT_FALSE(QFile::exists(percorsoApp + QStringLiteral("Plants.dxf")));
        EXPECT_EQ(files.proposed, percorsoApp + QStringLiteral("Plants.dxf"));

        // A DWG gets a clear message and changes nothing.
        files.answer(folder->File(QStringLiteral("plan.dwg")));
        p(QStringLiteral("mnFiles"), 4).action()->trigger();
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_EQ(messages.Shown().back().prompt, traduzioni->GetMessage(QStringLiteral("DWG01")));
        EXPECT_TRUE(layer().BackGround.isEmpty());

        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 0);
        files.answer(dxf);
        p(QStringLiteral("mnFiles"), 5).action()->trigger();
        ASSERT_TRUE(QFile::exists(dxf));

        // Exported again: the question; No keeps the file as it was.
        const auto size = QFileInfo(dxf).size();
        p.MouseClick(1, 10, 0);
        messages.Answer(forms::msg::No);
        files.answer(dxf);
        p(QStringLiteral("mnFiles"), 5).action()->trigger();
        EXPECT_EQ(messages.Shown().back().prompt, traduzioni->GetMessage(QStringLiteral("005")));
        EXPECT_EQ(QFileInfo(dxf).size(), size);

        // The exported plan becomes the background of the layer.
        files.answer(dxf);
        p(QStringLiteral("mnFiles"), 4).action()->trigger();
        EXPECT_EQ(layer().BackGround, dxf);
        EXPECT_EQ(layer().BackGroundVisible, 1);
        EXPECT_NE(p.dbGraf().reference("BackDwg"), nullptr);
    });
    // Stored with the layer, shown again when it opens.
    openLayer([&](frmPianta& p) {
        EXPECT_EQ(layer().BackGround, dxf);
        EXPECT_EQ(layer().BackGroundVisible, 1);
        EXPECT_NE(p.dbGraf().reference("BackDwg"), nullptr);
    });
}

// The open dialog offers DXF drawings, and every file besides. A drawing with nothing in it is
// told, naming the file, and the plan keeps the background it had, shown and stored.
TEST_F(PlanWindowRoadTest, ADrawingWithNothingInItIsToldAndKeepsTheBackground)
{
    const auto write = [&](const char* name, const char* content) {
        const QString file = folder->File(QString::fromLatin1(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return file;
    };
    // A file with one LINE entity, so a later import of it has exactly one entity to show.
    const QString drawn =
        write("drawn.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n"
                           "0\nENDSEC\n0\nEOF\n");
    // Two files with no entity: one with an empty ENTITIES section, one with only a header.
    const struct {
        const char* file;
        const char* content;
    } nothing[] = {
        {"no-entities.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
        {"header-only.dxf", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nEOF\n"},
    };
    openLayer([&](frmPianta& p) {
        files.answer(drawn);
        p(QStringLiteral("mnFiles"), 4).action()->trigger();
        ASSERT_EQ(layer().BackGround, drawn);
        // The dialog offers DXF first, then the filter whose name is message DWG03.
        EXPECT_EQ(files.filter,
                  QStringLiteral("DXF (*.dxf);;") + traduzioni->GetMessage(QStringLiteral("DWG03")));
        for (const auto& c : nothing) {
            SCOPED_TRACE(c.file);
            const QString file = write(c.file, c.content);
            messages.Clear();
            files.answer(file);
            p(QStringLiteral("mnFiles"), 4).action()->trigger();
            ASSERT_EQ(messages.Shown().size(), 1u);
            // The refusal is DWG02, a blank line, and the path in the platform's separators; the
            // earlier background stays as path, as reference and as its one entity.
            EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("DWG02")) +
                                                      QStringLiteral("\n\n") +
                                                      QDir::toNativeSeparators(file));
            EXPECT_EQ(layer().BackGround, drawn);
            const grvocx::Grvocx::Reference* shown = p.dbGraf().reference("BackDwg");
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->path, drawn.toStdString());
            EXPECT_EQ(shown->drawing->size(), 1u);
        }
    });
    // The refused imports stored nothing: the next opening still has the first drawing.
    openLayer([&](frmPianta&) { EXPECT_EQ(layer().BackGround, drawn); });
}

// The plan exported to DXF replaces the file the user named whole or leaves it as it was, the
// question answered Yes included: the writer's property under the file watch
// (userfile/tests/user_file_property.h). A refusal is told with a message that names the file,
// the writer's cause where it gave one, and says nothing was changed, and so it is.
TEST_F(PlanWindowRoadTest, AnExportReplacesTheFileWholeOrLeavesItAsItWas)
{
    // Three units give the export something to write, enough for the size check below.
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        for (const double x : {0.0, 4.0, 8.0})
            p.MouseClick(1, x, 0);
        // Exports into `target` as the user does; true when no failure was told.
        const auto exportTo = [&](const std::filesystem::path& target) {
            const QString file = QString::fromStdString(target.string());
            files.answer(file);
            if (QFileInfo::exists(file))
                messages.Answer(forms::msg::Yes);
            const size_t before = messages.Shown().size();
            p(QStringLiteral("mnFiles"), 5).action()->trigger();
            const QString named = QDir::toNativeSeparators(file);
            for (size_t i = before; i < messages.Shown().size(); ++i)
                if (messages.Shown()[i].prompt.contains(named))
                    return false;
            return true;
        };
        // A whole export begins with a section and ends with ENDSEC and EOF; HoldsWholeOrOld uses
        // this to tell a complete file.
        const auto wholeDxf = [](const std::string& content) {
            return content.starts_with("0\nSECTION\n") && content.ends_with("0\nENDSEC\n0\nEOF\n");
        };
        const std::filesystem::path sized = folder->File(QStringLiteral("sized.dxf")).toStdString();
        ASSERT_TRUE(exportTo(sized));
        // A first export must succeed and be larger than 4096 bytes before the file-watch property
        // is run with it.
        ASSERT_GT(std::filesystem::file_size(sized), 4096u) << "a full file system would not stop it";
        const std::filesystem::path scratch = folder->File(QStringLiteral("exports")).toStdString();
        std::filesystem::create_directories(scratch);
        EXPECT_TRUE(userfile::testing::HoldsWholeOrOld(
            scratch,
            [&](const std::string&) {
                return userfile::testing::Prepared{exportTo, {}, wholeDxf};
            },
            6));

        // A file holding the user's text is made readable by its owner only; the export must fail,
        // name the cause in its first message line and leave the text as it was.
        const QString readOnly = folder->File(QStringLiteral("read-only.dxf"));
        {
            QFile file(readOnly);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the user's drawing");
            file.close();
            file.setPermissions(QFileDevice::ReadOwner);
        }
        messages.Clear();
        EXPECT_FALSE(exportTo(readOnly.toStdString()));
        // The cause is named: the file may not be written by this user.
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_EQ(messages.Shown().back().prompt.section(QLatin1Char('\n'), 0, 0),
                  QStringLiteral("Il file %1 non può essere scritto: è di sola lettura per questo utente. "
                                 "Nulla è stato cambiato.")
                      .arg(QDir::toNativeSeparators(readOnly)));
        QFile kept(readOnly);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the user's drawing"));
    });
}

// Renaming UInterne makes every save of the layer fail until it is renamed back.
TEST_F(PlanWindowRoadTest, AFailedSaveIsToldAndKeepsTheWindow)
{
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 0);
        edificio->dbProgetti().Execute(QStringLiteral("ALTER TABLE UInterne RENAME TO UInterneX"));

        // A command that saves is told in the user's words; the database's go to the log.
        messages.Clear();
        // The log is created before the command so it gathers what the database reports while the
        // command runs.
        const NoticeLog log;
        trigger(p, QStringLiteral("mnCalcolo"), 2); // the check saves the layer
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage(QStringLiteral("Fin01")));
        EXPECT_EQ(messages.Shown()[0].style, forms::msg::Critical);
        EXPECT_TRUE(log.Text().contains(QLatin1String("UInterne"))) << log.Text().toStdString();

        // A close that cannot save is refused: the window stays loaded and a message is shown.
        // After the table is back, the close in openLayer saves and leaves one row.
        messages.Clear();
        p.Unload();
        EXPECT_TRUE(p.IsLoaded()) << "the window stays";
        EXPECT_FALSE(messages.Shown().empty()) << "the user is told";
        edificio->dbProgetti().Execute(QStringLiteral("ALTER TABLE UInterneX RENAME TO UInterne"));
    });
    EXPECT_EQ(rows(QStringLiteral("UInterne")), 1) << "closing saved once the table was back";
}

} // namespace

namespace
{

// With RetiCB renamed the layer cannot be opened: the callback never runs, a message is shown, the
// window is not loaded, the adapter is not left on the plan's engine and no layer row is lost.
TEST_F(PlanWindowRoadTest, ALayerThatCannotBeOpenedLeavesTheBrowserUsable)
{
    frmOpen& b = browser();
    edificio->dbProgetti().Execute(QStringLiteral("ALTER TABLE RetiCB RENAME TO RetiCBX"));
    bool shown = false;
    openLayer([&](frmPianta&) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_FALSE(messages.Shown().empty()) << "the failure is told";
    EXPECT_FALSE(Windows::Get<frmPianta>().IsLoaded());
    EXPECT_NE(edificio->CAD->schema, &Windows::Get<frmPianta>().dbGraf()) << "the plan's control is let go";
    EXPECT_EQ(rows(QStringLiteral("Layers")), 1);

    // With the table back the same browser opens the layer, and afterwards the adapter is on the
    // preview's engine again.
    edificio->dbProgetti().Execute(QStringLiteral("ALTER TABLE RetiCBX RENAME TO RetiCB"));
    openLayer([&](frmPianta&) { shown = true; });
    EXPECT_TRUE(shown) << "the browser still opens layers";
    EXPECT_EQ(edificio->CAD->schema, &b.anteprima().motore());
}

} // namespace

namespace
{

TEST_F(PlanWindowRoadTest, DialogsOpenedFromThePlanAndWhatTheyLeave)
{
    openLayer([&](frmPianta& p) {
        // Two units joined by a network from (0, 0) to (10, 0); then button 2 and a click on the
        // status bring the window to Ready, where a click opens an object's dialog instead of
        // inserting.
        confirmUnitDialog(2);
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 0);
        p.MouseClick(1, 10, 0);
        press(p, QStringLiteral("cmdIcon"), 5);
        points.point(10, 0);
        points.cancel();
        p.MouseClick(1, 0, 0);
        ASSERT_EQ(layer().nRetiCB(), 1);
        press(p, QStringLiteral("cmdIcon"), 2); // insertUI; a click on the status returns to Ready
        p.txtMSG().setText(QString());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(p(QStringLiteral("lbStatus")).widget(), &release);
        ASSERT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));

        // A click on a unit in Ready opens its dialog; Quit leaves the unit as it was.
        clsIndoorUnit& unit = layer().ui(1);
        const QString modello = unit.Modello;
        const QString network = unit.IDCanBus;
        modals.On(QStringLiteral("frmUI"), [](forms::Form& w) {
            w(QStringLiteral("txtModello")).SetText(QStringLiteral("changed"));
            press(w, QStringLiteral("cmdAnnulla"));
        });
        p.MouseClick(1, 0, 0);
        EXPECT_EQ(unit.Modello, modello);
        EXPECT_EQ(unit.IDCanBus, network);
        EXPECT_EQ(unit.SerialCard, 2);

        // A click on the network in Ready shows its box.
        QString shown;
        // A click on the network at (5, 0) in Ready shows frmRetiCB with the network's id,
        // trimmed, in its first LbRis label.
        modals.On(QStringLiteral("frmRetiCB"),
                  [&](forms::Form& w) { shown = w(QStringLiteral("LbRis"), 0).Caption(); });
        p.MouseClick(1, 5, 0);
        EXPECT_EQ(shown, layer().reteCB(1).IDGrafico.trimmed());

        // Define acts on the last pick: nothing for a network, Ready after a pick on nothing.
        press(p, QStringLiteral("cmdIcon"), 6);
        p.MouseClick(1, 5, 0); // Move picks the network: nothing moves
        const int dialogs = modals.Ran().size();
        trigger(p, QStringLiteral("mnModifica"), 0);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Move"));
        EXPECT_EQ(modals.Ran().size(), dialogs);
        p.MouseClick(1, 50, 50);
        trigger(p, QStringLiteral("mnModifica"), 0);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));

        // Wiring: checked and saved first, the report, then the wiring of this layer.
        QString progetto, layerCode;
        modals.On(QStringLiteral("frmWiring"), [&](forms::Form& w) {
            progetto = static_cast<frmWiring&>(w).Progetto;
            layerCode = static_cast<frmWiring&>(w).Layer;
        });
        const int before = modals.Ran().count(QStringLiteral("frmRepControllo"));
        p(QStringLiteral("parFiles"), 6).action()->trigger();
        EXPECT_EQ(modals.Ran().count(QStringLiteral("frmRepControllo")), before + 1);
        EXPECT_EQ(progetto, QStringLiteral("P1"));
        EXPECT_EQ(layerCode, QStringLiteral("L1"));
        EXPECT_EQ(rows(QStringLiteral("UInterne")), 2) << "saved before the wiring";

        // Plan printing on a white drawing, which then takes its own colour again.
        const grvocx::Rgb background = p.dbGraf().backgroundColor();
        grvocx::Rgb whilePrinting;
        modals.On(QStringLiteral("frmStampa"),
                  [&](forms::Form&) { whilePrinting = p.dbGraf().backgroundColor(); });
        p(QStringLiteral("mnFiles"), 6).action()->trigger();
        EXPECT_TRUE(modals.Ran().contains(QStringLiteral("frmStampa")));
        EXPECT_EQ(whilePrinting, (grvocx::Rgb{255, 255, 255}));
        EXPECT_EQ(p.dbGraf().backgroundColor(), background);

        // The printed report and the layer visibility dialog.
        p(QStringLiteral("parFiles"), 7).action()->trigger();
        EXPECT_TRUE(modals.Ran().contains(QStringLiteral("frmPrint")));
        p(QStringLiteral("parFiles"), 8).action()->trigger();
        EXPECT_TRUE(modals.Ran().contains(QStringLiteral("frmShowLayer")));
    });
}

} // namespace

namespace
{

TEST_F(PlanWindowRoadTest, TranslatedInBothLanguagesWithoutAKeyLeft)
{
    // Texts expected in Italian (0) and English (1) for one menu, one label and one tooltip.
    const struct {
        int16_t lingua;
        const char* files;
        const char* status;
        const char* unitTip;
    } cases[] = {{0, "File", "Stato:", "Unità interna"}, {1, "Files", "Status:", "Indoor unit"}};
    for (const auto& c : cases) {
        traduzioni->linguaVideo = c.lingua;
        openLayer([&](frmPianta& p) {
            EXPECT_EQ(p(QStringLiteral("parFiles"), 0).Caption(), QString::fromUtf8(c.files));
            EXPECT_EQ(p(QStringLiteral("lbDescr"), 2).Caption(), QString::fromUtf8(c.status));
            EXPECT_EQ(p(QStringLiteral("cmdIcon"), 2).ToolTipText(), QString::fromUtf8(c.unitTip));
            // A text of "d" and digits only counts as a key left untranslated; every control's
            // tooltip and caption is checked.
            const QRegularExpression key(QStringLiteral("^d\\d+$"));
            for (forms::Control* control : p.Controls()) {
                QString texts[] = {control->ToolTipText(), QString()};
                // Controls without a caption throw PropertyError; that text then stays empty,
                // which the pattern cannot match.
                try {
                    texts[1] = control->Caption();
                } catch (const forms::PropertyError&) {
                }
                for (const QString& t : texts)
                    EXPECT_FALSE(key.match(t).hasMatch())
                        << control->Name().toStdString() << " " << t.toStdString();
            }
        });
    }
}

} // namespace

namespace
{

// Each kind of unit is edited in its own dialog, whether reached by a click or by Define, and
// what the user confirms there is what the unit keeps.
TEST_F(PlanWindowRoadTest, UnitsAreEditedInTheirOwnDialogAndKeepWhatWasConfirmed)
{
    // Builds a super-master dialog handler that picks type 1, types the code and price and
    // confirms; captures by value so the strings outlive the call.
    auto superMasterDialog = [](const QString& code, const QString& price) {
        return [=](forms::Form& w) {
            auto* types = static_cast<QComboBox*>(w(QStringLiteral("cmbSuperMaster")).widget());
            types->setCurrentIndex(1);
            emit types->activated(1);
            w(QStringLiteral("txtcodUE")).SetText(code);
            w(QStringLiteral("txtPrezzo")).SetText(price);
            press(w, QStringLiteral("cmdConferma"));
        };
    };
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 0);
        // Terminals > Outdoor units places a super master as the toolbar's button does.
        modals.On(QStringLiteral("frmUE"), superMasterDialog(QStringLiteral("SM1"), QStringLiteral("480")));
        trigger(p, QStringLiteral("mnUE"), 0);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("SuperMaster"));
        p.MouseClick(1, 10, 0);
        ASSERT_EQ(layer().nUI(), 2);
        clsIndoorUnit& unit = layer().ui(1);
        clsIndoorUnit& superMaster = layer().ui(2);
        EXPECT_EQ(superMaster.SuperMaster, 1);
        EXPECT_EQ(superMaster.codUE, QStringLiteral("SM1"));
        EXPECT_FLOAT_EQ(superMaster.Prezzo, 480);
        EXPECT_EQ(p.operazioneCorrente(), QStringLiteral("Ready"));

        // Group and item typed for the wiring are kept, and shown again.
        modals.On(QStringLiteral("frmUI"), [](forms::Form& w) {
            w(QStringLiteral("txtGruppo")).SetText(QStringLiteral("G7"));
            w(QStringLiteral("txtOrdine")).SetText(QStringLiteral("3"));
            press(w, QStringLiteral("cmdConferma"));
        });
        p.MouseClick(1, 0, 0);
        EXPECT_EQ(unit.Gruppo, QStringLiteral("G7"));
        EXPECT_EQ(unit.Ordine, 3);

        // Define on each unit, picked by a Delete that is answered No.
        auto pickAndDefine = [&](double x) {
            press(p, QStringLiteral("cmdIcon"), 1);
            messages.Answer(forms::msg::No);
            p.MouseClick(1, x, 0);
            trigger(p, QStringLiteral("mnModifica"), 0);
        };
        QString group, item;
        // This handler reads what the dialog shows, to prove the group and item typed before are
        // shown again.
        modals.On(QStringLiteral("frmUI"), [&](forms::Form& w) {
            group = w(QStringLiteral("txtGruppo")).Text();
            item = w(QStringLiteral("txtOrdine")).Text();
            press(w, QStringLiteral("cmdConferma"));
        });
        const int unitDialogs = modals.Ran().count(QStringLiteral("frmUI"));
        pickAndDefine(0);
        EXPECT_EQ(modals.Ran().count(QStringLiteral("frmUI")), unitDialogs + 1);
        EXPECT_EQ(group, QStringLiteral("G7"));
        EXPECT_EQ(item, QStringLiteral("3"));

        // Define on the super master opens frmUE and no frmUI; the new code and price replace the
        // old, and no unit is added.
        const int superMasterDialogs = modals.Ran().count(QStringLiteral("frmUE"));
        modals.On(QStringLiteral("frmUE"), superMasterDialog(QStringLiteral("SM2"), QStringLiteral("650")));
        pickAndDefine(10);
        EXPECT_EQ(modals.Ran().count(QStringLiteral("frmUI")), unitDialogs + 1) << "no indoor-unit dialog";
        EXPECT_EQ(modals.Ran().count(QStringLiteral("frmUE")), superMasterDialogs + 1);
        EXPECT_EQ(superMaster.SuperMaster, 1);
        EXPECT_EQ(superMaster.codUE, QStringLiteral("SM2"));
        EXPECT_FLOAT_EQ(superMaster.Prezzo, 650);
        EXPECT_EQ(layer().nUI(), 2);
    });
    // Read after the window closed: unit 1's row in layer L1 holds the group and item.
    auto rs = edificio->dbProgetti().OpenRecordset(
        QStringLiteral("SELECT Gruppo, Ordine FROM UInterne WHERE codLayer = 'L1' AND IDComponente = ?"),
        {layer().ui(1).IDGrafico});
    EXPECT_EQ(rs->Value(0).toString(), QStringLiteral("G7")) << "stored with the layer";
    EXPECT_EQ(rs->Value(1).toInt(), 3);
}

} // namespace

namespace
{

TEST_F(PlanWindowRoadTest, FittingTheViewShowsTheDrawingNotTheGrid)
{
    openLayer([&](frmPianta& p) {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 0);
        p.MouseClick(1, 10, 0);
        // Units at x = 0 and 10 and a grid step of 100 on a window of -500..500, rebuilt by
        // ViewChanged, so the grid reaches far beyond the units and a fit to it would be about
        // 1000 wide.
        p(QStringLiteral("txtGridVal")).SetText(QStringLiteral("100"));
        p.dbGraf().ZoomWindow(-500, -500, 500, 500);
        p.ViewChanged(); // the grid follows the window shown
        ASSERT_GT(p.dbGraf().layer(clsGRAVIK::oLayerUt)->records().size(), 4u);

        // The middle button's double click fits the view.
        grvocx::view::GrvocxView& view = p.vistaGrafica();
        // A middle-button double click at the centre of the view fits it; the units must fit in a
        // box narrower than 100.
        const QPointF at(view.width() / 2.0, view.height() / 2.0);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, view.mapToGlobal(at), Qt::MiddleButton,
                          Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &twice);
        const grvocx::Box shown = p.dbGraf().viewWindow();
        EXPECT_LE(shown.minX, 0);
        EXPECT_GE(shown.maxX, 10);
        EXPECT_LT(shown.maxX - shown.minX, 100) << "fitted to the units, not to the grid";
    });
}

} // namespace

namespace
{

// What the plan holds is what it shows, without a Redraw: an imported background, a deleted
// unit, the grid after the network view; prompts go once answered; texts in the user's language.
TEST_F(PlanWindowRoadTest, ThePlanShowsWhatItHoldsAtOnce)
{
    const QString dxf = folder->File(QStringLiteral("walls.dxf"));
    {
        QFile file(dxf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One line from (-20, -20) to (40, 40), which crosses the zoomed window -10..30.
        file.write(
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n-20\n20\n-20\n11\n40\n21\n40\n0\nENDSEC\n0\nEOF\n");
    }
    traduzioni->linguaVideo = 1;
    openLayer([&](frmPianta& p) {
        grvocx::view::GrvocxView& view = p.vistaGrafica();
        // Events are processed before the grab so repaints already asked for are on screen.
        auto picture = [&] {
            QApplication::processEvents();
            return view.grab().toImage();
        };
        // The grid's own moves are not what is looked at here.
        trigger(p, QStringLiteral("mnModifica"), 9);
        p.dbGraf().ZoomWindow(-10, -10, 30, 30);
        trigger(p, QStringLiteral("mnFiles"), 9);
        const QImage empty = picture();

        files.answer(dxf);
        trigger(p, QStringLiteral("mnFiles"), 4);
        const QImage withBackground = picture();
        // The picture must change as soon as the background is imported, with no Redraw.
        EXPECT_NE(withBackground, empty) << "the background shows as soon as it is imported";

        confirmUnitDialog(2);
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 5);
        p.MouseClick(1, 10, 5);
        const QImage withUnits = picture();
        ASSERT_NE(withUnits, withBackground);
        press(p, QStringLiteral("cmdIcon"), 1);
        p.MouseClick(1, 10, 5); // answered Yes
        p.MouseClick(1, 0, 5);
        ASSERT_EQ(layer().nUI(), 0);
        // With both units deleted the picture equals the one with the background only, pixel for
        // pixel.
        EXPECT_EQ(picture(), withBackground) << "deleted units leave nothing on screen";

        // The grid, switched on, stays through the network view and its check.
        trigger(p, QStringLiteral("mnModifica"), 9);
        ASSERT_EQ(edificio->CAD->oLayerVisible(3), 1);
        trigger(p, QStringLiteral("mnCalcolo"), 0);
        EXPECT_EQ(edificio->CAD->oLayerVisible(3), 1) << "association";
        trigger(p, QStringLiteral("mnCalcolo"), 2);
        EXPECT_EQ(edificio->CAD->oLayerVisible(3), 1) << "verify";

        // The network prompts are in the interface language.
        press(p, QStringLiteral("cmdIcon"), 2);
        p.MouseClick(1, 0, 5);
        p.MouseClick(1, 10, 5);
        press(p, QStringLiteral("cmdIcon"), 5);
        // C-Bus started on a spot with no unit writes NET01 and waits for a unit.
        p.MouseClick(1, 20, 20); // no unit there
        EXPECT_EQ(p.txtMSG().text(), traduzioni->GetMessage(QStringLiteral("NET01")));
        QStringList asked;
        // The watcher records the message line as each point is asked; with English chosen above,
        // the first prompt is NET02 in English.
        WatchedPointInput watching(points, [&] { asked << p.txtMSG().text(); });
        p.dbGraf().setPointInput(&watching);
        points.point(10, 5);
        p.MouseClick(1, 0, 5);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.front(), traduzioni->GetMessage(QStringLiteral("NET02")));
        EXPECT_EQ(asked.front(), QStringLiteral("Select the next unit"));

        // A point prompt goes once the point is given.
        QStringList prompts;
        // A zero-interval timer fires only while events are processed, that is while the view
        // waits for a point; it records the prompt and accepts (0, -5), moving unit 1 from (0, 5)
        // to there.
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (view.pointInput().pending()) {
                prompts << p.txtMSG().text();
                view.pointInput().accept({0, -5});
            }
        });
        p.dbGraf().setPointInput(&view.pointInput());
        answer.start();
        press(p, QStringLiteral("cmdIcon"), 6);
        p.MouseClick(1, 0, 5);
        answer.stop();
        p.dbGraf().setPointInput(&points);
        ASSERT_FALSE(prompts.isEmpty());
        EXPECT_FALSE(prompts.front().isEmpty()) << "the prompt showed while the point was asked";
        // Once the point was given the prompt is gone from the message line.
        EXPECT_EQ(p.txtMSG().text(), QString());
        EXPECT_DOUBLE_EQ(layer().ui(1).Y, -5);
    });
}

} // namespace

namespace
{

// What a painting of the whole window gives: the background and every layer the view shows,
// in its order, by a renderer that saw none of the edits.
QImage wholePainting(frmPianta& p)
{
    // A fresh Renderer paints the window into an image of the view's size: background, references,
    // then each shown layer in the view's order, all with the engine's current transform.
    grvocx::view::GrvocxView& view = p.vistaGrafica();
    grvocx::Grvocx& engine = p.dbGraf();
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    grvocx::view::Renderer renderer;
    const grvocx::ViewTransform t = engine.viewTransform();
    renderer.paintBackground(painter, engine, image.rect());
    renderer.paintReferences(painter, engine, t, {});
    for (int layer : view.shownLayers())
        renderer.paintLayer(painter, engine, layer, t, {});
    return image;
}

// Rooms drawn and deleted, units placed, moved and deleted, each as the user does it, in any
// order: the view shows what a painting of the whole window gives.
TEST_F(PlanWindowRoadTest, WhatTheUserDrawsAndDeletesShowsAsAWholePaintingShowsIt)
{
    openLayer([&](frmPianta& p) {
        grvocx::view::GrvocxView& view = p.vistaGrafica();
        // The grid is off so the screen shows only what the edits changed; the zoom covers the 6
        // by 3 cells of 10 with a margin of 5.
        trigger(p, QStringLiteral("mnModifica"), 9); // the grid, which follows the window, off
        p.dbGraf().ZoomWindow(-5, -5, 65, 35);
        confirmUnitDialog();
        auto onScreen = [&] {
            QApplication::processEvents();
            return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        ASSERT_EQ(onScreen(), wholePainting(p));
        // Whole-window repaints are counted so each generated case can report whether it was
        // painted only where it changed.
        size_t wholePaints = view.wholePaints();
        // Rooms in cells of 10 by 10 (columns 0 to 5, rows 0 to 2), units in the gaps between.
        auto roomIn = [&](int cell) {
            for (int k = 1; k <= layer().nLocali(); ++k) {
                const auto& v = layer().locale(k).Vertici;
                if (!v.empty() && int(v.front().X) / 10 + 6 * (int(v.front().Y) / 10) == cell)
                    return k;
            }
            return 0;
        };
        // Finds the unit at spot `spot`, at x 9.5 and y 5 inside its cell: spot 7 is (19.5, 15). A
        // room starts 1 in and is at most 8 wide, so it ends by 9 and never covers the spot.
        auto unitAt = [&](int spot) {
            for (int k = 1; k <= layer().nUI(); ++k)
                if (layer().ui(k).X == 10 * (spot % 6) + 9.5 && layer().ui(k).Y == 10 * (spot / 6) + 5)
                    return k;
            return 0;
        };
        // What a case left is deleted as the user deletes it: each case starts on an empty plan.
        auto deleteAll = [&] {
            press(p, QStringLiteral("cmdIcon"), 1);
            for (int spot = 0; spot < 18; ++spot) {
                if (unitAt(spot)) {
                    messages.Answer(forms::msg::Yes);
                    p.MouseClick(1, 10 * (spot % 6) + 9.5, 10 * (spot / 6) + 5);
                }
                if (roomIn(spot)) {
                    messages.Answer(forms::msg::Yes);
                    p.MouseClick(1, 10 * (spot % 6) + 1.5, 10 * (spot / 6) + 1.5);
                }
            }
        };
        const bool ok = rc::check("the user's edits", [&] {
            deleteAll();
            RC_ASSERT(layer().nLocali() + layer().nUI() == 0);
            wholePaints = view.wholePaints();
            enum Step { Draw, Delete, Place, Move, Remove, Steps };
            // Between 1 and 7 steps, inRange excluding its upper end: a step kind 0..4, a cell
            // 0..17 and a width and height 3..8.
            const auto steps = *rc::gen::container<std::vector<std::tuple<int, int, int, int>>>(
                size_t(*rc::gen::inRange(1, 8)),
                rc::gen::tuple(rc::gen::inRange(0, int(Steps)), rc::gen::inRange(0, 18),
                               rc::gen::inRange(3, 9), rc::gen::inRange(3, 9)));
            for (const auto& [step, cell, w, h] : steps) {
                // A room's first corner is 1 inside the cell, so cell 7 starts at (11, 11); ux and
                // uy are the same cell's unit spot.
                const double x = 10 * (cell % 6) + 1, y = 10 * (cell / 6) + 1;
                const double ux = 10 * (cell % 6) + 9.5, uy = 10 * (cell / 6) + 5;
                switch (step) {
                case Draw:
                    // A step that cannot apply, such as a room where one exists, continues the for
                    // loop and skips its screen check.
                    if (roomIn(cell))
                        continue;
                    trigger(p, QStringLiteral("mnLocali"), 1);
                    for (auto [cx, cy] : {std::pair{x + w, y}, {x + w, y + h}, {x, y + h}})
                        points.point(cx, cy);
                    points.cancel();
                    p.MouseClick(1, x, y);
                    RC_ASSERT(roomIn(cell) != 0);
                    break;
                case Delete:
                case Remove: {
                    // Delete removes a room, clicked 0.5 inside its corner; Remove removes a unit,
                    // clicked at its spot.
                    const bool room = step == Delete;
                    if (room ? !roomIn(cell) : !unitAt(cell))
                        continue;
                    press(p, QStringLiteral("cmdIcon"), 1);
                    messages.Answer(forms::msg::Yes);
                    p.MouseClick(1, room ? x + 0.5 : ux, room ? y + 0.5 : uy);
                    RC_ASSERT((room ? roomIn(cell) : unitAt(cell)) == 0);
                    break;
                }
                case Place:
                    if (unitAt(cell))
                        continue;
                    press(p, QStringLiteral("cmdIcon"), 2);
                    p.MouseClick(1, ux, uy);
                    RC_ASSERT(unitAt(cell) != 0);
                    break;
                case Move: {
                    // A unit moves w cells on, wrapping at 18: cell 15 with w 5 moves to cell 2.
                    const int to = (cell + w) % 18;
                    if (!unitAt(cell) || unitAt(to))
                        continue;
                    press(p, QStringLiteral("cmdIcon"), 6);
                    points.point(10 * (to % 6) + 9.5, 10 * (to / 6) + 5);
                    p.MouseClick(1, ux, uy);
                    RC_ASSERT(unitAt(to) != 0);
                    break;
                }
                }
                // After every step the screen must equal a fresh painting of the whole window.
                RC_ASSERT(onScreen() == wholePainting(p));
            }
            // Cases with no whole-window repaint are counted as "mended only" in rapidcheck's
            // report.
            RC_CLASSIFY(view.wholePaints() == wholePaints, "mended only");
        });
        EXPECT_TRUE(ok);
    });
}

// On a plan of many rooms, a room drawn and deleted is painted again where it lies, not with
// the whole window, and what shows is what a painting of the whole window gives.
TEST_F(PlanWindowRoadTest, ARoomDrawnAndDeletedPaintsOnlyWhereItLies)
{
    openLayer([&](frmPianta& p) {
        grvocx::view::GrvocxView& view = p.vistaGrafica();
        trigger(p, QStringLiteral("mnModifica"), 9); // the grid, which follows the window, off
        {
            // Sixty 4 by 4 rooms on a pitch of 5, ten to a row and six rows, drawn through the
            // layer in one Salvataggio scope for the rooms layer and ended by concludi.
            clsLayer::Salvataggio saved(layer(), {clsGRAVIK::oLayerLoc});
            for (int r = 0; r < 60; ++r) {
                double x = (r % 10) * 5.0, y = (r / 10) * 5.0;
                for (auto [cx, cy] : {std::pair{x + 4, y}, {x + 4, y + 4}, {x, y + 4}})
                    points.point(cx, cy);
                points.cancel();
                layer().DrawLocale(x, y);
            }
            saved.concludi();
        }
        // The view is grabbed once so the count below starts after the plan's full paint.
        p.dbGraf().ZoomWindow(-10, -5, 55, 35);
        view.grab();
        const size_t wholePaints = view.wholePaints();

        // The new room is drawn at -8..-4 by 0..3, left of all the others, and deleted by a click
        // at (-6, 1.5) inside it; each state must match a whole painting while the count of whole
        // repaints stays the same.
        trigger(p, QStringLiteral("mnLocali"), 1);
        for (auto [x, y] : {std::pair{-4.0, 0.0}, {-4.0, 3.0}, {-8.0, 3.0}})
            points.point(x, y);
        points.cancel();
        p.MouseClick(1, -8, 0);
        ASSERT_EQ(layer().nLocali(), 61);
        EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), wholePainting(p)) << "drawn";
        press(p, QStringLiteral("cmdIcon"), 1);
        messages.Answer(forms::msg::Yes);
        p.MouseClick(1, -6, 1.5);
        ASSERT_EQ(layer().nLocali(), 60);
        EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), wholePainting(p)) << "deleted";
        EXPECT_EQ(view.wholePaints(), wholePaints);
    });
}

} // namespace
