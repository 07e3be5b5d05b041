// Point input on the drawing: the engine asks, the user answers with a point (code 13) or
// cancels (code 27). The view of the next layer answers with the mouse; tests answer with a
// ScriptedPointInput.
#pragma once

#include "grvocx/geometry.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace grvocx
{

constexpr int kInputAccepted = 13;
constexpr int kInputCancelled = 27;

// How the rubber band follows the cursor from the base point.
enum class RubberBand { None = 0, Line = 1, Rectangle = 2 };

struct PointAnswer {
    int code = kInputCancelled;
    Point point; // meaningful when code is kInputAccepted
};

class PointInput
{
  public:
    virtual ~PointInput() = default;
    // Modal: returns when the user has given a point or ended the input.
    virtual PointAnswer getPoint(const std::string& prompt, std::optional<Point> base, RubberBand band) = 0;
};

// Answers from a queue; an empty queue cancels. Records every request so that a test can check
// the prompts and base points a road asked with.
class ScriptedPointInput : public PointInput
{
  public:
    struct Request {
        std::string prompt;
        std::optional<Point> base;
        RubberBand band;
    };

    void point(double x, double y) { answers_.push_back({kInputAccepted, {x, y}}); }
    void cancel() { answers_.push_back({kInputCancelled, {}}); }
    void code(int c, double x = 0, double y = 0) { answers_.push_back({c, {x, y}}); }
    size_t pending() const { return answers_.size(); }
    const std::vector<Request>& requests() const { return requests_; }

    PointAnswer getPoint(const std::string& prompt, std::optional<Point> base, RubberBand band) override
    {
        requests_.push_back({prompt, base, band});
        if (answers_.empty())
            return {};
        PointAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }

  private:
    std::deque<PointAnswer> answers_;
    std::vector<Request> requests_;
};

} // namespace grvocx
