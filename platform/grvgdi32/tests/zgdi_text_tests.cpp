// Text placement, font sizing and the font cache of ZGDI on the recording device, whose fonts
// have simple metrics (recording_device.h): cell = height, ascent 0.8, descent 0.2, outline
// ascent 0.7 of it, every character as wide as the font's width (half the height when 0).
#include "grvgdi32/recording_device.h"
#include "grvgdi32/zgdi.h"

#include <gtest/gtest.h>

namespace grvgdi
{
namespace
{

constexpr DeviceColor kRed{255, 0, 0};

struct TextCall {
    int16_t align = 0;
    double x = 100, y = 100, height = 20, width = 10, angle = 0;
    const char* text = "ABCD";
    bool opaque = false, filled = false;
};

void draw(ZGDI& z, const TextCall& c)
{
    z.ZTextExt(c.align, kRed, c.x, c.y, c.height, c.width, c.angle, c.text, 4, "Arial", 700, true, false,
               false, 1, c.opaque, c.filled);
}

TEST(ZGDIText, AlignmentPlacesTheCellTopAboveTheBaselineAtTheHeight)
{
    struct Case {
        int16_t align;
        double angle;
        TextAlign expectAlign;
        DevicePoint at;
    } cases[] = {
        // Font sized 20 * 100 / 70 = 28 (cell); the cell's top 28 - 5.6 above y + 20.
        {0, 0, TextAlign::Left, {100, 98}},
        {1, 0, TextAlign::Center, {100, 98}},
        {2, 0, TextAlign::Right, {100, 98}},
        {7, 0, TextAlign::Left, {100, 98}},
        // Turned a quarter: the height runs along +x of the device, the cell back along -x.
        {0, 900, TextAlign::Left, {98, 100}},
    };
    for (const auto& c : cases) {
        RecordingDevice d;
        ZGDI z(&d);
        draw(z, {.align = c.align, .angle = c.angle});
        ASSERT_EQ(d.texts.size(), 1u) << c.align;
        const auto& t = d.texts[0];
        EXPECT_EQ(t.at, c.at) << c.align << " " << c.angle;
        EXPECT_EQ(t.align, c.expectAlign);
        EXPECT_EQ(t.text, "ABCD");
        EXPECT_EQ(t.color, kRed);
        EXPECT_EQ(t.font.height, 28);
        EXPECT_EQ(t.font.width, 7); // 500 * 0.001 * 28.57 * (10 / 20)
        EXPECT_EQ(t.font.escapement, static_cast<int32_t>(c.angle));
        EXPECT_EQ(t.font.weight, 700);
        EXPECT_TRUE(t.font.italic);
        EXPECT_EQ(t.font.face, "Arial");
        // Alignment, colour and background mode are given back.
        EXPECT_EQ(d.textAlign(), TextAlign::Left);
        EXPECT_EQ(d.textColor(), (DeviceColor{}));
    }
}

TEST(ZGDIText, TextsThatCannotBeShownAreNotDrawn)
{
    RecordingDevice d;
    ZGDI z(&d);
    draw(z, {.height = 20000});
    draw(z, {.width = -16001});
    draw(z, {.width = 0});
    draw(z, {.height = 0});
    draw(z, {.x = 5000});                       // wholly right of the box
    draw(z, {.align = 2, .x = 1040, .y = 100}); // right-aligned back into sight: drawn
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].align, TextAlign::Right);
}

TEST(ZGDIText, TheFontIsBuiltOnceForTheSameKey)
{
    RecordingDevice d;
    const DeviceFont before = d.font();
    {
        ZGDI z(&d);
        draw(z, {});
        const size_t built = d.fontsSelected.size();
        EXPECT_EQ(built, 2u); // the measuring font, then the text's
        draw(z, {.x = 300});
        EXPECT_EQ(d.fontsSelected.size(), built);
        draw(z, {.height = 20.00001}); // the same size to four decimals
        EXPECT_EQ(d.fontsSelected.size(), built);
        draw(z, {.height = 30});
        EXPECT_EQ(d.fontsSelected.size(), built + 2);
        // A whole-text width is sized anew every time, for its text.
        draw(z, {.width = -80});
        draw(z, {.width = -80});
        EXPECT_EQ(d.fontsSelected.size(), built + 6);
        EXPECT_EQ(d.texts.back().font.width, 20); // 500 * 80 / (4 * 500)
    }
    EXPECT_EQ(d.font(), before); // the device's own font is selected back
}

TEST(ZGDIText, OpaqueAndFilledTexts)
{
    RecordingDevice d;
    ZGDI z(&d);
    draw(z, {.opaque = true});
    draw(z, {.opaque = true, .filled = true});
    ASSERT_EQ(d.texts.size(), 2u);
    EXPECT_EQ(d.texts[0].background, BackgroundMode::Opaque);
    EXPECT_FALSE(d.texts[0].filled);
    EXPECT_TRUE(d.texts[1].filled);
    EXPECT_EQ(d.texts[1].background, BackgroundMode::Transparent);
    EXPECT_EQ(d.backgroundMode(), BackgroundMode::Transparent);
}

TEST(ZGDIText, ZTextIsLeftAlignedCourierNew)
{
    RecordingDevice d;
    ZGDI z(&d);
    z.ZText(kRed, 10, 10, 10, 5, 0, "abc", 3);
    ASSERT_EQ(d.texts.size(), 1u);
    EXPECT_EQ(d.texts[0].font.face, "Courier New");
    EXPECT_EQ(d.texts[0].font.weight, 400);
    EXPECT_EQ(d.texts[0].align, TextAlign::Left);
    // A length past the text's end stops at its end.
    z.ZText(kRed, 10, 10, 10, 5, 0, "ab", 40);
    EXPECT_EQ(d.texts.back().text, "ab");
}

TEST(ZGDIText, TextWidth)
{
    RecordingDevice d;
    ZGDI z(&d);
    auto width = [&](double h, double w) {
        return z.ZGetTextWidth(h, w, "ABCD", 4, "Arial", 400, false, false, false, 1);
    };
    EXPECT_EQ(width(20, -33), 33);
    // Font 1000 high, 250 wide: extent 1000 over ascent 800, times the height.
    EXPECT_DOUBLE_EQ(width(20, 10), 25);
    const size_t built = d.fontsSelected.size();
    EXPECT_DOUBLE_EQ(width(20, 10), 25);
    EXPECT_EQ(d.fontsSelected.size(), built);
    // Another height sizes the font again rather than measuring with the last one's width.
    EXPECT_DOUBLE_EQ(width(40, 20), 50);
    EXPECT_DOUBLE_EQ(width(20, 0), width(20, 1));
}

} // namespace
} // namespace grvgdi
