#pragma once
// The scroll state of the link editor's surface: positions in units of 10 pixels, the
// content extent (right and bottom edge of the tables) and the client size. Content
// coordinates are those of the unscrolled surface: content = client + 10 x position.
#include "diagram_geometry.h"

namespace linkdiagram
{

inline constexpr int kScrollUnit = 10;
inline constexpr int kWheelNotch = 120;

// 0 when the content fits, else the number of units the client must move to show its end.
int ScrollMaximum(int extent, int client);

// The units to scroll so that `rect`, when it sticks out of `view` (both in client
// coordinates), moves its centre to the view's centre; 0 on an axis where it fits.
Point StepsIntoView(const Rect& rect, const Rect& view);

// Wheel deltas add up until a notch is reached; returns the lines to move down (up when
// negative) and keeps what is left over.
int WheelLines(int& remainder, int delta);

class SurfaceScroll
{
  public:
    int Horizontal() const { return position_.x; }
    int Vertical() const { return position_.y; }
    // The client origin of content point (0, 0): minus ten times the position.
    Point Origin() const { return {-kScrollUnit * position_.x, -kScrollUnit * position_.y}; }
    Point ToClient(Point content) const { return {content.x + Origin().x, content.y + Origin().y}; }
    Point ToContent(Point client) const { return {client.x - Origin().x, client.y - Origin().y}; }
    Rect ToClient(const Rect& r) const { return r.Shifted(Origin().x, Origin().y); }
    Rect ToContent(const Rect& r) const { return r.Shifted(-Origin().x, -Origin().y); }

    int MaximumH() const { return ScrollMaximum(extent_.x, client_.x); }
    int MaximumV() const { return ScrollMaximum(extent_.y, client_.y); }
    Point Extent() const { return extent_; }
    Point ClientSize() const { return client_; }

    // Clamps to the range; returns the pixels the client content moves by ({0, 0}: nothing
    // changed).
    Point ScrollTo(int h, int v);
    Point ScrollBy(int dh, int dv) { return ScrollTo(position_.x + dh, position_.y + dv); }
    // Grows the extent to the rectangle's right and bottom edges; true when it changed.
    bool Extend(const Rect& content);
    // Back to the origin with no extent; returns the pixels the content moved by.
    Point Reset();
    // A new client size; the position is brought back within the new range. Returns the
    // pixels the content moved by.
    Point Resize(int width, int height);

  private:
    Point ClampToRange();

    Point position_;
    Point extent_;
    Point client_;
};

} // namespace linkdiagram
