// The grid window's five sizer cursors as the library ships them.
#include "com/library.h"
#include "uilib/resource_cursor.h"

#include <QBitmap>
#include <QImage>
#include <gtest/gtest.h>

TEST(AnagridSizerCursors, EachIsAPictureWithItsHotSpotOnTheShape)
{
    const HINSTANCE module = com::LoadModule(ANAGRID_MODULE);
    ASSERT_TRUE(module);
    const struct {
        const char* name;
        QPoint hotSpot;
    } cursors[] = {{"SplitXSizer", {16, 15}},
                   {"SplitYSizer", {15, 14}},
                   {"SplitXYSizer", {16, 15}},
                   {"CellWidthSizer", {16, 15}},
                   {"CellHeightSizer", {15, 14}}};
    for (const auto& c : cursors) {
        const auto cursor = uilib::LoadCursorResource(module, c.name);
        ASSERT_TRUE(cursor) << c.name;
        EXPECT_EQ(cursor->hotSpot(), c.hotSpot) << c.name;
        EXPECT_EQ(cursor->bitmap().size(), QSize(32, 32)) << c.name;
        // The hot spot lies on the drawn shape, or within a pixel of it (between double bars).
        const QImage mask = cursor->mask().toImage();
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near || mask.pixelIndex(c.hotSpot.x() + dx, c.hotSpot.y() + dy) == 1;
        EXPECT_TRUE(near) << c.name;
    }
    EXPECT_FALSE(uilib::LoadCursorResource(module, "NoSuchSizer"));
}
