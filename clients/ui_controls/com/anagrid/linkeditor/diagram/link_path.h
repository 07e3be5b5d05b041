#pragma once
// The line of a link between two table windows and what a click near it hits. A link
// leaves its source table at the side facing the target, runs 10 pixels straight out,
// crosses to 10 pixels before the target and enters it straight; its ends are marked by
// arrowheads or small stubs.
#include "diagram_geometry.h"

#include <array>
#include <vector>

namespace linkdiagram
{

enum class ArrowDirection { OneWay = 0, TwoWay = 1, None = 2 };

inline constexpr int kLinkLead = 10;     // the straight piece at either end
inline constexpr int kLinkTolerance = 2; // how far from the line a click still hits it

struct LinkPath {
    Point start;            // on the source table's edge
    Point end;              // on the target table's edge
    bool rightwards = true; // false when the target lies left of the source
    // start, out of the source, into the target's lead, end.
    std::array<Point, 4> Points() const;
};

// `source` and `target` are the table windows' rectangles; `sourceY` and `targetY` the
// heights where the link meets them.
LinkPath RouteLink(const Rect& source, const Rect& target, int sourceY, int targetY);

// Whether the point lies within the tolerance of the link's three pieces, edges included.
bool HitsLink(const LinkPath& path, Point point);

// The marks drawn at both ends, as filled rectangles: an arrowhead pointing into its table
// (three vertical lines of 3, 5 and 7 pixels) or a 2 x 3 stub just outside the table edge.
std::vector<Rect> LinkEndMarks(const LinkPath& path, ArrowDirection direction);

// How many times the path is drawn, one pixel apart upwards then downwards: a selected
// link three times, a table link twice, a field link once.
std::vector<int> LinkStrokeOffsets(bool selected, bool tableLink);

// Where a link meets a table: `row` is a field row, or -1 / -2 for the source / target end
// of a table link. `listTop` and `listBottom` bound the list of fields, `captionHeight` is
// the caption with its frame, `topRow` the first row in view and `rowMiddle` the middle of
// the row's rectangle (rows scrolled out below meet the list's bottom edge).
int AnchorY(int row, int listTop, int listBottom, int captionHeight, int topRow, int rowMiddle);

} // namespace linkdiagram
