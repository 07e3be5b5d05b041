/*
 * Builds and runs the open-report file dialog. The non-native QFileDialog is made lazily on the
 * first dialog() call. SetUpPane then finds the dialog's own list and detail buttons and its
 * splitter by object name, and adds the summary and preview check buttons and a side pane holding
 * a text view and an image view stacked together. If any of those parts is not found, the dialog
 * stays a plain file dialog. command and selectionChanged both redraw through ShowPane,
 * UpdateButtons and UpdatePane, driven by paneCommand_ and currentPath_. UpdatePane opens one
 * summary read handle per shown file and ends it afterwards.
 */
#include "openreport/report_dialog.h"

#include "dialogpanes/filter_list.h"
#include "dialogpanes/pane_windows.h"

#include "docsummary/property_set.h"
#include "docsummary/summary_reader.h"
#include "docsummary/thumbnail.h"
#include "uilib/control/run_modal.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace openreport
{
namespace
{

// Only the sign counts: S_FALSE and other non-negative results are taken as success.
bool Failed(HRESULT hr)
{
    return hr < 0;
}

constexpr int kMinimumListHeight = 215;

} // namespace

// The filter text is parsed into name filters once, here. The file dialog itself is not created
// until dialog() or ShowDialog asks for it.
CRptDlg::CRptDlg(QWidget* owner, LONG flags, const QString& initialPath, const QString& filters,
                 const QString& title, ReportDialogTexts texts)
    : owner_(owner), flags_(flags), initialPath_(initialPath), title_(title),
      nameFilters_(NameFilters(ParseFilters(filters))), texts_(std::move(texts))
{
}

// dialog_ is a QPointer, so a dialog already destroyed with its owner reads as null and the delete
// does nothing.
CRptDlg::~CRptDlg()
{
    delete dialog_.data(); // unless it went with its owner
}

// Builds on the first call, and again whenever the QPointer has gone null.
QFileDialog* CRptDlg::dialog()
{
    if (!dialog_)
        Build();
    return dialog_;
}

void CRptDlg::Build()
{
    // The initial path gives the folder and the name in the name field; without a folder the
    // dialog opens in the user's documents.
    QString folder, name;
    // For example, "reports/q1.rpt" gives the name "q1.rpt" and the absolute folder of "reports",
    // while a bare "q1.rpt" gives only the name. In that case the folder falls back to the user's
    // documents.
    if (!initialPath_.isEmpty()) {
        const QFileInfo info(initialPath_);
        // isDir is false for a path that does not exist, so such a path is treated as a file name.
        if (info.isDir()) {
            folder = info.absoluteFilePath();
        } else {
            name = info.fileName();
            if (initialPath_.contains(u'/'))
                folder = info.absolutePath();
        }
    }
    if (folder.isEmpty()) {
        // Used only if the folder exists; otherwise no directory is set and QFileDialog picks
        // where it starts.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty() && QDir(documents).exists())
            folder = documents;
    }

    QWidget* owner = owner_ ? owner_.data() : QApplication::activeWindow();
    // The dialog is parented to the owner, else to the window active at build time, else to
    // nothing. It must be non-native because SetUpPane reaches into its child widgets by object
    // name.
    dialog_ = new QFileDialog(owner);
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setFileMode(QFileDialog::AnyFile);
    // Save mode keeps AnyFile and confirms an overwrite only when kOverwritePrompt is set. Open
    // mode narrows to ExistingFile.
    if (flags_ & kSaveDialog) {
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & kOverwritePrompt));
    } else {
        dialog_->setFileMode(QFileDialog::ExistingFile);
    }
    if (!title_.isEmpty())
        dialog_->setWindowTitle(title_);
    if (!nameFilters_.isEmpty())
        dialog_->setNameFilters(nameFilters_);
    if (!folder.isEmpty())
        dialog_->setDirectory(folder);
    if (!name.isEmpty())
        dialog_->selectFile(name);

    // Nothing is connected unless an offer flag is set and setup succeeds. The dialog is the
    // connection context, so the lambdas go away with it. Entering a folder clears the path, which
    // empties the pane.
    if ((flags_ & (kOfferSummary | kOfferPreview)) && SetUpPane()) {
        QObject::connect(dialog_, &QFileDialog::currentChanged, dialog_,
                         [this](const QString& path) { selectionChanged(path); });
        QObject::connect(dialog_, &QFileDialog::directoryEntered, dialog_,
                         [this](const QString&) { selectionChanged({}); });
        // The first pane opens only if its own button is offered. For example, flags 0x1001 ask
        // for preview first but offer only summary, so no pane opens.
        const LONG first = flags_ & kFirstPaneMask;
        if (first == kFirstPanePreview && (flags_ & kOfferPreview))
            command(kPreviewCommand);
        else if (first == kFirstPaneSummary && (flags_ & kOfferSummary))
            command(kSummaryCommand);
    }
}

