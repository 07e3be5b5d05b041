/*
 * Caches one prepared QStaticText per text and linear device transform, so that repaints at one
 * zoom draw without laying texts out again. Entries live in a deque, and a power-of-two slot
 * vector indexes them by open addressing, holding each entry's number plus one. get hashes the
 * text with the four matrix values and probes for a match. On a miss it adds a newly prepared
 * layout and records its slot, first growing the slots so they stay at most half full. Once 200000
 * layouts are kept, all of them are dropped at once, and each layout's advance is measured only
 * when first asked for.
 */
#include "grvocx/view/text_layouts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace grvocx::view
{

TextFont::TextFont()
{
    font.setFamily("Sans Serif");
    font.setPixelSize(static_cast<int>(kUnits));
    QFontMetricsF m(font);
    // A font reporting no cap height gets 0.7 of its pixel size, 70 units here.
    capHeight = m.capHeight() > 0 ? m.capHeight() : kUnits * 0.7;
    advancePerChar = m.averageCharWidth();
    ascent = m.ascent();
}

size_t TextLayouts::hash(const KeyView& k)
{
    // Each of the four matrix values is folded in by multiply-then-xor, so the same text at
    // another size or turn lands elsewhere.
    size_t h = std::hash<std::string_view>()(k.text);
    for (double v : {k.m11, k.m12, k.m21, k.m22})
        h = h * 1000003u ^ std::hash<double>()(v);
    return h;
}

size_t TextLayouts::slotOf(const KeyView& key, size_t hash) const
{
    // The mask works because the size is a power of two. The table is at most half full, so the
    // probe always reaches a free slot and the loop ends. Callers must not pass an empty table.
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t at = slots_[i];
        if (at == 0)
            return i;
        const Entry& e = entries_[at - 1];
        if (e.hash == hash && KeyView(e.key) == key)
            return i;
    }
}

void TextLayouts::growSlots()
{
    // Slot positions depend on the mask, so every entry is placed again after the table doubles.
    // The first growth gives 1024 slots.
    slots_.assign(std::max<size_t>(1024, slots_.size() * 2), 0);
    for (size_t n = 0; n < entries_.size(); ++n)
        slots_[slotOf(entries_[n].key, entries_[n].hash)] = static_cast<uint32_t>(n + 1);
}

const TextLayouts::Layout& TextLayouts::get(std::string_view text, const QTransform& linear)
{
    const KeyView view{text, linear.m11(), linear.m12(), linear.m21(), linear.m22()};
    const size_t h = hash(view);
    // An empty table means nothing is kept yet, and slotOf must not be called on it.
    if (!slots_.empty())
        if (const uint32_t at = slots_[slotOf(view, h)])
            return entries_[at - 1].layout;
    // Zooming leaves layouts of other sizes behind: past a bound they all go.
    constexpr size_t kMaxLayouts = 200000;
    if (entries_.size() >= kMaxLayouts) {
        entries_.clear();
        slots_.clear();
    }
    // The load stays at most one half. With 512 entries in 1024 slots, the next entry makes 513 ×
    // 2 = 1026 > 1024, which doubles the table to 2048.
    if ((entries_.size() + 1) * 2 > slots_.size())
        growSlots();
    const TextFont& f = font_;
    const QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    Layout layout{QStaticText(value), -1};
    layout.text.setTextFormat(Qt::PlainText);
    layout.text.setPerformanceHint(QStaticText::AggressiveCaching);
    layout.text.prepare(linear, f.font);
    entries_.push_back(
        {h, Key{std::string(text), view.m11, view.m12, view.m21, view.m22}, std::move(layout)});
    // The slot is looked up again after any growth, because growing moves every position. The
    // stored value is the entry count, which is the new entry's number plus one.
    slots_[slotOf(view, h)] = static_cast<uint32_t>(entries_.size());
    return entries_.back().layout;
}

double TextLayouts::advance(const Layout& layout) const
{
    // A negative advance marks a layout that has not been measured. The field is mutable, so a
    // const layout can keep its measurement.
    if (layout.advance < 0)
        layout.advance = QFontMetricsF(font_.font).horizontalAdvance(layout.text.text());
    return layout.advance;
}

void TextLayouts::draw(QPainter& p, const Layout& layout, QPointF topLeft)
{
    p.drawStaticText(topLeft, layout.text);
}

} // namespace grvocx::view
