// What the plan's other tools leave on the screen, on paper and in the next tool: the nudge
// dialog, the rotation, the network view of the association, a failed export. After each the
// screen is what a fresh redraw of the stored plan shows, the paper draws the plan's own pens,
// and the tool touched only the entity the user picked.
#include "plan/window/tests/plan_fixture.h"
#include "plan/window/tests/room_ink.h"

#include "grvocx/view/grvocx_view.h"
#include "output/printing/PlanPrintJob.h"
#include "plan/clsLocale.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

// Named, not anonymous: the test program is compiled in batches with the other plan tests,
// whose helpers bear the same names.
namespace tool_leftovers
{

using room_ink::inkedShare;

// How many pixels of the drawing window `box` differ from the background of the picture.
int ink(const QImage& picture, const grvocx::ViewTransform& t, const grvocx::Box& box)
{
    const QRgb background = picture.pixel(1, 1);
    const grvocx::Point a = t.toDevice({box.minX, box.minY}), b = t.toDevice({box.maxX, box.maxY});
    int n = 0;
    for (int y = int(std::min(a.y, b.y)); y <= int(std::max(a.y, b.y)); ++y)
        for (int x = int(std::min(a.x, b.x)); x <= int(std::max(a.x, b.x)); ++x)
            n += picture.valid(x, y) && picture.pixel(x, y) != background;
    return n;
}

// The angle of an entity of the blocks layer, as its record holds it.
double blockAngle(grvocx::Grvocx& engine, const QString& id)
{
    engine.SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    engine.SeekEntity("E" + id.trimmed().toStdString());
    return QString::fromStdString(engine.GetField("RAD")).toDouble();
}

class ToolLeftoversTest : public PlanWindowTest
{
  protected:
    void unitsAt(frmPianta& p, std::initializer_list<std::pair<double, double>> at)
    {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        for (auto [x, y] : at)
            p.MouseClick(1, x, y);
        press(p, QStringLiteral("cmdIcon"), 0);
    }
};

// The nudge dialog of Modify > Move arrow closed with its close box after a step: the unit
// has moved in the plan, and the screen shows it there alone, as Ok would have left it; no
// outline of it stays at the place it left.
TEST_F(ToolLeftoversTest, TheNudgeDialogClosedWithItsCloseBoxLeavesNoGhostOfTheUnit)
{
    emptyPlan();
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "Ok, then the close box" : "the close box alone");
        openLayer([&](frmPianta& p) {
            trigger(p, "mnModifica", 9); // the grid off: only the plan is drawn
            if (layer().nUI() == 0)
                unitsAt(p, {{4, 4}});
            const double x0 = layer().ui(1).X, y0 = layer().ui(1).Y;
            p.dbGraf().ZoomWindow(0, 0, 16, 10);
            modals.On(QStringLiteral("frmMoveArrow"), [&](forms::Form& w) {
                w(QStringLiteral("txtDelta")).SetText(QStringLiteral("3"));
                press(w, QStringLiteral("cmdArrow"), 1); // a step of 3 to the right
                if (ok)
                    press(w, QStringLiteral("cmdOk"));
                // then the close box: the runner unloads the window left open
            });
            p.mnModifica_Click(3);
            p.MouseClick(1, x0, y0);
            ASSERT_TRUE(modals.Ran().contains(QStringLiteral("frmMoveArrow")));
            ASSERT_DOUBLE_EQ(layer().ui(1).X, x0 + 3);
            // The place the unit left, short of where it is now.
            const QImage now = p.vistaGrafica().grab().toImage();
            if (const QByteArray keep = qgetenv("TESMOCAD_KEEP_PICTURES"); !keep.isEmpty())
                now.save(QString::fromLocal8Bit(keep) +
                         (ok ? QStringLiteral("/nudge-ok.png") : QStringLiteral("/nudge-closed.png")));
            EXPECT_EQ(ink(now, p.dbGraf().viewTransform(), {x0 - 1, y0 - 1, x0 + 1.5, y0 + 1}), 0)
                << "the unit is still drawn where it was";
        });
    }
}

