/*
 * Supplies the printer dialog that the print code reaches through printerDialog(): the Qt print
 * dialog by default, or a scripted one for as long as a ScriptedPrinterDialog lives. The installed
 * pointer is the only shared state. Each scripted dialog keeps the pointer it replaced and puts it
 * back when destroyed, so nested ones unwind in reverse order. newDefaultPrinter gives callers a
 * printer to start from before any dialog is shown.
 */
#include "output/printing/PrinterDialog.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace
{

class QtPrinterDialog : public PrinterDialog
{
  public:
    bool choose(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        return dialog.exec() == QDialog::Accepted;
    }
    // Qt's dialog asks "already exists ... overwrite?" before it accepts an existing file.
    bool asksBeforeReplacing() const override { return true; }
};

// Null while no scripted dialog is installed; printerDialog then falls back to the Qt dialog.
PrinterDialog* installed = nullptr;

} // namespace

PrinterDialog& printerDialog()
{
    static QtPrinterDialog qt;
    return installed ? *installed : qt;
}

void setPrinterDialog(PrinterDialog* dialog)
{
    installed = dialog;
}

QPrinter* newDefaultPrinter()
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    if (!system.isNull()) {
        printer->setPrinterName(system.printerName());
    } else {
        // With no system printer, the new printer writes a PDF into the home folder, so a print
        // can still be made.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QDir::home().filePath(QStringLiteral("plan.pdf")));
    }
    return printer;
}

// Installs this dialog and remembers the one before it; destroying dialogs in the reverse order of
// construction restores each earlier one.
ScriptedPrinterDialog::ScriptedPrinterDialog() : previous_(installed)
{
    installed = this;
}

ScriptedPrinterDialog::~ScriptedPrinterDialog()
{
    installed = previous_;
}

bool ScriptedPrinterDialog::choose(QPrinter& printer, QWidget*)
{
    // Every call is counted, cancels included, so a test can check how often the dialog was shown.
    ++shown_;
    if (answers_.empty())
        return false;
    const QString file = answers_.front();
    answers_.pop_front();
    // An empty answer is a queued cancel(); the printer is left as it was.
    if (file.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
}
