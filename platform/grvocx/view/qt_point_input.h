// Point input on a GrvocxView: each request runs a nested event loop until the user gives a
// point or ends the input, and shows a rubber band (line or rectangle) from the base point to
// the cursor meanwhile. A request while another is pending is cancelled at once.
#pragma once

#include "grvocx/point_input.h"

#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>

class QEventLoop;

namespace grvocx::view
{

class GrvocxView;

class QtPointInput : public PointInput
{
  public:
    explicit QtPointInput(GrvocxView& view) : view_(view) {}
    PointAnswer getPoint(const std::string& prompt, std::optional<Point> base, RubberBand band) override;

    bool pending() const { return loop_ != nullptr; }
    std::optional<Point> base() const { return base_; }
    RubberBand band() const { return band_; }
    // Ends the pending request (no effect when none is pending).
    void accept(Point p);
    void cancel();
    // Text typed while a point is asked for answers nothing: the request remembers it, so that
    // the Enter ending that text is taken for the text's end, not for a point under the cursor.
    // markTyped answers whether this is the first text typed at the request.
    bool markTyped();
    // Whether text was typed since the request began or since the last takeTyped, and forgets it.
    bool takeTyped();

  private:
    GrvocxView& view_;
    QEventLoop* loop_ = nullptr;
    PointAnswer* answer_ = nullptr;
    std::optional<Point> base_;
    RubberBand band_ = RubberBand::None;
    bool typed_ = false;          // text typed, not yet ended by an Enter
    bool typedAtRequest_ = false; // any text typed at this request
};

} // namespace grvocx::view
