// What the plan's tools leave behind when they end, however they end: a room division done,
// given up or failed, a room or a network drawn, a unit moved or deleted, the window closed in
// the middle of one. Nothing a tool bound for itself stays bound: the plan holds its own six
// drawing layers, the window's commands and cursor are back, and what the screen shows, the
// paper prints and the DXF export writes is the plan, each entity once, drawn with the plan's
// pens.
#include "plan/window/tests/plan_fixture.h"
#include "plan/window/tests/room_ink.h"

#include "drawing/layer/tests/drawn_ids.h"

#include "gravikaux/popup_menus.h"
#include "grvocx/view/grvocx_view.h"
#include "output/printing/PlanPrintJob.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cmath>
#include <deque>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace
{

// The drawing layers a plan binds, and nothing else: blocks, labels, grid, C-Bus, t-LAN, rooms.
const std::set<int> kPlanLayers = {clsGRAVIK::oLayerBlocchi, clsGRAVIK::oLayerEtichette,
                                   clsGRAVIK::oLayerUt,      clsGRAVIK::oLayerC_Bas,
                                   clsGRAVIK::oLayerT_Lan,   clsGRAVIK::oLayerLoc};

std::set<int> boundLayers(const grvocx::Grvocx& engine)
{
    std::set<int> bound;
    for (int n : engine.layerNumbers())
        if (engine.layer(n)->bound())
            bound.insert(n);
    return bound;
}

// Why the window still holds something a tool bound for itself; empty when nothing.
std::string leftBound(frmPianta& p)
{
    std::ostringstream why;
    const std::set<int> bound = boundLayers(p.dbGraf());
    if (bound != kPlanLayers) {
        why << "bound drawing layers:";
        for (int n : bound)
            why << ' ' << n;
        why << "; ";
    }
    for (int index : {0, 1, 2, 5, 6, 7, 16})
        if (!p(QStringLiteral("cmdIcon"), index).Enabled())
            why << "toolbar button " << index << " disabled; ";
    if (!p.menuBar()->isEnabled())
        why << "menus disabled; ";
    if (p.vistaGrafica().cursor().shape() == Qt::CrossCursor)
        why << "the drag cursor stays; ";
    if (edificio->CAD->schema != &p.dbGraf() || edificio->CAD->Text != &p.txtMSG())
        why << "the adapter left the window; ";
    if (!p.IsLoaded())
        why << "the window closed under a tool; ";
    return why.str();
}

// The rooms' outlines as the rooms drawing holds them: the id of each polygon on the rooms layer.
QStringList roomOutlines(const grvocx::Grvocx& engine)
{
    QStringList ids;
    if (const grvocx::DrawingLayer* rooms = engine.layer(clsGRAVIK::oLayerLoc))
        for (const grvocx::Record& r : rooms->records())
            if (!r.deleted && r.section == "E" && r.is(grvocx::kind::Polygon))
                ids << QString::fromStdString(r.id.str());
    ids.sort();
    return ids;
}

// An exported plan as another DXF reader sees it: the layers of its entities, then per plan
// layer its entities (a room's outline is one polyline), and how many of the rooms' outlines
// are distinct.
const char* const kReadExport = "import sys, ezdxf\n"
                                "m = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                                "print(' '.join(sorted({e.dxf.layer.upper() for e in m})))\n"
                                "rooms = [tuple(round(c, 3) for v in e.points() for c in (v[0], v[1]))\n"
                                "         for e in m.query('POLYLINE') if e.dxf.layer.upper() == 'ROOMS']\n"
                                "ti = len([e for e in m.query('INSERT') if e.dxf.name == 'TI'])\n"
                                "cb = len([e for e in m.query('LINE') if e.dxf.layer.upper() == 'CAN-BAS'])\n"
                                "tl = len([e for e in m.query('LINE') if e.dxf.layer.upper() == 'T-LAN'])\n"
                                "print(len(rooms), len(set(rooms)), ti, cb, tl)\n";

struct Exported {
    QStringList layers;
    int rooms = -1, distinctRooms = -1, units = -1, cBusLines = -1, tLanLines = -1;
};

Exported readExport(const QString& file)
{
    const QStringList lines = ezdxf(QString::fromLatin1(kReadExport), file).split(QLatin1Char('\n'));
    Exported e;
    if (lines.size() != 2)
        return e;
    e.layers = lines[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList n = lines[1].split(QLatin1Char(' '));
    if (n.size() == 5) {
        e.rooms = n[0].toInt();
        e.distinctRooms = n[1].toInt();
        e.units = n[2].toInt();
        e.cBusLines = n[3].toInt();
        e.tLanLines = n[4].toInt();
    }
    return e;
}

// The live line entities of a drawing layer: the lines a network has on the plan.
int lines(const grvocx::Grvocx& engine, int layer)
{
    int n = 0;
    if (const grvocx::DrawingLayer* l = engine.layer(layer))
        for (const grvocx::Record& r : l->records())
            n += !r.deleted && r.section == "E" && r.is(grvocx::kind::Line);
    return n;
}

using room_ink::inkedShare;

class ToolEndsTest : public PlanWindowTest
{
  protected:
    // The division of the room at (x, y) by a vertical cut line at cutX, from below to above it.
    void divide(frmPianta& p, double cutX, double below, double above, double x, double y)
    {
        trigger(p, "mnLocali", 2);
        points.point(cutX, below);
        points.point(cutX, above);
        points.cancel();
        p.MouseClick(1, x, y);
    }
    Exported exportPlan(frmPianta& p, const char* name)
    {
        const QString dxf = folder->File(QString::fromLatin1(name));
        QFile::remove(dxf);
        files.answer(dxf);
        trigger(p, "mnFiles", 5);
        return readExport(dxf);
    }
    // The page as the plan prints it, the window of the drawing fixed, and the transform from
    // drawing units to the picture's pixels.
    static std::pair<QImage, grvocx::ViewTransform> printed(frmPianta& p, const grvocx::Box& window)
    {
        const QSizeF a4(297, 210);
        const QImage page = previewPicture(p.dbGraf(), a4, 1400, PlanPrintChoices{}, window);
        return {page, grvocx::placeWindow(window, 0, 0, page.width(), page.height())};
    }
};

// The user's report: a room divided, then the plan exported, shown, printed; then one piece
// deleted and the same again. Each piece is the plan's own room outline: once in the export, on
// the plan's rooms layer, drawn dash-dot on screen and on paper as every room is; the piece
// deleted is nowhere any more.
TEST_F(ToolEndsTest, ADividedRoomIsShownPrintedAndExportedAsThePlanHoldsIt)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        drawRoom(p, 1, 1, 13, 5);
        divide(p, 9, 0, 6, 11, 3);
        ASSERT_EQ(layer().nLocali(), 2);
        EXPECT_EQ(leftBound(p), "");
        EXPECT_EQ(roomOutlines(p.dbGraf()), roomIds(layer()));

        trigger(p, "mnModifica", 9); // the grid off: only the plan is drawn
        const grvocx::Box window{0, 0, 14, 6};
        p.dbGraf().ZoomWindow(window.minX, window.minY, window.maxX, window.maxY);
        // The bottom edge of the left piece, x 2 to 8, and of the right one, x 10 to 12, at y 1.
        const auto edges = [](const QImage& picture, const grvocx::ViewTransform& t) {
            const grvocx::Point left0 = t.toDevice({2, 1}), left1 = t.toDevice({8, 1});
            const grvocx::Point right0 = t.toDevice({10, 1}), right1 = t.toDevice({12, 1});
            return std::pair{inkedShare(picture, int(left0.y), int(left0.x), int(left1.x)),
                             inkedShare(picture, int(right0.y), int(right0.x), int(right1.x))};
        };
        const auto screen = [&] {
            return edges(p.vistaGrafica().grab().toImage(), p.dbGraf().viewTransform());
        };
        const auto paper = [&] {
            const auto [page, t] = printed(p, window);
            return edges(page, t);
        };

        for (const auto& [where, shares] : {std::pair{"screen", screen()}, {"paper", paper()}}) {
            SCOPED_TRACE(where);
            for (double share : {shares.first, shares.second}) {
                EXPECT_GT(share, 0.15) << "the piece is drawn";
                EXPECT_LT(share, 0.9) << "the piece is drawn solid, not dash-dot as the plan's rooms";
            }
        }
        const Exported divided = exportPlan(p, "divided.dxf");
        EXPECT_EQ(divided.rooms, 2);
        EXPECT_EQ(divided.distinctRooms, 2);
        EXPECT_EQ(divided.layers.join(QLatin1Char(' ')).toStdString(), "ROOMS");

        // The right piece deleted: its rows and the rooms layer agree it is gone, and so do the
        // screen, the paper and the export.
        press(p, QStringLiteral("cmdIcon"), 1);
        messages.Answer(forms::msg::Yes);
        p.MouseClick(1, 11, 3);
        ASSERT_EQ(layer().nLocali(), 1);
        EXPECT_EQ(rows(QStringLiteral("Locali")), 1);
        EXPECT_EQ(roomOutlines(p.dbGraf()), roomIds(layer()));
        for (const auto& [where, shares] : {std::pair{"screen", screen()}, {"paper", paper()}}) {
            SCOPED_TRACE(where);
            EXPECT_GT(shares.first, 0.15) << "the left piece stays";
            EXPECT_EQ(shares.second, 0) << "the deleted piece is still drawn";
        }
        const Exported deleted = exportPlan(p, "deleted.dxf");
        EXPECT_EQ(deleted.rooms, 1);
        EXPECT_EQ(deleted.distinctRooms, 1);
        trigger(p, "mnModifica", 9);
    });
}

