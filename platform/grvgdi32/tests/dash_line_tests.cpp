// Dash patterns of the line types, and the pattern's phase across segments on the recording
// device.
#include "grvgdi32/dash_line.h"
#include "grvgdi32/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace grvgdi
{
namespace
{

using Segments = std::vector<RecordingDevice::Segment>;

// GetPattern fills at most eight lengths here, and only the n it reports are kept.
std::vector<uint32_t> pattern(int unit, int type)
{
    uint32_t lengths[8] = {};
    const uint32_t n = DashLine::GetPattern(lengths, 0, unit, type);
    return {lengths, lengths + n};
}

// Types 0 and below give no pattern. Dashes are twice the unit and dots are one pixel. Types 6 to
// 9 and 12 double the gaps of types 1 to 5: at unit 3, type 1 gives 6,6 and type 6 gives 6,12.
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
    // The path must not be empty. The result holds every segment recorded since the fixture began,
    // which is why tests clear it between paths.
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

TEST_F(DashLineTest, HorizontalLineFromPhaseZeroEndsInsideAGap)
{
    use({6, 6});
    // Pattern 6,6 from x 10: dash to 16, gap to 22, dash to 28, then 2 of the gap's 6 pixels by x
    // 30.
    EXPECT_EQ(drawn({{10, 5}, {30, 5}}), (Segments{{{10, 5}, {16, 5}, {}}, {{22, 5}, {28, 5}, {}}}));
    EXPECT_EQ(line.elementIndex(), 1);
    // The run ends inside the gap (element 1) with 6 - 2 = 4 pixels of it left.
    EXPECT_EQ(line.remaining(), 4);
}

TEST_F(DashLineTest, PhaseRunsOnAcrossLineToAndRestartsAtMoveTo)
{
    use({6, 6});
    // 20 pixels right, then 10 down: the gap begun on the first segment ends 4 pixels down.
    EXPECT_EQ(drawn({{0, 0}, {20, 0}, {20, 10}}),
              (Segments{{{0, 0}, {6, 0}, {}}, {{12, 0}, {18, 0}, {}}, {{20, 4}, {20, 10}, {}}}));
    // The last path ended exactly where a dash was complete, yet after MoveTo the new path begins
    // with a full dash of 6 and then 2 pixels of gap.
    device.segments.clear();
    EXPECT_EQ(drawn({{0, 20}, {8, 20}}), (Segments{{{0, 20}, {6, 20}, {}}}));
}

TEST_F(DashLineTest, SteepAndDiagonalLinesStepAlongTheLongerAxis)
{
    use({3, 3});
    // The line is y-major with 9 steps and 2 minor ones. At step 3, floor(3 * 2 / 9) = 0 gives
    // (0,-3); at step 6, floor(12 / 9) = 1 gives (-1,-6); the last dash runs open to the end.
    EXPECT_EQ(drawn({{0, 0}, {-2, -9}}), (Segments{{{0, 0}, {0, -3}, {}}, {{-1, -6}, {-2, -9}, {}}}));
    device.segments.clear();
    // The gap from step 3 to step 6 ends on the last pixel, so no second dash is drawn.
    EXPECT_EQ(drawn({{0, 0}, {6, 6}}), (Segments{{{0, 0}, {3, 3}, {}}}));
}

TEST_F(DashLineTest, EmptyPatternDrawsSolid)
{
    use({});
    EXPECT_EQ(drawn({{0, 0}, {50, 0}, {50, 7}}), (Segments{{{0, 0}, {50, 0}, {}}, {{50, 0}, {50, 7}, {}}}));
    // A line that never had a pattern also draws each lineTo as one solid segment.
    DashLine fresh(&device); // never given a pattern
    device.segments.clear();
    fresh.MoveTo(1, 1);
    fresh.LineTo(9, 1);
    EXPECT_EQ(device.segments, (Segments{{{1, 1}, {9, 1}, {}}}));
}

TEST_F(DashLineTest, OpaqueBackgroundStrokesTheWholeSegmentFirst)
{
    use({6, 6}, 3);
    device.background = {10, 20, 30};
    device.setPen({1, {200, 0, 0}});
    device.setBackgroundMode(BackgroundMode::Opaque);
    const Segments s = drawn({{0, 0}, {20, 0}});
    ASSERT_EQ(s.size(), 3u);
    // The whole segment is first stroked backwards with the background colour and the pattern's
    // width of 3.
    EXPECT_EQ(s[0], (RecordingDevice::Segment{{20, 0}, {0, 0}, {3, {10, 20, 30}}}));
    // The dashes come after it, in the device's own pen.
    EXPECT_EQ(s[1], (RecordingDevice::Segment{{0, 0}, {6, 0}, {1, {200, 0, 0}}}));
    EXPECT_EQ(s[2].from, (DevicePoint{12, 0}));
    // The device's pen is put back once the line is drawn.
    EXPECT_EQ(device.pen(), (DevicePen{1, {200, 0, 0}}));
}

TEST_F(DashLineTest, CopiesOwnTheirPatterns)
{
    use({2, 2});
    auto copy = std::make_unique<DashLine>(line);
    DashLine assigned(nullptr);
    assigned = *copy;
    // The copy is destroyed and the original is given a new pattern, yet the assigned line keeps
    // 2,2.
    copy.reset();
    uint32_t other[] = {5, 1};
    line.SetPattern(other, 2, 1);
    EXPECT_EQ(assigned.pattern(), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(line.pattern(), (std::vector<uint32_t>{5, 1}));
}

// The pattern walked pixel by pixel along the stepped line, as a plotter pen steps it: a dash
// drawn from where it starts to the pixel where it ends, the last dash open drawn to the end
// of the segment. One segment from phase zero, wholly in view.
Segments steppedPixelByPixel(DevicePoint from, DevicePoint to, const std::vector<uint32_t>& lengths)
{
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const bool yMajor = std::llabs(dx) < std::llabs(dy);
    const int64_t n = yMajor ? std::llabs(dy) : std::llabs(dx),
                  minor = yMajor ? std::llabs(dx) : std::llabs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    Segments out;
    DevicePoint pen = from, here = from;
    size_t index = 0;
    // The error starts at n, as in SteppedLine, and the shorter axis moves once it falls below 1.
    int64_t remaining = lengths[0], error = n, lastChange = 0;
    for (int64_t j = 1; j <= n; ++j) {
        error -= minor;
        if (error < 1) {
            (yMajor ? here.x : here.y) += yMajor ? sx : sy;
            error += n;
        }
        (yMajor ? here.y : here.x) += yMajor ? sy : sx;
        // An element of no length is never left, so the walk stays in it to the segment's end.
        // With 0,4 the first dash runs open to the end; with 5,0 one dash of 5 is drawn.
        if (remaining <= 0 || --remaining > 0)
            continue;
        index = (index + 1) % lengths.size();
        remaining = lengths[index];
        lastChange = j;
        // Reaching an odd element means a dash has just ended at this pixel; either way, the next
        // element starts at this pixel.
        if (index % 2 == 1)
            out.push_back({pen, here, {}});
        pen = here;
    }
    // The last dash is drawn to the end unless it began on the final step and so has no pixels. A
    // segment of no length still gives its first dash as a point.
    if ((lastChange != n || n == 0) && index % 2 == 0)
        out.push_back({pen, to, {}});
    return out;
}

// Segments of every slope and direction, patterns with dots and elements of no length: the
// dashes land on the pixels the stepping reaches.
TEST(DashLineInView, DashesEndOnThePixelsOfTheSteppedLine)
{
    const std::vector<uint32_t> patterns[] = {{6, 6}, {7, 3, 1, 3}, {1, 1}, {5, 0}, {0, 4}, {40, 9}};
    // Ends in every direction from the centre, including no length at all, the axes, the diagonals
    // and points next to the box's edge.
    const DevicePoint ends[] = {{500, 500}, {597, 500}, {500, 417}, {561, 561}, {455, 545}, {900, 507},
                                {507, 900}, {101, 487}, {513, 101}, {858, 129}, {497, 998}, {999, 501}};
    const DevicePoint from{500, 500};
    for (const auto& lengths : patterns) {
        for (const DevicePoint to : ends) {
            RecordingDevice device;
            DashLine line(&device);
            line.SetPattern(lengths.data(), static_cast<uint32_t>(lengths.size()), 1);
            line.MoveTo(from.x, from.y);
            line.LineTo(to.x, to.y);
            EXPECT_EQ(device.segments, steppedPixelByPixel(from, to, lengths))
                << lengths[0] << "," << lengths[1] << " to " << to.x << "," << to.y;
        }
    }
}

// Whether any part of the segment lies inside the box (edges included).
bool crosses(const RecordingDevice::Segment& s, const DeviceRect& box)
{
    // This is Liang–Barsky: the range of t in [0, 1] is narrowed by each side, and a side parallel
    // to the segment rejects it when it lies outside.
    double t0 = 0, t1 = 1;
    const double dx = double(s.to.x) - s.from.x, dy = double(s.to.y) - s.from.y;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {double(s.from.x) - box.left, double(box.right) - s.from.x, double(s.from.y) - box.top,
                        double(box.bottom) - s.from.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

Segments inView(const Segments& all, const DeviceRect& box)
{
    Segments seen;
    std::copy_if(all.begin(), all.end(), std::back_inserter(seen),
                 [&](const auto& s) { return crosses(s, box); });
    return seen;
}

// Lines far longer than the device's box: what shows in the box, the pattern's phase after the
// line and where the pen stays are what a device without limits gets from the same path.
TEST(DashLineOutOfView, DrawsWhatAnUnlimitedDeviceShowsInTheBox)
{
    const DeviceRect box{0, 0, 1000, 1000};
    struct Case {
        const char* name;
        std::vector<uint32_t> lengths;
        std::vector<DevicePoint> path;
        BackgroundMode mode = BackgroundMode::Transparent;
    } cases[] = {
        {"across, horizontal", {6, 6}, {{-100000, 500}, {100000, 500}}},
        {"across, vertical, dotted", {4, 4, 1, 4}, {{300, -77777}, {300, 88888}}},
        {"across, shallow slope", {6, 12}, {{-50000, -19500}, {52000, 21300}}},
        {"across, steep and backwards", {5, 3}, {{700, 90000}, {650, -90000}}},
        {"out and back in", {6, 6}, {{500, 500}, {80003, 500}, {500, 600}}},
        {"never in view, then in", {7, 5}, {{-90000, -5000}, {90001, -5000}, {500, 500}}},
        {"dash longer than the box", {3000, 2000}, {{-99999, 10}, {99999, 10}}},
        {"elements of no length", {0, 0}, {{-100000, 500}, {100000, 500}}},
        {"opaque background", {6, 6}, {{-100000, 400}, {100000, 400}}, BackgroundMode::Opaque},
    };
    for (const auto& c : cases) {
        // Every point of these paths lies inside this clip box, so the reference line is walked in
        // full.
        RecordingDevice unlimited(DeviceRect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
        RecordingDevice limited(box);
        DashLine reference(&unlimited), line(&limited);
        for (auto* d : {&unlimited, &limited})
            d->setBackgroundMode(c.mode);
        for (auto* l : {&reference, &line}) {
            l->SetPattern(c.lengths.data(), static_cast<uint32_t>(c.lengths.size()), 1);
            l->MoveTo(c.path[0].x, c.path[0].y);
            for (size_t i = 1; i < c.path.size(); ++i)
                l->LineTo(c.path[i].x, c.path[i].y);
        }
        EXPECT_EQ(inView(limited.segments, box), inView(unlimited.segments, box)) << c.name;
        // A line of 200,000 pixels with a 6,6 pattern has about 16,000 dashes; fewer than 1000
        // recorded calls shows that only the stretch near the box is walked.
        EXPECT_LT(limited.segments.size() + limited.moves.size(), 1000u) << c.name;
        EXPECT_EQ(line.elementIndex(), reference.elementIndex()) << c.name;
        EXPECT_EQ(line.remaining(), reference.remaining()) << c.name;
        EXPECT_EQ(limited.position(), unlimited.position()) << c.name;
    }
}

TEST(DashLineOutOfView, ALineAcrossTheWholeDeviceRangeDrawsOnlyWhatShows)
{
    RecordingDevice device(DeviceRect{0, 0, 1000, 1000});
    DashLine line(&device);
    const uint32_t lengths[] = {6, 6};
    line.SetPattern(lengths, 2, 1);
    line.MoveTo(-2000000000, 500);
    line.LineTo(2000000000, 500);
    // Dashes start 2e9 + x pixels after the line's start, a whole number of patterns (12).
    const Segments seen = inView(device.segments, {0, 0, 1000, 1000});
    ASSERT_GE(seen.size(), 80u);
    // About 83 dashes show in the box, and fewer than 100 segments are recorded for a line of 4e9
    // pixels.
    EXPECT_LT(device.segments.size(), 100u);
    for (const auto& s : seen) {
        // Dashes start on whole patterns of 12 counted from x = -2e9.
        EXPECT_EQ((int64_t{s.from.x} + 2000000000) % 12, 0) << s.from.x;
        EXPECT_EQ(s.to.x - s.from.x, 6);
    }
    // 4e9 steps: 333,333,333 patterns and 4 pixels into the next dash.
    EXPECT_EQ(line.elementIndex(), 0);
    EXPECT_EQ(line.remaining(), 2);
}

} // namespace
} // namespace grvgdi
