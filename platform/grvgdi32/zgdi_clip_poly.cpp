// Clipping polygons to the box: each edge is split where it crosses the box's sides, its parts
// outside moved onto the sides, so that the clipped outline runs along the box where the
// polygon leaves it.
#include "grvgdi32/zgdi.h"

#include "grvgdi32/device_units.h"

#include <algorithm>
#include <vector>

namespace grvgdi
{

// t is the parameter of the crossing on the line from p toward q. For example, p.y = -10, q.y = 10
// and top 0 give t = 0.5. The call fails for an edge parallel to the side, or for a side that is
// not a single tile bit.
bool ZGDI::ZCalcSplitPoint(int side, const GRVGDI_POINT& p, const GRVGDI_POINT& q, GRVGDI_POINT& point,
                           double& t) const
{
    if (side == kTileAbove || side == kTileBelow) {
        const double edge = side == kTileAbove ? clip_.top : clip_.bottom;
        if (p.y == q.y)
            return false;
        t = (p.y - edge) / (p.y - q.y);
        point = {(1 - t) * p.x + t * q.x, edge};
    } else if (side == kTileRight || side == kTileLeft) {
        const double edge = side == kTileRight ? clip_.right : clip_.left;
        if (p.x == q.x)
            return false;
        t = (p.x - edge) / (p.x - q.x);
        point = {edge, (1 - t) * p.y + t * q.y};
    } else {
        return false;
    }
    // The crossing lies on the side's line but may be beyond the box along it. The switch snaps it
    // onto the box, so a crossing past a corner becomes that corner.
    const int code = ZTileCode(point.x, point.y);
    if (ZIsDiagCode(code))
        return false;
    switch (code) {
    case kTileAbove:
        point.y = clip_.top;
        break;
    case kTileBelow:
        point.y = clip_.bottom;
        break;
    case kTileRight:
        point.x = clip_.right;
        break;
    case kTileLeft:
        point.x = clip_.left;
        break;
    default:
        break;
    }
    return true;
}

// The edge's points are the ends not in a corner tile, each projected onto the box, plus the
// crossing of each side that exactly one end lies beyond. That is at most 2 + 4 = 6 points, all
// sorted by their parameter along the edge.
int ZGDI::ZSplitEdge(const GRVGDI_POINT& p, const GRVGDI_POINT& q, GRVGDI_POINT* out) const
{
    const int cp = ZTileCode(p.x, p.y), cq = ZTileCode(q.x, q.y);
    // Both ends in the same corner tile: the edge adds nothing to the outline.
    if (ZIsDiagCode(cp & cq))
        return 0;
    double params[6];
    int n = 0;
    auto onSide = [this](GRVGDI_POINT v, int code) {
        if (code & kTileAbove)
            v.y = clip_.top;
        else if (code & kTileBelow)
            v.y = clip_.bottom;
        if (code & kTileRight)
            v.x = clip_.right;
        else if (code & kTileLeft)
            v.x = clip_.left;
        return v;
    };
    if (!ZIsDiagCode(cp)) {
        out[n] = onSide(p, cp);
        params[n++] = 0;
    }
    if (!ZIsDiagCode(cq)) {
        out[n] = onSide(q, cq);
        params[n++] = 1;
    }
    if ((cp | cq) == 0)
        return n;
    // This keeps the bits set in only one end's code. Those are the sides the edge actually
    // crosses, so their crossings fall between its ends.
    const int sides = (cp | cq) ^ (cp & cq);
    for (int side : {kTileAbove, kTileBelow, kTileRight, kTileLeft}) {
        GRVGDI_POINT split;
        double t = 0;
        if (!(sides & side) || !ZCalcSplitPoint(side, p, q, split, t))
            continue;
        // Insertion sort: the split point goes before every point with a larger parameter, keeping
        // the output in order along the edge.
        int at = n;
        while (at > 0 && params[at - 1] > t)
            --at;
        for (int i = n; i > at; --i) {
            out[i] = out[i - 1];
            params[i] = params[i - 1];
        }
        out[at] = split;
        params[at] = t;
        ++n;
    }
    return n;
}

// Each edge runs from one point to the next, and the last edge closes back to the first point.
DevicePoint* ZGDI::ZClipPoly(const GRVGDI_POINT* points, int32_t& count) const
{
    std::vector<DevicePoint> out;
    if (points && count >= 1) {
        out.reserve(100);
        for (int32_t j = 1; j <= count; ++j) {
            const GRVGDI_POINT& from = points[j - 1];
            const GRVGDI_POINT& to = points[j == count ? 0 : j];
            GRVGDI_POINT split[6];
            const int k = ZSplitEdge(from, to, split);
            // The last point of each edge is left out. When that point is the projected end, the
            // next edge starts with the same point, so it is not repeated.
            for (int i = 0; i + 1 < k; ++i)
                out.push_back({toDeviceUnit(split[i].x), toDeviceUnit(split[i].y)});
        }
    }
    count = static_cast<int32_t>(out.size());
    // At least one element is allocated even when count becomes 0, so the caller always receives
    // an array to pass to ZFreeVtxs.
    auto* result = new DevicePoint[out.size() > 0 ? out.size() : 1];
    std::copy(out.begin(), out.end(), result);
    return result;
}

// Must receive arrays from ZClipPoly, which allocates them with new[].
void ZGDI::ZFreeVtxs(DevicePoint* points)
{
    delete[] points;
}

} // namespace grvgdi