// How a tool run ends: as the user finishes it, given up (Esc at a point, the cut line thrown
// away), failing (the engine's error), or by the window's close box.
enum class Ending { Done, GiveUp, Fail, Close };

// The user's hand at the drawing for one tool run: the points of the run's script, the split
// control's menus, and at the step numbered `at` (points and menus counted together, from 0) the
// run's ending in place of the scripted answer.
class Hand : public grvocx::PointInput, public gravikaux::PopupMenus
{
  public:
    explicit Hand(frmPianta& window) : window_(window) {}

    void start(std::deque<grvocx::Point> script, Ending ending, int at)
    {
        script_ = std::move(script);
        ending_ = ending;
        at_ = at;
        step_ = 0;
    }

    grvocx::PointAnswer getPoint(const std::string&, std::optional<grvocx::Point>,
                                 grvocx::RubberBand) override
    {
        if (ending())
            return {}; // Esc, or what the close box does to a point being asked
        if (script_.empty())
            return {};
        const grvocx::Point p = script_.front();
        script_.pop_front();
        return {grvocx::kInputAccepted, p};
    }
    int TrackPopup(const gravikaux::PopupMenu& menu, int32_t) override
    {
        if (ending())
            return menu.name == gravikaux::kDrawLineOptions ? gravikaux::kCmdDeleteAll : 0;
        return gravikaux::kCmdEnd;
    }

