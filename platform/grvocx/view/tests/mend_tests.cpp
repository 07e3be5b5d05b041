// A redraw after an edit paints the picture again only where it changed: what the view shows
// afterwards is what a painting of the whole window gives, whatever the edits, the redraws
// asked for and the colours and XOR drawings between them.
#include "view_support.h"

#include "grvocx/sample_sheet.h"
#include "grvocx/view/grvocx_view.h"

#include <QTest>

#include <rapidcheck.h>

#include <functional>
#include <set>

namespace grvocx::view::test
{
namespace
{

namespace plan = plan_layer;
// The layers as the plan redraws them all: cleared, then each in this order.
const std::vector<int> kOrder{plan::Labels, plan::Blocks, plan::Rooms, plan::CBus};

class grvviewMend : public EngineTest
{
  protected:
    void SetUp() override
    {
        // The sample sheet of a plan, with texts tall enough to be laid out, wide letters among
        // them, written once.
        buildSampleSheet(engine, base(), blockLibrary(), {25, 20, 4, 10});
        engine.SetCurrentLayer(plan::Labels);
        engine.AddText("", 1, 8.2, "L", 0.9, 1, 0, "WWMW room");
        engine.AddText("", 9, 3.1, "CM", 0.7, 0.8, 30, "Kitchen");
        engine.Flush();
        usePlanPens(engine);
        engine.setPointInput(nullptr);
        view = std::make_unique<GrvocxView>(engine);
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        showSheet();
    }
    std::string base() const { return dir.base("L1"); }
    // The sheet as written, its edits in memory dropped.
    void reopenSheet()
    {
        for (int layer : kOrder)
            engine.MarkWritten(layer);
        engine.NewDrawing();
        bindSampleSheet(engine, base());
        usePlanPens(engine);
    }
    void showSheet()
    {
        engine.ZoomWindow(-4, -4, 22, 16);
        redrawAll();
        ASSERT_EQ(onScreen(), whole());
    }
    void TearDown() override { view.reset(); }

    void redrawAll()
    {
        engine.ClearScreen(0);
        for (int layer : kOrder)
            redraw(layer);
    }
    void redraw(int layer)
    {
        engine.SetCurrentLayer(layer);
        engine.RedrawLayer();
    }
    // What a painting of the whole window gives, and what the view shows.
    QImage whole() { return paint(engine, view->shownLayers(), engine.viewWindow(), view->size()); }
    QImage onScreen() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The id of an entity of the layer, the n-th (modulo their number); "" when it has none.
    std::string entity(int layer, size_t n)
    {
        std::vector<std::string> ids;
        for (const Record& r : engine.layer(layer)->rows())
            if (!r.deleted && r.section == "E" && (ids.empty() || ids.back() != r.id))
                ids.push_back(r.id.str());
        return ids.empty() ? std::string() : ids[n % ids.size()];
    }

    // The edits as the plan's commands make them.
    void drawRoom(double x, double y, double w, double h)
    {
        engine.SetCurrentLayer(plan::Rooms);
        const Point corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        std::string id;
        for (int k = 0; k < 4; ++k) {
            engine.AddLine(id, corners[k].x, corners[k].y, corners[(k + 1) % 4].x, corners[(k + 1) % 4].y);
            id = engine.GetEntityId();
            engine.ColorEntity(id, kColorByLayer);
        }
        engine.AddLine(id, x, y, x, y);
        engine.ClosePolygon(id);
        engine.SetField("DESCR", "POLYGON   7");
        engine.ColorEntity(id, 31);
        engine.AddPolygonVertex(id, 2, x, y);
        engine.RedrawLayer();
    }
    // Painted over in a pale colour first when told, as the plan deletes what the user picked.
    void remove(int layer, const std::string& id, bool paleFirst = true)
    {
        engine.SetCurrentLayer(layer);
        if (paleFirst)
            engine.ColorEntity(id, 15);
        engine.DeleteEntity("E", id);
        engine.CommitDeletes();
        engine.RedrawLayer();
    }
    void insertUnit(double x, double y, double angle)
    {
        engine.SetCurrentLayer(plan::Blocks);
        engine.InsertBlock("", "TI", x, y, 1, 1, angle, "");
        engine.RedrawLayer();
    }
    // An INSERT or a line moved by (dx, dy), or a text; not redrawn.
    void move(int layer, const std::string& id, double dx, double dy)
    {
        engine.SetCurrentLayer(layer);
        engine.SeekEntity("E" + id);
        const bool line = engine.GetField("DESCR").rfind("LINE", 0) == 0;
        for (const char* end : line ? std::vector<const char*>{"1", "2"} : std::vector<const char*>{"1"}) {
            const std::string vx = std::string("VX") + end, vy = std::string("VY") + end;
            engine.SetField(vx, std::to_string(std::stod(engine.GetField(vx)) + dx));
            engine.SetField(vy, std::to_string(std::stod(engine.GetField(vy)) + dy));
        }
    }

