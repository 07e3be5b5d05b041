/*
 * Implements the plan print dialog. It builds its controls in twips, keeps their enabled and
 * visible states in step with the chosen options, and turns them into PlanPrintChoices. Printing
 * and the preview both follow the same order: refresh the drawing unit from the current layer,
 * read the choices, fix the window to print (the view, the whole drawing or a picked one), then
 * call printPlan or open frmAnteprimaDWG. The shared planPrintSettings() carry the printer, the
 * last choices, the page size and a picked window between the dialog, the preview and later
 * prints; OnLoad resets them and OnUnload releases the printer.
 */
#include "output/printing/frmStampa.h"

#include "output/printing/PenTable.h"
#include "output/printing/PlanPrintJob.h"
#include "output/printing/PlanPrintMessages.h"
#include "output/printing/PlanPrintSettings.h"
#include "output/printing/PlotPlan.h"
#include "output/printing/PrinterDialog.h"
#include "output/printing/frmAnteprimaDWG.h"
#include "output/printing/frmPenne.h"

#include "core/CasellaNumerica.h"
#include "core/Windows.h"
#include "core/clsEdificio.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"

#include <QComboBox>
#include <QFontDialog>
#include <QPushButton>

#include <limits>

using forms::ControlKind;

namespace
{

const QString kTitolo = QStringLiteral("Meridano");

// testo is what the unit box shows. mm is the factor fattoreUnita reads back from the parentheses,
// and millimetriUnita and testoUnita index the three entries by unit code 0 to 2.
struct Unita {
    const char* testo;
    double mm;
};
// The unit box's entries: name, blanks, the millimetres of one drawing unit in parentheses.
constexpr Unita kUnita[] = {{"mm    (1)", 1}, {"cm    (10)", 10}, {"m    (1000)", 1000}};

QComboBox* combo(forms::Control& c)
{
    return static_cast<QComboBox*>(c.widget());
}

// The factor in parentheses of the unit box's entry that matches its text by name or whole,
// else the text as a number; -1 when neither gives one.
double fattoreUnita(QComboBox& box)
{
    // For example, "cm" matches "cm    (10)" by name and gives 10, "cm    (10)" matches it whole,
    // "25" matches no entry and is read as 25, and "km" gives -1.
    const QString testo = box.currentText().trimmed();
    for (int i = 0; i < box.count(); ++i) {
        const QString voce = box.itemText(i);
        // Entries without a pair of parentheses are skipped; ")" is searched only after "(", so
        // one standing before it does not count.
        const qsizetype open = voce.indexOf('('), close = voce.indexOf(')', open + 1);
        if (open < 0 || close < 0)
            continue;
        const QString nome = voce.left(open).trimmed();
        if (nome.compare(testo, Qt::CaseInsensitive) == 0 ||
            voce.trimmed().compare(testo, Qt::CaseInsensitive) == 0)
            return parseUserNumber(voce.mid(open + 1, close - open - 1)).value_or(-1);
    }
    return parseUserNumber(testo).value_or(-1);
}

} // namespace

