// Drawing primitives on a device from double coordinates in device units: lines, polylines,
// polygons, arcs, ellipses and text.
//
// Before anything reaches the device, coordinates are clipped to a box 15 units larger than the
// device's clip box (±32700 when the device reports none), so that far-away points never reach
// the device's integer range. Line types 1 to 4 draw dashed through a DashLine (patterns of
// DashLine::GetPattern); other types, arcs and ellipses draw solid. Texts get fonts sized so
// that they come out at the asked height, width and angle.
//
// An object made from a rectangle has no device: it serves the clipping computations only
// (ZTileCode, ZClip, ZSplitEdge, ZCalcSplitPoint, ZClipPoly); its drawing calls do nothing.
// Copies own their dash patterns.
#pragma once

#include "grvgdi32/dash_line.h"
#include "grvgdi32/device.h"

#include <array>
#include <cstdint>
#include <string>

namespace grvgdi
{

struct GRVGDI_POINT {
    double x = 0, y = 0;
};

// Tile codes of a point against the clip box, or-ed together.
inline constexpr int kTileAbove = 1; // y < top
inline constexpr int kTileBelow = 2; // y > bottom
inline constexpr int kTileRight = 4; // x > right
inline constexpr int kTileLeft = 8;  // x < left

inline constexpr double kGdiTurn = 6.2831850718;
inline constexpr double kChordStep = 0.17453291866111112;

class ZGDI
{
  public:
    explicit ZGDI(Device* device);
    ZGDI(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Selects the device's font from before this object back.
    ~ZGDI();
    ZGDI(const ZGDI&) = default;
    ZGDI& operator=(const ZGDI&) = default;

    int ZTileCode(double x, double y) const;
    static bool ZIsDiagCode(int code);
    // (x + rx·cos a, y + ry·sin a), the angle first brought into 0 up to kGdiTurn.
    static void ZPointOnCircum(double x, double y, double rx, double ry, double angle, double& outX,
                               double& outY);
    // Moves both ends into the box; 1 when some part of the segment is visible, else 0.
    int ZClip(double& x1, double& y1, double& x2, double& y2) const;

    // Clipped lines: solid, dashed, and through the routine of the line type.
    void ZLine(double x1, double y1, double x2, double y2);
    void ZLine2(double x1, double y1, double x2, double y2);
    void ZLineExt(double x1, double y1, double x2, double y2);
    // Pen moves without clipping: solid, dashed, and through the routines of the line type.
    void ZMoveTo(double x, double y);
    void ZMoveTo2(double x, double y);
    void ZLineTo(double x, double y);
    void ZLineTo2(double x, double y);
    void ZMoveToExt(double x, double y);
    void ZLineToExt(double x, double y);

    // Types 1 to 4 install the dashed routines with the type's pattern at unit = scale; other
    // types the solid line routine (the move and line-to routines stay as they are).
    void InitLineType(int16_t type, int16_t scale);
    // All routines solid; type, scale and pattern are kept.
    void ResetLineType();

    // Chords of kChordStep radians from start to end (end raised by whole turns until it is not
    // below start), solid and clipped.
    void ZArc(double x, double y, double rx, double ry, double start, double end);
    void ZEllipse(double x, double y, double rx, double ry);

    // A closed outline through the current line routine; fewer than 2 points draw nothing.
    void PolygonContour(const DevicePoint* points, int32_t& count);

    // The polygon clipped to the box, as a new array for ZFreeVtxs; count becomes its size.
    DevicePoint* ZClipPoly(const GRVGDI_POINT* points, int32_t& count) const;
    static void ZFreeVtxs(DevicePoint* points);
    // The points an edge gives on the way around the box (at most 6), in order along the edge.
    int ZSplitEdge(const GRVGDI_POINT& from, const GRVGDI_POINT& to, GRVGDI_POINT* out) const;
    // Where the edge crosses the side (a tile code bit) and at which parameter from 0 to 1.
    bool ZCalcSplitPoint(int side, const GRVGDI_POINT& from, const GRVGDI_POINT& to, GRVGDI_POINT& point,
                         double& parameter) const;

    // Alignment 0 left, 1 centre, 2 right; (x, y) the top of the text's reference corner; height
    // and width in device units, width ≥ 0 a character width, < 0 the whole text's width; angle
    // in tenths of a degree, counter-clockwise.
    void ZText(DeviceColor color, double x, double y, double height, double width, double angle,
               const char* text, int32_t length);
    void ZTextExt(int16_t alignment, DeviceColor color, double x, double y, double height, double width,
                  double angle, const char* text, int32_t length, const std::string& face, int32_t weight,
                  bool italic, bool underline, bool strikeOut, double widthFactor, bool opaque, bool filled);
    // The width the text would take at the height and width.
    double ZGetTextWidth(double height, double width, const char* text, int32_t length,
                         const std::string& face, int32_t weight, bool italic, bool underline, bool strikeOut,
                         double widthFactor);

    const DeviceRect& clipBox() const { return clip_; }
    int16_t lineType() const { return lineType_; }
    int16_t lineScale() const { return lineScale_; }
    bool dashed() const { return line_ == &ZGDI::ZLine2; }
    const DashLine& dashLine() const { return dash_; }

  private:
    // The font in use, as it was asked for.
    struct FontKey {
        double height = 0, width = 0, angle = 0;
        std::string face;
        int32_t weight = 0;
        bool italic = false, underline = false, strikeOut = false;
        double widthFactor = 0;
    };
    void selectFont(const DeviceFont& font);

    Device* device_ = nullptr;
    DeviceFont font_;
    DeviceFont previousFont_;
    bool fontSelected_ = false;
    DeviceRect clip_;
    DashLine dash_;
    FontKey key_;
    double keyTextHeight_ = 0; // the height ZGetTextWidth sized its font for
    int16_t lineScale_ = -1, lineType_ = 0;
    uint32_t patternCount_ = 0;
    std::array<uint32_t, 8> pattern_{};
    void (ZGDI::*line_)(double, double, double, double) = &ZGDI::ZLine;
    void (ZGDI::*moveTo_)(double, double) = &ZGDI::ZMoveTo;
    void (ZGDI::*lineTo_)(double, double) = &ZGDI::ZLineTo;
    // A pen moved to a point that is no number is nowhere: the next line to a point starts there.
    bool penLost_ = false;
};

} // namespace grvgdi
