// The output port: twips to device units at a zoom, page metrics, owners and dependants.
#include "cs/printing/cs_port.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

namespace
{
// A context of 96 pixels an inch that measures nothing else.
class PortTest : public ::testing::Test
{
  protected:
    // A PDF context at 96 pixels an inch, so one inch of 1440 twips becomes 96 device units at
    // zoom 1/1.
    void SetUp() override { dc_ = uilib::CreatePdfDC(dir_.filePath("p.pdf"), 100, 100, 96); }
    void TearDown() override { uilib::DeleteDC(dc_); }
    QTemporaryDir dir_;
    HDC dc_ = 0;
};

TEST_F(PortTest, TwipsBecomeDeviceUnitsAtTheZoom)
{
    struct Case {
        uint16_t numerator, denominator;
        LONG twips, device;
    };
    // 1440 twips become 96 units at 1/1, 192 at 2/1 and 48 at 1/2; 15 twips are exactly one unit;
    // negatives mirror positives; and a zoom of 0/0 acts as 1/1. ToTwips must give the twips back.
    for (const Case& c : {Case{1, 1, 1440, 96}, Case{2, 1, 1440, 192}, Case{1, 2, 1440, 48},
                          Case{1, 1, 15, 1}, Case{1, 1, -1440, -96}, Case{0, 0, 1440, 96}}) {
        CSPort port(dc_, c.numerator, c.denominator);
        EXPECT_EQ(port.ToDevice({c.twips, c.twips}).x, c.device) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(port.ToDevice({c.twips, c.twips}).y, c.device);
        EXPECT_EQ(port.ToTwips({c.device, 0}).x, c.twips);
    }
}

// At zoom 3/1, INT32_MAX must stay INT32_MAX both ways instead of overflowing.
TEST_F(PortTest, TheLargestValueStaysTheLargest)
{
    CSPort port(dc_, 3, 1);
    EXPECT_EQ(port.ToDevice({INT32_MAX, 0}).x, INT32_MAX);
    EXPECT_EQ(port.ToTwips({0, INT32_MAX}).y, INT32_MAX);
}

// Without a context the page is 1440 twips, one inch, square, with no offset.
TEST(Port, WithoutAContextThePageIsAnInch)
{
    CSPort port;
    EXPECT_EQ(port.PhysicalPageSize().x, 1440);
    EXPECT_EQ(port.PrintableSize().y, 1440);
    EXPECT_EQ(port.PrintableOffset().x, 0);
    EXPECT_TRUE(port.SelectFont(nullptr, 0)) << "no font: the stock font, nothing to fail";
}

TEST(Port, LeavesItsOwnerAndIsToldWhenAPrinterPortGoes)
{
    CSObjectWithDependencies owner;
    auto port = std::make_unique<CSPort>();
    // SetOwner registers the port as one of the owner's dependants, and destroying the port
    // removes it again.
    port->SetOwner(&owner);
    EXPECT_EQ(owner.dependants.GetSize(), 1);
    port.reset();
    EXPECT_EQ(owner.dependants.GetSize(), 0) << "a port that goes leaves its owner";

    // A view's port depends on the printer's port; the printer's goes first.
    auto printerPort = std::make_unique<CSPort>();
    printerPort->isPrinterPort = 1;
    CSPort viewPort;
    // When the printer port it belongs to is destroyed, the view port's owner becomes null.
    viewPort.SetOwner(printerPort.get());
    printerPort.reset();
    EXPECT_EQ(viewPort.owner, nullptr);
}
} // namespace
