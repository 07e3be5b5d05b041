// Dash patterns of the line types, and the pattern's phase across segments on the recording
// device.
#include "grvgdi32/dash_line.h"
#include "grvgdi32/recording_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace grvgdi
{
namespace
{

using Segments = std::vector<RecordingDevice::Segment>;

// Runs GetPattern into a buffer of 8, the longest pattern it returns, and keeps only the filled
// part.
std::vector<uint32_t> pattern(int unit, int type)
{
    uint32_t lengths[8] = {};
    const uint32_t n = DashLine::GetPattern(lengths, 0, unit, type);
    return {lengths, lengths + n};
}

// Types 1 and 6 give dash and gap, 2 and 7 dot and gap, and 3 to 5 and 8 to 12 follow the dash
// with one, two or three dots; a type of zero or less gives no pattern.
TEST(DashLinePattern, LineTypeTable)
{
    struct Case {
        int unit, type;
        std::vector<uint32_t> lengths;
    } cases[] = {
        {3, 0, {}},
        {3, -1, {}},
        {3, 1, {6, 6}},
        {3, 6, {6, 12}},
        {3, 2, {1, 6}},
        {3, 7, {1, 12}},
        {2, 3, {4, 4, 1, 4}},
        {2, 8, {4, 8, 1, 8}},
        {1, 4, {2, 2, 1, 2, 1, 2}},
        {1, 9, {2, 4, 1, 4, 1, 4}},
        {1, 5, {2, 2, 1, 2, 1, 2, 1, 2}},
        {1, 12, {2, 4, 1, 4, 1, 4, 1, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pattern(c.unit, c.type), c.lengths) << "type " << c.type;
}

class DashLineTest : public ::testing::Test
{
  protected:
    void use(std::vector<uint32_t> lengths, int16_t width = 1)
    {
        line.SetPattern(lengths.data(), static_cast<uint32_t>(lengths.size()), width);
    }
    // Returns every segment the device has recorded so far, not only this path's, which is why
    // tests clear device.segments between paths.
    Segments drawn(std::initializer_list<DevicePoint> path)
    {
        auto p = path.begin();
        line.MoveTo(p->x, p->y);
        for (++p; p != path.end(); ++p)
            line.LineTo(p->x, p->y);
        return device.segments;
    }
    RecordingDevice device;
    DashLine line{&device};
};

// Dash 10 to 16, gap to 22, dash to 28; the last 2 pixels use 2 of the gap's 6, leaving 4 in
// element 1.
TEST_F(DashLineTest, HorizontalLineFromPhaseZeroEndsInsideAGap)
{
    use({6, 6});
    EXPECT_EQ(drawn({{10, 5}, {30, 5}}), (Segments{{{10, 5}, {16, 5}, {}}, {{22, 5}, {28, 5}, {}}}));
    EXPECT_EQ(line.elementIndex(), 1);
    EXPECT_EQ(line.remaining(), 4);
}

TEST_F(DashLineTest, PhaseRunsOnAcrossLineToAndRestartsAtMoveTo)
{
    use({6, 6});
    // 20 pixels right, then 10 down: the gap begun on the first segment ends 4 pixels down.
    EXPECT_EQ(drawn({{0, 0}, {20, 0}, {20, 10}}),
              (Segments{{{0, 0}, {6, 0}, {}}, {{12, 0}, {18, 0}, {}}, {{20, 4}, {20, 10}, {}}}));
    // MoveTo restarts at element 0, so the next path opens with a full 6-pixel dash rather than
    // the phase the last path had reached.
    device.segments.clear();
    EXPECT_EQ(drawn({{0, 20}, {8, 20}}), (Segments{{{0, 20}, {6, 20}, {}}}));
}

TEST_F(DashLineTest, SteepAndDiagonalLinesStepAlongTheLongerAxis)
{
    // From (0,0) to (-2,-9) y is the longer axis: 9 steps, with x stepping at the 5th and 9th. For
    // (6,6) the tie goes to x, and the gap ends exactly at the end point, so nothing more is
    // drawn.
    use({3, 3});
    EXPECT_EQ(drawn({{0, 0}, {-2, -9}}), (Segments{{{0, 0}, {0, -3}, {}}, {{-1, -6}, {-2, -9}, {}}}));
    device.segments.clear();
    EXPECT_EQ(drawn({{0, 0}, {6, 6}}), (Segments{{{0, 0}, {3, 3}, {}}}));
}

TEST_F(DashLineTest, EmptyPatternDrawsSolid)
{
    // An empty pattern draws each LineTo as one solid segment, and so does a line that was never
    // given a pattern.
    use({});
    EXPECT_EQ(drawn({{0, 0}, {50, 0}, {50, 7}}), (Segments{{{0, 0}, {50, 0}, {}}, {{50, 0}, {50, 7}, {}}}));
    DashLine fresh(&device); // never given a pattern
    device.segments.clear();
    fresh.MoveTo(1, 1);
    fresh.LineTo(9, 1);
    EXPECT_EQ(device.segments, (Segments{{{1, 1}, {9, 1}, {}}}));
}

TEST_F(DashLineTest, OpaqueBackgroundStrokesTheWholeSegmentFirst)
{
    // The whole segment is first stroked from end to start in the background color at the
    // pattern's width 3. The dashes then follow in the caller's pen, which is restored afterwards.
    use({6, 6}, 3);
    device.background = {10, 20, 30};
    device.setPen({1, {200, 0, 0}});
    device.setBackgroundMode(BackgroundMode::Opaque);
    const Segments s = drawn({{0, 0}, {20, 0}});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], (RecordingDevice::Segment{{20, 0}, {0, 0}, {3, {10, 20, 30}}}));
    EXPECT_EQ(s[1], (RecordingDevice::Segment{{0, 0}, {6, 0}, {1, {200, 0, 0}}}));
    EXPECT_EQ(s[2].from, (DevicePoint{12, 0}));
    EXPECT_EQ(device.pen(), (DevicePen{1, {200, 0, 0}}));
}

TEST_F(DashLineTest, CopiesOwnTheirPatterns)
{
    // Copy construction and assignment each hold their own pattern: the assigned line keeps {2,2}
    // after its source is destroyed and after the original is given a new one.
    use({2, 2});
    auto copy = std::make_unique<DashLine>(line);
    DashLine assigned(nullptr);
    assigned = *copy;
    copy.reset();
    uint32_t other[] = {5, 1};
    line.SetPattern(other, 2, 1);
    EXPECT_EQ(assigned.pattern(), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(line.pattern(), (std::vector<uint32_t>{5, 1}));
}

} // namespace
} // namespace grvgdi
