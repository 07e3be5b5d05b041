// The zoom rules of the scroll view: wheel steps of a tenth between 25 % and 400 %,
// wheel distances gathered into notches, and the zoom that fits the document in the
// client area (never above 100 %).
#pragma once

#include <cstdint>
#include <optional>

namespace cs::zoom
{
constexpr int Smallest = 25;
constexpr int Largest = 400;
constexpr int Notch = 120;

// The percentage one notch gives: out (towards the user) p - p/10, at least 25, nothing
// below 26; in p + p/10, at most 400, nothing above 399. None when nothing changes.
std::optional<int> Step(int percent, bool zoomIn);

// Wheel distance gathered until a notch is reached.
class Wheel
{
  public:
    // True when a step is due (the total is then cleared).
    bool Add(int delta);
    void Clear() { total_ = 0; }
    int Total() const { return total_; }

  private:
    int total_ = 0;
};

// Fit modes: 1 the larger of the two ratios (one side fits), 2 the smaller (the whole page).
enum FitMode { NoFit = 0, FitOneSide = 1, FitWhole = 2 };
// The fitting percentage for a client and a document given in the same units, each ratio
// limited to 100; none for no fit mode or an empty client or document.
std::optional<int> Fit(int mode, int64_t clientWidth, int64_t clientHeight, int64_t documentWidth,
                       int64_t documentHeight);
} // namespace cs::zoom