  private:
    // True when this step ends the run without an answer; throws when the run fails here.
    bool ending()
    {
        if (ending_ == Ending::Done || step_++ != at_)
            return false;
        if (ending_ == Ending::Fail)
            throw grvocx::GrvocxError("the drawing device stopped answering");
        if (ending_ == Ending::Close)
            window_.close(); // refused while a command runs; the command is given up
        return true;
    }

    frmPianta& window_;
    std::deque<grvocx::Point> script_;
    Ending ending_ = Ending::Done;
    int at_ = 0;
    int step_ = 0;
};

// Every id of a network line on a drawing layer belongs to a network of the layer.
bool linesOfNetworks(const grvocx::Grvocx& engine, int layer, const std::set<QString>& networks)
{
    if (const grvocx::DrawingLayer* l = engine.layer(layer))
        for (const grvocx::Record& r : l->records())
            if (!r.deleted && r.section == "E" && !networks.count(QString::fromStdString(r.id.str())))
                return false;
    return true;
}

enum Tool { Divide, DrawRoom, CBus, TLan, MoveUnit, DeleteRoom, kTools };
const char* const kToolNames[] = {"divide", "draw room", "C-Bus", "t-LAN", "move unit", "delete room"};
const char* const kEndingNames[] = {"done", "given up", "failing", "closed"};
// The most steps a tool run takes: a division's two points, the point that ends its cut line
// and the menu that follows.
constexpr int kSteps = 4;

