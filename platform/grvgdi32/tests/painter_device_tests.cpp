// The QPainter device draws what the recording device records: pixel probes on a picture.
#include "grvgdi32/painter_device.h"
#include "grvgdi32/zgdi.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace grvgdi
{
namespace
{

bool dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

class PainterDeviceTest : public ::testing::Test
{
  protected:
    // The device's constructor picks up this black pen.
    PainterDeviceTest() : image(200, 100, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setPen(Qt::black);
    }
    QImage image;
    QPainter painter;
};

TEST_F(PainterDeviceTest, DashedLineHasItsDashesAndGapsInPixels)
{
    {
        // The device lives in an inner scope so its destructor flushes the lines before
        // painter.end().
        PainterDevice device(painter);
        ZGDI z(&device);
        z.InitLineType(1, 3); // dashes and gaps of 6
        z.ZLineExt(10, 50, 190, 50);
    }
    painter.end();
    // The 12-pixel period from x 10 places dashes at 10..16, 22..28, 34..40 and 46..52, with the
    // gaps between them.
    for (int x : {12, 14, 25, 37, 49})
        EXPECT_TRUE(dark(image, x, 50)) << x;
    for (int x : {19, 31, 43})
        EXPECT_FALSE(dark(image, x, 50)) << x;
}

TEST_F(PainterDeviceTest, FarAwayEndsAreClippedToThePaintersClip)
{
    painter.setClipRect(0, 0, 100, 100);
    {
        PainterDevice device(painter);
        ZGDI z(&device);
        EXPECT_EQ(z.clipBox(), (DeviceRect{-15, -15, 115, 115}));
        // The far end at 1e15 must be clipped to the box before it becomes a device unit.
        z.ZLine(20, 20, 1e15, 20);
        z.ZEllipse(50, 60, 20, 20);
    }
    painter.end();
    EXPECT_TRUE(dark(image, 90, 20));
    EXPECT_FALSE(dark(image, 150, 20));
    // The probes expect the ellipse's outline 20 pixels from 50,60 and its centre left white.
    EXPECT_TRUE(dark(image, 70, 60)); // the ellipse's right end
    EXPECT_TRUE(dark(image, 50, 40)); // its top
    EXPECT_FALSE(dark(image, 50, 60));
}

TEST_F(PainterDeviceTest, TextFillsItsBoxBelowTheReferencePoint)
{
    {
        PainterDevice device(painter);
        ZGDI z(&device);
        z.ZTextExt(0, {0, 0, 0}, 20, 20, 40, 20, 0, "HHHH", 4, "Sans Serif", 700, false, false, false, 1,
                   false, false);
    }
    painter.end();
    // The text spans 20 .. 100 across and 20 .. 60 down; nothing lands far from it.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!dark(image, x, y))
                continue;
            (x >= 14 && x <= 110 && y >= 14 && y <= 66 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace grvgdi
