// What the renderer paints, probed pixel by pixel: the drawing is 100 x 100 units in a
// 200 x 200 picture (two pixels a unit, y up), so (x, y) in units is pixel (2x, 200 - 2y).
#include "view_support.h"

#include "grvocx/tests/nested_blocks.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace grvocx::view::test
{
namespace
{

const Box kWindow{0, 0, 100, 100};

// Rounds to the nearest pixel and flips y. For example, px(50, 55) is pixel (100, 90), ten pixels
// above the line at y = 50.
QPoint px(double x, double y)
{
    return {static_cast<int>(std::lround(2 * x)), static_cast<int>(std::lround(200 - 2 * y))};
}

// Each channel may be off by less than 40, which lets antialiased or blended pixels still count as
// the pen's colour.
bool near(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 && std::abs(qBlue(c) - b) < 40;
}

// Colour changes along a row of pixels between two x values.
int changesAlong(const QImage& image, int y, int x1, int x2)
{
    // Counts flips between white and any ink, not between colours. Two inks of different colours
    // that touch count as no change.
    int changes = 0;
    for (int x = x1 + 1; x <= x2; ++x)
        changes += isWhite(image.pixel(x, y)) != isWhite(image.pixel(x - 1, y));
    return changes;
}

// Each test starts with layer 1 open and its default pen set to colour 1 with style 1. The render
// tests read that as solid red.
class grvviewRender : public EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(1, "lines");
        engine.SetLayerPen("0", 1, 1); // red, solid
    }
    // Paints only layer 1, over the 100 by 100 window, into a 200 by 200 picture, with the given
    // options.
    QImage picture(const RenderOptions& o = {}) { return paint(engine, {1}, kWindow, {200, 200}, o); }
    std::string writeDxf(const std::string& name, const std::string& text)
    {
        const std::string path = (dir.path() / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(path) << text;
        return path;
    }
};

// The line from x = 10 to x = 90 at y = 50 should ink pixels 20 to 180 along row 100, and nothing
// else.
TEST_F(grvviewRender, ALineIsPaintedInItsPenWhereTheTransformPutsIt)
{
    engine.AddLine("L1", 10, 50, 90, 50);
    const QImage image = picture();
    EXPECT_TRUE(near(image.pixel(px(50, 50)), 255, 0, 0));
    EXPECT_TRUE(isWhite(image.pixel(px(50, 55))));
    EXPECT_TRUE(isWhite(image.pixel(px(5, 50)))); // before its start
    const QRect bounds = inkBounds(image);
    EXPECT_NEAR(bounds.left(), 20, 1);
    EXPECT_NEAR(bounds.right(), 180, 1);
}

TEST_F(grvviewRender, HiddenNamedLayersAreNotPainted)
{
    // SetField sets the layer of the record just added. L1 at y = 50 is therefore on Cables, and
    // L2 at y = 20 is not.
    engine.AddLine("L1", 10, 50, 90, 50);
    engine.SetField("LAYER", "Cables");
    engine.AddLine("L2", 10, 20, 90, 20);
    const struct {
        const char* what;
        const char* hide;
        bool cables, others;
    } cases[] = {{"all shown", "", true, true},
                 {"the named layer of a record, case ignored", "CABLES", false, true},
                 {"the drawing layer by its display name", "Lines", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name leaves everything shown. Otherwise the layer is hidden for this case and
        // shown again right after it, so each case starts with every layer visible.
        if (*c.hide)
            engine.ShowNamedLayer(c.hide, 0);
        const QImage image = picture();
        EXPECT_EQ(!isWhite(image.pixel(px(50, 50))), c.cables);
        EXPECT_EQ(!isWhite(image.pixel(px(50, 20))), c.others);
        if (*c.hide)
            engine.ShowNamedLayer(c.hide, 1);
    }
}

// Records of two named layers taking turns: each gets its own layer's pen and visibility,
// not those of the record before it.
TEST_F(grvviewRender, NamedLayersTakingTurnsKeepTheirOwnPensAndVisibility)
{
    // Two named layers with their own pens, colour 1 and colour 3. Each record below is put on one
    // of them in turn by SetField, right after it is added.
    engine.SetLayerPen("Red", 1, 1);
    engine.SetLayerPen("Green", 3, 1);
    const double ys[] = {80, 60, 40, 20};
    for (int k = 0; k < 4; ++k) {
        engine.AddLine("L" + std::to_string(k), 10, ys[k], 90, ys[k]);
        engine.SetField("LAYER", k % 2 ? "Green" : "Red");
    }
    // Only Green is switched. The Red records at k = 0 and k = 2 must stay red either way,
    // whatever the record before them was.
    for (const bool greenShown : {true, false}) {
        SCOPED_TRACE(greenShown);
        engine.ShowNamedLayer("Green", greenShown);
        const QImage image = picture();
        for (int k = 0; k < 4; ++k) {
            const QRgb c = image.pixel(px(50, ys[k]));
            if (k % 2 == 0)
                EXPECT_TRUE(near(c, 255, 0, 0)) << k;
            else
                EXPECT_TRUE(greenShown ? near(c, 0, 255, 0) : isWhite(c)) << k;
        }
    }
}

TEST_F(grvviewRender, LineStylesOfThePen)
{
    engine.AddLine("L1", 0, 50, 100, 50);
    const struct {
        int style;
        int minChanges, maxChanges;
    } cases[] = {{1, 0, 0}, {1002, 10, 100}, {0, 10, 200}, {2, 10, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        engine.SetLayerPen("0", 1, c.style);
        // Row 100 is the line at y = 50. The count runs from pixel 5 to pixel 195, which keeps off
        // the line's ends at the picture's edges.
        const int changes = changesAlong(picture(), 100, 5, 195);
        EXPECT_GE(changes, c.minChanges);
        EXPECT_LE(changes, c.maxChanges);
    }
}

TEST_F(grvviewRender, TextsSitOnTheirPointByJustification)
{
    // A 10-unit text at (50, 50), pixel (100, 100): which point of its ink lies there.
    using Anchor = std::function<QPoint(const QRect&)>;
    // Each case names the corner or centre of the ink box that must land on pixel (100, 100), the
    // text's point, within 3 pixels. A text turned by 90 degrees runs upwards with its baseline on
    // the right, so its start is the ink's bottom right.
    const struct {
        const char* just;
        double angle;
        Anchor anchor;
    } cases[] = {
        {"L", 0, [](const QRect& r) { return r.bottomLeft(); }},
        {"R", 0, [](const QRect& r) { return r.bottomRight(); }},
        {"CM", 0, [](const QRect& r) { return r.center(); }},
        {"LU", 0, [](const QRect& r) { return r.topLeft(); }},
        {"L", 90, [](const QRect& r) { return r.bottomRight(); }}, // runs upwards
    };
    // On a printer's or a picture's engine the texts take another way to the device.
    for (bool recorded : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.just) + " " + std::to_string(c.angle) + (recorded ? " recorded" : ""));
            // A new drawing for each case, so only this one text is on layer 1.
            engine.NewDrawing();
            openLayer(1, "texts");
            engine.SetLayerPen("0", 1, 1);
            engine.AddText("", 50, 50, c.just, 10, 1, c.angle, "HHHH");
            const QRect ink = inkBounds(paint(engine, {1}, kWindow, {200, 200}, {}, recorded));
            ASSERT_FALSE(ink.isEmpty());
            const QPoint at = c.anchor(ink);
            EXPECT_NEAR(at.x(), 100, 3)
                << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
            EXPECT_NEAR(at.y(), 100, 3)
                << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
            // The smaller side of the ink box is the letters' height, whichever way they run. Ten
            // units at two pixels a unit is 20 pixels.
            EXPECT_NEAR(std::min(ink.width(), ink.height()), 20, 3); // the height is the cap height
        }
    }
}

