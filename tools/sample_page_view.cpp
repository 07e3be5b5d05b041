/*
 * Lays out and paints one page sized to a printer's paper. The constructor builds a typeface with
 * a 24 pt bold and an 11 pt regular font. SetPrinter realises those fonts on the printer, then
 * reads its margins and page size into the document. OnDraw paints the white sheet, a dotted
 * printable area and four lines of text placed in twips and converted through the port. Panning
 * uses a rendered snapshot when it fits the pixel cap.
 */
#include "sample_page_view.h"

#include "uilib/gdi/device.h"

#include <string>

namespace
{
// Larger snapshots are not worth their memory: the mark is then drawn inverted.
constexpr qint64 MaxSnapshotPixels = 16 * 1024 * 1024;

// Twips are 20 per point, so 24 pt becomes 480. The font is linked to its face and added to the
// face's list.
LogicalFont* AddFont(TypeFace& face, int points, uint16_t weight)
{
    auto* font = new LogicalFont;
    font->sizeTwips = points * 20;
    font->weight = weight;
    font->BelongTo(&face);
    face.fonts.Append(font);
    return font;
}
} // namespace

SamplePageView::SamplePageView(std::unique_ptr<Printer> printer, QWidget* parent) : CSScrollView(parent)
{
    auto* face = new TypeFace;
    face->name = u"DejaVu Sans";
    AddFont(*face, 24, 700);
    AddFont(*face, 11, 400);
    fonts_.faces.Append(face);
    SetPrinter(std::move(printer));
}

// The fonts are realised again on the new printer before layout, so the heights that OnDraw uses
// for line spacing follow that printer.
void SamplePageView::SetPrinter(std::unique_ptr<Printer> printer)
{
    fonts_.printer = std::move(printer);
    fonts_.RealiseAll();
    layOut();
}

void SamplePageView::layOut()
{
    Printer& printer = *fonts_.printer;
    // When the printer reports no margins, all four are zero and the dotted area covers the whole
    // page.
    if (!printer.GetMargins(margins_[0], margins_[1], margins_[2], margins_[3]))
        std::fill(std::begin(margins_), std::end(margins_), 0);
    const uilib::POINT page = printer.GetPageSize();
    SetDocumentSize({int(page.x), int(page.y)}, {1440, 1440}, {240, 240});
    viewport()->update();
}

void SamplePageView::OnDraw(HDC dc, CSPort& port)
{
    const uilib::POINT page = fonts_.printer->GetPageSize();
    const uilib::POINT corner = port.ToDevice(page);
    uilib::SelectObject(dc, uilib::GetStockObject(uilib::BLACK_PEN));
    uilib::SelectObject(dc, uilib::GetStockObject(uilib::WHITE_BRUSH));
    uilib::Rectangle(dc, 0, 0, corner.x, corner.y);
    // The printable area, dashed.
    const uilib::HPEN dashed = uilib::CreatePen(uilib::PS_DOT, 0, uilib::RGB(128, 128, 128));
    const uilib::HGDIOBJ previousPen = uilib::SelectObject(dc, dashed);
    uilib::SelectObject(dc, uilib::GetStockObject(uilib::NULL_BRUSH));
    const uilib::POINT topLeft = port.ToDevice({margins_[0], margins_[1]});
    const uilib::POINT bottomRight = port.ToDevice({page.x - margins_[2], page.y - margins_[3]});
    uilib::Rectangle(dc, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    uilib::SelectObject(dc, previousPen);
    uilib::DeleteObject(dashed);

    const TypeFace* face = fonts_.FaceAt(0);
    // The text starts 360 twips, a quarter inch, below the top margin, and each line is indented
    // the same from the left margin.
    LONG y = margins_[1] + 360;
    const std::u16string lines[] = {u"tesmocad", u"A page laid out in twips on the printer's paper.",
                                    u"Ctrl and the wheel zoom; the middle button pans.",
                                    u"Fonts are realised on the printer, so this text breaks as it prints."};
    for (size_t i = 0; i < std::size(lines); ++i) {
        LogicalFont* font = face->FontAt(i == 0 ? 0 : 1);
        port.SelectFont(font, 0);
        const uilib::POINT at = port.ToDevice({margins_[0] + 360, y});
        uilib::SetBkMode(dc, uilib::TRANSPARENT);
        uilib::TextOutW(dc, at.x, at.y, lines[i].c_str(), int(lines[i].size()));
        // Moves down by the realised height and external leading, plus a larger gap after the
        // title.
        y += font->height + font->externalLeading + (i == 0 ? 240 : 60);
    }
    port.SelectFont(nullptr, 0);
}

std::optional<QImage> SamplePageView::PanningSnapshot()
{
    // A null image means the render was refused or failed; no snapshot is then offered.
    QImage drawn = RenderDocument(MaxSnapshotPixels);
    if (drawn.isNull())
        return std::nullopt;
    return drawn;
}