bool CRptDlg::SetUpPane()
{
    // The dialog's own view buttons and the splitter that holds its file list; without them
    // the dialog works as a plain file dialog.
    listButton_ = dialog_->findChild<QToolButton*>(QStringLiteral("listModeButton"));
    detailButton_ = dialog_->findChild<QToolButton*>(QStringLiteral("detailModeButton"));
    splitter_ = dialog_->findChild<QSplitter*>(QStringLiteral("splitter"));
    // The search has no break, so the last layout among the detail button parent's layouts that
    // holds the button wins.
    QBoxLayout* buttons = nullptr;
    if (detailButton_ && detailButton_->parentWidget())
        for (QBoxLayout* layout : detailButton_->parentWidget()->findChildren<QBoxLayout*>())
            if (layout->indexOf(detailButton_) >= 0)
                buttons = layout;
    if (!listButton_ || !detailButton_ || !splitter_ || !buttons)
        return false;

    auto makeButton = [&](const char* objectName, QStyle::StandardPixmap icon, const QString& tip,
                          int commandId, LONG offeredBy) {
        auto* button = new QToolButton(dialog_);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setIcon(dialog_->style()->standardIcon(icon, nullptr, dialog_));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setCheckable(true);
        button->setAutoRaise(true);
        // Both buttons are always made, so UpdateButtons can check either one; a button that is
        // not offered is only hidden.
        button->setVisible(flags_ & offeredBy);
        QObject::connect(button, &QToolButton::clicked, dialog_, [this, commandId] { command(commandId); });
        // Summary goes one slot after the detail button and preview two. For example, with the
        // detail button at 3, summary goes to 4 and preview then goes to 5.
        buttons->insertWidget(buttons->indexOf(detailButton_) + 1 + (commandId - kSummaryCommand), button);
        return button;
    };
    summaryButton_ = makeButton("reportSummaryButton", QStyle::SP_FileDialogInfoView, texts_.summaryTip,
                                kSummaryCommand, kOfferSummary);
    previewButton_ = makeButton("reportPreviewButton", QStyle::SP_FileDialogContentsView, texts_.previewTip,
                                kPreviewCommand, kOfferPreview);
    // The dialog's own view buttons also go through command, so picking list or detail view sets a
    // non-pane command and hides the pane.
    QObject::connect(listButton_, &QToolButton::clicked, dialog_, [this] { command(kListViewCommand); });
    QObject::connect(detailButton_, &QToolButton::clicked, dialog_, [this] { command(kDetailViewCommand); });

    // The file list is never lower than 215 pixels; the dialog grows to hold it.
    splitter_->setMinimumHeight(std::max(splitter_->minimumHeight(), kMinimumListHeight));

    // Created without a parent; adding it to the splitter below reparents it.
    info_ = new InfoWindow;
    info_->setObjectName(QStringLiteral("reportInfoPane"));
    info_->setMinimumWidth(180);
    auto* stack = new QStackedLayout(info_);
    // StackAll keeps both views laid over each other, each shown or hidden on its own rather than
    // as one current page.
    stack->setStackingMode(QStackedLayout::StackAll);
    edit_ = new QPlainTextEdit(info_);
    edit_->setObjectName(QStringLiteral("reportSummaryText"));
    edit_->setReadOnly(true);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->document()->setDocumentMargin(2);
    preview_ = new PreviewWindow(info_);
    preview_->setObjectName(QStringLiteral("reportPreview"));
    stack->addWidget(edit_);
    stack->addWidget(preview_);
    edit_->hide();
    preview_->hide();
    info_->hide();
    splitter_->addWidget(info_);
    // Not collapsible, so the pane cannot be dragged to zero width.
    splitter_->setCollapsible(splitter_->indexOf(info_), false);
    setUpDone_ = true;
    return true;
}

void CRptDlg::command(int paneCommand)
{
    // Before a successful SetUpPane, commands do nothing, because the pane widgets do not exist
    // yet.
    if (!setUpDone_)
        return;
    paneCommand_ = paneCommand;
    const bool shown = paneCommand == kSummaryCommand || paneCommand == kPreviewCommand;
    ShowPane(shown);
    UpdateButtons();
    if (shown)
        UpdatePane();
}

void CRptDlg::selectionChanged(const QString& path)
{
    // The path is kept even without a pane.
    currentPath_ = path;
    if (!setUpDone_)
        return;
    ShowPane(paneCommand_ == kSummaryCommand || paneCommand_ == kPreviewCommand);
    UpdateButtons();
    UpdatePane();
}

void CRptDlg::ShowPane(bool shown)
{
    // Returns early when the pane is already in the requested state, so the split is recomputed
    // only when the pane appears, not on every selection.
    if (info_->isHidden() == !shown)
        return;
    info_->setVisible(shown);
    if (!shown)
        return;
    // The pane takes the right half of the file list.
    GivePaneHalfOfList(splitter_, info_);
}

void CRptDlg::UpdateButtons()
{
    summaryButton_->setChecked(paneCommand_ == kSummaryCommand);
    previewButton_->setChecked(paneCommand_ == kPreviewCommand);
}

