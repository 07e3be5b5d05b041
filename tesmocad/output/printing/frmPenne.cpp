/*
 * Implements the pen table dialog: a list with one line per pen, each a tab-separated text of
 * number, colour name and width, beside option buttons and a width box that set the width of every
 * selected line. The list text itself is the working state. Widths edited in the dialog live only
 * in the lines until CmdOK_Click reads them all, checks them and writes them into penTable().
 * guardia_ is raised while the code changes the list or the box itself, so the selection and
 * change handlers this triggers do nothing.
 */
#include "output/printing/frmPenne.h"

#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintMessages.h"
#include "output/printing/PlanPrintSettings.h"

#include "core/CasellaNumerica.h"
#include "core/NumeroDigitato.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

using forms::ControlKind;

namespace
{

const QString kDisegno = QStringLiteral("Disegno");
const QString kTitolo = QStringLiteral("Meridano");
// A pen's width in millimetres, as the message NUM14 names it.
constexpr LimitiCasella kSpessore{0.01, 10};

// Empty when numeroNeiLimiti rejects the text against the 0.01 to 10 mm limits.
std::optional<double> spessore(const QString& text)
{
    return numeroNeiLimiti(text, kSpessore);
}

// A pen line is "\t<pen>\t<colour>\t<width>": the three fields drawn in columns, the pen's
// number right-aligned, as tab stops lay them out.
class RigaPenna : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // campi[0] is the empty text before the leading tab, so drawing starts at field 1.
        const QStringList campi = o.text.split('\t');
        // The text is cleared before the item is drawn, so the style paints only background,
        // selection and focus; the fields are then drawn by hand in their columns.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        p->save();
        p->setPen(
            o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = o.rect;
        // Pixel columns: the number is right-aligned in 4 to 34, the colour name runs from 44 to
        // 160 and the width fills the row from 162.
        const int colonne[] = {0, 4, 44, 162};
        const int larghezze[] = {0, 30, 116, r.width() - 162};
        // A line with fewer fields draws only those it has; fields after the third are not drawn.
        for (int i = 1; i < campi.size() && i < 4; ++i)
            p->drawText(QRect(r.left() + colonne[i], r.top(), larghezze[i], r.height()),
                        Qt::AlignVCenter | (i == 1 ? Qt::AlignRight : Qt::AlignLeft), campi[i]);
        p->restore();
    }
};

} // namespace