// Rotate picks an entity and turns it. A room or a network line picked is no block: nothing
// turns, and above all not a unit that happens to bear the same drawing id on its own layer.
TEST_F(ToolLeftoversTest, RotatingARoomTurnsNoUnit)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        unitsAt(p, {{30, 30}});
        drawRoom(p, 0, 0, 10, 6);
        ASSERT_EQ(layer().nUI(), 1);
        ASSERT_EQ(layer().nLocali(), 1);
        const QString unit = layer().ui(1).IDGrafico;
        const QString room = layer().locale(1).IDGrafico;
        SCOPED_TRACE("unit " + unit.toStdString() + ", room " + room.toStdString());
        const double before = blockAngle(p.dbGraf(), unit);

        trigger(p, "mnModifica", 4);
        p(QStringLiteral("txtRot")).SetText(QStringLiteral("45"));
        p.MouseClick(1, 5, 0); // on the room's outline, far from the unit
        EXPECT_EQ(blockAngle(p.dbGraf(), unit), before) << "a unit far from the click was turned";
    });
}

// The nudge dialog's rotation turns the entity picked: a room picked turns no unit.
TEST_F(ToolLeftoversTest, TheNudgeDialogRotatingARoomTurnsNoUnit)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        unitsAt(p, {{30, 30}});
        drawRoom(p, 0, 0, 10, 6);
        const QString unit = layer().ui(1).IDGrafico;
        const double before = blockAngle(p.dbGraf(), unit);
        modals.On(QStringLiteral("frmMoveArrow"),
                  [&](forms::Form& w) { press(w, QStringLiteral("cmdRotate"), 0); });
        p.mnModifica_Click(3);
        p.MouseClick(1, 5, 0);
        ASSERT_TRUE(modals.Ran().contains(QStringLiteral("frmMoveArrow")));
        EXPECT_EQ(blockAngle(p.dbGraf(), unit), before) << "a unit far from the click was turned";
    });
}

// The plan printed while the network view of Association is on draws its rooms as the plan
// does, dash-dot in their blue; and the view left by closing the window is gone at the next
// opening.
TEST_F(ToolLeftoversTest, ThePlanPrintedInTheNetworkViewDrawsThePlansPens)
{
    emptyPlan();
    const grvocx::Box window{0, 0, 14, 6};
    const auto bottomEdge = [&](const QImage& picture, const grvocx::ViewTransform& t) {
        const grvocx::Point a = t.toDevice({2, 1}), b = t.toDevice({12, 1});
        return inkedShare(picture, int(a.y), int(a.x), int(b.x));
    };
    const auto paper = [&](frmPianta& p) {
        const QImage page = previewPicture(p.dbGraf(), QSizeF(297, 210), 1400, PlanPrintChoices{}, window);
        return bottomEdge(page, grvocx::placeWindow(window, 0, 0, page.width(), page.height()));
    };
    const auto screen = [&](frmPianta& p) {
        p.dbGraf().ZoomWindow(window.minX, window.minY, window.maxX, window.maxY);
        return bottomEdge(p.vistaGrafica().grab().toImage(), p.dbGraf().viewTransform());
    };
    openLayer([&](frmPianta& p) {
        trigger(p, "mnModifica", 9);
        drawRoom(p, 1, 1, 13, 5);
        const double plain = paper(p);
        ASSERT_GT(plain, 0.15);
        ASSERT_LT(plain, 0.9);
        p.mnCalcolo_Click(0); // Association > Can Bus Management
        ASSERT_TRUE(p.associazioneAttiva());
        const double associated = paper(p);
        EXPECT_GT(associated, 0.15) << "the rooms are not printed in their colour in the network view";
        EXPECT_LT(associated, 0.9) << "the rooms are printed solid in the network view";
        // The network view ends with the window's next activation (a dialog closed); what it
        // drew ends with it.
        press(p, QStringLiteral("cmdIcon"), 2); // the unit dialog, closed at once
        ASSERT_FALSE(p.associazioneAttiva());
        EXPECT_FALSE(p(QStringLiteral("PicIcon"), 1).Visible()) << "the association bar outlived the mode";
        const double after = screen(p);
        EXPECT_GT(after, 0.15) << "the rooms stay grey after the network view ended";
        EXPECT_LT(after, 0.9) << "the rooms stay solid after the network view ended";
        p.mnCalcolo_Click(0);
        // The window closed in the network view.
    });
    openLayer([&](frmPianta& p) {
        trigger(p, "mnModifica", 9);
        const double shown = screen(p);
        EXPECT_GT(shown, 0.15) << "the network view outlived the window";
        EXPECT_LT(shown, 0.9);
    });
}

