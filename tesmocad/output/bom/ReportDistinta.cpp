/*
 * Builds the bill-of-materials report as a tree of sections and objects. CreaReportDistinta
 * registers the queried tables, then adds the page header, project block, product list, totals
 * with the cable subreport, and page footer. Each text is a Formula evaluated against a Context at
 * print time, so the language is read from the data rather than fixed when the report is built.
 * Money is held as 64-bit ten-thousandths and rounded to cents once per row, so the row amounts
 * and the total agree.
 */
#include "output/bom/ReportDistinta.h"

#include "report/data.h"
#include "report/report.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>

using namespace report;

namespace
{

// The language of a table's first row field: 1 English, anything else Italian.
bool english(const Context& c, const QString& table, const QString& field)
{
    // Reads only row 0. Any value other than 1, including one that does not convert to a number,
    // gives false and so Italian.
    return c.data.Table(table).Value(0, field).toInt() == 1;
}

bool englishReport(const Context& c)
{
    // The main report takes its language from the Lingua table; the cable subreport reads
    // LinguaDiStampa instead.
    return english(c, QStringLiteral("Lingua"), QStringLiteral("Lingua"));
}

QLocale localeOf(bool inEnglish)
{
    return inEnglish ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                     : QLocale(QLocale::Italian, QLocale::Italy);
}

// Money is counted in ten-thousandths, the places the list's Currency column keeps, so that
// products and sums are exact; it is shown in cents, halves rounded away from zero as the
// decimal reads (a double's binary neighbour would print 1,005 as 1,00 and 0,125 as 0,13).
int64_t tenThousandths(const QVariant& price)
{
    // llround rounds the scaled double to the nearest integer, so a four-place price such as
    // 12.3456 becomes 123456 even when the product lands just below it.
    return std::llround(price.toDouble() * 10000.0);
}

int64_t cents(int64_t tenThousandths)
{
    // Integer division truncates toward zero, so adding or subtracting 50 first rounds halves away
    // from zero: 10050 (1,005) gives 101, and -12550 gives -126.
    return (tenThousandths >= 0 ? tenThousandths + 50 : tenThousandths - 50) / 100;
}

QString money(const Context& c, int64_t cents)
{
    // Sign, whole part and two-digit cents are assembled from the integer, so no floating point
    // reaches the shown value: -126 cents prints as -1,26 in Italian and -1.26 in English.
    const QLocale locale = localeOf(englishReport(c));
    const int64_t whole = cents < 0 ? -cents : cents;
    return (cents < 0 ? locale.negativeSign() : QString()) + locale.toString(qlonglong(whole / 100)) +
           locale.decimalPoint() + QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// A text in the report's language.
Formula label(const char* italian, const char* inEnglish)
{
    // Captures the two pointers, so they must outlive the report; the language is chosen each time
    // the field is evaluated.
    return [italian, inEnglish](const Context& c) {
        return QString::fromUtf8(englishReport(c) ? inEnglish : italian);
    };
}

ReportObject field(const QRectF& box, Formula value, double points = 9, bool bold = false,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportObject o;
    o.Kind = ObjectKind::Field;
    o.box = box;
    o.value = std::move(value);
    o.style.points = points;
    o.style.bold = bold;
    o.style.alignment = align;
    return o;
}

ReportObject line(double x1, double y, double x2, double width = 0.3)
{
    ReportObject o;
    o.Kind = ObjectKind::Line;
    // A zero-height box from (x1, y) to (x2, y) describes the horizontal rule.
    o.box = QRectF(QPointF(x1, y), QPointF(x2, y));
    o.lineWidth = width;
    return o;
}

// A filled band placed behind heading captions.
ReportObject shade(const QRectF& box, const QColor& fill)
{
    ReportObject o;
    o.Kind = ObjectKind::Box;
    o.box = box;
    o.fill = fill;
    o.lineWidth = 0;
    return o;
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QColor kHeading(214, 226, 240);
const QColor kAlternate(244, 247, 251);
constexpr double kWidth = 180; // A4 less the side margins

// The amount of a row of the product list in cents: its price times its quantity, rounded once.
int64_t amount(const TableRows& rows, int r)
{
    // Multiplying before rounding keeps the product exact. A price of 12.3456 at quantity 3 gives
    // 370368 ten-thousandths, or 3704 cents (37,04); rounding the price to 12,35 first would give
    // 37,05.
    return cents(tenThousandths(rows.Value(r, QStringLiteral("Prezzo"))) *
                 rows.Value(r, QStringLiteral("Qta")).toLongLong());
}

void pageHeader(Report& r)
{
    // The logo box of 40 by 17 has the same ratio as the 480 by 204 bitmap. The title and subtitle
    // start at 46 and run to the right edge, and the rule is drawn at 20.
    Section& s = r.AddSection(SectionKind::PageHeader, 24);
    ReportObject logo;
    logo.Kind = ObjectKind::Picture;
    logo.box = QRectF(0, 0, 40, 17);
    logo.picture = LogoReport();
    s.objects.push_back(logo);
    s.objects.push_back(field(QRectF(46, 1, kWidth - 46, 9),
                              label("Distinta materiali dei controlli", "Controls bill of materials"), 15,
                              true));
    s.objects.push_back(field(QRectF(46, 10, kWidth - 46, 6),
                              label("Componenti di controllo, interfacce, sonde e cavi del layer",
                                    "Control components, interfaces, probes and cables of the layer"),
                              9));
    s.objects.push_back(line(0, 20, kWidth, 0.5));
}

void projectBlock(Report& r)
{
    Section& s = r.AddSection(SectionKind::ReportHeader, 30);
    auto text = [](const char* table, const char* column) {
        return [table, column](const Context& c) {
            return c.data.Table(QLatin1String(table)).Value(0, QLatin1String(column)).toString();
        };
    };
    auto parameter = [](const char* name) {
        return [name](const Context& c) { return c.Parameter(QLatin1String(name)).toString(); };
    };
    struct Row {
        Formula caption;
        Formula code;
        Formula description;
    };
    // Codes come from the report parameters. Descriptions come from row 0 of the Progetto and
    // Layer tables, which are queried with those same parameters.
    const Row rows[] = {
        {label("Progetto", "Project"), parameter("codProgetto"), text("Progetto", "Denominazione")},
        {label("Cliente", "Customer"), {}, text("Progetto", "Cliente")},
        {label("Progettista", "Operator"), {}, text("Progetto", "Progettista")},
        {label("Layer", "Layer"), parameter("codLayer"), text("Layer", "Descrizione")},
    };
    double y = 2;
    for (const Row& row : rows) {
        s.objects.push_back(field(QRectF(0, y, 30, 6), row.caption, 9, true));
        // Rows without a code (customer, operator) let the description start at 30 instead of 65.
        if (row.code) {
            s.objects.push_back(field(QRectF(30, y, 35, 6), row.code, 9, true));
            s.objects.push_back(field(QRectF(65, y, kWidth - 65, 6), row.description));
        } else {
            s.objects.push_back(field(QRectF(30, y, kWidth - 30, 6), row.description));
        }
        // The four rows sit at y 2, 8, 14 and 20 and end at 26, inside the 30-high section.
        y += 6;
    }
}

struct Column {
    double left;
    double width;
    Qt::Alignment align;
};
// The columns tile the width: code 1–31, description 32–120, quantity 120–134, price 134–156 and
// amount 156–179. The cable subreport reuses them.
const Column kCode{1, 30, Qt::AlignLeft | Qt::AlignVCenter};
const Column kDescription{32, 88, Qt::AlignLeft | Qt::AlignVCenter};
const Column kQuantity{120, 14, kRight};
const Column kPrice{134, 22, kRight};
const Column kAmount{156, 23, kRight};

// y is 0 because objects are placed within their section; only the height varies between heading
// (8) and detail (6).
QRectF cell(const Column& c, double height)
{
    return QRectF(c.left, 0, c.width, height);
}

void productList(Report& r)
{
    Section& heading = r.AddSection(SectionKind::DetailHeader, 8);
    heading.objects.push_back(shade(QRectF(0, 0.5, kWidth, 7), kHeading));
    const std::pair<Column, Formula> captions[] = {
        {kCode, label("Codice", "Code")},      {kDescription, label("Descrizione", "Description")},
        {kQuantity, label("Q.tà", "Qty")},     {kPrice, label("Prezzo", "Price")},
        {kAmount, label("Importo", "Amount")},
    };
    for (const auto& [column, caption] : captions)
        heading.objects.push_back(field(cell(column, 8), caption, 9, true, column.align));

    // One detail band per row of the List table, with alternate rows filled with kAlternate.
    Section& detail = r.AddSection(SectionKind::Detail, 6);
    detail.alternateFill = kAlternate;
    detail.objects.push_back(
        field(cell(kCode, 6), [](const Context& c) { return c.Field("CodProdotto").toString(); }));
    detail.objects.push_back(
        field(cell(kDescription, 6), [](const Context& c) { return c.Field("Descr").toString(); }));
    detail.objects.push_back(field(
        cell(kQuantity, 6),
        [](const Context& c) { return localeOf(englishReport(c)).toString(c.Field("Qta").toLongLong()); }, 9,
        false, kRight));
    // The unit price is rounded to cents on its own. The shown price times the quantity can
    // therefore differ by a cent from the amount, which is rounded from the exact product.
    detail.objects.push_back(field(
        cell(kPrice, 6), [](const Context& c) { return money(c, cents(tenThousandths(c.Field("Prezzo")))); },
        9, false, kRight));
    // Recomputes from the DetailTable at the current row through amount(), the same function the
    // total sums.
    detail.objects.push_back(field(
        cell(kAmount, 6),
        [](const Context& c) { return money(c, amount(c.data.Table(c.report.DetailTable), c.row)); }, 9,
        false, kRight));
}

std::shared_ptr<Report> cableSubreport()
{
    // A report with its own tables and its own language source, embedded in the main report's
    // footer.
    auto sub = std::make_shared<Report>();
    sub->Title = QStringLiteral("Cavi");
    sub->DetailTable = QStringLiteral("Cavi");
    ReportDatabase& db = sub->GetReportDatabase();
    db.AddTable(QStringLiteral("Cavi"), QStringLiteral("SELECT CodProdotto, L FROM Cavi ORDER BY ID"),
                QStringLiteral("Offerte.mdb"));
    db.AddTable(QStringLiteral("LinguaDiStampa"), QStringLiteral("SELECT LinguaDiStampa FROM LinguaDiStampa"),
                QStringLiteral("Offerte.mdb"));
    // Both languages: the print language is in another database than the texts.
    db.AddTable(QStringLiteral("Prodotti"),
                QStringLiteral("SELECT CodDescr, DescrizioneSTD, Lingua FROM Prodotti"),
                QStringLiteral("Testi.mdb"));

    // The language comes from LinguaDiStampa, which the report window rewrites each time it loads.
    auto inEnglish = [](const Context& c) {
        return english(c, QStringLiteral("LinguaDiStampa"), QStringLiteral("LinguaDiStampa"));
    };
    auto say = [inEnglish](const char* italian, const char* english) -> Formula {
        return [=](const Context& c) { return QString::fromUtf8(inEnglish(c) ? english : italian); };
    };

    sub->AddSection(SectionKind::ReportHeader, 12)
        .objects.push_back(field(QRectF(0, 4, kWidth, 7), say("Cavi", "Cables"), 11, true));
    Section& heading = sub->AddSection(SectionKind::DetailHeader, 8);
    heading.objects.push_back(shade(QRectF(0, 0.5, kWidth, 7), kHeading));
    heading.objects.push_back(field(cell(kCode, 8), say("Codice", "Code"), 9, true));
    heading.objects.push_back(field(cell(kDescription, 8), say("Descrizione", "Description"), 9, true));
    // The length caption and values span from the quantity column's left edge to the amount
    // column's right edge: from 120, 179 − 120 = 59 wide.
    heading.objects.push_back(
        field(QRectF(kQuantity.left, 0, kAmount.left + kAmount.width - kQuantity.left, 8),
              say("Lunghezza (m)", "Length (m)"), 9, true, kRight));

    Section& detail = sub->AddSection(SectionKind::Detail, 6);
    detail.alternateFill = kAlternate;
    detail.objects.push_back(
        field(cell(kCode, 6), [](const Context& c) { return c.Field("CodProdotto").toString(); }));
    detail.objects.push_back(field(cell(kDescription, 6), [inEnglish](const Context& c) {
        const TableRows& products = c.data.Table(QStringLiteral("Prodotti"));
        const QString code = c.Field("CodProdotto").toString();
        const int language = inEnglish(c) ? 1 : 0;
        // Linear search for a Prodotti row in the print language whose code matches, ignoring
        // case. The first match wins; with none, the code itself is shown.
        for (int r = 0; r < products.RowCount(); ++r)
            if (products.Value(r, QStringLiteral("Lingua")).toInt() == language &&
                products.Value(r, QStringLiteral("CodDescr")).toString().compare(code, Qt::CaseInsensitive) ==
                    0)
                return products.Value(r, QStringLiteral("DescrizioneSTD")).toString();
        return code;
    }));
    detail.objects.push_back(field(
        QRectF(kQuantity.left, 0, kAmount.left + kAmount.width - kQuantity.left, 6),
        [inEnglish](const Context& c) {
            // Length with one decimal, in the print language's number format.
            return localeOf(inEnglish(c)).toString(c.Field("L").toDouble(), 'f', 1);
        },
        9, false, kRight));
    return sub;
}

void totals(Report& r)
{
    Section& s = r.AddSection(SectionKind::ReportFooter, 12);
    s.objects.push_back(line(0, 1, kWidth, 0.4));
    // The caption spans 104–156, so its right-aligned text ends where the amount column (156–179)
    // begins.
    s.objects.push_back(
        field(QRectF(kPrice.left - 30, 2, 52, 7), label("Totale", "Total"), 10, true, kRight));
    s.objects.push_back(field(
        cell(kAmount, 0).adjusted(0, 2, 0, 9),
        [](const Context& c) {
            // Adds integer cents, so there is no further rounding: rows of 37,04 and 10,01 total
            // 47,05.
            const TableRows& rows = c.data.Table(QStringLiteral("List"));
            // The sum of the amounts shown: the bill adds up.
            int64_t sum = 0;
            for (int i = 0; i < rows.RowCount(); ++i)
                sum += amount(rows, i);
            return money(c, sum);
        },
        10, true, kRight));
    ReportObject cables;
    cables.Kind = ObjectKind::Subreport;
    // The subreport is built anew for each main report and placed after the total, so the cable
    // list follows the products.
    cables.embedded = cableSubreport();
    s.objects.push_back(cables);
}

void pageFooter(Report& r)
{
    Section& s = r.AddSection(SectionKind::PageFooter, 13);
    s.objects.push_back(line(0, 1, kWidth, 0.3));
    auto footer = [](const char* column) {
        return [column](const Context& c) {
            const TableRows& rows = c.data.Table(QStringLiteral("PiePagina"));
            // Picks the row whose Lingua is 1 for English or 0 for Italian; that row's Riga1 and
            // Riga2 are the two footer lines.
            const int row = rows.Find(QStringLiteral("Lingua"), englishReport(c) ? 1 : 0);
            return rows.Value(row, QLatin1String(column)).toString();
        };
    };
    s.objects.push_back(field(QRectF(0, 2, 140, 5), footer("Riga1"), 8, true));
    s.objects.push_back(field(QRectF(0, 7, 150, 5), footer("Riga2"), 7));
    s.objects.push_back(field(
        QRectF(140, 2, 40, 5),
        [](const Context& c) {
            // The page number and page count come from the Context when the footer is rendered.
            return (englishReport(c) ? QStringLiteral("Page %1 / %2") : QStringLiteral("Pagina %1 / %2"))
                .arg(c.page)
                .arg(c.pageCount);
        },
        8, false, kRight));
}

} // namespace

QImage LogoReport()
{
    // Drawn in code at 480 by 204 on a transparent background, so only the rounded badge shows.
    QImage image(480, 204, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addRoundedRect(QRectF(4, 4, 472, 196), 36, 36);
    QLinearGradient gradient(0, 0, 480, 204);
    gradient.setColorAt(0, QColor(20, 70, 140));
    gradient.setColorAt(1, QColor(40, 140, 200));
    p.fillPath(badge, gradient);
    // Three air streams across the badge.
    p.setPen(QPen(QColor(255, 255, 255, 150), 10, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        QPainterPath stream;
        const double y = 150 + i * 16;
        stream.moveTo(40, y);
        // The three streams run from x 40 to 440 at y 150, 166 and 182, each bowing up and then
        // down.
        stream.cubicTo(140, y - 30, 260, y + 30, 440, y - 6);
        p.drawPath(stream);
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(96);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The name is centred in the band from y 12 to 132, above the streams.
    p.drawText(QRectF(0, 12, 480, 120), Qt::AlignCenter, QStringLiteral("TESMO"));
    return image;
}

std::unique_ptr<Report> CreaReportDistinta()
{
    auto r = std::make_unique<Report>();
    r->Title = QStringLiteral("Distinta materiali");
    r->DetailTable = QStringLiteral("List");
    ReportDatabase& db = r->GetReportDatabase();
    db.AddTable(QStringLiteral("Lingua"), QStringLiteral("SELECT Lingua FROM Lingua"),
                QStringLiteral("Offerte.mdb"));
    // List is read in ID order. Progetto and Layer bind the codProgetto and codLayer parameters to
    // their placeholders in that order.
    db.AddTable(QStringLiteral("List"),
                QStringLiteral("SELECT CodProdotto, Descr, Qta, Prezzo FROM List ORDER BY ID"),
                QStringLiteral("Offerte.mdb"));
    db.AddTable(QStringLiteral("Progetto"), QStringLiteral("SELECT * FROM Progetti WHERE codProgetto = ?"),
                QStringLiteral("Progetti.mdb"), {QStringLiteral("codProgetto")});
    db.AddTable(QStringLiteral("Layer"),
                QStringLiteral("SELECT * FROM Layers WHERE codProgetto = ? AND codLayer = ?"),
                QStringLiteral("Progetti.mdb"), {QStringLiteral("codProgetto"), QStringLiteral("codLayer")});
    db.AddTable(QStringLiteral("PiePagina"), QStringLiteral("SELECT * FROM PiePagina"),
                QStringLiteral("ReportFooter.mdb"));

    // Sections are appended in this order: page header, report header, detail header and detail,
    // report footer, page footer.
    pageHeader(*r);
    projectBlock(*r);
    productList(*r);
    totals(*r);
    pageFooter(*r);
    return r;
}