    std::unique_ptr<GrvocxView> view;
};

TEST_F(grvviewMend, AnEditRedrawnPaintsTheWindowOnlyWhereItChanged)
{
    const struct {
        const char* what;
        std::function<void()> edit;
        size_t wholePaints; // the picture painted whole for it
    } cases[] = {
        {"a room drawn", [&] { drawRoom(14, 9, 3, 2.5); }, 0},
        {"a room deleted", [&] { remove(plan::Rooms, entity(plan::Rooms, 1)); }, 0},
        {"a unit inserted, turned", [&] { insertUnit(16.5, 1.5, 30); }, 0},
        {"a unit deleted", [&] { remove(plan::Blocks, entity(plan::Blocks, 7)); }, 0},
        {"a unit moved",
         [&] {
             move(plan::Blocks, entity(plan::Blocks, 3), 0.8, -0.6);
             redraw(plan::Blocks);
         },
         0},
        {"a bus line deleted", [&] { remove(plan::CBus, entity(plan::CBus, 0)); }, 0},
        {"the wide label moved",
         [&] {
             move(plan::Labels, entity(plan::Labels, 10), 0.5, 0.5);
             redraw(plan::Labels);
         },
         0},
        {"a room picked, then taken back to its colour",
         [&] {
             const std::string room = entity(plan::Rooms, 0);
             engine.SetCurrentLayer(plan::Rooms);
             engine.ColorEntity(room, 1);
             view->picture();
             engine.ColorEntity(room, kColorByLayer);
             engine.RedrawLayer();
         },
         0},
        {"a unit nudged by XOR drawings, then the plan redrawn whole",
         [&] {
             const std::string unit = entity(plan::Blocks, 5);
             engine.SetCurrentLayer(plan::Blocks);
             engine.XorDrawEntity(unit, 7);
             move(plan::Blocks, unit, -0.5, 0);
             engine.XorDrawEntity(unit, 7);
             view->picture();
             redrawAll();
         },
         0},
        {"a label deleted, then everything regenerated",
         [&] {
             engine.SetCurrentLayer(plan::Labels);
             engine.DeleteEntity("E", entity(plan::Labels, 2));
             engine.CommitDeletes();
             engine.Regenerate();
         },
         0},
        {"the rooms' pen changed",
         [&] {
             engine.SetCurrentLayer(plan::Rooms);
             engine.SetLayerPen("0", 6, 1);
             redrawAll();
         },
         1},
        {"a window of its own", [&] { engine.ZoomWindow(0, 0, 10, 8); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = view->wholePaints();
        c.edit();
        EXPECT_EQ(onScreen(), whole());
        EXPECT_EQ(view->wholePaints() - before, c.wholePaints);
    }
}

// Generated edits, colours and redraws: wherever no colour nor XOR drawing is left on the
// picture, the view shows what a painting of the whole window gives.
TEST_F(grvviewMend, WhatTheViewShowsAfterEditsIsTheWholePainting)
{
    const bool ok = rc::check("mended pictures", [&] {
        reopenSheet();
        showSheet();
        const size_t wholePaints = view->wholePaints();
        enum Step { Room, Remove, Unit, Move, Colour, Pick, Xor, Redraw, RedrawAll, Regenerate, Steps };
        const auto steps = *rc::gen::container<std::vector<std::tuple<int, int, int, int>>>(
            size_t(*rc::gen::inRange(1, 25)),
            rc::gen::tuple(rc::gen::inRange(0, int(Steps)), rc::gen::inRange(0, 4),
                           rc::gen::inRange(-40, 200), rc::gen::inRange(-40, 160)));
        std::set<int> coloured; // layers with colours of entities not taken off yet
        bool xor_ = false;
        std::pair<int, std::string> picked;
        for (const auto& [step, which, a, b] : steps) {
            bool redrawn = true; // the step ends with a redraw
            const int layer = kOrder[size_t(which)];
            const double x = a / 10.0, y = b / 10.0;
            const std::string id = entity(layer, size_t(a + 40));
            switch (step) {
            case Room:
                drawRoom(x, y, 1 + which, 0.5 + (b + 40) % 3);
                coloured.erase(plan::Rooms);
                break;
            case Remove:
                redrawn = !id.empty();
                if (redrawn) {
                    remove(layer, id, b % 2 == 0);
                    coloured.erase(layer);
                }
                break;
            case Unit:
                insertUnit(x, y, a);
                coloured.erase(plan::Blocks);
                break;
            case Move:
                redrawn = !id.empty() && layer != plan::Rooms;
                if (redrawn) {
                    move(layer, id, x / 4, y / 4);
                    redraw(layer);
                    coloured.erase(layer);
                }
                break;
            case Colour:
                redrawn = false;
                if (id.empty())
                    break;
                engine.SetCurrentLayer(layer);
                engine.ColorEntity(id, 1 + b % 30);
                coloured.insert(layer);
                break;
            case Pick: // the last pick's colour taken off, the new one coloured, as a pick does
                redrawn = !picked.second.empty();
                if (redrawn) {
                    engine.SetCurrentLayer(picked.first);
                    engine.ColorEntity(picked.second, kColorByLayer);
                    engine.RedrawLayer();
                    coloured.erase(picked.first);
                }
                if (id.empty())
                    break;
                engine.SetCurrentLayer(layer);
                engine.ColorEntity(id, 1);
                coloured.insert(layer);
                picked = {layer, id};
                break;
            case Xor:
                redrawn = false;
                if (id.empty() || layer == plan::Rooms)
                    break;
                engine.SetCurrentLayer(layer);
                engine.XorDrawEntity(id, 7);
                move(layer, id, x / 4, 0);
                engine.XorDrawEntity(id, 7);
                xor_ = true;
                break;
            case Redraw:
                redraw(layer);
                coloured.erase(layer);
                break;
            case RedrawAll:
                redrawAll();
                coloured.clear();
                break;
            case Regenerate:
                engine.Regenerate();
                coloured.clear();
                break;
            }
            if (redrawn)
                xor_ = false;
            if (coloured.empty() && !xor_)
                RC_ASSERT(onScreen() == whole());
        }
        RC_CLASSIFY(view->wholePaints() == wholePaints, "mended only");
    });
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace grvocx::view::test
