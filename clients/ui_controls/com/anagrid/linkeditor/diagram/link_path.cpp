/*
 * Holds the pure geometry of one link. RouteLink picks the facing edges, Points expands them into
 * a four-point line, and HitsLink tests a box around each lead and a band around the middle piece.
 * LinkEndMarks and LinkStrokeOffsets give what a painter fills and how often, and AnchorY picks
 * the height where a link meets its table.
 */
#include "link_path.h"

#include "link_ends.h"

#include <algorithm>

namespace linkdiagram
{

std::array<Point, 4> LinkPath::Points() const
{
    // When the link runs leftwards the lead is negative, so the second point lies left of the
    // start.
    const int lead = rightwards ? kLinkLead : -kLinkLead;
    return {start, Point{start.x + lead, start.y}, Point{end.x - lead, end.y}, end};
}

LinkPath RouteLink(const Rect& source, const Rect& target, int sourceY, int targetY)
{
    LinkPath path;
    // A target whose left edge equals the source's counts as rightwards.
    path.rightwards = !(target.left < source.left);
    // For example, with source {0, 0, 100, 50} and a target whose left edge is 200, the link
    // starts at (100, sourceY) and ends at (200, targetY).
    path.start = {path.rightwards ? source.right : source.left, sourceY};
    path.end = {path.rightwards ? target.left : target.right, targetY};
    return path;
}

namespace
{

bool InBox(Point p, int left, int right, int y)
{
    return p.x >= left && p.x <= right && p.y >= y - kLinkTolerance && p.y <= y + kLinkTolerance;
}

long long Cross(Point a, Point b, Point p)
{
    // The sign tells which side of the line a→b the point lies on. The products are taken in long
    // long so that large coordinates cannot overflow int.
    return static_cast<long long>(b.x - a.x) * (p.y - a.y) - static_cast<long long>(b.y - a.y) * (p.x - a.x);
}

// The middle piece as the quadrilateral of its ends moved by the tolerance across it in
// both axes; a point on its border counts as inside.
bool InBand(Point a, Point b, Point p)
{
    const int t = kLinkTolerance;
    // The corners run in order around the quadrilateral. A point lies inside when no two edges see
    // it on opposite sides.
    const std::array<Point, 4> corners{Point{a.x + t, a.y - t}, Point{b.x + t, b.y - t},
                                       Point{b.x - t, b.y + t}, Point{a.x - t, a.y + t}};
    bool anyPositive = false;
    bool anyNegative = false;
    for (size_t i = 0; i < corners.size(); ++i) {
        const long long side = Cross(corners[i], corners[(i + 1) % corners.size()], p);
        anyPositive = anyPositive || side > 0;
        anyNegative = anyNegative || side < 0;
    }
    // A zero cross product counts as neither side, so points on an edge are inside.
    return !(anyPositive && anyNegative);
}

} // namespace

bool HitsLink(const LinkPath& path, Point point)
{
    const int t = kLinkTolerance;
    const int reach = kLinkLead + t;
    const Point s = path.start;
    const Point e = path.end;
    if (path.rightwards) {
        // For example, rightwards with the start at (100, 20), the start box spans x 98 to 112 and
        // y 18 to 22.
        if (InBox(point, s.x - t, s.x + reach, s.y) || InBox(point, e.x - reach, e.x + t, e.y))
            return true;
    } else {
        if (InBox(point, s.x - reach, s.x + t, s.y) || InBox(point, e.x - t, e.x + reach, e.y))
            return true;
    }
    const auto points = path.Points();
    return InBand(points[1], points[2], point);
}

namespace
{

Rect VerticalLine(int x, int y, int halfLength)
{
    // The rectangle is 1 wide and 2 * halfLength + 1 tall, so halfLengths 1, 2 and 3 give lines of
    // 3, 5 and 7 pixels.
    return {x, y - halfLength, x + 1, y + halfLength + 1};
}

// Three lines, the shortest at `tipX`, each next one a pixel further by `step`.
void Arrowhead(std::vector<Rect>& marks, int tipX, int step, int y)
{
    for (int i = 0; i < 3; ++i)
        marks.push_back(VerticalLine(tipX + i * step, y, 1 + i));
}

} // namespace

std::vector<Rect> LinkEndMarks(const LinkPath& path, ArrowDirection direction)
{
    std::vector<Rect> marks;
    const Point s = path.start;
    const Point e = path.end;
    const int out = path.rightwards ? 1 : -1; // away from the source, towards the target
    if (direction == ArrowDirection::TwoWay)
        Arrowhead(marks, s.x + out, out, s.y);
    else
        marks.push_back(path.rightwards ? Rect{s.x, s.y - 1, s.x + 2, s.y + 2}
                                        : Rect{s.x - 2, s.y - 1, s.x, s.y + 2});
    if (direction == ArrowDirection::None)
        marks.push_back(path.rightwards ? Rect{e.x - 2, e.y - 1, e.x, e.y + 2}
                                        : Rect{e.x, e.y - 1, e.x + 2, e.y + 2});
    else if (path.rightwards)
        Arrowhead(marks, e.x - 2, -1, e.y);
    else
        Arrowhead(marks, e.x, 1, e.y);
    return marks;
}

std::vector<int> LinkStrokeOffsets(bool selected, bool tableLink)
{
    if (selected)
        return {0, -1, 1};
    if (tableLink)
        return {0, -1};
    return {0};
}

int AnchorY(int row, int listTop, int listBottom, int captionHeight, int topRow, int rowMiddle)
{
    // Table-link ends sit in the caption above the list. For example, with listTop 100 and
    // captionHeight 30, the source end is at 80 and the target end at 90.
    if (row == kTableSourceRow)
        return listTop - (2 * captionHeight) / 3;
    if (row == kTableTargetRow)
        return listTop - captionHeight / 3;
    // Rows scrolled out above meet the line just above the list, and rows below the view are held
    // 2 pixels above its bottom edge.
    if (row < topRow)
        return listTop - 1;
    return std::min(rowMiddle, listBottom - 2);
}

} // namespace linkdiagram
