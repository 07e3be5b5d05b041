// The print-setup dialog (4099, "Print Setup") with its "No Prin&ter" choice and
// "&Reset to Default" button, and the print dialog (4098, "Print") with "Collate Cop&ies".
// Controls carry the template's ids (uilib::FindControl), so that a test works them as a
// user would. The printer chosen comes back as a printer object with its device mode.
#pragma once

#include "printing/printer.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace cs
{
namespace control
{
constexpr int Properties = 1025;
constexpr int Portrait = 1056;
constexpr int Landscape = 1057;
constexpr int OrientationPicture = 1084;
constexpr int PrinterName = 1136;
constexpr int PaperSize = 1137;
constexpr int PaperSource = 1138;
constexpr int Copies = 1154;
constexpr int Collate = 4096;
constexpr int NoPrinter = 4145;
constexpr int ResetToDefault = 4146;
} // namespace control

constexpr int PortraitIcon = 4352;
constexpr int LandscapeIcon = 4353;
// The command the reset button posts to the dialog.
constexpr int ResetCommand = 3;

// The papers a document without a printer offers, in the list's order, and their names
// (the strings 8192 + code).
struct NamedPaper {
    int code;
    const char* name;
};
extern const NamedPaper DisplayPapers[5];

class PrintDialogBase : public QDialog
{
  public:
    // The queue or no printer the dialog starts with, from `current` (none: the default).
    PrintDialogBase(int templateId, const Printer* current, QWidget* parent);

    bool NoPrinter() const { return noPrinter_; }
    bool ResetRequested() const { return reset_; }
    bool Collate() const { return collate_; }
    // Commands that reached the dialog, in order.
    const std::vector<int>& Commands() const { return commands_; }
    // The printer as chosen: an UnPrinter for no printer, a DefaultPrinter for the default
    // queue, else a SpecificPrinter; with the paper and orientation chosen.
    std::unique_ptr<Printer> ChosenPrinter() const;

  protected:
    virtual void OnCommand(int id);
    void fillPapers();
    void noPrinterClicked(bool ticked);
    void orientationChanged();
    int selectedPaper() const;

    int templateId_;
    bool noPrinter_ = false;
    bool reset_ = false;
    bool collate_ = false;
    int lastPaper_ = 1;
    std::vector<int> commands_;
    QComboBox* printers_ = nullptr;
    QComboBox* papers_ = nullptr;
    QComboBox* sources_ = nullptr;
    QPushButton* properties_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QLabel* picture_ = nullptr;
    QCheckBox* noPrinterBox_ = nullptr;
    QCheckBox* collateBox_ = nullptr;
    QSpinBox* copies_ = nullptr;
};

class PrintSetupDialog : public PrintDialogBase
{
  public:
    explicit PrintSetupDialog(const Printer* current = nullptr, QWidget* parent = nullptr)
        : PrintDialogBase(4099, current, parent)
    {
    }
};

class PrintDocumentDialog : public PrintDialogBase
{
  public:
    explicit PrintDocumentDialog(const Printer* current = nullptr, QWidget* parent = nullptr)
        : PrintDialogBase(4098, current, parent)
    {
    }
    int CopyCount() const;
};

// The picture of a page for an orientation icon (4352 portrait, 4353 landscape).
QPixmap OrientationIcon(int id);
} // namespace cs
