#include "output/printing/PlanPrintJob.h"

#include "output/printing/PlanPrintMessages.h"
#include "output/printing/PlanPrintSettings.h"
#include "output/printing/PlotPlan.h"
#include "output/printing/PrinterDialog.h"

#include "core/Avvisi.h"
#include "core/FileNonScritto.h"
#include "core/clsEdificio.h"
#include "core/modPrincipale.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "grvocx/view/paper_output.h"

#include "forms/dialogs.h"
#include "userfile/printer_file.h"
#include "userfile/user_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <cmath>

const char* const kPromptFirstCorner = " Primo angolo della finestra di stampa(click destro per annullare):";
const char* const kPromptSecondCorner =
    " Secondo angolo della finestra di stampa (click destro per annullare):";

namespace
{
constexpr double kMmPerInch = 25.4;

// A print that failed: the user is shown `messaggio` by the caller; its technical words go to
// the log with it, as every other output's failure does.
QString fallita(const QString& messaggio, const QString& dettaglio)
{
    AnnotaAvviso(messaggio, dettaglio);
    return messaggio;
}
} // namespace

PlanPrintSettings& planPrintSettings()
{
    static PlanPrintSettings settings;
    return settings;
}

grvocx::Grvocx* motorePianta()
{
    return edificio && edificio->CAD ? edificio->CAD->schema : nullptr;
}

bool choosePrinter(PlanPrintSettings& settings, QWidget* parent)
{
    std::unique_ptr<QPrinter> candidate(newDefaultPrinter());
    if (settings.stampante) {
        // The dialog works on a copy of the choice, so that a cancel keeps it whole.
        candidate->setPrinterName(settings.stampante->printerName());
        candidate->setOutputFormat(settings.stampante->outputFormat());
        candidate->setOutputFileName(settings.stampante->outputFileName());
        candidate->setPageLayout(settings.stampante->pageLayout());
        candidate->setCopyCount(settings.stampante->copyCount());
    }
    if (!printerDialog().choose(*candidate, parent))
        return false;
    settings.stampante = std::move(candidate);
    settings.sceltaNonUsata = true;
    return true;
}

bool ensurePrinter(PlanPrintSettings& settings, QWidget* parent)
{
    return settings.stampante || choosePrinter(settings, parent);
}

bool ensurePrinterToPrint(PlanPrintSettings& settings, QWidget* parent)
{
    const bool scelta =
        settings.stampante && (settings.stampante->outputFileName().isEmpty() || settings.sceltaNonUsata);
    if (!scelta && !choosePrinter(settings, parent))
        return false;
    for (;;) {
        const QString file = settings.stampante->outputFileName();
        if (file.isEmpty() || !QFileInfo::exists(file) || printerDialog().asksBeforeReplacing())
            break;
        const int answer =
            forms::MsgBox(planPrintMessage(QStringLiteral("STP01")).arg(QDir::toNativeSeparators(file)),
                          forms::msg::YesNo | forms::msg::Exclamation | forms::msg::DefaultButton2,
                          QStringLiteral("Meridano"));
        if (answer == forms::msg::Yes)
            break;
        // The file refused is no choice to print into: the next print asks again.
        settings.sceltaNonUsata = false;
        if (!choosePrinter(settings, parent))
            return false;
    }
    settings.sceltaNonUsata = false; // this print takes the choice
    return true;
}

QSizeF pageSizeMm(const QPrinter& printer)
{
    return {printer.width() / (printer.logicalDpiX() / kMmPerInch),
            printer.height() / (printer.logicalDpiY() / kMmPerInch)};
}

std::optional<grvocx::Box> pickPrintWindow(grvocx::Grvocx& engine, PlanPrintSettings& settings)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    engine.GetPoint(kPromptFirstCorner, x1, y1);
    if (engine.LastInputCode() != grvocx::kInputAccepted)
        return std::nullopt;
    engine.GetPointRubberBand(kPromptSecondCorner, x2, y2, x1, y1, 2);
    if (engine.LastInputCode() != grvocx::kInputAccepted)
        return std::nullopt;
    if (x1 != x2 && y1 != y2) {
        settings.stampaX1 = x1, settings.stampaY1 = y1, settings.stampaX2 = x2, settings.stampaY2 = y2;
        settings.finestraScelta = true;
    }
    return grvocx::Box{x1, y1, x2, y2};
}

QString printPlan(grvocx::Grvocx& engine, QPrinter& printer, const PlanPrintChoices& choices,
                  const grvocx::Box& window)
{
    try {
        windowToPrint(engine, window); // refused before a document is started
    } catch (const PlanPrintError& e) {
        return QString::fromStdString(e.what());
    }
    // A printer printing into a file writes it through the one writer of users' files: the file
    // printed before stays whole until the whole new print is in its place. It outlives the
    // painting on the printer.
    const QString file = printer.outputFileName();
    std::optional<userfile::PrinterFile> printed;
    try {
        printed.emplace(printer);
    } catch (const userfile::WriteError& e) {
        return fallita(messaggioFileNonScritto(file, e), QString::fromLocal8Bit(e.what()));
    }
    grvocx::view::PaperOutput out(printer, grvocx::view::DeviceUnits::Millimetres);
    if (!out.begin())
        return fallita(
            planPrintMessage(QStringLiteral("STP07"), QStringLiteral("La stampa non è partita: %1"))
                .arg(out.errorText()),
            out.errorText());
    try {
        plotPlan(engine, out, out.handle(), choices, window);
    } catch (const std::exception& e) {
        printer.abort();
        out.end();
        return fallita(
            planPrintMessage(QStringLiteral("STP08"), QStringLiteral("La stampa non è riuscita: %1"))
                .arg(QString::fromStdString(e.what())),
            QString::fromStdString(e.what()));
    }
    if (!out.end())
        return fallita(
            planPrintMessage(QStringLiteral("STP08"), QStringLiteral("La stampa non è riuscita: %1"))
                .arg(out.errorText()),
            out.errorText());
    try {
        printed->Commit();
    } catch (const userfile::WriteError& e) {
        return fallita(messaggioFileNonScritto(file, e), QString::fromLocal8Bit(e.what()));
    }
    return {};
}

QImage previewPicture(grvocx::Grvocx& engine, QSizeF pageMm, int heightPx, const PlanPrintChoices& choices,
                      const grvocx::Box& window)
{
    if (!(pageMm.width() > 0) || !(pageMm.height() > 0) || heightPx < 1)
        throw PlanPrintError(planPrintMessage(QStringLiteral("STP09"),
                                              QStringLiteral("Il foglio della stampante non ha dimensioni."))
                                 .toStdString());
    // The picture is the page in small, pens and fonts included: its resolution is the page's
    // height in pixels over its height in inches (a whole number, as Qt reports it).
    const int dpi = std::max(1, static_cast<int>(std::lround(heightPx * kMmPerInch / pageMm.height())));
    QImage picture(std::max(1, static_cast<int>(std::lround(heightPx * pageMm.width() / pageMm.height()))),
                   heightPx, QImage::Format_RGB32);
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    picture.fill(Qt::white);
    grvocx::view::PaperOutput out(picture, grvocx::view::DeviceUnits::Pixels);
    plotPlan(engine, out, out.handle(), choices, window);
    if (!out.end())
        throw PlanPrintError(out.errorText().toStdString());
    return picture;
}
