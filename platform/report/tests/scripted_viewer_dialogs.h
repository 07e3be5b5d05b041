// The user's side of the report viewer for tests: the PDF file and the printer the user
// chooses (a PDF printer), and what the viewer told the user.
#pragma once

#include "report/viewer.h"

#include <QPrinter>
#include <QStringList>

namespace test_support
{

class ScriptedViewerDialogs : public report::ViewerDialogs
{
  public:
    ScriptedViewerDialogs() { report::SetViewerDialogs(this); }
    ~ScriptedViewerDialogs() override { report::SetViewerDialogs(nullptr); }

    QString PdfFileName(QWidget*, const QString& suggested) override
    {
        suggestions << suggested;
        return pdfAnswer;
    }
    bool ChoosePrinter(QWidget*, QPrinter& printer, int pageCount) override
    {
        if (printAnswer.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printAnswer);
        if (printPage > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(printPage, printPage);
        }
        return true;
    }
    void Tell(QWidget*, const QString& text) override { told << text; }

    QString pdfAnswer;
    QString printAnswer;
    int printPage = 0;
    QStringList suggestions;
    QStringList told;
};

} // namespace test_support