TEST_F(grvviewRender, AJustifiedTextReachingIntoTheWindowIsPainted)
{
    // Texts whose point lies outside the window and whose letters run into it, by their
    // justification: on the plan's layer and on the background alike.
    const struct {
        const char* just;
        int dxfAlign72, dxfAlign73;
        Point at;
        // A pixel rectangle inside the picture that the text's letters must reach. For "R" at
        // (104, 50), the point lies at pixel (208, 100), past the right edge, and the letters must
        // show between x 150 and 200.
        QRect inkWithin; // pixels
    } cases[] = {
        {"R", 2, 0, {104, 50}, {150, 80, 50, 40}}, // running left from past the right edge
        {"C", 1, 0, {-8, 20}, {0, 140, 50, 40}},   // centred on a point past the left edge
        {"LU", 0, 3, {20, 104}, {20, 0, 60, 30}},  // hanging from a point over the top
        {"LM", 0, 2, {40, -2}, {60, 170, 80, 30}}, // its middle just under the bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.just);
        engine.NewDrawing();
        openLayer(1, "texts");
        engine.SetLayerPen("0", 1, 1);
        engine.AddText("", c.at.x, c.at.y, c.just, 8, 1, 0, "HHHHHH");
        // More than 20 inked pixels inside the rectangle count as the text having been painted,
        // even though its point is off the window.
        EXPECT_GT(ink(picture(), c.inkWithin), 20) << "on the layer";

        engine.NewDrawing();
        openLayer(1, "empty");
        // The same text as a DXF TEXT entity. Group 72 is the horizontal alignment and 73 the
        // vertical one. The point goes in 11/21, which DXF uses for any alignment other than left
        // on the baseline, while 10/20 is left at the origin.
        const std::string dxf =
            "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n8\n1\nHHHHHH\n72\n" +
            std::to_string(c.dxfAlign72) + "\n73\n" + std::to_string(c.dxfAlign73) + "\n11\n" +
            std::to_string(c.at.x) + "\n21\n" + std::to_string(c.at.y) + "\n0\nENDSEC\n0\nEOF\n";
        // The text drawing is attached as the background named BackDwg, while layer 1 is left
        // empty. Any ink can only come from the background.
        engine.AttachReferenceDrawing("", writeDxf("text.dxf", dxf), "BackDwg", 5);
        EXPECT_GT(ink(picture(), c.inkWithin), 20) << "on the background";
    }
}