// The plan's tools run with a hand that ends them as each case says.
class ToolRunTest : public ToolEndsTest
{
  protected:
    // Three units and a room apart; then the hand takes the drawing.
    void setUp(frmPianta& p)
    {
        units(p, 2, false);
        drawRoom(p, 0, 10, 12, 14);
        hand_ = std::make_unique<Hand>(p);
        p.dbGraf().setPointInput(hand_.get());
        p.AUX().SetPopupMenus(hand_.get());
        drawnRooms_ = networkRuns_ = 0;
    }
    // Three new units in a row at height y, free of any network: with C-Bus cards, or the
    // first with a user interface as a t-LAN starts from; their points.
    std::vector<grvocx::Point> units(frmPianta& p, double y, bool tLan)
    {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        const std::vector<grvocx::Point> at = {{2, y}, {6, y}, {10, y}};
        for (const grvocx::Point& u : at)
            p.MouseClick(1, u.x, u.y);
        if (tLan) {
            press(p, QStringLiteral("cmdIcon"), 3);
            p.MouseClick(1, at[0].x, at[0].y);
        } else {
            press(p, QStringLiteral("cmdIcon"), 4);
            for (const grvocx::Point& u : at)
                p.MouseClick(1, u.x, u.y);
        }
        press(p, QStringLiteral("cmdIcon"), 0);
        return at;
    }
    void tearDown(frmPianta& p)
    {
        p.dbGraf().setPointInput(&points);
        p.AUX().SetPopupMenus(&cutMenus);
        hand_.reset();
    }

    // The outline of the room `which` (of those there are) on the rooms layer; empty without one.
    grvocx::Box room(frmPianta& p, int which)
    {
        if (layer().nLocali() == 0)
            return {};
        const clsLocale& r = layer().locale(1 + which % layer().nLocali());
        return p.dbGraf()
            .layer(clsGRAVIK::oLayerLoc)
            ->polygonOf(r.IDGrafico.trimmed().toStdString())
            .bounds();
    }

