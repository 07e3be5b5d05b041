// Edits made while the pick index and the view's prepared drawing exist are followed entity by
// entity. Each sequence of edits is made on a sheet whose indexes were built first, or whose
// view only ever showed it whole (its index is built by the first zoom, after the edits); then
// the records, what picking finds and the painted pixels must be those of a second engine that
// reads the written files and builds everything from scratch.
#include "view_support.h"

#include "grvocx/sample_sheet.h"

#include <functional>

namespace grvocx::view::test
{
namespace
{

namespace plan = plan_layer;
// The order in which layers are painted and picked. Both engines go through this one array, so
// their pictures and pick lists line up entry by entry.
const int kLayers[] = {plan::Rooms, plan::CBus, plan::Blocks, plan::Labels};
const QSize kPicture{240, 240};

// Gives each plan layer its pen, then a white background. It is applied to the edited engine and
// to the fresh one alike, so that equal records must give equal pixels.
void usePens(Grvocx& e)
{
    const struct {
        int layer, color, style;
    } pens[] = {{plan::Blocks, 3, 1}, {plan::Labels, 1, 1}, {plan::CBus, 30, 1002}, {plan::Rooms, 5, 1}};
    for (auto p : pens) {
        e.SetCurrentLayer(p.layer);
        e.SetLayerPen("0", p.color, p.style);
    }
    e.SetBackgroundColor(255, 255, 255);
}

// One renderer kept over the edits, as the view keeps it.
struct Painter {
    Renderer renderer;
    // Paints into a new image on every call: the background, then each layer in kLayers order. The
    // renderer is a member, so each call reuses what earlier calls on the same Painter prepared.
    QImage operator()(Grvocx& e, const Box& window)
    {
        QImage image(kPicture, QImage::Format_RGB32);
        QPainter p(&image);
        const ViewTransform t = placeWindow(window, 0, 0, image.width(), image.height());
        renderer.paintBackground(p, e, image.rect());
        for (int layer : kLayers)
            renderer.paintLayer(p, e, layer, t, {});
        // Builds indexes only after the picture is painted, so each later call or edit finds them
        // already built.
        renderer.buildIndexesAside(); // as a view does once its picture is painted
        return image;
    }
};

// What a pick at each point of a lattice over the window finds, layer by layer.
std::vector<std::string> picks(Grvocx& e, const Box& window)
{
    // Holds 4 layers times 25 by 25 points, which is 2500 entries, in a fixed order so that two
    // engines' lists compare element by element.
    std::vector<std::string> out;
    for (int layer : kLayers) {
        e.SetCurrentLayer(layer);
        for (int i = 0; i <= 24; ++i)
            for (int j = 0; j <= 24; ++j) {
                // The division happens after a double multiply, so no integer truncation occurs.
                // For a window of 0..24, x is exactly i; the bounds i = 0 and i = 24 fall on the
                // window's edges.
                double x = window.minX + (window.maxX - window.minX) * i / 24;
                double y = window.minY + (window.maxY - window.minY) * j / 24;
                e.PickEntity(x, y);
                // "-" keeps the slot for a miss, so a pick found by one engine and missed by the
                // other shifts nothing after it.
                out.push_back(e.Found() ? e.GetEntityId() + " " + e.GetField("KIND") + " " + e.GetField("VX1")
                                        : "-");
            }
    }
    return out;
}

class grvviewIncremental : public EngineTest
{
  protected:
    void SetUp() override
    {
        buildSampleSheet(engine, base(), blockLibrary(), {25, 20, 4, 10});
        usePens(engine);
        // A small window that the index answers rather than a walk over every item.
        const Box all = engine.DrawingExtents();
        // Runs from 2 units inside the lower-left corner to a third of the extents. With extents
        // 0..30 by 0..18, the window is {2, 2, 10, 6}.
        zoomed = {all.minX + 2, all.minY + 2, all.minX + (all.maxX - all.minX) / 3,
                  all.minY + (all.maxY - all.minY) / 3};
    }
    std::string base() const { return dir.base("L0000001"); }
    // Builds the indexes that the edits must then follow; the view's only when zoomed in.
    void prepare(bool zoomIn)
    {
        // Paints the whole sheet first. The zoomed paint, when asked for, then works with a
        // renderer that has already shown the whole sheet.
        follow(engine, fitted());
        if (zoomIn)
            follow(engine, zoomed);
        // The pick results are discarded. Only the picking itself matters here, because it
        // exercises the pick index over the whole sheet.
        picks(engine, fitted());
    }
    Box fitted() { return engine.DrawingExtents(); }
    void seek(int layer, const std::string& key)
    {
        engine.SetCurrentLayer(layer);
        engine.SeekEntity(key);
        // A failed ASSERT here returns only from seek. The edit that called it still runs, on
        // whatever entity is current.
        ASSERT_TRUE(engine.Found()) << key;
    }

