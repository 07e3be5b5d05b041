// What the link editor draws on its surface: the links with their ends, or the text of an
// empty surface.
#include "link_editor.h"

#include "diagram_rects.h"
#include "table_window.h"

#include "uilib/gdi/device.h"
#include "uilib/gdi/device_state.h"

#include <QPainter>

namespace linkeditor
{

namespace
{

// The offsets are clamped at 0, so text wider than the bounds starts at the left edge. A 200-wide
// bound with 80-wide text gives x 60. drawText places the baseline, so the ascent is added to y.
void DrawCentred(QPainter& painter, const QRect& bounds, BSTR text)
{
    const QString shown = QString::fromUtf16(text, SysStringLen(text));
    const QFontMetrics metrics = painter.fontMetrics();
    const int x = std::max(0, (bounds.width() - metrics.horizontalAdvance(shown)) / 2);
    const int y = std::max(0, (bounds.height() - metrics.height()) / 2);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(bounds.left() + x, bounds.top() + y + metrics.ascent()), shown);
}

} // namespace

// Returns false and leaves out unchanged when the record cannot be drawn. The table rectangles and
// anchor heights are shifted by minus the scroll origin, and DrawSurface then translates the
// painter by plus the origin.
bool CLinkEditor::RecordPath(const LinkRecord& record, linkdiagram::LinkPath& out) const
{
    if (!record.Drawable())
        return false;
    const linkdiagram::Point origin = scroll_.Origin();
    const QRect source = record.source->geometry().translated(-origin.x, -origin.y);
    const QRect target = record.target->geometry().translated(-origin.x, -origin.y);
    out = linkdiagram::RouteLink(ToDiagram(source), ToDiagram(target),
                                 record.source->AnchorY(record.sourceRow) - origin.y,
                                 record.target->AnchorY(record.targetRow) - origin.y);
    return true;
}

void CLinkEditor::DrawSurface(QPainter& painter, const QRect& bounds)
{
    // The fill comes first because the surface paints opaquely.
    painter.fillRect(bounds, uilib::detail::ToQColor(uilib::GetSysColor(uilib::COLOR_WINDOW)));
    painter.setFont(EditorFont());
    // With no model, only the no-model text is drawn. With no tables, the drop outline is still
    // drawn, so a table dragged onto an empty surface shows where it will land.
    if (!model_) {
        if (noModelMsg_.Length() > 0)
            DrawCentred(painter, bounds, noModelMsg_);
        return;
    }
    if (tables_.empty()) {
        if (noTableMsg_.Length() > 0)
            DrawCentred(painter, bounds, noTableMsg_);
        DrawDropOutline(painter, bounds);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const linkdiagram::Point origin = scroll_.Origin();
    painter.translate(bounds.left() + origin.x, bounds.top() + origin.y);
    for (const auto& record : links_) {
        linkdiagram::LinkPath path;
        if (!RecordPath(*record, path))
            continue;
        const bool selected = record.get() == selected_;
        const QColor colour = selected ? QColor(0, 0, 255) : QColor(0, 0, 0);
        // The selected link is blue and the others are black; a width of 0 gives a one-pixel
        // cosmetic pen.
        painter.setPen(QPen(colour, 0));
        const bool tableLink = record->sourceRow == linkdiagram::kTableSourceRow &&
                               record->targetRow == linkdiagram::kTableTargetRow;
        const auto points = path.Points();
        // The path is drawn once for each offset from LinkStrokeOffsets, moved down by that many
        // pixels. The offsets depend on whether the link is selected and whether it joins two
        // tables rather than two fields.
        for (int offset : linkdiagram::LinkStrokeOffsets(selected, tableLink)) {
            QPoint line[4];
            for (size_t i = 0; i < points.size(); ++i)
                line[i] = QPoint(points[i].x, points[i].y + offset);
            painter.drawPolyline(line, 4);
        }
        // The end marks are filled in the link's colour.
        for (const linkdiagram::Rect& mark : linkdiagram::LinkEndMarks(path, record->direction))
            painter.fillRect(ToQRect(mark), colour);
    }
    painter.restore();
    // The outline is drawn after restore, so it uses the surface's coordinates without the scroll
    // translation.
    DrawDropOutline(painter, bounds);
}

// Where a table dragged in would land: a dotted outline, as a focus rectangle shows it.
void CLinkEditor::DrawDropOutline(QPainter& painter, const QRect& bounds)
{
    if (dropOutline_.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Shrinking the rectangle by one pixel keeps the cosmetic outline inside the rectangle's own
    // width and height.
    painter.drawRect(dropOutline_.translated(bounds.topLeft()).adjusted(0, 0, -1, -1));
    painter.restore();
}

// Draws into a host device context and returns E_FAIL when that context has no device or painter.
// Saving and restoring leave the host painter's state as it was.
HRESULT CLinkEditor::OnDraw(HDC dc, const RECTL& bounds)
{
    uilib::detail::DeviceContext* device = uilib::detail::Device(dc);
    QPainter* painter = device ? uilib::detail::OpenPainter(*device) : nullptr;
    if (!painter)
        return E_FAIL;
    painter->save();
    DrawSurface(*painter,
                QRect(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top));
    painter->restore();
    return S_OK;
}

QFont CLinkEditor::EditorFont() const
{
    return shownFont_;
}

} // namespace linkeditor