    // One run of the tool, ended as asked at step `at`; `which` chooses the room or unit.
    void run(frmPianta& p, Tool tool, Ending ending, int at, int which)
    {
        const auto unitAt = [&](int k) { return grvocx::Point{layer().ui(k).X, layer().ui(k).Y}; };
        const auto play = [&](std::deque<grvocx::Point> script, double x, double y) {
            hand_->start(std::move(script), ending, at);
            p.MouseClick(1, x, y);
        };
        switch (tool) {
        case Divide: {
            const grvocx::Box b = room(p, which);
            const double cut = std::floor(b.minX + b.maxX) / 2;
            if (b.empty() || cut - b.minX < 0.5 || b.maxX - cut < 0.5)
                break; // too narrow to cut on the snap
            trigger(p, "mnLocali", 2);
            play({{cut, b.minY - 1}, {cut, b.maxY + 1}}, (cut + b.maxX) / 2, (b.minY + b.maxY) / 2);
            break;
        }
        case DrawRoom: {
            const double x0 = 20 + 15 * drawnRooms_++;
            trigger(p, "mnLocali", 1);
            play({{x0 + 10, 10}, {x0 + 10, 14}, {x0, 14}}, x0, 10);
            break;
        }
        case CBus:
        case TLan: {
            // Every run starts from units of no network, or it would end before its first point.
            const std::vector<grvocx::Point> at = units(p, 20 + 4 * networkRuns_++, tool == TLan);
            press(p, QStringLiteral("cmdIcon"), tool == CBus ? 5 : 7);
            play({at[1], at[2]}, at[0].x, at[0].y);
            break;
        }
        case MoveUnit: {
            const grvocx::Point from = unitAt(1 + which % layer().nUI());
            press(p, QStringLiteral("cmdIcon"), 6);
            play({{from.x, from.y + 1}}, from.x, from.y);
            break;
        }
        case DeleteRoom: {
            const grvocx::Box b = room(p, which);
            if (b.empty())
                break;
            press(p, QStringLiteral("cmdIcon"), 1);
            play({}, (b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
            break;
        }
        case kTools:
            break;
        }
        press(p, QStringLiteral("cmdIcon"), 0); // the next tool starts from Ready
    }

    // What is wrong with the plan's own drawing after a run: rooms or network lines that no
    // room or network of the layer has, or a room without its outline. Empty when nothing.
    std::string drawingWrong(frmPianta& p)
    {
        std::set<QString> cBus, tLan;
        for (int k = 1; k <= layer().nRetiCB(); ++k)
            cBus.insert(layer().reteCB(k).IDGrafico.trimmed());
        for (int k = 1; k <= layer().nRetiTL(); ++k)
            tLan.insert(layer().reteTL(k).IDGrafico.trimmed());
        if (roomOutlines(p.dbGraf()) != roomIds(layer()))
            return "the rooms layer holds other outlines than the rooms";
        if (!linesOfNetworks(p.dbGraf(), clsGRAVIK::oLayerC_Bas, cBus) ||
            !linesOfNetworks(p.dbGraf(), clsGRAVIK::oLayerT_Lan, tLan))
            return "a network layer holds lines of no network";
        return {};
    }

    // What the export of the plan holds that the plan does not, each entity counted; empty when
    // it is the plan.
    std::string exportWrong(frmPianta& p)
    {
        const Exported e = exportPlan(p, "tools.dxf");
        const QStringList planLayers = {"BLOCKS", "LABEL", "CAN-BAS", "T-LAN", "ROOMS"};
        std::ostringstream why;
        for (const QString& name : e.layers)
            if (!planLayers.contains(name))
                why << "layer " << name.toStdString() << " exported; ";
        if (e.rooms != layer().nLocali() || e.distinctRooms != e.rooms)
            why << e.rooms << " room outlines (" << e.distinctRooms << " distinct) for " << layer().nLocali()
                << " rooms; ";
        if (e.units != layer().nUI())
            why << e.units << " units for " << layer().nUI() << "; ";
        if (e.cBusLines != lines(p.dbGraf(), clsGRAVIK::oLayerC_Bas) ||
            e.tLanLines != lines(p.dbGraf(), clsGRAVIK::oLayerT_Lan))
            why << e.cBusLines << " C-Bus and " << e.tLanLines << " t-LAN lines; ";
        return why.str();
    }

  private:
    std::unique_ptr<Hand> hand_;
    int drawnRooms_ = 0;
    int networkRuns_ = 0;
};

// Each tool given up, failing and closed at each of its steps: nothing it bound is left after it.
TEST_F(ToolRunTest, EveryToolEndedAtEveryStepLeavesNothingBound)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        setUp(p);
        for (int tool = 0; tool < kTools; ++tool)
            for (Ending ending : {Ending::GiveUp, Ending::Fail, Ending::Close})
                for (int at = 0; at < kSteps; ++at) {
                    SCOPED_TRACE(std::string(kToolNames[tool]) + ", " + kEndingNames[int(ending)] +
                                 " at step " + std::to_string(at));
                    run(p, Tool(tool), ending, at, 0);
                    ASSERT_EQ(leftBound(p), "");
                    ASSERT_EQ(drawingWrong(p), "");
                }
        // And once each to its end.
        for (int tool = 0; tool < kTools; ++tool) {
            SCOPED_TRACE(kToolNames[tool]);
            run(p, Tool(tool), Ending::Done, 0, 0);
            ASSERT_EQ(leftBound(p), "");
            ASSERT_EQ(drawingWrong(p), "");
        }
        EXPECT_EQ(exportWrong(p), "");
        tearDown(p);
    });
}