TEST_F(grvviewRender, ABlockInsertShowsItsSymbolAndItsAttribute)
{
    openBlocksLayer(20);
    engine.SetLayerPen("0", 3, 1);
    // The block TI is inserted at (50, 50) on layer 20. The record reached through the insert's id
    // must hold "000000" as DESCR and give the attribute's point in VX1 and VY1.
    engine.InsertBlock("", "TI", 50, 50, 1, 1, 0, "");
    const std::string id = engine.GetEntityId();
    engine.SeekEntity("E" + id);
    engine.NextRecord(1);
    ASSERT_EQ(engine.GetField("DESCR"), "000000");
    const Point attribute{std::stod(engine.GetField("VX1")), std::stod(engine.GetField("VY1"))};
    const Box window{49, 49, 51, 51}; // 100 pixels a unit: the 0.15 high DIP text is readable
    // The two pictures differ only by the TEXT set in between. The pixels that differ are
    // therefore the attribute text's own.
    const QImage blank = paint(engine, {20}, window);
    engine.SetField("TEXT", "888888");
    const QImage filled = paint(engine, {20}, window);
    EXPECT_GT(ink(blank, blank.rect()), 200); // the symbol
    QRect added;
    // Joins every pixel that changed into one bounding rectangle.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (blank.pixel(x, y) != filled.pixel(x, y))
                added = added.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(added.isEmpty());
    // The DIP text shows at its attribute's point.
    const QPointF at((attribute.x - 49) * 100, (51 - attribute.y) * 100);
    // Allows 20 pixels, 0.2 units, of slack around the changed area, since the text's ink starts
    // away from its point by its justification.
    EXPECT_TRUE(added.adjusted(-20, -20, 20, 20).contains(at.toPoint()))
        << added.x() << "," << added.y() << " " << added.width() << "x" << added.height() << " vs " << at.x()
        << "," << at.y();
    // The centre of the changed area may fall between the strokes of the letters, so white passes
    // there too. Any ink found there must be green.
    EXPECT_TRUE(near(filled.pixel(added.center()), 0, 255, 0) || isWhite(filled.pixel(added.center())));
}

TEST_F(grvviewRender, NestedBlocksTurnWithTheirInsert)
{
    // OUTER holds INNER at (0, 5); INNER is a line from (0, 0) to (10, 0). OUTER at (50, 50)
    // turned by 90 degrees puts the line from (45, 50) to (45, 60).
    const std::string dxf = "0\nSECTION\n2\nBLOCKS\n"
                            "0\nBLOCK\n8\n0\n2\nINNER\n70\n0\n10\n0\n20\n0\n"
                            "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDBLK\n"
                            "0\nBLOCK\n8\n0\n2\nOUTER\n70\n0\n10\n0\n20\n0\n"
                            "0\nINSERT\n8\n0\n2\nINNER\n10\n0\n20\n5\n0\nENDBLK\n0\nENDSEC\n"
                            "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nOUTER\n10\n50\n20\n50\n50\n90\n"
                            "0\nENDSEC\n0\nEOF\n";
    engine.LoadDrawing(writeDxf("nested.dxf", dxf));
    // In pixels the line from (45, 50) to (45, 60) is column 90, from row 100 up to row 80. Ink
    // elsewhere would mean the inner insert did not turn with the outer one.
    const QRect bounds = inkBounds(picture());
    EXPECT_NEAR(bounds.left(), 90, 1);
    EXPECT_NEAR(bounds.right(), 90, 1);
    EXPECT_NEAR(bounds.top(), 80, 1);
    EXPECT_NEAR(bounds.bottom(), 100, 1);
}