frmStampa::frmStampa() : forms::Form(QStringLiteral("frmStampa"), 7380, 4380)
{
    SetCaption(QStringLiteral(" Stampa"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(size());
    build();
}

void frmStampa::build()
{
    // Each control is added by name, index and optional container, gets a caption when one is
    // passed, and is placed at left, top, width and height in twips.
    auto add = [this](ControlKind kind, const char* name, int index, const char* caption, double l, double t,
                      double w, double h, forms::Control* in = nullptr) -> forms::Control& {
        forms::Control& c = Add(kind, QString::fromLatin1(name), index, in);
        if (caption)
            c.SetCaption(QString::fromUtf8(caption));
        c.Move(l, t, w, h);
        return c;
    };

    // Option1 indices 0, 1 and 2 stand for the current view, the whole drawing and a picked
    // window, as finestraDaStampare reads them.
    forms::Control& area = add(ControlKind::Frame, "Frame1", 0, "Area da stampare:", 120, 120, 3360, 1380);
    const char* const aree[] = {"Finestra corrente", "Disegno intero", "Finestra ( selezionare )"};
    for (int i = 0; i < 3; ++i)
        add(ControlKind::OptionButton, "Option1", i, aree[i], 150, 330 + i * 330, 3100, 300, &area);
    (*this)(QStringLiteral("Option1"), 0).SetValue(1);

    forms::Control& foglio = add(ControlKind::Frame, "Frame1", 2, "Area di stampa:", 3600, 120, 3660, 2100);
    // Option3 index + 1 is the mode abilitaOpzioniArea takes: 1 at scale, 2 whole sheet, 3
    // reduced. Index 2 is added hidden.
    add(ControlKind::OptionButton, "Option3", 0, "Stampa in scala", 150, 330, 1750, 300, &foglio);
    add(ControlKind::OptionButton, "Option3", 1, "Foglio intero", 150, 690, 1750, 300, &foglio).SetValue(1);
    add(ControlKind::OptionButton, "Option3", 2, "Utente/Riduzione foglio", 150, 1050, 2100, 300, &foglio)
        .SetVisible(false);
    add(ControlKind::Label, "Label1", 0, "1 :", 1950, 360, 330, 270, &foglio).SetEnabled(false);
    forms::Control& scala = add(ControlKind::ComboBox, "Combo1", 0, nullptr, 2300, 300, 1080, 330, &foglio);
    add(ControlKind::Label, "Label1", 1, "Unità di disegno:", 150, 1410, 1500, 270, &foglio);
    forms::Control& unita = add(ControlKind::ComboBox, "Combo1", 1, nullptr, 1700, 1350, 1680, 330, &foglio);
    add(ControlKind::Label, "Label1", 2, "1 :", 2300, 1080, 330, 270, &foglio).SetVisible(false);
    forms::Control& riduzione =
        add(ControlKind::ComboBox, "Combo1", 2, nullptr, 2650, 1020, 730, 330, &foglio);
    add(ControlKind::CheckBox, "Check1", 1, "In centro", 150, 1740, 1500, 300, &foglio).SetEnabled(false);
    // Each combo is editable, so a value not in its list can be typed; they start at scale 2000,
    // metres and reduction 2.
    for (const auto& [c, voci, testo] :
         {std::tuple{&scala, QStringList{"50", "100", "200", "500", "1000", "2000"}, QStringLiteral("2000")},
          std::tuple{&unita, QStringList{kUnita[0].testo, kUnita[1].testo, kUnita[2].testo},
                     QStringLiteral("m    (1000)")},
          std::tuple{&riduzione, QStringList{"2", "3", "4"}, QStringLiteral("2")}}) {
        QComboBox* box = combo(*c);
        box->setEditable(true);
        box->addItems(voci);
        box->setEditText(testo);
    }
    scala.SetEnabled(false);
    // The unit label and box stay hidden: unitaDelLayer fills the box from the current layer, and
    // leggiScelte reads it for a print at scale.
    for (int i : {1})
        (*this)(QStringLiteral("Label1"), i).SetVisible(false),
            (*this)(QStringLiteral("Label1"), i).SetEnabled(false);
    unita.SetEnabled(false);
    unita.SetVisible(false);
    riduzione.SetVisible(false);

    // Option4 index i stands for ReducedCorner i + 1, as leggiScelte casts it. The options are
    // laid out in two columns, top row then bottom row.
    forms::Control& angolo = add(ControlKind::Frame, "Frame1", 3, nullptr, 3600, 4400, 3510, 1000);
    const char* const angoli[] = {"Alto/Sinistra", "Basso/Sinistra", "Alto/Destra", "Basso/Destra"};
    for (int i = 0; i < 4; ++i)
        add(ControlKind::OptionButton, "Option4", i, angoli[i], 150 + (i / 2) * 1700, 250 + (i % 2) * 330,
            1600, 300, &angolo)
            .SetEnabled(false);
    angolo.SetVisible(false);
    angolo.SetEnabled(false);

    // Check1 indices: 0 cartography, 1 centred reduction, 2 header, 3 to 6 bold, italic, underline
    // and frame. Check1_Click and leggiScelte depend on this order.
    add(ControlKind::CheckBox, "Check1", 2, "Intestazione", 120, 1620, 3360, 300);
    add(ControlKind::TextBox, "Text1", -1, nullptr, 120, 1950, 3360, 330).SetVisible(false);
    // The header font's name and size live in the captions of Label1 3 and 4, where
    // sceltaCaratteri writes them and leggiScelte reads them.
    add(ControlKind::Label, "Label1", 3, "Arial", 120, 2385, 1500, 270).SetEnabled(false);
    add(ControlKind::Label, "Label1", 4, "20", 1680, 2385, 500, 270).SetEnabled(false);
    add(ControlKind::CommandButton, "Command1", 0, "Caratteri", 2280, 2330, 1200, 375).SetEnabled(false);
    const char* const stili[] = {"Grassetto", "Corsivo", "Sottolineato", "Cornice"};
    for (int i = 0; i < 4; ++i)
        add(ControlKind::CheckBox, "Check1", 3 + i, stili[i], 120 + (i % 2) * 1700, 2790 + (i / 2) * 330,
            1600, 300)
            .SetEnabled(false);

    forms::Control& colori = add(ControlKind::Frame, "Frame1", 1, "Colori:", 120, 4400, 3360, 1200);
    const char* const penne[] = {"Colori originali", "Nero", "Bianco"};
    for (int i = 0; i < 3; ++i)
        add(ControlKind::OptionButton, "Option2", i, penne[i], 150, 250 + i * 300, 2500, 300, &colori);
    (*this)(QStringLiteral("Option2"), 0).SetValue(1);
    // The colours frame and the cartography check are hidden at their starting values, original
    // colours and cartography on, which leggiScelte still reads.
    colori.SetVisible(false);
    forms::Control& cartografia =
        add(ControlKind::CheckBox, "Check1", 0, "Stampa la cartografia", 120, 4400, 2500, 300);
    cartografia.SetValue(1);
    cartografia.SetVisible(false);

    forms::Control& posizione =
        add(ControlKind::Frame, "Frame2", -1, "Posizione dell' area di stampa", 3600, 2340, 3660, 1080);
    add(ControlKind::CheckBox, "Check2", -1, "Centrale", 150, 330, 1350, 300, &posizione).SetValue(1);
    add(ControlKind::Label, "Label2", 0, "X", 150, 700, 200, 270, &posizione);
    // X and Y offsets in millimetres, read only while "Centrale" is cleared.
    add(ControlKind::TextBox, "Text2", 0, nullptr, 400, 660, 1100, 330, &posizione).SetToolTipText("mm");
    add(ControlKind::Label, "Label2", 1, "Y", 1750, 700, 200, 270, &posizione);
    add(ControlKind::TextBox, "Text2", 1, nullptr, 2000, 660, 1100, 330, &posizione).SetToolTipText("mm");

    const struct {
        int index;
        const char* caption;
    } pulsanti[] = {
        {1, "&Stampa"}, {2, "A&nteprima"}, {3, "&Opzioni stampante"}, {6, "&Penne"}, {5, "&Annulla"}};
    const double larghezze[] = {1140, 1320, 2040, 1140, 1200};
    double x = 120;
    for (int i = 0; i < 5; ++i) {
        add(ControlKind::CommandButton, "Command1", pulsanti[i].index, pulsanti[i].caption, x, 3690,
            larghezze[i], 420);
        x += larghezze[i] + 90;
    }
    // "&Stampa" is the default button, so Enter prints.
    static_cast<QPushButton*>((*this)(QStringLiteral("Command1"), 1).widget())->setDefault(true);
    // Index 4 is added hidden and has no case in Command1_Click; the pen table opens from
    // "&Penne", index 6.
    add(ControlKind::CommandButton, "Command1", 4, "Spessore &Penne", 120, 4400, 1500, 420).SetVisible(false);

    // Handlers are connected by control name once every control exists; each lambda passes the
    // control's own index.
    for (forms::Control* c : Controls()) {
        if (c->Name() == QLatin1String("Option3"))
            connect(c, &forms::Control::Click, this, [this, c] { Option3_Click(c->Index()); });
        else if (c->Name() == QLatin1String("Check1"))
            connect(c, &forms::Control::Click, this, [this, c] { Check1_Click(c->Index()); });
        else if (c->Name() == QLatin1String("Command1"))
            connect(c, &forms::Control::Click, this, [this, c] { Command1_Click(c->Index()); });
    }
}

double frmStampa::millimetriUnita(int16_t unitaMisura)
{
    // Codes 0, 1 and 2 are mm, cm and m. Any other code, such as -1 when no layer is current,
    // falls back to metres, 1000 mm.
    return unitaMisura >= 0 && unitaMisura <= 2 ? kUnita[unitaMisura].mm : kUnita[2].mm;
}

QString frmStampa::testoUnita(int16_t unitaMisura)
{
    return QString::fromLatin1(kUnita[unitaMisura >= 0 && unitaMisura <= 2 ? unitaMisura : 2].testo);
}

void frmStampa::OnLoad()
{
    // Each load resets the shared print settings before the unit is taken from the current layer.
    planPrintSettings().reset();
    unitaDelLayer();
}

void frmStampa::unitaDelLayer()
{
    // The drawing unit is the unit of measure of the layer on the plan now (metres while none
    // is chosen): the dialog outlives a plan, and another layer may be in another unit.
    const int16_t um = edificio && edificio->curLayer ? edificio->UMSelectedLayer() : int16_t(-1);
    combo((*this)(QStringLiteral("Combo1"), 1))->setEditText(testoUnita(um));
}

namespace
{
int32_t layerSullaPianta()
{
    // 0 without a building or a current layer; a picked window stores this id so a later print can
    // tell whether it was picked on the layer shown now.
    return edificio && edificio->curLayer ? edificio->IDLayer() : 0;
}
} // namespace

void frmStampa::OnUnload()
{
    // Only the printer is released on unload; the other shared settings stay until the next OnLoad
    // resets them.
    planPrintSettings().stampante.reset();
}

void frmStampa::Option3_Click(int index)
{
    abilitaOpzioniArea(index + 1);
}

void frmStampa::abilitaOpzioniArea(int mode)
{
    auto& f = *this;
    // Mode 1 enables the scale and unit controls, mode 3 the reduction box, the centred check and
    // the corner frame, and mode 2 disables them all.
    const bool scala = mode == 1, riduzione = mode == 3;
    for (int i : {0, 1}) {
        f(QStringLiteral("Label1"), i).SetEnabled(scala);
        f(QStringLiteral("Combo1"), i).SetEnabled(scala);
    }
    f(QStringLiteral("Label1"), 2).SetEnabled(riduzione);
    f(QStringLiteral("Combo1"), 2).SetEnabled(riduzione);
    forms::Control& centro = f(QStringLiteral("Check1"), 1);
    // A reduced print starts centred. Any other mode clears and disables every corner option.
    centro.SetValue(riduzione ? 1 : 0);
    centro.SetEnabled(riduzione);
    f(QStringLiteral("Frame1"), 3).SetEnabled(riduzione);
    if (!riduzione)
        for (int i = 0; i < 4; ++i) {
            f(QStringLiteral("Option4"), i).SetValue(0);
            f(QStringLiteral("Option4"), i).SetEnabled(false);
        }
}

void frmStampa::Check1_Click(int index)
{
    auto& f = *this;
    if (index == 1) {
        // Centring disables the corners; uncentring enables them and selects "Alto/Sinistra", so
        // one corner is always chosen.
        const bool centro = f(QStringLiteral("Check1"), 1).Value() == 1;
        f(QStringLiteral("Frame1"), 3).SetEnabled(!centro);
        for (int i = 0; i < 4; ++i) {
            f(QStringLiteral("Option4"), i).SetEnabled(!centro);
            f(QStringLiteral("Option4"), i).SetValue(!centro && i == 0 ? 1 : 0);
        }
    } else if (index == 2) {
        // The header check shows the text box and enables the font controls; with it cleared,
        // leggiScelte sets no header.
        const bool on = f(QStringLiteral("Check1"), 2).Value() == 1;
        f(QStringLiteral("Text1")).SetVisible(on);
        f(QStringLiteral("Label1"), 3).SetEnabled(on);
        f(QStringLiteral("Label1"), 4).SetEnabled(on);
        f(QStringLiteral("Command1"), 0).SetEnabled(on);
        for (int i = 3; i <= 6; ++i)
            f(QStringLiteral("Check1"), i).SetEnabled(on);
    }
}

void frmStampa::Command1_Click(int index)
{
    switch (index) {
    case 0:
        sceltaCaratteri();
        break;
    case 1:
        eseguiStampa();
        break;
    case 2:
        anteprima();
        break;
    case 3:
        opzioniStampante();
        break;
    // "Annulla" beeps and unloads the dialog, which runs OnUnload and releases the printer.
    case 5:
        forms::Beep();
        Unload();
        break;
    case 6:
        Windows::Get<frmPenne>().ShowModal();
        break;
    default:
        break;
    }
}

void frmStampa::sceltaCaratteri()
{
    auto& f = *this;
    // The font dialog starts from the font the labels and checks describe; a size caption that
    // cannot be read falls back to 20 points.
    QFont font(f(QStringLiteral("Label1"), 3).Caption());
    font.setPointSizeF(parseUserNumber(f(QStringLiteral("Label1"), 4).Caption()).value_or(20));
    font.setBold(f(QStringLiteral("Check1"), 3).Value() == 1);
    font.setItalic(f(QStringLiteral("Check1"), 4).Value() == 1);
    font.setUnderline(f(QStringLiteral("Check1"), 5).Value() == 1);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::ScalableFonts);
    if (!ok)
        return;
    f(QStringLiteral("Check1"), 3).SetValue(chosen.bold() ? 1 : 0);
    f(QStringLiteral("Check1"), 4).SetValue(chosen.italic() ? 1 : 0);
    f(QStringLiteral("Check1"), 5).SetValue(chosen.underline() ? 1 : 0);
    f(QStringLiteral("Label1"), 3).SetCaption(chosen.family());
    // Only the family, size, bold, italic and underline of the chosen font are kept.
    f(QStringLiteral("Label1"), 4).SetCaption(QString::number(chosen.pointSizeF()));
}

void frmStampa::opzioniStampante()
{
    choosePrinter(planPrintSettings(), this);
}

void frmStampa::avviso(const QString& text, const QString& focus, int index)
{
    forms::MsgBox(text, forms::msg::OkOnly | forms::msg::Exclamation, kTitolo);
    // The focus goes to the named control only when it exists, has a widget and is visible and
    // enabled.
    if (!focus.isEmpty())
        if (forms::Control* c = Find(focus, index); c && c->widget() && c->Visible() && c->Enabled())
            c->widget()->setFocus();
}

std::optional<PlanPrintChoices> frmStampa::leggiScelte()
{
    auto& f = *this;
    PlanPrintChoices c;
    // Option3 0 is at scale and 2 is reduced; anything else, including nothing selected, is the
    // whole sheet.
    if (f(QStringLiteral("Option3"), 0).Value() == 1)
        c.fit = PageFit::AtScale;
    else if (f(QStringLiteral("Option3"), 2).Value() == 1)
        c.fit = PageFit::Reduced;
    else
        c.fit = PageFit::WholeSheet;

    // A factor below 1 would print the plan larger than the sheet: the messages say so.
    constexpr double kMassimo = std::numeric_limits<float>::max();
    // Scale, reduction and unit factors must lie between 1 and the largest float, so a scale of
    // 2000 passes and one below 1 is refused.
    constexpr LimitiCasella kFattore{1, kMassimo};
    if (c.fit == PageFit::Reduced) {
        const std::optional<double> riduzione =
            numeroNeiLimiti(f(QStringLiteral("Combo1"), 2).Text(), kFattore);
        if (!riduzione) {
            avviso(planPrintMessage(QStringLiteral("NUM12")), "Combo1", 2);
            return std::nullopt;
        }
        c.reduction = *riduzione;
        c.reducedCentred = f(QStringLiteral("Check1"), 1).Value() == 1;
        // The checked corner decides the corner: Option4 i gives ReducedCorner i + 1. With none
        // checked, as while centred, it stays None.
        c.corner = ReducedCorner::None;
        for (int i = 0; i < 4; ++i)
            if (f(QStringLiteral("Option4"), i).Value() == 1)
                c.corner = static_cast<ReducedCorner>(i + 1);
    }
    if (c.fit == PageFit::AtScale) {
        const std::optional<double> scala = numeroNeiLimiti(f(QStringLiteral("Combo1"), 0).Text(), kFattore);
        if (!scala) {
            avviso(planPrintMessage(QStringLiteral("NUM10")), "Combo1", 0);
            return std::nullopt;
        }
        c.scale = *scala;
        // The factor comes from the hidden unit box; "m    (1000)" gives 1000 mm per unit. A
        // result below 1, including fattoreUnita's -1 for unreadable text, is refused with NUM11.
        c.unitMm = fattoreUnita(*combo(f(QStringLiteral("Combo1"), 1)));
        if (!(c.unitMm >= 1 && c.unitMm <= kMassimo)) {
            avviso(planPrintMessage(QStringLiteral("NUM11")), "Combo1", 1);
            return std::nullopt;
        }
    }

    const QString intestazione = f(QStringLiteral("Text1")).Text();
    // A header is set only when its check is on and its text is not blank.
    if (f(QStringLiteral("Check1"), 2).Value() == 1 && !intestazione.trimmed().isEmpty()) {
        HeaderLine h;
        h.text = intestazione.toStdString();
        h.font = f(QStringLiteral("Label1"), 3).Caption().toStdString();
        // A size caption that cannot be read falls back to 20 points.
        h.points = parseUserNumber(f(QStringLiteral("Label1"), 4).Caption()).value_or(20);
        h.bold = f(QStringLiteral("Check1"), 3).Value() == 1;
        h.italic = f(QStringLiteral("Check1"), 4).Value() == 1;
        h.underline = f(QStringLiteral("Check1"), 5).Value() == 1;
        h.frame = f(QStringLiteral("Check1"), 6).Value() == 1;
        c.header = h;
    }
    c.pens = f(QStringLiteral("Option2"), 1).Value() == 1   ? PenSet::Black
             : f(QStringLiteral("Option2"), 2).Value() == 1 ? PenSet::White
                                                            : PenSet::Original;
    c.cartography = f(QStringLiteral("Check1"), 0).Value() == 1;
    c.centred = f(QStringLiteral("Check2")).Value() == 1;
    // The position boxes start empty: an empty one is no shift. A centred print uses neither.
    constexpr LimitiCasella kPosizione{-10000, 10000, false, 0.0};
    double* const spostamenti[2] = {&c.offsetX, &c.offsetY};
    // Neither box is read for a centred print; the loop stops at the first box that fails.
    for (int i = 0; i < 2 && !c.centred; ++i) {
        const std::optional<double> mm = numeroNeiLimiti(f(QStringLiteral("Text2"), i).Text(), kPosizione);
        if (!mm) {
            avviso(planPrintMessage(QStringLiteral("NUM13")), "Text2", i);
            return std::nullopt;
        }
        *spostamenti[i] = *mm;
    }
    return c;
}

std::optional<grvocx::Box> frmStampa::finestraDaStampare(grvocx::Grvocx& engine, bool scegliDiNuovo)
{
    PlanPrintSettings& s = planPrintSettings();
    // Stays all zero for "Disegno intero", which windowToPrint takes as the whole drawing.
    grvocx::Box window{0, 0, 0, 0}; // the whole drawing
    if ((*this)(QStringLiteral("Option1"), 0).Value() == 1) {
        double t = 0;
        // The current view's corners; the last two outputs are not used, so both go to t.
        engine.GetViewWindow(window.minX, window.minY, window.maxX, window.maxY, t, t);
    } else if ((*this)(QStringLiteral("Option1"), 2).Value() == 1) {
        // A window picked on another layer is picked anew on this one.
        const bool stessoLayer = s.finestraScelta && s.layerFinestra == layerSullaPianta();
        if (scegliDiNuovo || !stessoLayer) {
            if (!stessoLayer)
                s.finestraScelta = false;
            const std::optional<grvocx::Box> picked = pickPrintWindow(engine, s);
            if (!picked) {
                forms::Beep();
                return std::nullopt;
            }
            // The current layer is stored only when the settings now mark a picked window.
            if (s.finestraScelta)
                s.layerFinestra = layerSullaPianta();
            window = *picked;
        } else {
            window = {s.stampaX1, s.stampaY1, s.stampaX2, s.stampaY2};
        }
    }
    try {
        // Used only as a check: its result is discarded and the window is returned as is, still
        // all zero for the whole drawing. An empty window or drawing is reported here, before any
        // printer is asked for.
        windowToPrint(engine, window);
    } catch (const PlanPrintError& e) {
        avviso(QString::fromStdString(e.what()));
        return std::nullopt;
    }
    return window;
}

void frmStampa::eseguiStampa()
{
    grvocx::Grvocx* engine = motorePianta();
    // The unit is refreshed before the choices are read, because the current layer may have
    // changed since the dialog loaded.
    unitaDelLayer();
    const std::optional<PlanPrintChoices> scelte = leggiScelte();
    if (!engine || !scelte)
        return;
    hide(); // the plan is free for the window pick; the dialog stays loaded with its choices
    const std::optional<grvocx::Box> window = finestraDaStampare(*engine, false);
    PlanPrintSettings& s = planPrintSettings();
    // A cancelled pick or no printer ends the print here without a message from this method.
    if (!window || !ensurePrinterToPrint(s, nullptr))
        return;
    // The choices are stored only for a print that goes ahead, where the preview's "Stampa" will
    // find them.
    s.scelte = *scelte;
    const QString errore = printPlan(*engine, *s.stampante, *scelte, *window);
    if (!errore.isEmpty())
        avviso(errore);
}

void frmStampa::anteprima()
{
    grvocx::Grvocx* engine = motorePianta();
    unitaDelLayer();
    const std::optional<PlanPrintChoices> scelte = leggiScelte();
    PlanPrintSettings& s = planPrintSettings();
    if (!engine || !scelte || !ensurePrinter(s, this))
        return;
    // The page size comes from the printer. For example, 210 by 297 mm gives rapportoPagina
    // 297/210 ≈ 1.414, which the preview uses to size its picture.
    const QSizeF page = pageSizeMm(*s.stampante);
    s.larghezzaPagina = page.width();
    s.altezzaPagina = page.height();
    s.rapportoPagina = page.height() / page.width();
    s.scelte = *scelte;

    // A window to pick is picked anew on the plan, with the dialog out of the way; the dialog
    // comes back when the preview closes.
    const bool pick = (*this)(QStringLiteral("Option1"), 2).Value() == 1;
    if (pick)
        hide();
    // Passing true makes the preview always pick a fresh window when that option is on; a print
    // reuses one stored for the same layer.
    const std::optional<grvocx::Box> window = finestraDaStampare(*engine, true);
    if (window) {
        frmAnteprimaDWG& preview = Windows::Get<frmAnteprimaDWG>();
        preview.Load();
        // The preview is shown only when its page could be drawn; otherwise SetWindow has already
        // told the user why.
        if (preview.SetWindow(window->minX, window->minY, window->maxX, window->maxY))
            preview.ShowModal();
    }
    // Only a dialog hidden for the pick is shown again, and only while it is still loaded.
    if (pick && IsLoaded())
        ShowModal();
}

void StampaPianta()
{
    // Without an open plan, the dialog is not shown.
    if (motorePianta())
        Windows::Get<frmStampa>().ShowModal();
}