frmPenne::frmPenne() : forms::Form(QStringLiteral("frmPenne"), 6840, 5700)
{
    SetCaption(QStringLiteral("  Spessore delle penne"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The size set by the constructor is fixed, so the twip layout below cannot reflow.
    setFixedSize(size());
    // Label1 has two indices: 0 is the column heading, 1 is the "mm" beside the width box.
    Add(ControlKind::Label, QStringLiteral("Label1"), 0)
        .SetCaption(QStringLiteral(" Nr.   colore                spessore"));
    (*this)(QStringLiteral("Label1"), 0).Move(120, 120, 3600, 255);
    forms::Control& list = Add(ControlKind::ListBox, QStringLiteral("LstPens"));
    list.Move(120, 390, 3600, 5160);
    forms::Control& disegno = Add(ControlKind::OptionButton, QStringLiteral("OptDisegno"));
    disegno.SetCaption(QStringLiteral("Spessore come da disegno"));
    disegno.Move(3870, 390, 2880, 300);
    // The panel opens on "as drawn", with the box disabled and showing "Disegno"; LstPens_Click
    // restores this state whenever the selection empties.
    disegno.SetValue(1);
    forms::Control& custom = Add(ControlKind::OptionButton, QStringLiteral("OptCustom"));
    custom.SetCaption(QStringLiteral("Personalizza"));
    custom.Move(3870, 750, 2850, 300);
    forms::Control& box = Add(ControlKind::TextBox, QStringLiteral("TxtNumPenna"));
    box.Move(4110, 1140, 1320, 330);
    box.SetText(kDisegno);
    box.SetFontBold(true);
    box.SetEnabled(false);
    forms::Control& mm = Add(ControlKind::Label, QStringLiteral("Label1"), 1);
    mm.SetCaption(QStringLiteral("mm"));
    mm.Move(5520, 1170, 600, 270);
    mm.SetFontBold(true);
    forms::Control& colour = Add(ControlKind::Label, QStringLiteral("LblColor"));
    colour.Move(4110, 1740, 2010, 450);
    colour.SetAlignment(Qt::AlignCenter);
    colour.SetFontBold(true);
    if (auto* frame = qobject_cast<QFrame*>(colour.widget()))
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    forms::Control& all = Add(ControlKind::CommandButton, QStringLiteral("CmdSelectAll"));
    all.SetCaption(QStringLiteral("&Seleziona tutto"));
    all.Move(4110, 4470, 2010, 420);
    forms::Control& ok = Add(ControlKind::CommandButton, QStringLiteral("CmdOK"));
    ok.SetCaption(QStringLiteral("&Ok"));
    ok.Move(4110, 5100, 2010, 420);

    // Extended selection lets one width go to many pens at once; impostaSpessoreSelezionati writes
    // to every selected line.
    lista().setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista().setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista().setItemDelegate(new RigaPenna(&lista()));
    connect(&lista(), &QListWidget::itemSelectionChanged, this, [this] { LstPens_Click(); });
    connect(&all, &forms::Control::Click, this, [this] { CmdSelectAll_Click(); });
    connect(&disegno, &forms::Control::Click, this, [this] { OptDisegno_Click(); });
    connect(&custom, &forms::Control::Click, this, [this] { OptCustom_Click(); });
    connect(&box, &forms::Control::Change, this, [this] { TxtNumPenna_Change(); });
    // Enter in the width box checks the typed width at once, the same check "&Ok" makes.
    connect(static_cast<QLineEdit*>(box.widget()), &QLineEdit::returnPressed, this,
            [this] { spessoreConfermato(); });
    connect(&ok, &forms::Control::Click, this, [this] { CmdOK_Click(); });
}

QListWidget& frmPenne::lista() const
{
    return *static_cast<QListWidget*>((*this)(QStringLiteral("LstPens")).widget());
}

// Only exact matches of the 14 listed RGB values get a name; any other colour, such as
// (128,128,128), comes back as "RGB(128,128,128)".
QString frmPenne::nomeColore(int r, int g, int b)
{
    static const struct {
        int r, g, b;
        const char* nome;
    } nomi[] = {{255, 0, 0, "ROSSO"},
                {255, 255, 0, "GIALLO"},
                {0, 255, 0, "VERDE"},
                {0, 255, 255, "CIANO"},
                {0, 0, 255, "BLUE"},
                {255, 0, 255, "MAGENTA"},
                {0, 0, 0, "NERO"},
                {128, 0, 0, "ROSSO SCURO"},
                {128, 128, 0, "GIALLO SCURO"},
                {0, 128, 0, "VERDE SCURO"},
                {0, 128, 128, "CIANO SCURO"},
                {0, 0, 128, "BLUE SCURO"},
                {128, 0, 128, "MAGENTA SCURO"},
                {255, 255, 255, "BIANCO"}};
    for (const auto& n : nomi)
        if (n.r == r && n.g == g && n.b == b)
            return QString::fromLatin1(n.nome);
    return QStringLiteral("RGB(%1,%2,%3)").arg(r).arg(g).arg(b);
}

QString frmPenne::spessoreRiga(const QString& riga)
{
    // Finds the third tab: in "\t7\tROSSO\t0,25" the tabs are at 0, 2 and 8, so the result is
    // "0,25". Fewer than three tabs give an empty string.
    qsizetype at = -1;
    for (int i = 0; i < 3; ++i) {
        at = riga.indexOf('\t', at + 1);
        if (at < 0)
            return {};
    }
    return riga.mid(at + 1);
}

QColor frmPenne::colorePenna(int pen) const
{
    // The plan's own palette when a plan is open, else the engine's standard one.
    int r = 0, g = 0, b = 0;
    if (const grvocx::Grvocx* engine = motorePianta()) {
        engine->GetPenColor(pen, r, g, b);
    } else {
        // Without an open plan, the colour comes from the engine's standard palette, indexed by
        // pen number.
        const grvocx::Rgb c = grvocx::defaultPalette()[pen];
        r = c.r, g = c.g, b = c.b;
    }
    return QColor(r, g, b);
}

void frmPenne::OnLoad()
{
    (*this)(QStringLiteral("Label1"), 1).SetVisible(false);
    // The guard is up while the list is refilled, so selection signals from clear() and addItem do
    // not run LstPens_Click.
    guardia_ = true;
    lista().clear();
    for (int n = 1; n <= PenTable::kPens; ++n) {
        const QColor c = colorePenna(n);
        const std::optional<double> mm = penTable().widthMm(n);
        // Each line carries the table's width in the user's number format, or "Disegno" where the
        // table holds none, so the dialog opens on what the table holds.
        lista().addItem(QStringLiteral("\t%1\t%2\t%3")
                            .arg(n)
                            .arg(nomeColore(c.red(), c.green(), c.blue()))
                            .arg(mm ? formatUserNumber(*mm) : kDisegno));
    }
    guardia_ = false;
}

void frmPenne::CmdSelectAll_Click()
{
    // selectAll fires itemSelectionChanged; with the guard up, the option buttons, the box and the
    // colour label keep their current state.
    guardia_ = true;
    lista().selectAll();
    guardia_ = false;
}

void frmPenne::LstPens_Click()
{
    if (guardia_)
        return;
    auto& f = *this;
    forms::Control& colore = f(QStringLiteral("LblColor"));
    const QList<QListWidgetItem*> scelte = lista().selectedItems();
    // With nothing selected, the panel goes back to its opening state. The guard keeps the box's
    // Change handler from running while "Disegno" is written into it.
    if (scelte.isEmpty()) {
        f(QStringLiteral("OptDisegno")).SetValue(1);
        f(QStringLiteral("OptCustom")).SetValue(0);
        guardia_ = true;
        f(QStringLiteral("TxtNumPenna")).SetText(kDisegno);
        guardia_ = false;
        f(QStringLiteral("TxtNumPenna")).SetEnabled(false);
        colore.SetBackColor(palette().color(QPalette::Button));
        colore.SetCaption({});
        return;
    }
    bool personalizzata = false;
    for (const QListWidgetItem* item : scelte) {
        const QString s = spessoreRiga(item->text());
        // A line counts as custom when its width is neither "Disegno" nor "Thinnest"; one custom
        // line in the selection clears the "as drawn" option.
        personalizzata = personalizzata || (s != kDisegno && s != QLatin1String("Thinnest"));
    }
    f(QStringLiteral("OptDisegno")).SetValue(personalizzata ? 0 : 1);
    // OptCustom is always cleared here, so a new selection never shows "Personalizza" as chosen,
    // even when its lines carry widths.
    f(QStringLiteral("OptCustom")).SetValue(0);
    if (scelte.size() == 1) {
        // Rows count from 0 and pens from 1, hence the + 1.
        const QColor c = colorePenna(lista().row(scelte.front()) + 1);
        colore.SetCaption(QStringLiteral("Colore"));
        colore.SetForeColor(c);
        // The pen colour is drawn as text on white unless all three components exceed 150, then on
        // black. For example, yellow (255,255,0) has blue 0 and so gets white.
        colore.SetBackColor(c.red() <= 150 || c.green() <= 150 || c.blue() <= 150 ? Qt::white : Qt::black);
    } else {
        colore.SetBackColor(palette().color(QPalette::Window));
        colore.SetCaption({});
    }
}

void frmPenne::OptDisegno_Click()
{
    if (guardia_)
        return;
    // Writes "Disegno" into every selected line, then disables the box; the box's own text is left
    // unchanged.
    impostaSpessoreSelezionati(kDisegno);
    (*this)(QStringLiteral("TxtNumPenna")).SetEnabled(false);
    (*this)(QStringLiteral("Label1"), 1).SetVisible(false);
}

void frmPenne::OptCustom_Click()
{
    forms::Control& box = (*this)(QStringLiteral("TxtNumPenna"));
    box.SetEnabled(true);
    (*this)(QStringLiteral("Label1"), 1).SetVisible(true);
    // A box still reading "Disegno" gets 0.25 mm in the user's format, and its Change handler
    // applies that; any other text already in the box is applied to the selected lines directly.
    if (box.Text() == kDisegno)
        box.SetText(formatUserNumber(0.25)); // its Change applies the width
    else
        TxtNumPenna_Change();
}

void frmPenne::TxtNumPenna_Change()
{
    // Every key changes the text: a width is applied as soon as it reads as one, and checked
    // only when it is confirmed, so that "0" on the way to "0,5" is no mistake.
    const QString text = (*this)(QStringLiteral("TxtNumPenna")).Text();
    if (guardia_ || text == kDisegno)
        return;
    // Text that is not a number, or lies outside 0.01 to 10, stays in the box without reaching the
    // lines; only spessoreConfermato reports it.
    if (spessore(text))
        impostaSpessoreSelezionati(text);
}

bool frmPenne::spessoreConfermato()
{
    forms::Control& box = (*this)(QStringLiteral("TxtNumPenna"));
    const QString text = box.Text();
    // Nothing is checked when the box is disabled, still reads "Disegno", or no line is selected,
    // since then its text reaches no line.
    if (!box.Enabled() || text == kDisegno || lista().selectedItems().isEmpty())
        return true;
    if (spessore(text))
        return true;
    forms::MsgBox(planPrintMessage(QStringLiteral("NUM14")), forms::msg::OkOnly | forms::msg::Exclamation,
                  kTitolo);
    box.widget()->setFocus();
    return false;
}

void frmPenne::impostaSpessoreSelezionati(const QString& text)
{
    guardia_ = true;
    for (QListWidgetItem* item : lista().selectedItems()) {
        const QString riga = item->text();
        // Keeps each line up to and including its third tab and puts the new text after it. A line
        // with fewer than three tabs gets the text appended to the whole line.
        item->setText(riga.left(riga.size() - spessoreRiga(riga).size()) + text);
    }
    guardia_ = false;
}

void frmPenne::CmdOK_Click()
{
    // The box's text is checked first, so a bad width left unconfirmed stops the Ok here, with the
    // focus on the box.
    if (!spessoreConfermato())
        return;
    // Read every line first: a width that cannot be read changes nothing and is shown.
    std::array<std::optional<double>, PenTable::kPens + 1> widths{};
    // Lines are read only as far as the list goes; pens past its end stay "as drawn".
    for (int n = 1; n <= PenTable::kPens && n <= lista().count(); ++n) {
        const QString s = spessoreRiga(lista().item(n - 1)->text());
        if (s == kDisegno)
            continue;
        widths[n] = spessore(s);
        // The first width that fails the check is reported with its pen number and text, for
        // example `7: "12"`, and the table is left untouched.
        if (!widths[n]) {
            forms::MsgBox(planPrintMessage(QStringLiteral("NUM14")) +
                              QStringLiteral("\n\n%1: \"%2\"").arg(n).arg(s),
                          forms::msg::OkOnly | forms::msg::Exclamation, kTitolo);
            return;
        }
    }
    // The whole table is written only after every line passed; "as drawn" pens get an empty width.
    for (int n = 1; n <= PenTable::kPens; ++n)
        penTable().setWidthMm(n, widths[n]);
    Unload();
}