bool CRptDlg::ShowSummary(uint32_t handle)
{
    using namespace docsummary;
    QString text;
    // labels has five entries, one for each id from PID_TITLE to PID_COMMENTS, indexed by id minus
    // PID_TITLE.
    for (uint32_t id = PID_TITLE; id <= PID_COMMENTS; ++id) {
        std::u16string value;
        if (ReadSummaryString(handle, id, value) != S_OK || value.empty())
            continue;
        // For example, a document with only the title "Q1" composes "Title:\r\nQ1\r\n\r\n".
        // summaryText_ keeps CRLF, while the edit gets LF.
        text += texts_.labels[id - PID_TITLE] + QStringLiteral(":\r\n") + QString::fromStdU16String(value) +
                QStringLiteral("\r\n\r\n");
    }
    // False when every property failed to read or was empty, so the caller shows
    // summaryNotAvailable.
    if (text.isEmpty())
        return false;
    summaryText_ = text;
    edit_->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    edit_->show();
    return true;
}

bool CRptDlg::ShowPreview(uint32_t handle)
{
    using namespace docsummary;
    // The preview fills the pane: the pane's inner size is the wanted size.
    int32_t width = std::max(1, info_->contentsRect().width()),
            height = std::max(1, info_->contentsRect().height());
    bool ok = false, drawn = false;
    // The first read passes no buffer and only reports whether a thumbnail can be read. The
    // capacity is taken from width and height as they stand after that call.
    if (ReadSummaryThumbnail(handle, width, height, nullptr, 0, ok) != S_OK || !ok)
        return false;
    const size_t capacity = ThumbnailCapacity(width, height);
    // Checked before the image is allocated, so an empty or oversized request never reaches
    // QImage.
    if (capacity == 0 || capacity > static_cast<size_t>(kMaxThumbnailPixels))
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    auto* pixels = reinterpret_cast<uint32_t*>(image.bits());
    // When scanlines are exactly width 32-bit pixels, the reader writes straight into the image.
    // Otherwise it writes into a packed buffer that is copied row by row below.
    const bool rowsPacked = image.bytesPerLine() == width * 4;
    std::vector<uint32_t> buffer;
    if (!rowsPacked)
        buffer.resize(capacity);
    uint32_t* target = rowsPacked ? pixels : buffer.data();
    // A document without a thumbnail leaves the buffer unwritten: it is not shown.
    if (ReadSummaryThumbnail(handle, width, height, target, capacity, ok, &drawn) != S_OK || !ok || !drawn)
        return false;
    if (!rowsPacked)
        for (int y = 0; y < height; ++y)
            std::copy_n(buffer.data() + size_t(y) * width, width,
                        reinterpret_cast<uint32_t*>(image.scanLine(y)));
    preview_->setImage(std::move(image));
    // Clears the text so nothing shows behind the image.
    edit_->clear();
    preview_->show();
    return true;
}

void CRptDlg::UpdatePane()
{
    using namespace docsummary;
    QString message;
    // Reset first, so any path that shows nothing leaves the pane empty. If the read cannot even
    // start, no message is set either.
    summaryText_.clear();
    edit_->hide();
    preview_->hide();
    preview_->setImage({});
    const bool summary = paneCommand_ == kSummaryCommand, previewing = paneCommand_ == kPreviewCommand;
    const QFileInfo file(currentPath_);
    if ((summary || previewing) && !currentPath_.isEmpty() && file.isFile()) {
        uint32_t handle = 0;
        if (!Failed(StartReadingSummary(file.absoluteFilePath(), handle))) {
            if (summary && !ShowSummary(handle))
                message = texts_.summaryNotAvailable;
            if (previewing && !ShowPreview(handle))
                message = texts_.previewNotAvailable;
            // Every handle that was started is ended here, whatever the reads returned.
            EndReadingSummary(handle);
        }
    }
    info_->setMessage(message);
}

QString CRptDlg::ShowDialog()
{
    QFileDialog* file = dialog();
    // The owner is raised first so the modal dialog comes up in front of it.
    if (owner_) {
        owner_->raise();
        owner_->activateWindow();
    }
    // The client may close the owner while the dialog is up, and the dialog goes with it.
    if (uilib::RunModal(owner_, *file, [](QFileDialog& running) { return running.exec(); }) !=
        QDialog::Accepted)
        return {};
    const QStringList chosen = file->selectedFiles();
    // Only the first selected file is returned. A cancelled or closed dialog gives a null QString.
    return chosen.isEmpty() ? QString() : chosen.first();
}

HRESULT GetOpenReportNameEx(QWidget* parent, LONG flags, const QString& initialPath, const QString& filters,
                            const QString& title, QString* fileName, const ReportDialogTexts& texts)
{
    if (!fileName)
        return E_INVALIDARG;
    // The dialog lives on the stack, so it and its file dialog are gone when this returns.
    CRptDlg dialog(parent, flags, initialPath, filters, title, texts);
    *fileName = dialog.ShowDialog();
    // An accepted dialog with no selection also gives a null string and so S_FALSE.
    return fileName->isNull() ? S_FALSE : S_OK;
}

} // namespace openreport