// Inserts of two blocks taking turns: each draws its own block, and is found where its own
// block reaches when zoomed in.
TEST_F(grvviewRender, InsertsOfBlocksTakingTurnsDrawTheirOwnBlocks)
{
    // H is a line from (0, 0) to (10, 0), V one from (0, 0) to (0, 10).
    const std::string dxf = "0\nSECTION\n2\nBLOCKS\n"
                            "0\nBLOCK\n8\n0\n2\nH\n70\n0\n10\n0\n20\n0\n"
                            "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDBLK\n"
                            "0\nBLOCK\n8\n0\n2\nV\n70\n0\n10\n0\n20\n0\n"
                            "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0\n21\n10\n0\nENDBLK\n0\nENDSEC\n"
                            "0\nSECTION\n2\nENTITIES\n"
                            "0\nINSERT\n8\n0\n2\nH\n10\n10\n20\n80\n"
                            "0\nINSERT\n8\n0\n2\nV\n10\n40\n20\n70\n"
                            "0\nINSERT\n8\n0\n2\nH\n10\n60\n20\n80\n"
                            "0\nENDSEC\n0\nEOF\n";
    engine.LoadDrawing(writeDxf("turns.dxf", dxf));
    // H at (10, 80) inks (15, 80), and V at (40, 70) inks (40, 75). (45, 70) must stay white,
    // because it would be inked if the second insert drew H instead of V. The third insert, H at
    // (60, 80), inks (65, 80).
    const QImage image = picture();
    EXPECT_FALSE(isWhite(image.pixel(px(15, 80))));
    EXPECT_FALSE(isWhite(image.pixel(px(40, 75))));
    EXPECT_TRUE(isWhite(image.pixel(px(45, 70))));
    EXPECT_FALSE(isWhite(image.pixel(px(65, 80))));
    // A 4 by 4 unit window that holds only the upper end of V, from (40, 76) to (40, 80). It must
    // show ink when zoomed in this far.
    const QImage zoomed = paint(engine, {1}, Box{38, 76, 42, 80}, {200, 200});
    EXPECT_GT(ink(zoomed, zoomed.rect()), 0); // the top of V
}

TEST_F(grvviewRender, ArcsCirclesAndPolygons)
{
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n"
                            "0\nARC\n8\n0\n10\n50\n20\n50\n40\n20\n50\n0\n51\n90\n"
                            "0\nCIRCLE\n8\n0\n10\n20\n20\n20\n40\n5\n"
                            "0\nENDSEC\n0\nEOF\n";
    // An arc of radius 20 about (50, 50) from 0 to 90 degrees, running from (70, 50) to (50, 70),
    // and a circle of radius 5 about (20, 20).
    engine.LoadDrawing(writeDxf("shapes.dxf", dxf));
    std::string id;
    const Point room[] = {{60, 10}, {90, 10}, {90, 30}, {60, 30}};
    // Each side of the room passes the id of the side before it, empty for the first one. The last
    // id is then used to close the four sides.
    for (int k = 0; k < 4; ++k) {
        engine.AddLine(id, room[k].x, room[k].y, room[(k + 1) % 4].x, room[(k + 1) % 4].y);
        id = engine.GetEntityId();
    }
    engine.ClosePolygon(id);
    const QImage image = picture();
    const struct {
        const char* what;
        Point at;
        bool inked;
    } probes[] = {{"arc start", {70, 50}, true},
                  {"arc end", {50, 70}, true},
                  {"arc middle", {50 + 20 * std::sqrt(0.5), 50 + 20 * std::sqrt(0.5)}, true},
                  {"not the other side", {30, 50}, false},
                  {"not below", {50, 30}, false},
                  {"circle", {25, 20}, true},
                  {"circle centre", {20, 20}, false},
                  {"room edge", {75, 10}, true},
                  {"room inside", {75, 20}, false}};
    for (const auto& p : probes) {
        // Each probe looks at a 3 by 3 pixel box around its point, so a line one pixel off still
        // counts.
        const QRect box(px(p.at.x, p.at.y) - QPoint(1, 1), QSize(3, 3));
        EXPECT_EQ(ink(image, box) > 0, p.inked) << p.what;
    }
}

TEST_F(grvviewRender, CurvesOnTheScreenLieOnTheTrueCurves)
{
    // On the screen arcs and circles are drawn as chords; on paper as true curves. Small and
    // large, turned and stretched by a block's insert: each inked pixel of one lies within a
    // pixel of the other's ink.
    const std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nROUND\n10\n0\n20\n0\n"
                            "0\nARC\n8\n0\n10\n0\n20\n0\n40\n10\n50\n200\n51\n20\n"
                            "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n4\n0\nENDBLK\n0\nENDSEC\n"
                            "0\nSECTION\n2\nENTITIES\n"
                            "0\nARC\n8\n0\n10\n50\n20\n50\n40\n45\n50\n10\n51\n350\n"
                            "0\nCIRCLE\n8\n0\n10\n20\n20\n80\n40\n0.7\n"
                            "0\nCIRCLE\n8\n0\n10\n80\n20\n80\n40\n12\n"
                            "0\nINSERT\n8\n0\n2\nROUND\n10\n40\n20\n30\n41\n2\n42\n0.7\n50\n30\n"
                            "0\nENDSEC\n0\nEOF\n";
    engine.LoadDrawing(writeDxf("curves.dxf", dxf));
    RenderOptions paper;
    paper.paper = true;
    // The same drawing painted twice: once as on the screen, and once with the paper option.
    const QImage chords = picture(), curves = picture(paper);
    // Looks for ink in the 3 by 3 pixels around (x, y), ignoring neighbours outside the picture.
    auto inkNear = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.rect().contains(x + dx, y + dy) && !isWhite(image.pixel(x + dx, y + dy)))
                    return true;
        return false;
    };
    int inked = 0, astray = 0;
    for (int y = 0; y < chords.height(); ++y)
        for (int x = 0; x < chords.width(); ++x) {
            if (!isWhite(chords.pixel(x, y))) {
                ++inked;
                astray += !inkNear(curves, x, y);
            }
            // The true curve's faintest antialiased pixels may fall between two chords' pixels.
            if (qRed(curves.pixel(x, y)) < 128 || qGreen(curves.pixel(x, y)) < 128)
                astray += !inkNear(chords, x, y);
        }
    // Without enough ink, having no stray pixels would prove nothing.
    EXPECT_GT(inked, 600);
    EXPECT_EQ(astray, 0);
}

