// The open-report dialog: the file dialog (open or save) with two check buttons beside its
// view buttons; one shows the selected document's summary texts in a side pane, the other
// its thumbnail. The pane takes the right half of the file list while it is shown.
#pragma once

#include "com/types.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QFileDialog;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class QWidget;

namespace openreport
{

class InfoWindow;
class PreviewWindow;

// Flags of the dialog.
enum ReportDialogFlags : LONG {
    kOfferSummary = 0x1,
    kOfferPreview = 0x2,
    kSaveDialog = 0x10,
    kOverwritePrompt = 0x20,
    kFirstPaneMask = 0x7000,
    kFirstPanePreview = 0x1000,
    kFirstPaneSummary = 0x2000,
};

// Pane commands: the two buttons of the pane and the file dialog's list and details views.
enum PaneCommand : int {
    kNoPane = -1,
    kSummaryCommand = 10000,
    kPreviewCommand = 10001,
    kListViewCommand = 40963,
    kDetailViewCommand = 40964,
};

// Texts of the pane (the module's string resources 101 to 109).
struct ReportDialogTexts {
    QString labels[5] = {QStringLiteral("Title"), QStringLiteral("Subject"), QStringLiteral("Author"),
                         QStringLiteral("Keywords"), QStringLiteral("Comments")};
    QString previewNotAvailable = QStringLiteral("Preview Not Available");
    QString summaryNotAvailable = QStringLiteral("Summary Info Not Available");
    QString summaryTip = QStringLiteral("Summary Info");
    QString previewTip = QStringLiteral("Preview");
};

class CRptDlg
{
  public:
    CRptDlg(QWidget* owner, LONG flags, const QString& initialPath, const QString& filters,
            const QString& title, ReportDialogTexts texts = {});
    ~CRptDlg();
    CRptDlg(const CRptDlg&) = delete;
    CRptDlg& operator=(const CRptDlg&) = delete;

    // Runs the dialog modally; the chosen file's full path, or a null string.
    QString ShowDialog();

    // Builds the dialog without running it (ShowDialog does this first).
    QFileDialog* dialog();

    // The pane's state, for its owner and for tests.
    int paneCommand() const { return paneCommand_; }
    void command(int paneCommand);
    void selectionChanged(const QString& path);
    // The summary text as composed ("Title:\r\n...\r\n\r\n"), empty when none is shown.
    const QString& summaryText() const { return summaryText_; }

  private:
    void Build();
    bool SetUpPane();
    void ShowPane(bool shown);
    void UpdateButtons();
    void UpdatePane();
    bool ShowSummary(uint32_t handle);
    bool ShowPreview(uint32_t handle);

    QPointer<QWidget> owner_;
    LONG flags_;
    QString initialPath_;
    QString title_;
    QStringList nameFilters_;
    ReportDialogTexts texts_;
    int paneCommand_ = kNoPane;
    bool setUpDone_ = false;
    QString currentPath_;
    QString summaryText_;

    QPointer<QFileDialog> dialog_;
    QSplitter* splitter_ = nullptr;
    QToolButton* summaryButton_ = nullptr;
    QToolButton* previewButton_ = nullptr;
    QToolButton* listButton_ = nullptr;
    QToolButton* detailButton_ = nullptr;
    InfoWindow* info_ = nullptr;
    QPlainTextEdit* edit_ = nullptr;
    PreviewWindow* preview_ = nullptr;
};

// Shows the dialog; S_OK with the chosen file's full path in `fileName`, S_FALSE with a null
// string when the user cancels. E_INVALIDARG without `fileName`.
HRESULT GetOpenReportNameEx(QWidget* parent, LONG flags, const QString& initialPath, const QString& filters,
                            const QString& title, QString* fileName, const ReportDialogTexts& texts = {});

} // namespace openreport