// A DXF export that fails (the folder chosen is gone) leaves the plan's grid as it was.
TEST_F(ToolLeftoversTest, AFailedExportLeavesTheGridShown)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        drawRoom(p, 1, 1, 13, 5);
        p.dbGraf().ZoomWindow(0, 0, 20, 20);
        p.ViewChanged();
        const auto gridLines = [&] {
            int n = 0;
            if (const grvocx::DrawingLayer* g = p.dbGraf().layer(clsGRAVIK::oLayerUt))
                for (const grvocx::Record& r : g->records())
                    n += !r.deleted && r.section == "E";
            return n;
        };
        const int before = gridLines();
        ASSERT_GT(before, 0);
        files.answer(folder->File(QStringLiteral("no-such-folder/plan.dxf")));
        messages.Clear();
        trigger(p, "mnFiles", 5);
        ASSERT_EQ(messages.Shown().size(), 1u) << "the failure is told";
        EXPECT_TRUE(messages.Shown()[0].prompt.contains(QStringLiteral("plan.dxf")))
            << "the file that could not be written is not named: "
            << messages.Shown()[0].prompt.toStdString();
        EXPECT_EQ(gridLines(), before) << "the grid was taken out for the export and not put back";
    });
}

// A room drawing given up after its first edge stores no room; the edge drawn while the user
// clicked is gone from the screen as it is from the plan.
TEST_F(ToolLeftoversTest, ARoomDrawingGivenUpLeavesNoEdgeOnTheScreen)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        trigger(p, "mnModifica", 9);
        p.dbGraf().ZoomWindow(-2, -2, 22, 12);
        trigger(p, "mnLocali", 1);
        points.point(20, 0);
        points.cancel();
        p.MouseClick(1, 0, 0);
        ASSERT_EQ(layer().nLocali(), 0);
        const grvocx::ViewTransform t = p.dbGraf().viewTransform();
        const grvocx::Point a = t.toDevice({1, 0}), b = t.toDevice({19, 0});
        EXPECT_EQ(inkedShare(p.vistaGrafica().grab().toImage(), int(a.y), int(a.x), int(b.x)), 0)
            << "the edge stays on screen";
        trigger(p, "mnFiles", 9); // File > Redraw
        EXPECT_EQ(inkedShare(p.vistaGrafica().grab().toImage(), int(a.y), int(a.x), int(b.x)), 0);
    });
}

// What the window was left with when it closed (the grid switched off, the rotation box of
// Rotate, the network view) is gone when the layer is opened again: every opening starts as the
// first did.
TEST_F(ToolLeftoversTest, TheNextOpeningStartsAsTheFirstDid)
{
    emptyPlan();
    const auto state = [](frmPianta& p) {
        std::ostringstream s;
        s << "grid item " << p(QStringLiteral("mnModifica"), 9).action()->isChecked() << ", grid sheet "
          << edificio->CAD->oLayerVisible(3) << ", rotation box " << p(QStringLiteral("txtRot")).Visible()
          << ", association bar " << p(QStringLiteral("PicIcon"), 1).Visible();
        return s.str();
    };
    std::string first;
    openLayer([&](frmPianta& p) {
        first = state(p);
        trigger(p, "mnModifica", 9);
        trigger(p, "mnModifica", 4);
        p.mnCalcolo_Click(0);
    });
    openLayer([&](frmPianta& p) { EXPECT_EQ(state(p), first); });
}

