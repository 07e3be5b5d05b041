/*
 * Lays a report out into pages when a Document is built, and paints any page on demand. The
 * constructor reads the main report's data, and Flow then walks the report header, the detail
 * heading and rows, and the report footer, recursing into each subreport in that footer. Each band
 * is recorded as a Placed entry with its top in millimetres on its page. The main report's page
 * header and footer are not placed; PaintPage draws them around the placed bands on every page and
 * passes the page number and count so formulas can show them.
 */
#include "report/document.h"

#include <QFontMetricsF>
#include <QPainter>

namespace report
{

// Places the bands of a report, and of the subreports it holds, one below the other,
// starting a new page when a band does not fit in what is left of the page body.
class Document::Flow
{
  public:
    explicit Flow(Document& document) : doc_(document)
    {
        const Report& main = doc_.report_;
        const Section* header = main.FindSection(SectionKind::PageHeader);
        const Section* footer = main.FindSection(SectionKind::PageFooter);
        // The body lies between the main report's page header and footer; e.g. a 297 mm page with
        // 12 mm margins, a 20 mm header and a 10 mm footer gives a body from 32 to 275.
        bodyTop_ = main.MarginsMm.top() + (header ? header->height : 0);
        bodyBottom_ = main.PageSizeMm().height() - main.MarginsMm.bottom() - (footer ? footer->height : 0);
        // A first page is opened here so pages_.back() exists before any band is placed.
        newPage();
    }

    void flowReport(const Report& report, const DataSet& data)
    {
        if (const Section* s = report.FindSection(SectionKind::ReportHeader))
            place(report, data, *s, -1);

        const Section* detail = report.FindSection(SectionKind::Detail);
        const Section* heading = report.FindSection(SectionKind::DetailHeader);
        // No DetailTable, or one missing from the data, gives 0 rows.
        const int rows = report.DetailTable.isEmpty() ? 0 : data.Table(report.DetailTable).RowCount();
        if (detail && rows > 0) {
            if (heading) {
                // The heading stays with the first row.
                if (!fits(heading->height + detail->height))
                    newPage();
                place(report, data, *heading, -1);
            }
            for (int r = 0; r < rows; ++r) {
                if (!fits(detail->height)) {
                    newPage();
                    // The heading repeats at the top of each page the rows continue onto.
                    if (heading)
                        place(report, data, *heading, -1);
                }
                place(report, data, *detail, r);
            }
        }

        if (const Section* footer = report.FindSection(SectionKind::ReportFooter)) {
            place(report, data, *footer, -1);
            for (const ReportObject& object : footer->objects) {
                if (object.Kind != ObjectKind::Subreport || !object.embedded)
                    continue;
                const Report& sub = *object.embedded;
                // The subreport's data is read here, so a dao::Error can come from layout. Its
                // DataSet lives in data_, whose unique_ptrs keep its address fixed as the vector
                // grows, so the Placed pointers stay valid. The subreport continues at the same y_
                // on the same pages.
                doc_.data_.push_back(std::make_unique<DataSet>(ReadData(sub)));
                flowReport(sub, *doc_.data_.back());
            }
        }
    }

  private:
    // The 1e-6 tolerance lets a band that ends exactly at the body bottom fit despite rounding.
    bool fits(double height) const { return y_ + height <= bodyBottom_ + 1e-6; }

    void newPage()
    {
        doc_.pages_.emplace_back();
        y_ = bodyTop_;
    }

    void place(const Report& report, const DataSet& data, const Section& section, int row)
    {
        // A band taller than a whole page body is cut off rather than moving on forever.
        if (!fits(section.height) && y_ > bodyTop_)
            newPage();
        // The band goes on the last page at the current y_, which then moves past it.
        doc_.pages_.back().push_back({&report, &data, &section, row, y_});
        y_ += section.height;
    }

