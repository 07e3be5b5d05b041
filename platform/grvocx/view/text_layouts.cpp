#include "grvocx/view/text_layouts.h"

#include <QFontMetricsF>
#include <QPaintEngine>

#include <cmath>
#include <limits>

namespace grvocx::view
{

TextFont::TextFont()
{
    font.setFamily("Sans Serif");
    font.setPixelSize(static_cast<int>(kUnits));
    QFontMetricsF m(font);
    capHeight = m.capHeight() > 0 ? m.capHeight() : kUnits * 0.7;
    advancePerChar = m.averageCharWidth();
    ascent = m.ascent();
}

size_t TextLayouts::Hash::operator()(const KeyView& k) const
{
    size_t h = std::hash<std::string_view>()(k.text);
    for (double v : {k.m11, k.m12, k.m21, k.m22})
        h = h * 1000003u ^ std::hash<double>()(v);
    return h;
}

const TextLayouts::Layout& TextLayouts::get(const std::string& text, const QTransform& linear, bool glyphCache)
{
    const KeyView view{text, linear.m11(), linear.m12(), linear.m21(), linear.m22()};
    if (auto it = layouts_.find(view); it != layouts_.end())
        return it->second;
    Key key{text, view.m11, view.m12, view.m21, view.m22};
    // Zooming leaves layouts of other sizes behind: past a bound they all go.
    constexpr size_t kMaxLayouts = 200000;
    if (layouts_.size() >= kMaxLayouts)
        layouts_.clear();
    const TextFont& f = font_;
    const QString value = QString::fromStdString(text);
    Layout layout{QStaticText(value), nullptr, -1};
    layout.text.setTextFormat(Qt::PlainText);
    layout.text.setPerformanceHint(QStaticText::AggressiveCaching);
    if (glyphCache)
        layout.text.prepare(linear, f.font);
    return layouts_.emplace(std::move(key), std::move(layout)).first->second;
}

double TextLayouts::advance(const Layout& layout) const
{
    if (layout.advance < 0)
        layout.advance = QFontMetricsF(font_.font).horizontalAdvance(layout.text.text());
    return layout.advance;
}

void TextLayouts::draw(QPainter& p, const Layout& layout, QPointF topLeft)
{
    if (p.paintEngine()->isExtended()) {
        p.drawStaticText(topLeft, layout.text);
        return;
    }
    // Without glyph caches of its own, the engine would have drawStaticText lay the text out
    // and shape it again at every draw, in lines as follows: that layout is kept instead.
    if (!layout.shaped || layout.shaped->font() != p.font()) {
        auto shaped = std::make_unique<QTextLayout>(layout.text.text(), p.font());
        shaped->setTextOption(layout.text.textOption());
        shaped->setCacheEnabled(true);
        shaped->beginLayout();
        double height = 0;
        for (QTextLine line = shaped->createLine(); line.isValid(); line = shaped->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(std::numeric_limits<int>::max() / 256.0); // no wrapping
            line.setPosition(QPointF(0, height));
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        shaped->endLayout();
        layout.shaped = std::move(shaped);
    }
    layout.shaped->draw(&p, topLeft);
}

} // namespace grvocx::view
