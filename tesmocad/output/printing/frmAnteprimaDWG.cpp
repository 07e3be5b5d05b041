/*
 * Implements the print preview form. It keeps the window to print, sizes its picture to the page's
 * proportions and draws the page through previewPicture, or sends it to the printer through
 * printPlan, using the shared planPrintSettings(). SetWindow loads the form before it stores the
 * window and draws, so the picture exists when it is filled. The Stampa menu prints the same
 * window and then hides the preview with retval 0.
 */
#include "output/printing/frmAnteprimaDWG.h"

#include "output/printing/PlanPrintJob.h"
#include "output/printing/PlanPrintSettings.h"

#include "forms/dialogs.h"
#include "grvocx/error.h"

#include <QMenuBar>

#include <cmath>

using forms::ControlKind;

namespace
{
// An A4 page standing, until a printer tells its own.
constexpr double kRapportoPredefinito = 297.0 / 210.0;
// Control geometry is given in twips, so the picture's pixel sizes are multiplied by this factor.
constexpr double kTwips = forms::kTwipsPerPixel;
} // namespace

// The form starts as a standing A4 page: 640 / (297/210) ≈ 452.5 pixels wide by 640 high, given in
// twips.
frmAnteprimaDWG::frmAnteprimaDWG()
    : forms::Form(QStringLiteral("frmAnteprimaDWG"), kAltezzaPagina / kRapportoPredefinito * kTwips,
                  kAltezzaPagina * kTwips)
{
    SetCaption(QStringLiteral("Print settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    forms::Control& picture = Add(ControlKind::PictureBox, QStringLiteral("Picture1"));
    picture.SetBackColor(Qt::white);
    forms::Control& file = Add(ControlKind::MenuItem, QStringLiteral("mnFile"));
    file.SetCaption(QStringLiteral("File"));
    forms::Control& stampa = Add(ControlKind::MenuItem, QStringLiteral("Stampa"), -1, &file);
    stampa.SetCaption(QStringLiteral("Stampa"));
    forms::Control& esci = Add(ControlKind::MenuItem, QStringLiteral("Esci"), -1, &file);
    esci.SetCaption(QStringLiteral("Esci"));
    connect(&stampa, &forms::Control::Click, this, [this] {
        disegnaAnteprima(true);
        annullaAnteprima();
    });
    connect(&esci, &forms::Control::Click, this, [this] { Unload(); });
}

void frmAnteprimaDWG::OnLoad()
{
    retval = 1;
    // Each load sets retval back to 1 and fits the picture to the last page proportions, so a
    // preview opened after a print starts anew.
    adattaProporzioni();
}

void frmAnteprimaDWG::adattaProporzioni()
{
    const double rapporto =
        planPrintSettings().rapportoPagina > 0 ? planPrintSettings().rapportoPagina : kRapportoPredefinito;
    const double altezza = kAltezzaPagina * kTwips;
    // The width is rounded to whole pixels before the twip conversion: for 297/210 it is
    // round(452.5…) = 453, the same width that setFixedSize gets below.
    const double larghezza = std::round(kAltezzaPagina / rapporto) * kTwips;
    (*this)(QStringLiteral("Picture1")).Move(0, 0, larghezza, altezza);
    const int menu = menuBar() ? menuBar()->sizeHint().height() : 0;
    // The window is the picture's width and its 640 pixels plus the menu bar's height.
    setFixedSize(static_cast<int>(larghezza / kTwips), kAltezzaPagina + menu);
}

void frmAnteprimaDWG::annullaAnteprima()
{
    retval = 0;
    hide();
}

bool frmAnteprimaDWG::SetWindow(double x1, double y1, double x2, double y2)
{
    Load();
    x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
    return disegnaAnteprima(false);
}

bool frmAnteprimaDWG::aggiornaAnteprima()
{
    return disegnaAnteprima(false);
}

bool frmAnteprimaDWG::disegnaAnteprima(bool stampa)
{
    grvocx::Grvocx* engine = motorePianta();
    if (!engine)
        return false;
    PlanPrintSettings& s = planPrintSettings();
    const grvocx::Box window{x1_, y1_, x2_, y2_};
    QString errore;
    if (stampa) {
        // When no printer is made ready, this returns false here, before the message box, so
        // nothing is printed and no error is shown.
        if (!ensurePrinterToPrint(s, this))
            return false;
        errore = printPlan(*engine, *s.stampante, s.scelte, window);
    } else {
        try {
            const QSizeF page = s.larghezzaPagina > 0 && s.altezzaPagina > 0
                                    ? QSizeF(s.larghezzaPagina, s.altezzaPagina)
                                    : QSizeF(210, 297);
            immagine_ = previewPicture(*engine, page, kAltezzaPagina, s.scelte, window);
            (*this)(QStringLiteral("Picture1")).SetPicture(QPixmap::fromImage(immagine_));
        } catch (const std::exception& e) {
            errore = QString::fromStdString(e.what());
        }
    }
    if (!errore.isEmpty())
        forms::MsgBox(errore, forms::msg::OkOnly | forms::msg::Exclamation, QStringLiteral("Meridano"));
    // True only when no error was reported.
    return errore.isEmpty();
}