TEST_F(grvviewRender, ReferenceDrawingInItsColourAndTransientColours)
{
    const std::string back = writeDxf("back.dxf", "0\nSECTION\n2\nENTITIES\n"
                                                  "0\nLINE\n8\nWALLS\n10\n0\n20\n80\n11\n100\n21\n80\n"
                                                  "0\nENDSEC\n0\nEOF\n");
    engine.AttachReferenceDrawing("", back, "BackDwg", 5);
    engine.AddLine("L1", 10, 50, 90, 50);
    // Record L1 of layer 1 is given colour 3, green, for this paint only. The background line at y
    // = 80 keeps its blue.
    TransientColors transient{{1, {{"L1", 3}}}};
    RenderOptions o;
    o.transient = &transient;
    QImage image = picture(o);
    EXPECT_TRUE(near(image.pixel(px(50, 80)), 0, 0, 255));
    EXPECT_TRUE(near(image.pixel(px(50, 50)), 0, 255, 0));
    // Hiding by the lowercase name still hides BackDwg. The next paint has no transient colours,
    // so L1 is back in its layer's red.
    engine.ShowNamedLayer("backdwg", 0);
    image = picture();
    EXPECT_TRUE(isWhite(image.pixel(px(50, 80))));
    EXPECT_TRUE(near(image.pixel(px(50, 50)), 255, 0, 0));
}

TEST_F(grvviewRender, NestedInsertsOfABackgroundDrawingAreDrawnWithinABudget)
{
    // Ten million lines in all, every one within the nesting drawn: a redraw draws a bounded
    // part of them and ends.
    const std::string back = writeDxf("nested.dxf", grvocx::test::nestedBlocksDxf(8, 10));
    engine.AttachReferenceDrawing("", back, "BackDwg", 5);
    // The paint must end, and must have drawn at least some of the nested lines.
    const QImage image = picture();
    EXPECT_FALSE(inkBounds(image).isEmpty());
}

TEST_F(grvviewRender, ARepaintDrawsOnlyTheBackgroundInSight)
{
    // 10,000 short lines over 1000 x 1000 units, one in each 10 x 10 cell, and a block whose
    // line reaches into the window from an insertion point outside it.
    std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nLONG\n10\n0\n20\n0\n"
                      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
                      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nLONG\n10\n-60\n20\n33\n";
    // Line (i, j) runs from x = 10i + 2 to x = 10i + 8 at y = 10j + 5. The window 0..100 holds the
    // 10 by 10 lines with i, j from 0 to 9, plus the insert: 101 records at least.
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(10 * i + 2) + "\n20\n" +
                   std::to_string(10 * j + 5) + "\n11\n" + std::to_string(10 * i + 8) + "\n21\n" +
                   std::to_string(10 * j + 5) + "\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    engine.AttachReferenceDrawing("", writeDxf("grid.dxf", dxf), "BackDwg", 5);

    // The image is not filled here; paintBackground below paints the white background over it.
    QImage image(200, 200, QImage::Format_RGB32);
    engine.SetBackgroundColor(255, 255, 255);
    Renderer renderer;
    QPainter p(&image);
    renderer.paintBackground(p, engine, image.rect());
    renderer.paintReferences(p, engine, placeWindow(kWindow, 0, 0, 200, 200), {});
    p.end();
    // At least every record in the window must be painted, but fewer than 400 of the 10,001. That
    // leaves room for records near the window's edges but not for the whole grid.
    EXPECT_GE(renderer.referenceRecordsPainted(), 101u);
    EXPECT_LT(renderer.referenceRecordsPainted(), 400u) << "of 10,001";
    // (5, 55) lies on line i = 0, j = 5, which runs from (2, 55) to (8, 55). (20, 33) lies on
    // LONG's line.
    EXPECT_TRUE(near(image.pixel(px(5, 55)), 0, 0, 255)) << "a line in sight";
    EXPECT_TRUE(near(image.pixel(px(20, 33)), 0, 0, 255)) << "the block reaching in";
}