    Document& doc_;
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
    double y_ = 0;
};

Document::Document(const Report& report) : report_(report)
{
    data_.push_back(std::make_unique<DataSet>(ReadData(report)));
    Flow flow(*this);
    flow.flowReport(report, *data_.front());
}

Document::~Document() = default;

namespace
{

QFont fontOf(const TextStyle& style)
{
    // The sans-serif hint lets the system substitute a similar font when this family is absent.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(style.points);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

// The millimetre box is offset by the band origin and then scaled; e.g. x 5 with a 15 mm margin at
// 10 px/mm gives x 200.
QRectF toPixels(const QRectF& mm, double left, double top, double pxPerMm)
{
    return {(left + mm.left()) * pxPerMm, (top + mm.top()) * pxPerMm, mm.width() * pxPerMm,
            mm.height() * pxPerMm};
}

void paintText(QPainter& painter, const QRectF& rect, const QString& text, const TextStyle& style)
{
    const QFont font = fontOf(style);
    painter.setFont(font);
    painter.setPen(style.colour);
    // Texts are laid out for their box: a text too long for it ends in an ellipsis.
    const QFontMetricsF metrics(font, painter.device());
    // The metrics are taken for the painter's device so widths match its resolution, and text is
    // elided only when it is wider than the box.
    const QString shown = metrics.horizontalAdvance(text) > rect.width()
                              ? metrics.elidedText(text, Qt::ElideRight, rect.width())
                              : text;
    painter.drawText(rect, int(style.alignment) | Qt::TextSingleLine, shown);
}

} // namespace

void Document::paintSection(QPainter& painter, const Placed& placed, int page, double pxPerMm) const
{
    // page is 0-based here, and the Context takes it 1-based.
    const Context context{*placed.report, *placed.data, placed.row, page + 1, PageCount()};
    const double left = report_.MarginsMm.left();
    const double width = report_.PageSizeMm().width() - report_.MarginsMm.left() - report_.MarginsMm.right();

    // Only odd detail rows are filled; bands outside the details have row -1, and -1 % 2 is -1 in
    // C++, so they are never filled.
    if (placed.section->alternateFill.isValid() && placed.row % 2 == 1)
        painter.fillRect(toPixels(QRectF(0, 0, width, placed.section->height), left, placed.top, pxPerMm),
                         placed.section->alternateFill);

    for (const ReportObject& object : placed.section->objects) {
        const QRectF rect = toPixels(object.box, left, placed.top, pxPerMm);
        switch (object.Kind) {
        case ObjectKind::Text:
            paintText(painter, rect, object.text, object.style);
            break;
        case ObjectKind::Field:
            // A Field without a formula paints nothing.
            if (object.value)
                paintText(painter, rect, object.value(context), object.style);
            break;
        case ObjectKind::Picture:
            if (!object.picture.isNull()) {
                // The picture keeps its proportions and is anchored at the box's top-left, not
                // centred.
                const QSizeF fitted = QSizeF(object.picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(rect.topLeft(), fitted), object.picture);
            }
            break;
        case ObjectKind::Line:
            // The width is in millimetres and is scaled to pixels; the line runs corner to corner,
            // so a box of zero height draws a horizontal rule.
            painter.setPen(QPen(object.style.colour, object.lineWidth * pxPerMm));
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case ObjectKind::Box:
            if (object.fill.isValid())
                painter.fillRect(rect, object.fill);
            if (object.lineWidth > 0) {
                painter.setPen(QPen(object.style.colour, object.lineWidth * pxPerMm));
                // No brush, so the border does not paint over the fill drawn above.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            break;
        case ObjectKind::Subreport:
            break; // flows below its section when the document is laid out
        }
    }
}

void Document::PaintPage(QPainter& painter, int page, double pxPerMm) const
{
    // A page out of range paints nothing.
    if (page < 0 || page >= PageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size = PageSizeMm();
    painter.fillRect(QRectF(0, 0, size.width() * pxPerMm, size.height() * pxPerMm), Qt::white);

    // Page header and footer use the main report's data with row -1, so Field formulas in them get
    // null values.
    const DataSet& data = *data_.front();
    if (const Section* header = report_.FindSection(SectionKind::PageHeader))
        paintSection(painter, {&report_, &data, header, -1, report_.MarginsMm.top()}, page, pxPerMm);
    for (const Placed& placed : pages_[size_t(page)])
        paintSection(painter, placed, page, pxPerMm);
    // The footer's bottom edge sits on the bottom margin.
    if (const Section* footer = report_.FindSection(SectionKind::PageFooter))
        paintSection(
            painter,
            {&report_, &data, footer, -1, size.height() - report_.MarginsMm.bottom() - footer->height}, page,
            pxPerMm);
    painter.restore();
}

} // namespace report
