// A layer large enough to be prepared by several threads side by side is painted as its
// entities painted one after another in the order of its rows: none missing, none twice, each
// with its own pen, box and rings, before and after the edits the prepared layer follows.
#include "view_support.h"

#include "grvocx/parallel.h"
#include "grvocx/tests/nested_blocks.h"

#include <fstream>
#include <functional>
#include <limits>
#include <set>

namespace grvocx::view::test
{
namespace
{

const QSize kLargePicture{320, 320};
const Box kLargeWhole{-1, -1, 101, 101};
const Box kLargeCorner{60, 60, 75, 75}; // culled through the index rather than a walk over all
// As a part to paint: one painter, no bands.
const Box kEverything{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

class grvviewLargeLayer : public EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(1, "large");
        engine.LoadDrawing(blockLibrary());
        engine.SetLayerPen("0", 1, 1);
        engine.SetLayerPen("CABLES", 5, 1002);
        engine.SetLayerPen("HIDDEN", 3, 1);
        engine.ShowNamedLayer("HIDDEN", 0);
        engine.SetBackgroundColor(255, 255, 255);
        // Rooms among the rows before, between and after two large batches, so that the
        // slices of rows begin and end among entities of every kind.
        room(0);
        addBatch(0);
        room(1);
        addBatch(1);
        room(2);
        ASSERT_GE(engine.layer(1)->rows().size(), kParallelFrom);
    }
    void room(int k)
    {
        std::string id;
        const double x = 10 + 30 * k, y = 40;
        const Point corners[] = {{x, y}, {x + 12, y}, {x + 12, y + 9}, {x, y + 9}};
        for (int c = 0; c < 4; ++c) {
            engine.AddLine(id, corners[c].x, corners[c].y, corners[(c + 1) % 4].x, corners[(c + 1) % 4].y);
            id = engine.GetEntityId();
        }
        engine.ClosePolygon(id);
        rooms.push_back(id);
    }
    void addBatch(int half)
    {
        RecordBatch batch(engine);
        for (int k = 0; k < 40000; ++k) {
            const double x = (k % 200) * 0.5, y = half * 50 + (k / 200) * 0.25;
            switch (k % 8) {
            case 0:
                batch.InsertBlock("", k % 16 ? "TI" : "SchedaValvole", x, y, 0.05, 0.05, k % 90, "");
                break;
            case 1:
                batch.AddText("", x, y, "L", k % 3 ? 0.2 : 2, 1, 0, "T" + std::to_string(k));
                break;
            case 2:
                batch.entity(batch.AddLine("", x, y, x + 0.4, y + 0.2))[0].layer = "Cables";
                break;
            case 3:
                batch.entity(batch.AddLine("", x, y, x + 0.3, y - 0.2))[0].layer = "Hidden";
                break;
            default:
                batch.entity(batch.AddLine("", x, y, x + 0.2, y + 0.1))[0].color = k % 7 + 1;
            }
        }
        engine.AddRecords(std::move(batch));
    }
    // The layer through its prepared items.
    QImage painted(Renderer& renderer, const Box& window)
    {
        return paintWith(
            window, [&](QPainter& p, const ViewTransform& t) { renderer.paintLayer(p, engine, 1, t, {}); });
    }
    // Each entity on its own, in the order of its first row.
    QImage paintedByEntity(const Box& window)
    {
        Renderer renderer;
        return paintWith(window, [&](QPainter& p, const ViewTransform& t) {
            std::set<std::string> done;
            for (const Record& r : engine.layer(1)->rows())
                if (!r.deleted && r.section == "E" && done.insert(r.id.str()).second)
                    renderer.paintEntity(p, engine, 1, r.id.str(), std::nullopt, t, {});
        });
    }
    template <class Paint> QImage paintWith(const Box& window, Paint&& paint)
    {
        QImage image(kLargePicture, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        paint(p, placeWindow(window, 0, 0, image.width(), image.height()));
        return image;
    }
    void seek(const std::string& key)
    {
        engine.SeekEntity(key);
        ASSERT_TRUE(engine.Found()) << key;
    }

    std::vector<std::string> rooms;
};

TEST_F(grvviewLargeLayer, IsPaintedAsItsEntitiesOneByOneBeforeAndAfterEdits)
{
    Renderer renderer;
    for (const char* stage : {"as prepared", "after edits followed"}) {
        SCOPED_TRACE(stage);
        const QImage whole = painted(renderer, kLargeWhole);
        EXPECT_GT(ink(whole, whole.rect()), kLargePicture.width() * kLargePicture.height() / 4);
        EXPECT_EQ(whole, paintedByEntity(kLargeWhole));
        EXPECT_EQ(painted(renderer, kLargeCorner), paintedByEntity(kLargeCorner));
        // A unit of the last slice moved, the room between the batches deleted, an entity of
        // the first slice recoloured and a line added.
        const DrawingLayer& layer = *engine.layer(1);
        const std::string last = layer.row(layer.rows().size() - 10).id.str(),
                          first = layer.row(100).id.str();
        seek("E" + last);
        engine.SetField("VX1", "70");
        engine.SetField("VY1", "66");
        engine.DeleteEntity("E", rooms[1]);
        engine.CommitDeletes();
        seek("E" + first);
        engine.SetField("COLOR", "4");
        engine.AddLine("", 62, 62, 74, 71);
    }
}

TEST_F(grvviewLargeLayer, AHiddenNamedLayerShownAgainIsPaintedFromEverySlice)
{
    Renderer renderer;
    (void)painted(renderer, kLargeWhole);
    engine.ShowNamedLayer("HIDDEN", 1);
    renderer.displayChanged();
    EXPECT_EQ(painted(renderer, kLargeWhole), paintedByEntity(kLargeWhole));
}

// A polygon of a file made elsewhere may have a second record among the entities: it is painted
// once, in the colour of its first record, when its layer is prepared in slices side by side.
TEST_F(grvviewLargeLayer, APolygonWithASecondRecordIsPaintedByItsFirst)
{
    RecordBatch batch(engine);
    const std::span<Record> twice = batch.entity(batch.InsertBlock("TWICE", "TI", 0, 0, 1, 1, 0, ""));
    ASSERT_GE(twice.size(), 2u);
    twice[0].kind = kind::Polygon;
    twice[0].color = 1;
    twice[1].kind = kind::Polygon;
    twice[1].color = 5;
    engine.AddRecords(std::move(batch));
    for (const Point c : {Point{110, 10}, Point{120, 10}, Point{120, 20}, Point{110, 20}})
        engine.AddPolygonVertex("TWICE", 1, c.x, c.y);
    Renderer renderer;
    const QImage image = painted(renderer, {100, 0, 130, 30});
    auto pixelsOf = [&](int color) {
        const QRgb rgb = paintColor(engine, color, false).rgb();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == rgb;
        return n;
    };
    EXPECT_GT(pixelsOf(1), 0);
    EXPECT_EQ(pixelsOf(5), 0);
}

// A window crowded with units costs one painter a bounded amount of block contents; painted in
// bands, the layer must come out as that one painter paints it, not with each band given the
// whole allowance again.
TEST_F(grvviewLargeLayer, ManyUnitsPaintedInBandsComeOutAsOnePainterPaintsThem)
{
    RecordBatch batch(engine);
    for (int k = 0; k < 70000; ++k)
        batch.InsertBlock("", "TI", (k % 280) * 0.36, (k / 280) * 0.4, 0.05, 0.05, 0, "");
    engine.AddRecords(std::move(batch));
    Renderer inBands, alone;
    const QImage one = paintWith(kLargeWhole, [&](QPainter& p, const ViewTransform& t) {
        alone.paintLayer(p, engine, 1, t, {}, &kEverything); // one painter: no bands for a part
    });
    EXPECT_EQ(painted(inBands, kLargeWhole), one);
}

// Whatever the caller set on its painter that still shapes what a painting gives shows the same
// whether the layer is painted in bands or by that painter alone.
TEST_F(grvviewLargeLayer, APaintersOwnSettingsShowTheSameInBands)
{
    const struct {
        const char* what;
        std::function<void(QPainter&)> set;
    } cases[] = {
        {"the window shown on a part of the picture",
         [](QPainter& p) { p.setViewport(0, 0, kLargePicture.width() / 2, kLargePicture.height() / 2); }},
        {"the gaps of dashes filled",
         [](QPainter& p) {
             p.setBackgroundMode(Qt::OpaqueMode);
             p.setBackground(QColor(255, 0, 0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Renderer inBands, alone;
        const QImage bands = paintWith(kLargeWhole, [&](QPainter& p, const ViewTransform& t) {
            c.set(p);
            inBands.paintLayer(p, engine, 1, t, {});
        });
        const QImage one = paintWith(kLargeWhole, [&](QPainter& p, const ViewTransform& t) {
            c.set(p);
            alone.paintLayer(p, engine, 1, t, {}, &kEverything);
        });
        EXPECT_EQ(bands, one);
    }
}

// A large layer of lines alone, with blocks nested five deep to insert: one insert of the
// outer block draws some 111,000 block records, two reach a painting's allowance.
class grvviewLargeLayerOfLines : public grvviewLargeLayer
{
  protected:
    void SetUp() override
    {
        openLayer(1, "lines");
        std::string dxf = grvocx::test::nestedBlocksDxf(6, 10);
        const std::string drawn = "0\nINSERT\n8\n0\n2\nN0\n10\n10\n20\n10\n";
        ASSERT_NE(dxf.find(drawn), std::string::npos);
        dxf.erase(dxf.find(drawn), drawn.size()); // the blocks alone
        std::ofstream(dir.base("nested.dxf")) << dxf;
        engine.LoadDrawing(dir.base("nested.dxf"));
        engine.SetLayerPen("0", 1, 1);
        engine.SetBackgroundColor(255, 255, 255);
        RecordBatch batch(engine);
        for (size_t k = 0; k < kParallelFrom; ++k) {
            const double x = static_cast<double>(k % 200) * 0.5, y = static_cast<double>(k / 200) * 0.25;
            batch.AddLine("", x, y, x + 0.2, y + 0.1);
        }
        engine.AddRecords(std::move(batch));
    }
};

// The inserts the layer gained by edits after it was prepared without any count as those it was
// prepared with: the outer block inserted at the top and at the bottom of the window, the
// second insert is cut short by one painter, and would be drawn whole by a band of its own.
TEST_F(grvviewLargeLayerOfLines, InsertsAddedByEditsPaintAsOnePainterPaintsThem)
{
    Renderer inBands, alone;
    (void)painted(inBands, kLargeWhole);
    engine.InsertBlock("", "N0", 2, 95, 1, 1, 0, "");
    engine.InsertBlock("", "N0", 2, 2, 1, 1, 0, "");
    const QImage one = paintWith(kLargeWhole, [&](QPainter& p, const ViewTransform& t) {
        alone.paintLayer(p, engine, 1, t, {}, &kEverything);
    });
    EXPECT_EQ(painted(inBands, kLargeWhole), one);
}

} // namespace
} // namespace grvocx::view::test