// A background of n records of one kind over 1000 x 1000 units, with lines crossing it all.
std::string denseBackground(const std::string& kind, int n)
{
    std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDOOR\n10\n0\n20\n0\n"
                      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n9\n21\n0\n"
                      "0\nARC\n8\n0\n10\n0\n20\n0\n40\n9\n50\n0\n51\n90\n"
                      "0\nATTDEF\n8\n0\n10\n1\n20\n1\n40\n3\n1\nD\n2\nTAG\n70\n0\n"
                      "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // A fixed seed makes the same background on every run. Points spread from -50 to 1050, so some
    // records lie partly outside the 1000 by 1000 drawing.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(-50, 1050), step(-20, 20);
    auto num = [](double v) { return std::to_string(v); };
    for (int i = 0; i < n; ++i) {
        const double x = at(rng), y = at(rng);
        if (kind == "LINE")
            dxf += "0\nLINE\n8\n0\n10\n" + num(x) + "\n20\n" + num(y) + "\n11\n" + num(x + step(rng)) +
                   "\n21\n" + num(y + step(rng)) + "\n";
        else if (kind == "LWPOLYLINE")
            dxf += "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n10\n" + num(x) + "\n20\n" + num(y) + "\n10\n" +
                   num(x + step(rng)) + "\n20\n" + num(y + step(rng)) + "\n10\n" + num(x + step(rng)) +
                   "\n20\n" + num(y + step(rng)) + "\n";
        else if (kind == "ARC")
            dxf += "0\nARC\n8\n0\n10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" + num(5 + i % 20) +
                   "\n50\n30\n51\n250\n";
        else if (kind == "CIRCLE")
            dxf += "0\nCIRCLE\n8\n0\n10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" + num(2 + i % 15) + "\n";
        else if (kind == "TEXT")
            dxf += "0\nTEXT\n8\n0\n10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" + num(2 + i % 5) +
                   "\n1\nRoom " + std::to_string(i) + "\n50\n" + num(i % 90) + "\n72\n" +
                   std::to_string(i % 3) + "\n11\n" + num(x) + "\n21\n" + num(y) + "\n";
        else
            dxf += "0\nINSERT\n8\n0\n66\n1\n2\nDOOR\n10\n" + num(x) + "\n20\n" + num(y) + "\n50\n" +
                   num(i % 360) + "\n0\nATTRIB\n8\n0\n10\n" + num(x) + "\n20\n" + num(y) + "\n40\n3\n1\nD" +
                   std::to_string(i) + "\n2\nTAG\n70\n0\n0\nSEQEND\n";
    }
    // Two long lines close the entities: a diagonal across the whole drawing and a nearly level
    // one at y = 500. They cross every band of the picture.
    return dxf + "0\nLINE\n8\n0\n10\n-100\n20\n-100\n11\n1100\n21\n1100\n"
                 "0\nLINE\n8\n0\n10\n-100\n20\n500\n11\n1100\n21\n503\n0\nENDSEC\n0\nEOF\n";
}

