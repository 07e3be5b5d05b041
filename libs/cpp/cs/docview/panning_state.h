// What middle-button panning computes, apart from any window: which axes pan, how much of
// the 28 x 28 origin mark lies outside the client area, the scroll countdown of each axis
// per timer tick, and the cursor that shows the direction.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace cs
{
class PanningState
{
  public:
    static constexpr int MarkSize = 28;
    static constexpr int DeadZone = 4;
    static constexpr int TimerId = 57347;
    static constexpr int TickMs = 30;

    struct Axis {
        bool pans = false;
        double countdown = 0;
        int step = 1;
    };
    // What one tick asks of the view.
    struct Tick {
        bool scroll = false; // nothing else is meaningful without it
        int stepX = 1;       // pixels per line while scrolling
        int stepY = 1;
        int lineX = 0; // -1 left, 1 right, 0 none
        int lineY = 0; // -1 up, 1 down, 0 none
    };

    // False (and nothing set) when the document fits the client on both axes.
    bool Start(QPoint origin, QSize client, QSize document);
    Tick Step(QPoint cursor);
    // The cursor's name for a point: a direction beyond the dead zone, else the start cursor.
    const char* CursorName(QPoint cursor) const;
    const char* StartCursorName() const;

    // The unclipped part of the mark, in client coordinates, and the same part within the
    // 28 x 28 mark.
    QRect MarkRect() const;
    QRect MarkPart() const;

    QPoint origin;
    QSize client;
    Axis horizontal;
    Axis vertical;
    bool moved = false;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;
};
} // namespace cs