// A sheet hidden in the Layers dialog: what the screen shows of it and what a click can pick
// of it agree, in that opening and in the next one.
TEST_F(ToolLeftoversTest, ARoomShownCanBePickedAfterItsSheetWasHidden)
{
    emptyPlan();
    const grvocx::Box window{-2, -2, 14, 8};
    const auto roomShownAndPicked = [&](frmPianta& p) {
        p.dbGraf().ZoomWindow(window.minX, window.minY, window.maxX, window.maxY);
        const grvocx::ViewTransform t = p.dbGraf().viewTransform();
        const grvocx::Point a = t.toDevice({1, 0}), b = t.toDevice({9, 0});
        const bool shown = inkedShare(p.vistaGrafica().grab().toImage(), int(a.y), int(a.x), int(b.x)) > 0.15;
        bool picked = false;
        modals.On(QStringLiteral("frmLocale"), [&](forms::Form&) { picked = true; });
        p.MouseClick(2, 5, 0); // the other button on a drawn room edits it
        return std::pair{shown, picked};
    };
    openLayer([&](frmPianta& p) {
        trigger(p, "mnModifica", 9);
        drawRoom(p, 0, 0, 10, 6);
        ASSERT_EQ(roomShownAndPicked(p), std::pair(true, true));
        modals.On(QStringLiteral("frmShowLayer"),
                  [](forms::Form& w) { forms::testing::click(w, "chkLayer", 6); });
        p(QStringLiteral("parFiles"), 8).action()->trigger();
        ASSERT_EQ(edificio->CAD->oLayerVisible(6), 0) << "the Layers dialog hid the rooms";
        const auto [shown, picked] = roomShownAndPicked(p);
        EXPECT_EQ(shown, picked) << "shown " << shown << ", picked " << picked;
    });
    openLayer([&](frmPianta& p) {
        trigger(p, "mnModifica", 9);
        const auto [shown, picked] = roomShownAndPicked(p);
        EXPECT_EQ(shown, picked) << "next opening: shown " << shown << ", picked " << picked;
    });
}

// A unit picked (coloured as the selection) and let go again (the next pick finds nothing) is
// drawn in its own colour again: no trace of the selection's red stays on it.
TEST_F(ToolLeftoversTest, AUnitLetGoKeepsNoTraceOfTheSelectionColour)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        trigger(p, "mnModifica", 9);
        unitsAt(p, {{4, 4}});
        p.dbGraf().ZoomWindow(0, 0, 16, 10);
        trigger(p, "mnFiles", 9);
        const auto reddish = [&] {
            const QImage now = p.vistaGrafica().grab().toImage();
            const grvocx::ViewTransform t = p.dbGraf().viewTransform();
            const grvocx::Point a = t.toDevice({2, 3}), b = t.toDevice({6, 5});
            int n = 0;
            for (int y = int(std::min(a.y, b.y)); y <= int(std::max(a.y, b.y)); ++y)
                for (int x = int(std::min(a.x, b.x)); x <= int(std::max(a.x, b.x)); ++x) {
                    const QRgb c = now.pixel(x, y);
                    n += qRed(c) - std::max(qGreen(c), qBlue(c)) > 30;
                }
            return n;
        };
        ASSERT_EQ(reddish(), 0);
        press(p, QStringLiteral("cmdIcon"), 1);
        messages.Answer(forms::msg::No);
        p.MouseClick(1, 4, 4);
        ASSERT_GT(reddish(), 0) << "the unit picked is shown as the selection";
        p.MouseClick(1, 12, 8); // nothing there: the selection is let go
        EXPECT_EQ(reddish(), 0) << "the selection's colour stays on the unit";
    });
}

// The grid follows the window shown and is no part of the plan: the paper does not draw it.
TEST_F(ToolLeftoversTest, ThePaperDrawsNoGrid)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        drawRoom(p, 1, 1, 13, 5);
        const grvocx::Box window{0, 0, 14, 6};
        p.dbGraf().ZoomWindow(window.minX, window.minY, window.maxX, window.maxY);
        p.ViewChanged();
        ASSERT_EQ(edificio->CAD->oLayerVisible(3), 1);
        const auto greyOnPaper = [&] {
            const QImage page =
                previewPicture(p.dbGraf(), QSizeF(297, 210), 1400, PlanPrintChoices{}, window);
            int n = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const QRgb c = page.pixel(x, y);
                    n += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 180 && qRed(c) < 240;
                }
            return n;
        };
        const int withGrid = greyOnPaper();
        trigger(p, "mnModifica", 9);
        const int withoutGrid = greyOnPaper();
        EXPECT_EQ(withGrid, withoutGrid) << "the grid is printed";
    });
}

} // namespace tool_leftovers
