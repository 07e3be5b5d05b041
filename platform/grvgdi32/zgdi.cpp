// Construction, clipping of segments, lines and pen moves, line types, arcs and outlines.
#include "grvgdi32/zgdi.h"

#include "grvgdi32/device_units.h"
#include "grvgdi32/periodic.h"

#include <cmath>

namespace grvgdi
{

namespace
{

// Moves each side of the box out by kClipMargin, so the clip box is slightly larger than the
// visible area.
DeviceRect widened(DeviceRect r)
{
    return {r.left - kClipMargin, r.top - kClipMargin, r.right + kClipMargin, r.bottom + kClipMargin};
}

} // namespace

// Clips to the device's clip box, widened. With no device, or when clipBox reports none, it clips
// to ±kNoClipLimit instead.
ZGDI::ZGDI(Device* device) : device_(device), dash_(device)
{
    DeviceRect box;
    if (!device || !device->clipBox(box))
        box = {-kNoClipLimit, -kNoClipLimit, kNoClipLimit, kNoClipLimit};
    clip_ = widened(box);
    font_.orientation = 0;
}

// Without a device, ZLine, ZLine2, ZMoveTo and ZLineTo return before drawing. The box is widened
// in the same way as the device's box.
ZGDI::ZGDI(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : clip_(widened({left, top, right, bottom})), dash_(nullptr)
{
}

// Only a font that ZGDI itself selected is undone, so a device whose font was never changed is
// left alone.
ZGDI::~ZGDI()
{
    if (fontSelected_ && device_)
        device_->setFont(previousFont_);
}

// The comparisons are strict, so a point exactly on a side counts as inside. A NaN coordinate
// fails every test and gets code 0, which is why ZClip checks for NaN first.
int ZGDI::ZTileCode(double x, double y) const
{
    int code = 0;
    if (y < clip_.top)
        code |= kTileAbove;
    if (y > clip_.bottom)
        code |= kTileBelow;
    if (x > clip_.right)
        code |= kTileRight;
    if (x < clip_.left)
        code |= kTileLeft;
    return code;
}

// These are the four codes that carry one vertical and one horizontal bit (1|4, 2|4, 1|8, 2|8),
// that is, the corner tiles outside the box.
bool ZGDI::ZIsDiagCode(int code)
{
    return code == 5 || code == 6 || code == 9 || code == 10;
}

void ZGDI::ZPointOnCircum(double x, double y, double rx, double ry, double angle, double& outX, double& outY)
{
    const double a = drawaddons::wrapPeriod(angle, kGdiTurn);
    outX = x + rx * std::cos(a);
    outY = y + ry * std::sin(a);
}

// The caller's coordinates are rewritten in place. An end inside the box keeps its values.
int ZGDI::ZClip(double& x1, double& y1, double& x2, double& y2) const
{
    // An end that is no number is nowhere: nothing of the segment is seen.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
        return 0;
    int c1 = ZTileCode(x1, y1);
    int c2 = ZTileCode(x2, y2);
    // Both ends lie beyond the same side, so no part of the segment can cross the box.
    if (c1 & c2)
        return 0;
    // Moves (px, py) onto each side its code names, once per side, toward (qx, qy).
    auto moveEnd = [this](double& px, double& py, double qx, double qy, int& code) {
        for (int side : {kTileAbove, kTileBelow, kTileRight, kTileLeft}) {
            if (!(code & side))
                continue;
            if (side == kTileAbove || side == kTileBelow) {
                const double edge = side == kTileAbove ? clip_.top : clip_.bottom;
                // A vertical segment keeps its x. Otherwise x slides along the segment to where it
                // meets the side's line.
                if (px != qx)
                    px = px + (qx - px) / (qy - py) * (edge - py);
                py = edge;
            } else {
                const double edge = side == kTileRight ? clip_.right : clip_.left;
                // A horizontal segment keeps its y. Otherwise y follows the segment. For example,
                // with right = 1015, the end (1e12, 500) toward (500, 500) becomes (1015, 500).
                if (py != qy) {
                    const double slope = (qx - px) / (qy - py);
                    if (slope != 0)
                        py = py + (edge - px) / slope;
                }
                px = edge;
            }
            // The code is taken again after each move. A side the moved point still lies beyond is
            // handled only if it comes later in the order above, and a code still set afterwards
            // rejects the segment.
            code = ZTileCode(px, py);
        }
    };
    if (c1) {
        moveEnd(x1, y1, x2, y2, c1);
        if (c1)
            return 0;
    }
    if (c2) {
        moveEnd(x2, y2, x1, y1, c2);
        if (c2)
            return 0;
    }
    return 1;
}

// Each visible segment is sent as a device move followed by a line, so the device pen ends at the
// clipped end.
void ZGDI::ZLine(double x1, double y1, double x2, double y2)
{
    if (!device_ || !ZClip(x1, y1, x2, y2))
        return;
    device_->moveTo({toDeviceUnit(x1), toDeviceUnit(y1)});
    device_->lineTo({toDeviceUnit(x2), toDeviceUnit(y2)});
}

// Each call starts the DashLine afresh with a MoveTo at the clipped start before drawing to the
// clipped end.
void ZGDI::ZLine2(double x1, double y1, double x2, double y2)
{
    if (!device_ || !ZClip(x1, y1, x2, y2))
        return;
    dash_.MoveTo(toDeviceUnit(x1), toDeviceUnit(y1));
    dash_.LineTo(toDeviceUnit(x2), toDeviceUnit(y2));
}

// Dispatches to whichever line routine InitLineType or ResetLineType installed last.
void ZGDI::ZLineExt(double x1, double y1, double x2, double y2)
{
    (this->*line_)(x1, y1, x2, y2);
}

namespace
{
bool isPoint(double x, double y)
{
    return !std::isnan(x) && !std::isnan(y);
}
} // namespace

// Moves are not clipped. penLost_ is shared with the dashed routines, so a NaN move affects
// whichever line-to comes next.
void ZGDI::ZMoveTo(double x, double y)
{
    penLost_ = !isPoint(x, y);
    if (device_ && !penLost_)
        device_->moveTo({toDeviceUnit(x), toDeviceUnit(y)});
}

void ZGDI::ZMoveTo2(double x, double y)
{
    penLost_ = !isPoint(x, y);
    if (!penLost_)
        dash_.MoveTo(toDeviceUnit(x), toDeviceUnit(y));
}

// A NaN target draws nothing. The next valid line-to then only moves there, so nothing is drawn
// from the NaN point. For example, MoveTo(10,10), LineTo(NaN,20), LineTo(30,20) draws no segment.
void ZGDI::ZLineTo(double x, double y)
{
    if (!isPoint(x, y)) {
        penLost_ = true;
        return;
    }
    if (device_ && penLost_)
        device_->moveTo({toDeviceUnit(x), toDeviceUnit(y)});
    else if (device_)
        device_->lineTo({toDeviceUnit(x), toDeviceUnit(y)});
    penLost_ = false;
}

void ZGDI::ZLineTo2(double x, double y)
{
    if (!isPoint(x, y)) {
        penLost_ = true;
        return;
    }
    if (penLost_)
        dash_.MoveTo(toDeviceUnit(x), toDeviceUnit(y));
    else
        dash_.LineTo(toDeviceUnit(x), toDeviceUnit(y));
    penLost_ = false;
}

void ZGDI::ZMoveToExt(double x, double y)
{
    (this->*moveTo_)(x, y);
}

void ZGDI::ZLineToExt(double x, double y)
{
    (this->*lineTo_)(x, y);
}

// lineScale_ starts at -1, so the first call always stores its type and scale.
void ZGDI::InitLineType(int16_t type, int16_t scale)
{
    const bool dashedType = type >= 1 && type <= 4;
    auto installDashed = [this] {
        line_ = &ZGDI::ZLine2;
        moveTo_ = &ZGDI::ZMoveTo2;
        lineTo_ = &ZGDI::ZLineTo2;
    };
    // For an unchanged type and scale the pattern is not rebuilt; only the routines are installed
    // again. This also reinstalls the dashed routines after ResetLineType.
    if (type == lineType_ && scale == lineScale_) {
        if (dashedType)
            installDashed();
        else
            line_ = &ZGDI::ZLine;
        return;
    }
    lineType_ = type;
    lineScale_ = scale;
    if (dashedType) {
        // GetPattern fills pattern_, which has room for eight entries, and returns how many it
        // wrote. SetPattern is then called with that count.
        patternCount_ = DashLine::GetPattern(pattern_.data(), 0, scale, type);
        dash_.SetPattern(pattern_.data(), patternCount_, scale);
        installDashed();
    } else {
        // Only the line routine changes here, so moves and line-tos keep whatever routines they
        // had before.
        line_ = &ZGDI::ZLine;
    }
}

// lineType_, lineScale_ and pattern_ are kept, so a following InitLineType with the same type and
// scale goes back to dashed without calling GetPattern.
void ZGDI::ResetLineType()
{
    line_ = &ZGDI::ZLine;
    moveTo_ = &ZGDI::ZMoveTo;
    lineTo_ = &ZGDI::ZLineTo;
}

// NaN or infinite angles draw nothing.
void ZGDI::ZArc(double x, double y, double rx, double ry, double start, double end)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    // The sweep is what is drawn: an end below the start is raised by whole turns, and more
    // than two turns only draws the same chords again, so the last turn and a bit are kept.
    double sweep = end - start;
    // Ends of opposite sign near the double limits overflow the difference to infinity. The
    // difference of their remainders lies within two turns, so it is used instead.
    if (!std::isfinite(sweep))
        sweep = std::fmod(end, kGdiTurn) - std::fmod(start, kGdiTurn);
    // Example: start 0.1 and end 0.05 give a sweep of -0.05, which becomes kGdiTurn - 0.05, about
    // 36 chords.
    if (sweep < 0) {
        sweep = std::fmod(sweep, kGdiTurn);
        if (sweep < 0)
            sweep += kGdiTurn;
    }
    // This leaves a sweep between one and two turns.
    if (sweep > 2 * kGdiTurn)
        sweep = kGdiTurn + std::fmod(sweep, kGdiTurn);
    // Far from zero an angle cannot take a step of one chord (a + step == a): the same point
    // on the circle a whole number of turns nearer does.
    if (std::abs(start) > 64 * kGdiTurn)
        start = std::fmod(start, kGdiTurn);
    end = start + sweep;
    // No more chords than the sweep holds, whatever rounding does to the angles.
    const int maxChords = static_cast<int>(std::ceil(sweep / kChordStep)) + 1;
    double px, py;
    ZPointOnCircum(x, y, rx, ry, start, px, py);
    double a = start;
    int chords = 0;
    // The loop always runs at least once, so a zero sweep still draws a single chord of no length.
    do {
        // The last step is cut short at end, so the final chord lands exactly on the end angle.
        const double next = a + kChordStep < end ? a + kChordStep : end;
        double qx, qy;
        ZPointOnCircum(x, y, rx, ry, next, qx, qy);
        // Chords go through ZLine, so arcs stay solid and clipped whatever the line type.
        ZLine(px, py, qx, qy);
        px = qx, py = qy;
        a = next;
    } while (a < end && ++chords < maxChords);
}

// Starts and ends at angle 0, the point (x + rx, y).
void ZGDI::ZEllipse(double x, double y, double rx, double ry)
{
    ZArc(x, y, rx, ry, 0, kGdiTurn);
}

// count is only read here. Each edge goes through line_, so the outline is dashed when a dashed
// type is installed.
void ZGDI::PolygonContour(const DevicePoint* points, int32_t& count)
{
    if (!points || count < 2)
        return;
    // After the open path, the last point is joined back to the first. With two points, this draws
    // the same segment there and back.
    for (int32_t i = 0; i + 1 < count; ++i)
        (this->*line_)(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    (this->*line_)(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y);
}

} // namespace grvgdi
