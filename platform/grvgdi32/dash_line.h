// Straight lines in a dash pattern, stepped pixel by pixel so that the pattern has exact
// lengths in device pixels and its phase runs on from one segment of a polyline to the next.
//
// The pattern alternates dash and gap lengths (even elements dashes, odd elements gaps).
// MoveTo restarts the pattern; LineTo continues it. A DashLine without a pattern draws solid
// lines. Copies own their patterns.
#pragma once

#include "grvgdi32/device.h"

#include <cstdint>
#include <vector>

namespace grvgdi
{

class DashLine
{
  public:
    explicit DashLine(Device* device);
    ~DashLine();
    DashLine(const DashLine&) = default;
    DashLine& operator=(const DashLine&) = default;

    // Copies the pattern (none when count is 0), keeps the width of the background stroke that
    // an opaque background mode draws under the line, and restarts the pattern.
    void SetPattern(const uint32_t* lengths, uint32_t count, int16_t width);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);

    // The pattern of a line type in units: a dash is 2 units, a gap 2 units (types below 6) or
    // 4 units (types 6 and above), a dot 1 pixel. Fills up to 8 lengths and returns how many
    // (0 for the solid type 0 and for negative types). flag is not used.
    static uint32_t GetPattern(uint32_t* lengths, int32_t flag, int32_t unit, int32_t type);

    Device* device() const { return device_; }
    int32_t elementIndex() const { return index_; }
    int32_t remaining() const { return remaining_; }
    const std::vector<uint32_t>& pattern() const { return pattern_; }

  protected:
    void Reset();
    void Bresenham(int32_t x2, int32_t y2);
    // The same stepping after a stroke in the background colour under the whole segment.
    void Bresenham2(int32_t x2, int32_t y2);

  private:
    // Carries the pattern's phase over that many steps without drawing; returns after how many
    // of them the last element change happened (0 when none did).
    int64_t advance(int64_t steps);
    // Steps the pattern along the segment from the pen to (x2, y2), drawing its dashes.
    void step(int32_t x2, int32_t y2);

    Device* device_;
    int32_t index_ = 0;
    int32_t remaining_ = 0;
    std::vector<uint32_t> pattern_;
    int32_t x_ = 0, y_ = 0;
    int16_t width_ = 0;
    BackgroundMode backgroundMode_ = BackgroundMode::Transparent;
};

} // namespace grvgdi
