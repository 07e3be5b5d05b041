/*
 * Plays Windows metafiles onto a QPainter and converts logical extents of the fixed mapping modes
 * into device sizes at 96 units per inch. PlayMetafile skips an optional placeable header and
 * checks the standard header. It then reads records, each a 32-bit size in words and a 16-bit
 * function, and gives each record's parameters, in a cursor of their own, to a Player. The Player
 * holds the device state and an object table with a fixed number of slots, and pushes its pen,
 * brush, background and transform onto the painter before each drawing. Playback stops with S_OK
 * at the end record, or with E_FAIL at a malformed record, at the end of the data or at the record
 * limit, keeping whatever was drawn.
 */
#include "docsummary/wmf.h"

#include "docsummary/byte_cursor.h"
#include "docsummary/dib.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

namespace docsummary
{
namespace
{

// This key is compared with the first 32 bits. When they match, the 22-byte placeable header is
// skipped and the standard header follows it.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kPlaceableHeaderBytes = 22;
// Each record starts with a 32-bit size in words and a 16-bit function, so a record's parameters
// take the size × 2 − 6 bytes.
constexpr size_t kRecordHeaderBytes = 6;

// Record functions played here; everything else (escapes included) is passed over.
enum Function : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_CREATEREGION = 0x06FF,
    META_EXTTEXTOUT = 0x0A32,
    META_DIBSTRETCHBLT = 0x0B41,
    META_STRETCHDIB = 0x0F43,
};

// The colour reference holds red in the low byte, then green, then blue; the top byte is ignored.
// So 0x000000FF is red and 0x00FF0000 is blue.
QColor ColourRef(uint32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// A style of 5 is the null pen; a width of 0 becomes a cosmetic pen one device pixel wide.
struct Pen {
    uint16_t style = 0;
    int16_t width = 0;
    uint32_t colour = 0;
};
// A style of 1 is hollow, 2 is hatched with hatch as the pattern index, and any other style is
// solid. The default colour is white.
struct Brush {
    uint16_t style = 0;
    uint32_t colour = 0xFFFFFF;
    uint16_t hatch = 0;
};
// The height is in logical units, and 0 means a 12-pixel default. A weight of 0 is later treated
// as 400.
struct Font {
    int16_t height = 0;
    int16_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString face;
};
// Palettes, regions and pattern brushes hold their slot but are not drawn with.
struct OtherObject {
};
using Object = std::variant<Pen, Brush, Font, OtherObject>;

// SAVEDC and RESTOREDC copy the whole state, the mapping included. winding false means odd-even
// filling; position is where the next LINETO starts.
struct State {
    Mapping mapping;
    Pen pen;
    Brush brush;
    Font font;
    uint32_t textColour = 0;
    uint32_t backColour = 0xFFFFFF;
    // Only a background mode of 2 keeps this true.
    bool opaque = true;
    bool winding = false;
    uint16_t textAlign = 0;
    QPointF position;
};

class Player
{
  public:
    // The header's object count sets the number of slots, clamped to kMaxWmfObjects, and every
    // slot starts empty.
    Player(QPainter& painter, const Mapping& mapping, int objectCount)
        : painter_(painter), objects_(static_cast<size_t>(std::clamp(objectCount, 0, kMaxWmfObjects)))
    {
        state_.mapping = mapping;
    }

    // False for a record whose parameters do not fit it.
    bool play(uint16_t function, ByteCursor params);

  private:
    QTransform transform() const;
    // A non-invertible transform, from a zero window extent, makes shapes skip drawing. Their
    // parameters are still checked, so playback goes on.
    bool scalable() const { return transform().isInvertible(); }
    void applyTools();
    void create(Object object);
    bool points(ByteCursor& params, int count, QPolygonF& polygon);
    bool text(ByteCursor& params, int16_t x, int16_t y, int count);
    bool dib(ByteCursor& params, QRectF target, QRect source);

    QPainter& painter_;
    // An empty optional is a free slot. SELECTOBJECT and DELETEOBJECT address the slots by index.
    std::vector<std::optional<Object>> objects_;
    State state_;
    // The stack of saved states holds at most kMaxWmfSavedStates entries.
    std::vector<State> saved_;
};

// Gives device units per logical unit at 96 per inch: tenths of a millimetre give 96/254,
// hundredths of an inch give 0.96, and twips (1/1440 inch) give 96/1440. Every other mode gives 1.
double UnitScale(int mapMode)
{
    switch (mapMode) {
    case MM_LOMETRIC:
        return 96.0 / 254.0;
    case MM_HIMETRIC:
        return 96.0 / 2540.0;
    case MM_LOENGLISH:
        return 0.96;
    case MM_HIENGLISH:
        return 0.096;
    case MM_TWIPS:
        return 96.0 / 1440.0;
    default:
        return 1.0;
    }
}

QTransform Player::transform() const
{
    const Mapping& m = state_.mapping;
    double sx = UnitScale(m.mapMode);
    // The fixed modes other than MM_TEXT count y upwards, so y is flipped. Values out of range are
    // treated like MM_TEXT.
    double sy = m.mapMode == MM_TEXT || m.mapMode < MM_TEXT || m.mapMode > MM_ANISOTROPIC ? sx : -sx;
    if (m.mapMode == MM_ISOTROPIC || m.mapMode == MM_ANISOTROPIC) {
        if (m.windowExt.width() == 0 || m.windowExt.height() == 0)
            return QTransform(0, 0, 0, 0, 0, 0); // not invertible: nothing is drawn
        // In the scalable modes the scale is viewport over window. MM_ISOTROPIC takes the smaller
        // magnitude for both axes and keeps each sign, so a 2000 × 1000 window on a 100 × 100
        // viewport scales both by 0.05.
        sx = static_cast<double>(m.viewportExt.width()) / m.windowExt.width();
        sy = static_cast<double>(m.viewportExt.height()) / m.windowExt.height();
        if (m.mapMode == MM_ISOTROPIC) {
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
    }
    // The translation maps the window origin onto the viewport origin.
    return QTransform(sx, 0, 0, sy, m.viewportOrg.x() - m.windowOrg.x() * sx,
                      m.viewportOrg.y() - m.windowOrg.y() * sy);
}

void Player::applyTools()
{
    // The transform is set again each time, because mapping records may have changed it since the
    // last shape.
    painter_.setTransform(transform());
    const Pen& pen = state_.pen;
    if (pen.style == 5) {
        painter_.setPen(Qt::NoPen);
    } else {
        static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                  Qt::DashDotDotLine};
        QPen qpen(ColourRef(pen.colour));
        // Styles 0 to 4 are mapped; any higher style other than 5 draws solid. The width's sign is
        // dropped.
        qpen.setStyle(pen.style < 5 ? styles[pen.style] : Qt::SolidLine);
        qpen.setWidthF(std::abs(pen.width));
        qpen.setCosmetic(pen.width == 0);
        painter_.setPen(qpen);
    }
    const Brush& brush = state_.brush;
    // A hatch index of 6 or more falls back to a solid fill in the brush's colour.
    if (brush.style == 1) {
        painter_.setBrush(Qt::NoBrush);
    } else if (brush.style == 2) {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
        painter_.setBrush(
            QBrush(ColourRef(brush.colour), brush.hatch < 6 ? hatches[brush.hatch] : Qt::SolidPattern));
    } else {
        painter_.setBrush(ColourRef(brush.colour));
    }
    // The background mode and colour decide what fills the gaps of hatches and dashed lines.
    painter_.setBackgroundMode(state_.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(ColourRef(state_.backColour));
}

// In a two-slot table holding green and blue, deleting slot 0 and then creating red puts red in
// slot 0, and a fourth brush finds no free slot.
void Player::create(Object object)
{
    // The first free slot, as the device does; with the table full the object is dropped.
    for (auto& slot : objects_) {
        if (!slot) {
            slot = std::move(object);
            return;
        }
    }
}

bool Player::points(ByteCursor& params, int count, QPolygonF& polygon)
{
    // Every point is checked to fit, at four bytes each, before any is read, so the unchecked
    // reads below cannot run short. A count of 100 with four bytes left returns false.
    if (count < 0 || static_cast<uint64_t>(count) * 4 > params.remaining())
        return false;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) {
        int16_t x = 0, y = 0;
        params.i16(x);
        params.i16(y);
        polygon.append(QPointF(x, y));
    }
    return true;
}

bool Player::text(ByteCursor& params, int16_t x, int16_t y, int count)
{
    // A negative count, or fewer bytes than the count, fails the record. The bytes are taken as
    // Latin-1.
    const uint8_t* bytes = count >= 0 ? params.take(static_cast<uint64_t>(count)) : nullptr;
    if (!bytes)
        return false;
    const QString string = QString::fromLatin1(reinterpret_cast<const char*>(bytes), count);
    const QTransform toDevice = transform();
    // An empty string, or a mapping that cannot be drawn, still counts as a well-formed record.
    if (!toDevice.isInvertible() || string.isEmpty())
        return true;
    const Font& font = state_.font;
    QFont qfont(font.face.isEmpty() ? QStringLiteral("Sans Serif") : font.face);
    // The font's logical height is scaled by the vertical factor. In MM_HIMETRIC, a height of 500
    // gives 500 × 96/2540 ≈ 19 pixels.
    const double height = font.height == 0 ? 12.0 : std::abs(font.height * toDevice.m22());
    qfont.setPixelSize(std::clamp(static_cast<int>(std::lround(height)), 1, 4096));
    // The weight is clamped to 100–900, with 0 taken as 400.
    qfont.setWeight(
        static_cast<QFont::Weight>(std::clamp<int>(font.weight == 0 ? 400 : font.weight, 100, 900)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);

    // Only the anchor is mapped to the device. The painter's transform is reset before drawing, so
    // glyphs keep their pixel size and are not flipped by an upward mode.
    const QPointF anchor = toDevice.map(QPointF(x, y));
    const QFontMetricsF metrics(qfont);
    const double width = metrics.horizontalAdvance(string);
    double left = anchor.x();
    // Centre (6) is tested before right (2) because it contains right's bit; likewise baseline
    // (24) contains bottom's bit 8 and is tested first.
    if ((state_.textAlign & 6) == 6)
        left -= width / 2; // TA_CENTER
    else if (state_.textAlign & 2)
        left -= width;                               // TA_RIGHT
    double baseline = anchor.y() + metrics.ascent(); // TA_TOP
    if ((state_.textAlign & 24) == 24)
        baseline = anchor.y(); // TA_BASELINE
    else if (state_.textAlign & 8)
        baseline = anchor.y() - metrics.descent(); // TA_BOTTOM

    // save and restore keep the text pen and the reset transform from carrying over to the next
    // record.
    painter_.save();
    painter_.resetTransform();
    painter_.setFont(qfont);
    painter_.setPen(ColourRef(state_.textColour));
    painter_.drawText(QPointF(left, baseline), string);
    painter_.restore();
    return true;
}

bool Player::dib(ByteCursor& params, QRectF target, QRect source)
{
    Dib bitmap;
    if (ReadDib(params, bitmap) != S_OK)
        return true; // a bitmap that cannot be read is not drawn
    const QImage image = DibToImage(bitmap);
    if (image.isNull())
        return true;
    // For example, an image 10 rows high with a source top of 2 and a height of 3 gets a new top
    // of 10 − 2 − 3 = 5.
    if (bitmap.header.height > 0) // source rows count from the bottom of a bottom-up bitmap
        source.moveTop(image.height() - source.top() - source.height());
    // The source is clipped to the image. An empty source or target is skipped, and the record
    // still counts as played.
    source = source.normalized().intersected(image.rect());
    if (source.isEmpty() || target.isEmpty())
        return true;
    // applyTools sets the transform, so the target rectangle is in logical units.
    applyTools();
    painter_.drawImage(target, image, source);
    return true;
}

bool Player::play(uint16_t function, ByteCursor params)
{
    // Each record has its own cursor limited to its parameters, so any read past them fails and
    // the record returns false. Coordinates are stored y before x.
    auto pair = [&](int16_t& first, int16_t& second) { return params.i16(first) && params.i16(second); };
    int16_t a = 0, b = 0, c = 0, d = 0;
    switch (function) {
    case META_SETMAPMODE:
        if (!params.i16(a))
            return false;
        // Changing the mode keeps the extents already set.
        state_.mapping.mapMode = a;
        return true;
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT: {
        if (!pair(a, b)) // y, then x
            return false;
        Mapping& m = state_.mapping;
        // Extents are taken only in the two scalable modes and only when neither value is zero;
        // origins are taken in every mode.
        const bool scalableMode = m.mapMode == MM_ISOTROPIC || m.mapMode == MM_ANISOTROPIC;
        if (function == META_SETWINDOWORG)
            m.windowOrg = QPoint(b, a);
        else if (function == META_SETVIEWPORTORG)
            m.viewportOrg = QPoint(b, a);
        else if (scalableMode && function == META_SETWINDOWEXT && a != 0 && b != 0)
            m.windowExt = QSize(b, a);
        else if (scalableMode && function == META_SETVIEWPORTEXT && a != 0 && b != 0)
            m.viewportExt = QSize(b, a);
        return true;
    }
    case META_SETBKMODE:
        if (!params.i16(a))
            return false;
        state_.opaque = a == 2;
        return true;
    case META_SETPOLYFILLMODE:
        if (!params.i16(a))
            return false;
        // Only a fill mode of 2 selects winding filling.
        state_.winding = a == 2;
        return true;
    case META_SETTEXTALIGN:
        if (!params.i16(a))
            return false;
        state_.textAlign = static_cast<uint16_t>(a);
        return true;
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR: {
        uint32_t colour = 0;
        if (!params.u32(colour))
            return false;
        (function == META_SETBKCOLOR ? state_.backColour : state_.textColour) = colour;
        return true;
    }
    case META_SAVEDC:
        // Once the stack is full, further saves are ignored.
        if (saved_.size() < kMaxWmfSavedStates)
            saved_.push_back(state_);
        return true;
    case META_RESTOREDC: {
        if (!params.i16(a))
            return false;
        // Negative: relative to the newest saved state; positive: an absolute depth.
        const int64_t depth = static_cast<int64_t>(saved_.size());
        // With three saved states, −1 gives target 2, the newest, and the stack shrinks to 2. A
        // value of 1 gives target 0, which restores the oldest state and empties the stack. 0, or
        // a depth beyond the stack, changes nothing.
        const int64_t target = a < 0 ? depth + a : static_cast<int64_t>(a) - 1;
        if (target >= 0 && target < depth) {
            state_ = saved_[static_cast<size_t>(target)];
            saved_.resize(static_cast<size_t>(target));
        }
        return true;
    }
    case META_CREATEPENINDIRECT: {
        Pen pen;
        int16_t ignored = 0;
        // The pen's width is the x of a point whose y is read and ignored.
        if (!params.u16(pen.style) || !params.i16(pen.width) || !params.i16(ignored) ||
            !params.u32(pen.colour))
            return false;
        create(pen);
        return true;
    }
    case META_CREATEBRUSHINDIRECT: {
        Brush brush;
        if (!params.u16(brush.style) || !params.u32(brush.colour) || !params.u16(brush.hatch))
            return false;
        create(brush);
        return true;
    }
    case META_CREATEFONTINDIRECT: {
        Font font;
        int16_t width = 0, escapement = 0, orientation = 0;
        if (!params.i16(font.height) || !params.i16(width) || !params.i16(escapement) ||
            !params.i16(orientation) || !params.i16(font.weight))
            return false;
        // Eight flag bytes follow; only the first three (italic, underline, strike-out) are used.
        const uint8_t* flags = params.take(8);
        if (!flags)
            return false;
        font.italic = flags[0] != 0;
        font.underline = flags[1] != 0;
        font.strikeOut = flags[2] != 0;
        // The face name takes at most 32 bytes and ends at its first zero byte.
        const size_t faceBytes = std::min<size_t>(params.remaining(), 32);
        const auto* face = reinterpret_cast<const char*>(params.take(faceBytes));
        font.face =
            QString::fromLatin1(face, static_cast<qsizetype>(std::find(face, face + faceBytes, '\0') - face));
        create(font);
        return true;
    }
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEREGION:
        // These objects take a slot so that later indexes line up, but selecting one changes
        // nothing.
        create(OtherObject{});
        return true;
    case META_SELECTOBJECT:
    case META_DELETEOBJECT: {
        uint16_t index = 0;
        if (!params.u16(index))
            return false;
        // An index beyond the table or an empty slot is ignored; the tests select 7 with two
        // slots. Deleting a selected object leaves the state's copy in use.
        if (index >= objects_.size() || !objects_[index])
            return true; // no such object: the device ignores the call
        if (function == META_DELETEOBJECT) {
            objects_[index].reset();
        } else if (const auto* pen = std::get_if<Pen>(&*objects_[index])) {
            state_.pen = *pen;
        } else if (const auto* brush = std::get_if<Brush>(&*objects_[index])) {
            state_.brush = *brush;
        } else if (const auto* font = std::get_if<Font>(&*objects_[index])) {
            state_.font = *font;
        }
        return true;
    }
    case META_MOVETO:
    case META_LINETO: {
        if (!pair(a, b))
            return false;
        const QPointF to(b, a);
        // The position moves even when the line cannot be drawn.
        if (function == META_LINETO && scalable()) {
            applyTools();
            painter_.drawLine(state_.position, to);
        }
        state_.position = to;
        return true;
    }
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_ROUNDRECT: {
        int16_t cornerHeight = 0, cornerWidth = 0;
        // ROUNDRECT stores its corner height and width before the rectangle.
        if (function == META_ROUNDRECT && !pair(cornerHeight, cornerWidth))
            return false;
        if (!pair(a, b) || !pair(c, d)) // bottom, right, top, left
            return false;
        if (!scalable())
            return true;
        applyTools();
        // The rectangle is normalised, so corners given in either order work. The rounded corners
        // use half the corner sizes as radii.
        const QRectF rect = QRectF(QPointF(d, c), QPointF(b, a)).normalized();
        if (function == META_ELLIPSE)
            painter_.drawEllipse(rect);
        else if (function == META_ROUNDRECT)
            painter_.drawRoundedRect(rect, std::abs(cornerWidth) / 2.0, std::abs(cornerHeight) / 2.0);
        else
            painter_.drawRect(rect);
        return true;
    }
    case META_POLYGON:
    case META_POLYLINE: {
        QPolygonF polygon;
        // The point count comes first. Polygons are filled according to the mode set by
        // SETPOLYFILLMODE.
        if (!params.i16(a) || !points(params, a, polygon))
            return false;
        if (!scalable())
            return true;
        applyTools();
        if (function == META_POLYGON)
            painter_.drawPolygon(polygon, state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
        else
            painter_.drawPolyline(polygon);
        return true;
    }
    case META_POLYPOLYGON: {
        uint16_t polygons = 0;
        // Every count is checked to fit, at two bytes each, before the counts are read.
        if (!params.u16(polygons) || static_cast<uint64_t>(polygons) * 2 > params.remaining())
            return false;
        std::vector<uint16_t> counts(polygons);
        for (auto& count : counts)
            params.u16(count);
        QPainterPath path;
        path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
        for (uint16_t count : counts) {
            QPolygonF polygon;
            if (!points(params, count, polygon))
                return false;
            path.addPolygon(polygon);
            // Every polygon is a closed subpath of one path, so holes and overlaps follow the fill
            // rule.
            path.closeSubpath();
        }
        if (scalable()) {
            applyTools();
            painter_.drawPath(path);
        }
        return true;
    }
    case META_TEXTOUT: {
        // A negative byte count fails the record.
        if (!params.i16(a) || a < 0) // byte count; y and x follow the string, padded to a word
            return false;
        // A copy of the cursor reads the coordinates after the string, which is padded to an even
        // length (5 bytes skip 6), while params stays at the string for text(). b is y and c is x.
        ByteCursor coordinates = params;
        if (!coordinates.skip(static_cast<uint64_t>(a) + (a & 1)) || !coordinates.i16(b) ||
            !coordinates.i16(c))
            return false;
        return text(params, c, b, a);
    }
    case META_EXTTEXTOUT: {
        uint16_t options = 0;
        // a is y and b is x. Any character spacing values after the string are not read.
        if (!pair(a, b) || !params.i16(c) || c < 0 || !params.u16(options)) // y, x, count, options
            return false;
        // Option bits 0x0006 mean that an 8-byte rectangle precedes the string.
        if ((options & 0x0006) && !params.skip(8)) // the clipping or opaquing rectangle
            return false;
        return text(params, b, a, c);
    }
    case META_STRETCHDIB:
    case META_DIBSTRETCHBLT: {
        uint32_t rasterOp = 0;
        uint16_t colourUsage = 0;
        int16_t v[8] = {}; // source height, width, y, x; target height, width, y, x
        // Only STRETCHDIB carries a colour usage word after the raster operation.
        if (!params.u32(rasterOp) || (function == META_STRETCHDIB && !params.u16(colourUsage)))
            return false;
        for (int16_t& value : v)
            if (!params.i16(value))
                return false;
        if (params.remaining() == 0)
            return true; // a pattern fill without bitmap
        // v[7] and v[6] are the target's x and y, and v[5] and v[4] its width and height; the
        // source comes from v[3] to v[0]. The target is normalised so that a negative width or
        // height still gives a non-empty rectangle.
        return dib(params, QRectF(v[7], v[6], v[5], v[4]).normalized(), QRect(v[3], v[2], v[1], v[0]));
    }
    default:
        // Records that are not played, escapes included, are passed over and playback goes on.
        return true;
    }
}

} // namespace

QSize LogicalToDevice(int mapMode, int x, int y)
{
    const double scale = UnitScale(mapMode);
    // Modes counting y upwards negate y: MM_LOMETRIC 254 × 127 gives 96 × −48, rounded to the
    // nearest unit.
    const bool upwards = mapMode >= MM_LOMETRIC && mapMode <= MM_TWIPS;
    return QSize(static_cast<int>(std::lround(x * scale)),
                 static_cast<int>(std::lround(y * (upwards ? -scale : scale))));
}

HRESULT PlayMetafile(std::span<const uint8_t> bytes, QPainter& painter, const Mapping& mapping)
{
    ByteCursor stream(bytes);
    uint32_t key = 0;
    // When the first 32 bits are not the key, or fewer than four bytes exist, reading restarts at
    // byte 0.
    if (stream.u32(key) && key == kPlaceableKey)
        stream.seek(kPlaceableHeaderBytes);
    else
        stream.seek(0);

    // Header: type, header size in words, version, size in words, object count, largest
    // record, parameter count.
    uint16_t type = 0, headerWords = 0, version = 0, objectCount = 0, members = 0;
    uint32_t sizeWords = 0, maxRecord = 0;
    const size_t headerStart = stream.position();
    // The standard header's fields take 18 bytes; input shorter than that fails.
    if (!stream.u16(type) || !stream.u16(headerWords) || !stream.u16(version) || !stream.u32(sizeWords) ||
        !stream.u16(objectCount) || !stream.u32(maxRecord) || !stream.u16(members))
        return E_FAIL;
    // The type must be 1 or 2 and the header at least 9 words long. Records start where the header
    // says it ends, so a longer header is skipped.
    if ((type != 1 && type != 2) || headerWords < 9 || !stream.seek(headerStart + uint64_t{headerWords} * 2))
        return E_FAIL;

    // The painter's state is saved here so that the player's transform, pen and brush are undone
    // on every return path after this point.
    painter.save();
    // The header's object count sizes the object table.
    Player player(painter, mapping, objectCount);
    HRESULT result = E_FAIL; // a metafile must end with its end record
    // Reaching the record limit leaves the result at E_FAIL.
    for (int played = 0; played < kMaxWmfRecords; ++played) {
        uint32_t words = 0;
        uint16_t function = 0;
        if (!stream.u32(words) || !stream.u16(function))
            break;
        if (function == META_EOF) {
            result = S_OK;
            break;
        }
        const uint64_t recordBytes = uint64_t{words} * 2;
        // A size below three words cannot hold the record's own header and would make the
        // parameter length negative.
        if (recordBytes < kRecordHeaderBytes)
            break;
        // take returns null when a record runs past the data, which ends playback.
        const uint8_t* params = stream.take(recordBytes - kRecordHeaderBytes);
        if (!params ||
            !player.play(function,
                         ByteCursor({params, static_cast<size_t>(recordBytes - kRecordHeaderBytes)})))
            break;
    }
    painter.restore();
    return result;
}

} // namespace docsummary
