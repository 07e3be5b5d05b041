// What the renderer paints, probed pixel by pixel: the drawing is 100 x 100 units in a
// 200 x 200 picture (two pixels a unit, y up), so (x, y) in units is pixel (2x, 200 - 2y).
#include "view_support.h"

#include "../../tests/nested_blocks.h"

#include <fstream>
#include <functional>

namespace grvocx::view::test
{
namespace
{

const Box kWindow{0, 0, 100, 100};

QPoint px(double x, double y)
{
    return {static_cast<int>(std::lround(2 * x)), static_cast<int>(std::lround(200 - 2 * y))};
}

bool near(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 && std::abs(qBlue(c) - b) < 40;
}

// Colour changes along a row of pixels between two x values.
int changesAlong(const QImage& image, int y, int x1, int x2)
{
    int changes = 0;
    for (int x = x1 + 1; x <= x2; ++x)
        changes += isWhite(image.pixel(x, y)) != isWhite(image.pixel(x - 1, y));
    return changes;
}

class grvviewRender : public EngineTest
{
  protected:
    void SetUp() override
    {
        openLayer(1, "lines");
        engine.SetLayerPen("0", 1, 1); // red, solid
    }
    QImage picture(const RenderOptions& o = {}) { return paint(engine, {1}, kWindow, {200, 200}, o); }
    std::string writeDxf(const std::string& name, const std::string& text)
    {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path) << text;
        return path;
    }
};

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
    engine.SetLayerPen("Red", 1, 1);
    engine.SetLayerPen("Green", 3, 1);
    const double ys[] = {80, 60, 40, 20};
    for (int k = 0; k < 4; ++k) {
        engine.AddLine("L" + std::to_string(k), 10, ys[k], 90, ys[k]);
        engine.SetField("LAYER", k % 2 ? "Green" : "Red");
    }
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
        const int changes = changesAlong(picture(), 100, 5, 195);
        EXPECT_GE(changes, c.minChanges);
        EXPECT_LE(changes, c.maxChanges);
    }
}

TEST_F(grvviewRender, TextsSitOnTheirPointByJustification)
{
    // A 10-unit text at (50, 50), pixel (100, 100): which point of its ink lies there.
    using Anchor = std::function<QPoint(const QRect&)>;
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
            EXPECT_NEAR(std::min(ink.width(), ink.height()), 20, 3); // the height is the cap height
        }
    }
}

TEST_F(grvviewRender, ABlockInsertShowsItsSymbolAndItsAttribute)
{
    openBlocksLayer(20);
    engine.SetLayerPen("0", 3, 1);
    engine.InsertBlock("", "TI", 50, 50, 1, 1, 0, "");
    const std::string id = engine.GetEntityId();
    engine.SeekEntity("E" + id);
    engine.NextRecord(1);
    ASSERT_EQ(engine.GetField("DESCR"), "000000");
    const Point attribute{std::stod(engine.GetField("VX1")), std::stod(engine.GetField("VY1"))};
    const Box window{49, 49, 51, 51}; // 100 pixels a unit: the 0.15 high DIP text is readable
    const QImage blank = paint(engine, {20}, window);
    engine.SetField("TEXT", "888888");
    const QImage filled = paint(engine, {20}, window);
    EXPECT_GT(ink(blank, blank.rect()), 200); // the symbol
    QRect added;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (blank.pixel(x, y) != filled.pixel(x, y))
                added = added.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(added.isEmpty());
    // The DIP text shows at its attribute's point.
    const QPointF at((attribute.x - 49) * 100, (51 - attribute.y) * 100);
    EXPECT_TRUE(added.adjusted(-20, -20, 20, 20).contains(at.toPoint()))
        << added.x() << "," << added.y() << " " << added.width() << "x" << added.height() << " vs " << at.x()
        << "," << at.y();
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
    const QImage image = picture();
    EXPECT_FALSE(isWhite(image.pixel(px(15, 80))));
    EXPECT_FALSE(isWhite(image.pixel(px(40, 75))));
    EXPECT_TRUE(isWhite(image.pixel(px(45, 70))));
    EXPECT_FALSE(isWhite(image.pixel(px(65, 80))));
    const QImage zoomed = paint(engine, {1}, Box{38, 76, 42, 80}, {200, 200});
    EXPECT_GT(ink(zoomed, zoomed.rect()), 0); // the top of V
}

TEST_F(grvviewRender, ArcsCirclesAndPolygons)
{
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n"
                            "0\nARC\n8\n0\n10\n50\n20\n50\n40\n20\n50\n0\n51\n90\n"
                            "0\nCIRCLE\n8\n0\n10\n20\n20\n20\n40\n5\n"
                            "0\nENDSEC\n0\nEOF\n";
    engine.LoadDrawing(writeDxf("shapes.dxf", dxf));
    std::string id;
    const Point room[] = {{60, 10}, {90, 10}, {90, 30}, {60, 30}};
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
        const QRect box(px(p.at.x, p.at.y) - QPoint(1, 1), QSize(3, 3));
        EXPECT_EQ(ink(image, box) > 0, p.inked) << p.what;
    }
}

TEST_F(grvviewRender, ReferenceDrawingInItsColourAndTransientColours)
{
    const std::string back = writeDxf("back.dxf", "0\nSECTION\n2\nENTITIES\n"
                                                  "0\nLINE\n8\nWALLS\n10\n0\n20\n80\n11\n100\n21\n80\n"
                                                  "0\nENDSEC\n0\nEOF\n");
    engine.AttachReferenceDrawing("", back, "BackDwg", 5);
    engine.AddLine("L1", 10, 50, 90, 50);
    TransientColors transient{{1, {{"L1", 3}}}};
    RenderOptions o;
    o.transient = &transient;
    QImage image = picture(o);
    EXPECT_TRUE(near(image.pixel(px(50, 80)), 0, 0, 255));
    EXPECT_TRUE(near(image.pixel(px(50, 50)), 0, 255, 0));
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
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(10 * i + 2) + "\n20\n" + std::to_string(10 * j + 5) +
                   "\n11\n" + std::to_string(10 * i + 8) + "\n21\n" + std::to_string(10 * j + 5) + "\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    engine.AttachReferenceDrawing("", writeDxf("grid.dxf", dxf), "BackDwg", 5);

    QImage image(200, 200, QImage::Format_RGB32);
    engine.SetBackgroundColor(255, 255, 255);
    Renderer renderer;
    QPainter p(&image);
    renderer.paintBackground(p, engine, image.rect());
    renderer.paintReferences(p, engine, placeWindow(kWindow, 0, 0, 200, 200), {});
    p.end();
    EXPECT_GE(renderer.referenceRecordsPainted(), 101u);
    EXPECT_LT(renderer.referenceRecordsPainted(), 400u) << "of 10,001";
    EXPECT_TRUE(near(image.pixel(px(5, 55)), 0, 0, 255)) << "a line in sight";
    EXPECT_TRUE(near(image.pixel(px(20, 33)), 0, 0, 255)) << "the block reaching in";
}

TEST_F(grvviewRender, TinyTextsBecomeBarsNotNothing)
{
    engine.AddText("", 10, 50, "L", 0.8, 1, 0, "HHHHHH"); // 1.6 pixels high
    const QImage image = picture();
    EXPECT_GT(ink(image, QRect(px(10, 52), px(20, 48))), 3);
}

} // namespace
} // namespace grvocx::view::test