TEST_F(grvviewRender, ALargeBackgroundPaintedInBandsMatchesOnePainter)
{
    // Enough records that the picture is painted in bands of rows by several threads, of every
    // kind, reaching across the bands' edges.
    struct View {
        const char* what;
        Box window;
        QSize size;
    } views[] = {
        {"the whole drawing", {-100, -100, 1100, 1100}, {300, 300}},
        {"zoomed in", {400, 400, 500, 475}, {400, 300}},
        {"a picture taller than the window's shape", {0, 400, 1000, 600}, {200, 333}},
        {"a window partly off the drawing", {900, -200, 1300, 200}, {257, 101}},
    };
    // The same six kinds of background in turn, each with 9000 records.
    for (const std::string kind : {"LINE", "LWPOLYLINE", "ARC", "CIRCLE", "TEXT", "INSERT"}) {
        engine.AttachReferenceDrawing("", writeDxf(kind + ".dxf", denseBackground(kind, 9000)), "BackDwg", 5);
        engine.SetBackgroundColor(255, 255, 255);
        // The bands find what they paint through the index, laid out on a thread of its own.
        const ReferenceDrawing& drawing = *engine.references().at(0)->drawing;
        // Waits at most 1000 times 10 ms, about ten seconds, for the index to be laid out before
        // painting.
        for (int i = 0; i < 1000 && !drawing.indexed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(drawing.indexed());
        for (const View& v : views) {
            const ViewTransform t = placeWindow(v.window, 0, 0, v.size.width(), v.size.height());
            // Paints one view into a fresh picture and hands back how many background records it
            // painted. With oneClippedPainter set, the painter gets a clip over the whole picture.
            auto painted = [&](bool oneClippedPainter, size_t& records) {
                QImage image(v.size, QImage::Format_RGB32);
                Renderer renderer;
                QPainter p(&image);
                if (oneClippedPainter)
                    p.setClipRect(image.rect()); // a painter with a clip paints all by itself
                renderer.paintBackground(p, engine, image.rect());
                renderer.paintReferences(p, engine, t, {});
                records = renderer.referenceRecordsPainted();
                return image;
            };
            size_t inBands = 0, byOne = 0;
            const QImage bands = painted(false, inBands), one = painted(true, byOne);
            const std::string what = kind + ", " + v.what;
            // The band painting and the single painter must count the same records, so no record
            // on a band's edge may be painted twice or missed.
            EXPECT_EQ(inBands, byOne) << what << ": every record in sight counted once";
            EXPECT_GT(inBands, 10u) << what;
            // Lines are where one painter puts them to within a pixel: Qt steps a line cut at
            // the edge of a band from where it enters the band, and a line a pixel or two long
            // cut there can lose its pixel. Everything else is the same, pixel for pixel.
            auto nearby = [](const QImage& image, int x, int y, QRgb colour) {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (image.rect().contains(x + dx, y + dy) && image.pixel(x + dx, y + dy) == colour)
                            return true;
                return false;
            };
            int differing = 0, ink = 0, unmatched = 0;
            for (int y = 0; y < one.height(); ++y)
                for (int x = 0; x < one.width(); ++x) {
                    const QRgb a = bands.pixel(x, y), b = one.pixel(x, y);
                    ink += b != qRgb(255, 255, 255);
                    if (a != b) {
                        ++differing;
                        // A differing pixel is unmatched unless each picture's colour there is
                        // found within two pixels in the other picture.
                        unmatched += !nearby(one, x, y, a) || !nearby(bands, x, y, b);
                    }
                }
            // Differing pixels may be at most one in 20 of the inked pixels, and unmatched ones
            // one in 2000. With 40,000 inked pixels, that is 2000 and 20.
            EXPECT_LE(differing, ink / 20) << what << ": of " << ink << " inked";
            EXPECT_LE(unmatched, ink / 2000) << what << ": of " << ink << " inked";
        }
    }
}

// A small background of every kind the renderer draws, in several colours and styles, for
// a picture to be compared pixel for pixel with the one the renderer has always painted.
std::string mixedBackground()
{
    std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDOOR\n10\n0\n20\n0\n"
                      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n9\n21\n0\n"
                      "0\nLINE\n8\n0\n62\n3\n10\n9\n20\n0\n11\n9\n21\n2\n"
                      "0\nARC\n8\n0\n10\n0\n20\n0\n40\n9\n50\n0\n51\n90\n"
                      "0\nATTDEF\n8\n0\n10\n1\n20\n1\n40\n3\n1\nD\n2\nTAG\n70\n0\n"
                      "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // Seed 11 and a fixed order of kinds make the same 700 records on every run. This is what lets
    // the picture be compared with the stored pictures pixel for pixel.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> at(-10, 210), step(-15, 15);
    auto num = [](double v) { return std::to_string(v); };
    // Each string completes group 72 and then adds group 73. "1\n73\n2" gives a horizontal
    // alignment of 1 and a vertical alignment of 2.
    const char* justs[] = {"0\n73\n0", "1\n73\n2", "2\n73\n3", "0\n73\n1"};
    for (int i = 0; i < 700; ++i) {
        const double x = at(rng), y = at(rng);
        // Every fifth record carries its own colour, group 62, with a value from 1 to 7. The rest
        // take their layer's colour.
        const std::string colour = i % 5 == 0 ? "62\n" + std::to_string(1 + i % 7) + "\n" : "";
        // The kinds cycle by i % 9. Two of every nine records are lines, and the rest are one each
        // of polyline, arc, circle, text, solid, point and door insert.
        switch (i % 9) {
        case 0:
        case 1:
            dxf += "0\nLINE\n8\n0\n" + colour + "10\n" + num(x) + "\n20\n" + num(y) + "\n11\n" +
                   num(x + step(rng)) + "\n21\n" + num(y + step(rng)) + "\n";
            break;
        case 2:
            // Group 70 set to i % 2 makes every other polyline closed.
            dxf += "0\nLWPOLYLINE\n8\n0\n" + colour + "90\n3\n70\n" + std::to_string(i % 2) + "\n10\n" +
                   num(x) + "\n20\n" + num(y) + "\n10\n" + num(x + step(rng)) + "\n20\n" +
                   num(y + step(rng)) + "\n10\n" + num(x + step(rng)) + "\n20\n" + num(y + step(rng)) + "\n";
            break;
        case 3:
            dxf += "0\nARC\n8\n0\n" + colour + "10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" +
                   num(2 + i % 13) + "\n50\n30\n51\n250\n";
            break;
        case 4:
            dxf += "0\nCIRCLE\n8\n0\n" + colour + "10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" +
                   num(1 + i % 9) + "\n";
            break;
        case 5:
            dxf += "0\nTEXT\n8\n0\n" + colour + "10\n" + num(x) + "\n20\n" + num(y) + "\n40\n" +
                   num(1 + i % 8) + "\n1\nRoom " + std::to_string(i) + "\n50\n" + num(i % 4 * 30) + "\n72\n" +
                   justs[i / 9 % 4] + "\n11\n" + num(x) + "\n21\n" + num(y) + "\n";
            break;
        case 6:
            dxf += "0\nSOLID\n8\n0\n" + colour + "10\n" + num(x) + "\n20\n" + num(y) + "\n11\n" + num(x + 3) +
                   "\n21\n" + num(y) + "\n12\n" + num(x) + "\n22\n" + num(y + 3) + "\n13\n" + num(x + 3) +
                   "\n23\n" + num(y + 3) + "\n";
            break;
        case 7:
            dxf += "0\nPOINT\n8\n0\n" + colour + "10\n" + num(x) + "\n20\n" + num(y) + "\n";
            break;
        default:
            // Doors are stretched in x by 0.5, 1 or 1.5, and turned by i % 360 degrees. Each
            // carries an attribute one unit off its insertion point.
            dxf += "0\nINSERT\n8\n0\n" + colour + "66\n1\n2\nDOOR\n10\n" + num(x) + "\n20\n" + num(y) +
                   "\n41\n" + num(0.5 + i % 3 * 0.5) + "\n42\n1\n50\n" + num(i % 360) +
                   "\n0\nATTRIB\n8\n0\n10\n" + num(x + 1) + "\n20\n" + num(y + 1) + "\n40\n" +
                   num(2 + i % 4) + "\n1\nD" + std::to_string(i) + "\n2\nTAG\n70\n0\n0\nSEQEND\n";
        }
    }
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(grvviewRender, APictureOfEveryKindIsPaintedAsItAlwaysWas)
{
    // The background under the plan's own layer with lines, texts and a polygon in pens of
    // every style; pictures kept from the renderer as it was, compared pixel for pixel.
    engine.AttachReferenceDrawing("", writeDxf("mixed.dxf", mixedBackground()), "BackDwg", 5);
    engine.SetLayerPen("0", 1, 1);
    engine.SetLayerPen("DASHED", 2, 1000);
    engine.SetLayerPen("DOTTED", 6, 0);
    for (int i = 0; i < 40; ++i) {
        // Cycles the layer name through the three names given pens above. Lines and texts 0, 3, 6
        // and so on use DASHED, and 1, 4, 7 and so on use DOTTED.
        engine.SetLayerName(i % 3 == 0 ? "DASHED" : i % 3 == 1 ? "DOTTED" : "0");
        // Each line runs from (5i, 0) to (200 - 5i, 200), so the forty lines cross one another
        // near the picture's middle.
        engine.AddLine("", 5 * i, 0, 200 - 5 * i, 200);
        engine.AddText("", 5 * i, 100 + i, i % 2 ? "C" : "RM", 2 + i % 6, 1, i * 9, "T" + std::to_string(i));
    }
    engine.SetLayerName("0");
    std::string id;
    const Point room[] = {{70, 70}, {110, 70}, {110, 95}, {70, 95}};
    for (int k = 0; k < 4; ++k) {
        engine.AddLine(id, room[k].x, room[k].y, room[(k + 1) % 4].x, room[(k + 1) % 4].y);
        id = engine.GetEntityId();
    }
    engine.ClosePolygon(id);
    struct View {
        const char* name;
        Box window;
        QSize size;
    } views[] = {
        {"whole", {-20, -20, 220, 220}, {240, 240}},
        {"zoomed", {60, 60, 120, 105}, {320, 240}},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        // Only layer 1 is painted, with the background under it, into the size of the stored
        // picture.
        const QImage image = paint(engine, {1}, v.window, v.size);
        const std::string kept = std::string(GRVVIEW_TEST_DATA) + "/painted-" + v.name + ".png";
        const QImage expected = QImage(QString::fromStdString(kept)).convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        // A missing stored picture loads as a null image of size 0 by 0. The size check below then
        // fails, rather than the pixel loop comparing anything.
        if (expected.size() == image.size())
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    differing += image.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(expected.size(), image.size()) << kept;
        EXPECT_EQ(differing, 0) << "of " << image.width() * image.height();
        if (differing != 0 || expected.size() != image.size())
            image.save(QString::fromStdString(std::string("painted-") + v.name + "-now.png")); // for a look
    }
}

TEST_F(grvviewRender, TinyTextsBecomeBarsNotNothing)
{
    // A text 0.8 units high, 1.6 pixels, starting at (10, 50).
    engine.AddText("", 10, 50, "L", 0.8, 1, 0, "HHHHHH"); // 1.6 pixels high
    const QImage image = picture();
    // The probed box runs from pixel (20, 96) to (40, 104), around the text's first ten units.
    // More than three inked pixels there means the letters were drawn as something rather than
    // left out.
    EXPECT_GT(ink(image, QRect(px(10, 52), px(20, 48))), 3);
}

} // namespace
} // namespace grvocx::view::test