// Each tool given up, failing and closed at each of its steps, and done: the screen it leaves
// is what File > Redraw paints of the plan, with nothing of the tool's rubber bands, pick colours
// or painted-over entities left on it.
TEST_F(ToolRunTest, EveryToolEndedAtEveryStepLeavesTheScreenAsARedraw)
{
    emptyPlan();
    openLayer([&](frmPianta& p) {
        setUp(p);
        p.dbGraf().ZoomWindow(-2, -2, 80, 40);
        p.ViewChanged();
        const auto differing = [&] {
            const QImage shown = p.vistaGrafica().grab().toImage();
            trigger(p, "mnFiles", 9);
            const QImage redrawn = p.vistaGrafica().grab().toImage();
            if (shown.size() != redrawn.size())
                return -1;
            int n = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    n += shown.pixel(x, y) != redrawn.pixel(x, y);
            return n;
        };
        for (int tool = 0; tool < kTools; ++tool)
            for (Ending ending : {Ending::GiveUp, Ending::Fail, Ending::Close, Ending::Done})
                for (int at = 0; at < (ending == Ending::Done ? 1 : kSteps); ++at) {
                    SCOPED_TRACE(std::string(kToolNames[tool]) + ", " + kEndingNames[int(ending)] +
                                 " at step " + std::to_string(at));
                    const int rooms = layer().nLocali();
                    run(p, Tool(tool), ending, at, 0);
                    // A room drawn whole repaints its own area (the room commands' own tests);
                    // the next case starts from a redraw.
                    if (tool == DrawRoom && layer().nLocali() > rooms) {
                        trigger(p, "mnFiles", 9);
                        continue;
                    }
                    EXPECT_EQ(differing(), 0) << "pixels differ from a redraw";
                }
        tearDown(p);
    });
}

// Generated sequences of tool runs, each ended at a generated step in a generated way: after
// each, nothing the tool bound for itself is left and the plan's drawing holds each of its rooms
// and network lines once; at the end the export holds the plan's layers alone, each entity once.
TEST_F(ToolRunTest, NoSequenceOfToolsLeavesAnythingBound)
{
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    params.maxSuccess = 5; // each case opens the plan and exports it
    params.maxSize = 6;
    const auto result = rc::detail::checkTestable(
        [&] {
            const auto runs = *rc::gen::resize(
                6, rc::gen::container<std::vector<std::tuple<int, int, int, int>>>(
                       rc::gen::tuple(rc::gen::inRange(0, int(kTools)), rc::gen::inRange(0, 4),
                                      rc::gen::inRange(0, kSteps), rc::gen::inRange(0, 3))));
            emptyPlan();
            std::string left, drawing, exported;
            openLayer([&](frmPianta& p) {
                setUp(p);
                for (auto [tool, ending, at, which] : runs) {
                    RC_LOG() << kToolNames[tool] << ", " << kEndingNames[ending] << " at step " << at << ", "
                             << which << "\n";
                    run(p, Tool(tool), Ending(ending), at, which);
                    left = leftBound(p);
                    drawing = drawingWrong(p);
                    if (!left.empty() || !drawing.empty())
                        break;
                }
                if (left.empty() && drawing.empty())
                    exported = exportWrong(p);
                tearDown(p);
            });
            RC_ASSERT(left == std::string());
            RC_ASSERT(drawing == std::string());
            RC_ASSERT(exported == std::string());
        },
        rc::detail::TestMetadata{}, params);
    std::ostringstream told;
    rc::detail::printResultMessage(result, told);
    EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << told.str();
}

} // namespace
