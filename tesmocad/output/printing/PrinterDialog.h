// The printer dialog: the user picks a printer of the system (through CUPS where it is set up)
// or a PDF file, which is always offered. It goes through an interface that tests answer.
#pragma once

#include <QString>

#include <deque>

class QPrinter;
class QWidget;

class PrinterDialog
{
  public:
    virtual ~PrinterDialog() = default;
    // Shows the dialog on the printer's settings; true when the user confirmed (the printer
    // then carries the choice), false when cancelled (the printer is as it was).
    virtual bool choose(QPrinter& printer, QWidget* parent) = 0;
    // Whether the dialog itself asks before it accepts a file that exists to print into, so
    // that the caller asks no second time.
    virtual bool asksBeforeReplacing() const = 0;
};

// The installed dialog: the Qt print dialog unless a test installed its own.
PrinterDialog& printerDialog();
// nullptr puts the Qt dialog back. The caller keeps ownership.
void setPrinterDialog(PrinterDialog* dialog);

// A new printer preset to the system's default printer, or to a PDF file named plan.pdf in
// the home folder when the system has no printer.
QPrinter* newDefaultPrinter();

// Answers the printer dialog from a queue: a PDF file to print to, or a cancel. An empty queue
// cancels. It asks nothing about a file that exists unless told to ask as Qt's dialog does (and
// then the user's answer is always Yes). Installs itself; the previous dialog comes back on
// destruction.
class ScriptedPrinterDialog : public PrinterDialog
{
  public:
    ScriptedPrinterDialog();
    ~ScriptedPrinterDialog() override;
    void pdf(const QString& file) { answers_.push_back(file); }
    void cancel() { answers_.push_back(QString()); }
    int shown() const { return shown_; }
    void askBeforeReplacing(bool asks) { asks_ = asks; }
    bool choose(QPrinter& printer, QWidget* parent) override;
    bool asksBeforeReplacing() const override { return asks_; }

  private:
    std::deque<QString> answers_;
    int shown_ = 0;
    bool asks_ = false;
    PrinterDialog* previous_;
};