    // One Painter holds the prepared state across every step of a case. It is replaced at the
    // start of each case.
    Painter follow;
    Box zoomed;
};

TEST_F(grvviewIncremental, EditsGiveTheRecordsPicksAndPixelsOfAFullRebuild)
{
    using Edit = std::function<void(Grvocx&)>;
    // Adds 4200 lines, 60 to a row, at a 0.2 pitch, making 70 rows. For k = 61 the line runs from
    // (0.2, 0.2) to (0.35, 0.3).
    const Edit manyLines = [](Grvocx& e) {
        e.SetCurrentLayer(plan::CBus);
        RecordBatch batch(e);
        for (int k = 0; k < 4200; ++k)
            batch.AddLine("", k % 60 * 0.2, k / 60 * 0.2, k % 60 * 0.2 + 0.15, k / 60 * 0.2 + 0.1);
        e.AddRecords(std::move(batch));
    };
    const struct {
        const char* what;
        std::vector<Edit> steps; // the indexes are used between steps
    } cases[] = {
        {"a unit inserted", {[](Grvocx& e) {
             e.SetCurrentLayer(plan::Blocks);
             e.InsertBlock("", "TI", 3.1, 4.2, 1, 1, 30, "");
         }}},
        {"a unit deleted and the deletion committed", {[this](Grvocx& e) {
             // Each lambda captures this so it can reach seek, and seek always works on the
             // fixture's engine.
             seek(plan::Blocks, "E3");
             e.DeleteEntity("E", "3");
             e.CommitDeletes();
         }}},
        {"a unit marked deleted only", {[this](Grvocx& e) {
             seek(plan::Blocks, "E4");
             e.DeleteEntity("E", "4");
         }}},
        {"a unit moved, then a network line moved and coloured",
         {[this](Grvocx& e) {
              seek(plan::Blocks, "E5");
              e.SetField("VX1", "9.75");
              e.SetField("VY1", "0.5");
          },
          [this](Grvocx& e) {
              seek(plan::CBus, "E1");
              e.SetField("VX2", "11");
              e.SetField("COLOR", "1");
          }}},
        {"a line given another id, and an older text taking a new one",
         {[this](Grvocx& e) {
              seek(plan::CBus, "E1");
              e.SetField("ID", "NET9");
          },
          [this](Grvocx& e) {
              seek(plan::Labels, "E2");
              e.SetField("ID", "99");
          }}},
        {"a room drawn from lines, closed, grown and measured",
         {[](Grvocx& e) {
              e.SetCurrentLayer(plan::Rooms);
              std::string id = "R1";
              const double pts[][2] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
              for (int k = 0; k < 4; ++k)
                  e.AddLine(id, pts[k][0], pts[k][1], pts[(k + 1) % 4][0], pts[(k + 1) % 4][1]);
          },
          [](Grvocx& e) {
              e.SetCurrentLayer(plan::Rooms);
              std::string id = "R1";
              e.ClosePolygon(id);
          },
          [](Grvocx& e) {
              e.SetCurrentLayer(plan::Rooms);
              e.AddPolygonVertex("R1", 1, 0.5, 3);
              e.AddPolygonVertex("R1", 2, 0, 0);
          }}},
        {"a room deleted", {[this](Grvocx& e) {
             seek(plan::Rooms, "E1");
             const std::string id = e.GetEntityId();
             e.DeleteEntity("E", id);
             e.CommitDeletes();
         }}},
        {"a segment taken back by record number, as the cut line does",
         {[](Grvocx& e) {
              e.SetCurrentLayer(plan::CBus);
              e.AddLine("TEMP", 0, 0, 4, 4);
              e.AddLine("TEMP", 4, 4, 8, 0);
          },
          [](Grvocx& e) {
              e.SetCurrentLayer(plan::CBus);
              // Removes the layer's last record and commits, then draws a new segment under the
              // same id.
              e.GoToRecord(e.LastRecordNumber());
              e.DeleteRecord();
              e.CommitDeletes();
              e.AddLine("TEMP", 4, 4, 6, 7);
          }}},
        {"a line drawn and taken back again and again under one id", {[](Grvocx& e) {
             e.SetCurrentLayer(plan::CBus);
             // Adds, deletes and commits under the one id 30 times. Only the final line at 192
             // survives.
             for (int i = 0; i < 30; ++i) {
                 e.AddLine("TEMP", i, 0, i + 1, 2);
                 e.DeleteEntity("E", "TEMP");
                 e.CommitDeletes();
             }
             e.AddLine("TEMP", 3, 3, 7, 1);
         }}},
        {"deletions, the table packed between them, then an insert",
         {[this](Grvocx& e) {
              seek(plan::Labels, "E1");
              e.DeleteEntity("E", "1");
              e.CommitDeletes();
          },
          [](Grvocx& e) { (void)e.layer(plan::Labels)->records(); },
          [this](Grvocx& e) {
              seek(plan::Labels, "E3");
              e.DeleteEntity("E", "3");
              e.CommitDeletes();
              e.AddText("", 2, 2, "L", 0.5, 1, 0, "new");
          }}},
        {"units, their DIP texts, lines and labels added as one batch", {[](Grvocx& e) {
             e.SetCurrentLayer(plan::Blocks);
             RecordBatch batch(e);
             for (int k = 0; k < 4; ++k) {
                 const size_t unit = batch.InsertBlock("", "TI", 2 + 2.5 * k, 3, 1, 1, 0, "");
                 // Sets the text on the second record of the inserted unit's entity.
                 batch.entity(unit)[1].set(Field::Text, "10101" + std::to_string(k));
                 batch.InsertBlock(" W" + std::to_string(k), "SchedaValvole", 2 + 2.5 * k, 3, 1, 1, 0, "");
                 batch.AddLine("", 1.9 + 2.5 * k, 2.7, 1.9 + 2.5 * k, 2);
                 batch.AddText("", 2.3 + 2.5 * k, 2.1, "L", 0.15, 1, 0, "ID: " + std::to_string(k));
             }
             e.AddRecords(std::move(batch));
         }}},
        {"a batch larger than the edits the view follows one by one", {manyLines}},
        {"a line deleted while the index of a layer grown large is built aside",
         {manyLines,
          [this](Grvocx& e) {
              seek(plan::CBus, "E1");
              e.DeleteEntity("E", e.GetEntityId());
              e.CommitDeletes();
              e.AddLine("", 1, 1, 5, 4);
          }}},
        {"the block library loaded again", {[](Grvocx& e) {
             e.SetCurrentLayer(plan::Blocks);
             e.LoadDrawing(blockLibrary());
         }}},
    };
    // Every case runs twice. With true, the indexes are built while zoomed before the edits. With
    // false, the view shows only the whole sheet until the final paints.
    for (const bool zoomIn : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (zoomIn ? "" : ", the sheet shown whole until then"));
            // Rebuilds the sheet and the zoom window from nothing, so no records or indexes carry
            // over from the previous case.
            TearDown();
            engine.NewDrawing();
            SetUp();
            // A new Painter drops the renderer state the previous case built.
            follow = Painter{};
            prepare(zoomIn);
            for (const auto& step : c.steps) {
                step(engine);
                // Painting and picking again after every step means each following step edits a
                // sheet whose indexes have just been used.
                prepare(zoomIn);
            }
            const Box window = fitted();
            // Both pictures come from the renderer that followed the edits, so they show whatever
            // it kept.
            const QImage fittedPicture = follow(engine, window), zoomedPicture = follow(engine, zoomed);
            const auto picked = picks(engine, window);
            // Writes the edits, so the second engine reads them from the files.
            engine.Flush();

            Grvocx fresh;
            bindSampleSheet(fresh, base());
            usePens(fresh);
            for (int layer : kLayers)
                EXPECT_EQ(engine.layer(layer)->records(), fresh.layer(layer)->records()) << "layer " << layer;
            // The extents kept between edits are those of the records as they are now.
            const Box kept = engine.DrawingExtents(), read = fresh.DrawingExtents();
            // The four bounds are compared exactly, as one tuple.
            EXPECT_EQ(std::tie(kept.minX, kept.minY, kept.maxX, kept.maxY),
                      std::tie(read.minX, read.minY, read.maxX, read.maxY));
            // A new Painter, and the temporary one on the next line, start with no prepared state.
            // The fresh engine's pictures are therefore built from scratch.
            Painter scratch;
            EXPECT_EQ(fittedPicture, scratch(fresh, window));
            EXPECT_EQ(zoomedPicture, Painter{}(fresh, zoomed));
            // Picks on the fresh engine use the same 2500-point lattice, so the lists must match
            // position by position.
            EXPECT_EQ(picked, picks(fresh, window));
        }
}

} // namespace
} // namespace grvocx::view::test
