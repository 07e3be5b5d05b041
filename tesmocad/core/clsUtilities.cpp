/*
 * Shared helpers for the forms and data code: they turn recordset fields into the text a box
 * shows, read typed numbers back from controls and grid cells, and find entries in lists, forms
 * and databases by name. They also select a grid row, fit a cubic through four points, paint a
 * colour gradient and replace text. getField is the main path: it looks up the field's type, reads
 * the current value and passes it through valueText. valueText formats numbers with shortestText
 * and dates with dateText, both in the user's locale. The only shared state is the opener
 * installed by SetUrlOpener, which Browser uses in place of the desktop default.
 */
#include "core/clsUtilities.h"

#include "core/NumeroDigitato.h"
#include "dao/dao.h"
#include "forms/control.h"
#include "forms/dialogs.h"
#include "forms/form.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QItemSelection>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{

// Default opener: hands the URL to the desktop's registered handler.
class DesktopUrlOpener : public UrlOpener
{
  public:
    void Open(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

// Not owned; while null, the desktop opener is used.
UrlOpener* installedOpener = nullptr;

// The desktop opener is built on first use and lives for the rest of the run.
UrlOpener& urlOpener()
{
    static DesktopUrlOpener desktop;
    return installedOpener ? *installedOpener : desktop;
}

// Group separators would make the text unreadable as a number again.
QLocale userLocale()
{
    // A default-built QLocale follows the application's default locale; with this option, 12345
    // shows as "12345".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

// The user's short format with the year in four digits: a two-digit year cannot tell 1924
// from 2024, and the dates typed back are read with four.
QString fourDigitYears(QString format)
{
    // Each "yy" becomes "yyyy" only when no four-digit year is present already, so "dd/MM/yy"
    // turns into "dd/MM/yyyy" and "dd/MM/yyyy" is left as is.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Accepts a date, an ISO-formatted string or anything QVariant converts to a date-time; a value
// that gives no valid date-time is shown as its own text.
QString dateText(const QVariant& value)
{
    const QLocale locale = userLocale();
    QDateTime when;
    if (value.typeId() == QMetaType::QDate)
        when = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.typeId() == QMetaType::QString)
        when = QDateTime::fromString(value.toString(), Qt::ISODate);
    else
        when = value.toDateTime();
    if (!when.isValid())
        return value.toString();
    // A time of day of midnight is a plain date, as the stored dates mostly are.
    if (when.time() == QTime(0, 0))
        return locale.toString(when.date(), fourDigitYears(locale.dateFormat(QLocale::ShortFormat)));
    return locale.toString(when, fourDigitYears(locale.dateTimeFormat(QLocale::ShortFormat)));
}

// The fewest digits that read back as the same number of its own type, in fixed form: a text
// shown in a box is typed back, and no box reads an exponent ("1e-05").
template <typename Number> QString shortestText(const QLocale& locale, Number value)
{
    // Negative zero compares equal to zero, so this assignment turns -0.0 into +0.0 before
    // printing.
    if (value == 0)
        value = 0;  // no "-0"
    char text[400]; // no finite double needs more than 330 characters in fixed form
    // Fixed form without a precision gives the shortest text that reads back to the same value of
    // Number's type. For example, 0.1f prints "0.1" rather than "0.100000001", and 1e-05 prints
    // "0.00001".
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    QString shown = QString::fromLatin1(text, r.ptr - text);
    // Only the point and a leading minus are localised, so with a comma decimal point "-3.5"
    // becomes "-3,5".
    shown.replace(QLatin1Char('.'), locale.decimalPoint());
    if (shown.startsWith(QLatin1Char('-')))
        shown.replace(0, 1, locale.negativeSign());
    return shown;
}

// Chooses the text by stored type; a value that does not convert to its type's number is shown as
// QVariant's own text.
QString valueText(dao::DataType type, const QVariant& value)
{
    const QLocale locale = userLocale();
    bool ok = false;
    switch (type) {
    case dao::DataType::Byte:
    case dao::DataType::Integer:
    case dao::DataType::Long: {
        const qlonglong n = value.toLongLong(&ok);
        return ok ? locale.toString(n) : value.toString();
    }
    case dao::DataType::Single: {
        const float f = value.toFloat(&ok);
        return ok ? shortestText(locale, f) : value.toString();
    }
    case dao::DataType::Currency: {
        // Currency keeps four decimals.
        const double d = value.toDouble(&ok);
        // Rounded to four decimals before printing, so 1.23456 shows as 1.2346 with the locale's
        // decimal point.
        return ok ? locale.toString(std::round(d * 10000.0) / 10000.0, 'g', QLocale::FloatingPointShortest)
                  : value.toString();
    }
    case dao::DataType::Double: {
        const double d = value.toDouble(&ok);
        // Infinity and NaN are not printed in fixed form but as the value's own text.
        return ok && std::isfinite(d) ? shortestText(locale, d) : value.toString();
    }
    case dao::DataType::Date:
        return dateText(value);
    default:
        return value.toString();
    }
}

// Read as every number box reads (the windows' language, not the system's locale); 0 when
// it is none or past what a single holds.
float numberOf(const QString& text)
{
    const std::optional<double> value = parseUserNumber(text);
    // A value beyond the largest float, about 3.4e38, would become infinity when narrowed, so it
    // reads as 0, like unreadable text.
    if (!value || std::abs(*value) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(*value);
}

QAbstractItemView* itemView(const forms::Control& control)
{
    // Grids and lists are Qt item views. Any other widget, or a view without a model, is a
    // PropertyError naming the control.
    auto* view = qobject_cast<QAbstractItemView*>(control.widget());
    if (!view || !view->model())
        throw forms::PropertyError("control " + control.Name().toStdString() + " has no rows");
    return view;
}

QString normalised(const QString& text)
{
    // Upper-cased and trimmed, so the name lookups below ignore case and surrounding spaces.
    return text.toUpper().trimmed();
}

} // namespace

QVariant clsUtilities::Minimo(const QVariant& a, const QVariant& b) const
{
    // a is returned only when it is strictly less. On equality, or when the two cannot be ordered,
    // b is returned.
    return QVariant::compare(a, b) == QPartialOrdering::Less ? a : b;
}

QVariant clsUtilities::Massimo(const QVariant& a, const QVariant& b) const
{
    // The mirror of Minimo: a only when strictly greater, b on ties or unordered values.
    return QVariant::compare(a, b) == QPartialOrdering::Greater ? a : b;
}

bool clsUtilities::analizzaStringa(QString& text) const
{
    // The caller's text is upper-cased in place even when the answer is false.
    text = text.toUpper();
    // True only for ASCII letters and digits: "ab1" becomes "AB1" and passes, "a-b" fails, and an
    // empty text passes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    });
}

float clsUtilities::getValue(const forms::Control& control) const
{
    // A control without a Text property and text that is not a number both read as 0, which cannot
    // be told from a typed zero.
    try {
        return numberOf(control.Text());
    } catch (const forms::PropertyError&) {
        return 0.0f;
    }
}

float clsUtilities::getValueMatrix(const forms::Control& grid, int16_t r, int16_t c) const
{
    const QAbstractItemModel* model = itemView(grid)->model();
    // r and c are zero-based model positions; the number is parsed from the cell's displayed text.
    if (r < 0 || c < 0 || r >= model->rowCount() || c >= model->columnCount())
        throw std::out_of_range("grid cell outside the grid");
    return numberOf(model->index(r, c).data(Qt::DisplayRole).toString());
}

QString clsUtilities::getField(const dao::Recordset& rs, const QString& name) const
{
    int index = -1;
    dao::DataType type{};
    try {
        // A negative index and a throw from the lookup both count as a missing field, which reads
        // as "0".
        index = rs.FieldIndex(name);
        if (index >= 0)
            type = rs.Field(index).type;
    } catch (...) {
        index = -1;
    }
    // A field the recordset lacks reads as a numeric Null.
    if (index < 0)
        return QStringLiteral("0");

    QVariant value; // stays Null when there is no current record
    try {
        if (rs.HasCurrent())
            value = rs.Value(index);
    } catch (...) {
        value = QVariant();
    }
    // Null becomes "0" for each type whose enum value is not above Double's, and empty text for
    // the others.
    if (value.isNull())
        return static_cast<int>(type) <= static_cast<int>(dao::DataType::Double) ? QStringLiteral("0")
                                                                                 : QString();
    // A Boolean reads as "-1" for true and "0" for false.
    if (type == dao::DataType::Boolean)
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    try {
        // A formatter that throws yields empty text.
        return valueText(type, value);
    } catch (...) {
        return QString();
    }
}

// Fits y = a·x³ + b·x² + c·x + d through the four points (xs[i], ys[i]); when it returns false, a
// to d are left untouched.
bool clsUtilities::cubica(const std::array<float, 4>& xs, const std::array<float, 4>& ys, double& a,
                          double& b, double& c, double& d) const
{
    const double x0 = xs[0], x1 = xs[1], x2 = xs[2], x3 = xs[3];
    const double y0 = ys[0], y1 = ys[1], y2 = ys[2], y3 = ys[3];
    auto sq = [](double v) { return v * v; };
    auto cu = [](double v) { return v * v * v; };

    // Differencing consecutive points removes d, and cross-multiplying two such differences
    // removes c. That leaves P1 = T1·a + S1·b and P2 = T2·a + S2·b.
    const double P1 = (x1 - x2) * (y0 - y1) - (x0 - x1) * (y1 - y2);
    const double P2 = (x2 - x3) * (y1 - y2) - (x1 - x2) * (y2 - y3);
    const double S1 = (x1 - x2) * (sq(x0) - sq(x1)) - (x0 - x1) * (sq(x1) - sq(x2));
    const double S2 = (x2 - x3) * (sq(x1) - sq(x2)) - (x1 - x2) * (sq(x2) - sq(x3));
    const double T1 = (x1 - x2) * (cu(x0) - cu(x1)) - (x0 - x1) * (cu(x1) - cu(x2));
    const double T2 = (x2 - x3) * (cu(x1) - cu(x2)) - (x1 - x2) * (cu(x2) - cu(x3));

    // Each divisor is zero exactly when two abscissae coincide.
    const double det = S2 * T1 - S1 * T2;
    if (det == 0.0 || S1 == 0.0 || x2 - x3 == 0.0)
        return false;
    // Cramer's rule gives a, then b comes from the first equation, c from the difference of points
    // 2 and 3, and d from point 0. For xs 0,1,2,3 and ys 0,1,8,27: P1 = -6, S1 = -2, T1 = -6, P2 =
    // -12, S2 = -2, T2 = -12 and det = -12. That gives a = 1 and b = c = d = 0, the curve y = x³.
    const double ra = (P1 * S2 - P2 * S1) / det;
    const double rb = (P1 - T1 * ra) / S1;
    const double rc = ((y2 - y3) - (cu(x2) - cu(x3)) * ra - (sq(x2) - sq(x3)) * rb) / (x2 - x3);
    const double rd = y0 - (sq(x0) * rb + cu(x0) * ra + x0 * rc);
    // Large or nearly equal abscissae can overflow even with non-zero divisors; non-finite results
    // also return false.
    if (!std::isfinite(ra) || !std::isfinite(rb) || !std::isfinite(rc) || !std::isfinite(rd))
        return false;
    a = ra;
    b = rb;
    c = rc;
    d = rd;
    return true;
}

bool clsUtilities::cercadato(const forms::Control& list, const QString& value, int16_t& index) const
{
    index = -1;
    const QAbstractItemModel* model = nullptr;
    // A combo box is searched through its own model; any other control must be an item view.
    if (auto* combo = qobject_cast<QComboBox*>(list.widget()))
        model = combo->model();
    else
        model = itemView(list)->model();
    const QString wanted = normalised(value);
    const int count = model->rowCount();
    // Only the first column is compared, ignoring case and surrounding spaces. The first match
    // wins, so duplicates give the lowest row.
    for (int i = 0; i < count; ++i) {
        if (normalised(model->index(i, 0).data(Qt::DisplayRole).toString()) == wanted) {
            index = static_cast<int16_t>(i);
            return true;
        }
    }
    return false;
}

void clsUtilities::SetRiga(forms::Control& grid, int16_t r) const
{
    // r of 1 or less returns without touching the grid.
    if (r <= 1)
        return;
    QAbstractItemView* view = itemView(grid);
    const QAbstractItemModel* model = view->model();
    // r is a zero-based model row; a row past the end is std::out_of_range.
    if (r >= model->rowCount())
        throw std::out_of_range("grid row outside the grid");

    // Hidden while the selection changes, so the user sees one repaint.
    grid.SetVisible(false);
    const QModelIndex first = model->index(r, 0);
    view->setCurrentIndex(first);
    const QModelIndex last = model->index(r, std::max(0, model->columnCount() - 1));
    // ClearAndSelect replaces any earlier selection with the whole row. std::max keeps the range
    // valid for a grid with no columns.
    view->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    // Highlighted always: the selection keeps its colours when the grid loses focus.
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        // Copying the active highlight colours into the inactive group keeps the row highlighted
        // after focus moves away.
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    view->setPalette(palette);
    grid.SetVisible(true);
}

bool clsUtilities::esisteOggetto(const forms::Form& form, const QString& name) const
{
    const QString wanted = normalised(name);
    const auto& controls = form.Controls();
    return std::any_of(controls.begin(), controls.end(),
                       [&](const forms::Control* c) { return normalised(c->Name()) == wanted; });
}

bool clsUtilities::esisteTabella(const dao::Database& db, const QString& name) const
{
    const QString wanted = name.toUpper();
    const QStringList tables = db.TableNames();
    // Table names compare ignoring case but not surrounding spaces, unlike esisteOggetto.
    return std::any_of(tables.begin(), tables.end(), [&](const QString& t) { return t.toUpper() == wanted; });
}

bool clsUtilities::EsisteCampo(const dao::Recordset& rs, const QString& name) const
{
    const int count = rs.FieldCount();
    for (int i = 0; i < count; ++i) {
        // Field names compare exactly, case included.
        if (rs.Field(i).name == name)
            return true;
    }
    return false;
}

bool clsUtilities::EsisteFile(const QString& path) const
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QFile file(path);
    // True only when the file opens for reading, so an existing but unreadable file counts as
    // absent; QFile closes it on leaving scope.
    return file.open(QIODevice::ReadOnly);
}

void clsUtilities::Browser(const QString& address, bool /*flag*/) const
{
    // fromUserInput gives a bare host name an http scheme and turns a local path into a file URL;
    // the flag is not used.
    urlOpener().Open(QUrl::fromUserInput(address));
}

void clsUtilities::SetUrlOpener(UrlOpener* opener)
{
    // The opener is not owned and must outlive every later Browser call; nullptr brings back the
    // desktop opener.
    installedOpener = opener;
}

void clsUtilities::Dither(forms::Control& pictureBox) const
{
    // The box size is in twips; each side becomes at least one pixel.
    const int width = std::max(1, int(std::lround(pictureBox.Width() / forms::kTwipsPerPixel)));
    const int height = std::max(1, int(std::lround(pictureBox.Height() / forms::kTwipsPerPixel)));
    QPixmap picture(width, height);
    QPainter painter(&picture);

    // The box is 256 stripes wide. Each colour component grows by the rounded i / 256,
    // ties to even: it stays put for the left half and climbs by one per stripe after,
    // up to its ceiling.
    double red = 13, green = 73, blue = 165;
    // The loop runs 257 times, and stripe 256 starts at the right edge, so it is never drawn.
    // Traced with round-to-nearest: red is 13 up to stripe 127 and 14 at stripe 128, where 13.5
    // rounds to even. It then gains one per stripe until it reaches 72 at stripe 186; blue reaches
    // 221 at 183 and green 157 at 211.
    for (int i = 0; i <= 256; ++i) {
        const double step = i / 256.0;
        red = std::min(std::nearbyint(step + red), 72.0);
        green = std::min(std::nearbyint(step + green), 157.0);
        blue = std::min(std::nearbyint(step + blue), 221.0);
        const int left = i * width / 256;
        const int right = std::min(width, (i + 1) * width / 256);
        // When the box is narrower than 256 pixels, several stripes land on one pixel and each
        // paints it in turn, so the last of them sets its colour.
        if (right > left)
            painter.fillRect(left, 0, right - left, height, QColor(int(red), int(green), int(blue)));
        else if (left < width)
            painter.fillRect(left, 0, 1, height, QColor(int(red), int(green), int(blue)));
    }
    // Painting is ended first so the pixmap is complete when the box takes it.
    painter.end();
    pictureBox.SetPicture(picture);
}

QString clsUtilities::convertiTesto(const QString& text, const QString& find,
                                    const QString& replacement) const
{
    // An empty find returns the text unchanged; it would match at every position.
    if (find.isEmpty())
        return text;
    QString working = text;
    // When the replacement contains find, the rescanning loop below would keep finding it forever,
    // so a single left-to-right pass is used instead.
    if (replacement.contains(find))
        return working.replace(find, replacement, Qt::CaseSensitive);
    // Each search restarts at the beginning, so text formed by a replacement and its neighbours is
    // replaced too. "aab" with find "ab" and replacement "b" becomes "ab" and then "b", where one
    // pass would stop at "ab".
    for (qsizetype p = working.indexOf(find); p >= 0; p = working.indexOf(find))
        working = working.left(p) + replacement + working.mid(p + find.size());
    return working;
}
