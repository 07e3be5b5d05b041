// How the renderer lays texts out: one font at a fixed pixel size, scaled and turned to each
// text's height and angle, and the layouts made for one zoom kept for the next repaint.
//
// A font and the layouts made with it belong to the thread that made them (Qt keeps a font's
// engines and glyphs per thread): a thread that draws texts uses text layouts of its own.
#pragma once

#include <QFont>
#include <QPainter>
#include <QStaticText>
#include <QTransform>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace grvocx::view
{

// The text font, its metrics measured once.
struct TextFont {
    static constexpr double kUnits = 100; // texts are laid out in a font of this pixel size
    QFont font;
    double capHeight, advancePerChar, ascent;
    TextFont();
};

// Texts laid out once for the way they are shown (their text, size, turn and stretch on the
// device): repaints at one zoom reuse the layout; a new zoom lays them out again.
class TextLayouts
{
  public:
    struct Layout {
        QStaticText text;
        mutable double advance = -1; // in font units; measured when first asked for
    };
    const TextFont& font() const { return font_; }
    // The layout of text for the linear part (no move) of the device transform, prepared for
    // the engine's glyph cache. A page or a recording has none and lays every text out again
    // wherever it is drawn: texts are drawn there as they come, not through kept layouts.
    const Layout& get(std::string_view text, const QTransform& linear);
    // The advance of the layout in font units (a text aligned right or centred needs it).
    double advance(const Layout& layout) const;
    // Draws the layout with its top left at the point, in the painter's font and pen, on an
    // engine with a glyph cache.
    static void draw(QPainter& p, const Layout& layout, QPointF topLeft);

  private:
    struct Key {
        std::string text;
        double m11, m12, m21, m22;
    };
    // A key looked up without a copy of its text (every text of a repaint is looked up).
    struct KeyView {
        std::string_view text;
        double m11, m12, m21, m22;
        KeyView(std::string_view t, double a, double b, double c, double d)
            : text(t), m11(a), m12(b), m21(c), m22(d)
        {
        }
        KeyView(const Key& k) : KeyView(k.text, k.m11, k.m12, k.m21, k.m22) {}
        bool operator==(const KeyView&) const = default;
    };
    static size_t hash(const KeyView& k);
    struct Entry {
        size_t hash;
        Key key;
        Layout layout;
    };
    // Where the entry of a key is, or where it goes: open addressing, so that a lookup reads
    // the slot and its entry, not a chain of nodes besides.
    size_t slotOf(const KeyView& key, size_t hash) const;
    void growSlots();

    TextFont font_;
    std::deque<Entry> entries_;   // never moved: layouts are handed out by reference
    std::vector<uint32_t> slots_; // entry number + 1, 0 free; a power of two, at most half full
};

} // namespace grvocx::view
