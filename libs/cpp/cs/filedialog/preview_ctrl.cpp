/*
 * Shows either a document's stored thumbnail or its summary texts, in two children laid over the
 * same contents rect. SetFile and SetMode store the new value and call Refresh only when it
 * differs. Refresh reads the summary information through ReadSummary, then runs only the loader
 * for mode_: LoadPreview checks the thumbnail's clipboard header and plays the metafile into a
 * white bitmap sized by FitPicture, and LoadSummary joins label and value pairs. The loaded child
 * is shown, otherwise a mode-specific message. The summary object lives only inside Refresh.
 */
#include "filedialog/preview_ctrl.h"

#include "cs/cs_text.h"
#include "cs/propertyset/storage_retry.h"
#include "cs/propertyset/summary_information.h"

#include "docsummary/byte_cursor.h"
#include "docsummary/wmf.h"

#include "com/ptr.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <cmath>

namespace
{
constexpr UINT kSummaryNotAvailable = 4403;
constexpr UINT kPreviewNotAvailable = 4404;
constexpr UINT kFirstSummaryLabel = 4407; // title, subject, author, keywords, comments

constexpr int32_t kStandardClipboardFormat = -1;
constexpr uint32_t kMetafilePicture = 3;
constexpr size_t kClipboardHeaderBytes = 8; // tag and format
constexpr size_t kPictureHeaderBytes = 8;   // mapping mode, width, height, reserved

QString Text(UINT id)
{
    return QString::fromStdU16String(cs::LoadCodeText(id));
}

// The summary information of a regular file; false for anything else.
bool ReadSummary(const QString& path, CSSummaryInformation& summary)
{
    const QFileInfo info(path);
    // An empty path, a missing path or a folder fails before any storage is opened.
    if (path.isEmpty() || !info.exists() || info.isDir())
        return false;
    CComPtr<IStorage> storage;
    // Opened read-only with exclusive sharing, through the retrying helper.
    if (FAILED(cs::OpenStorageWithRetry(path.toStdU16String().c_str(), nullptr,
                                        STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage)))
        return false;
    return summary.Load(storage);
}
} // namespace

CSThumbnailCtrl::CSThumbnailCtrl(QWidget* parent) : openreport::PreviewWindow(parent)
{
    setBackgroundRole(QPalette::Button);
}

CSPreviewCtrl::CSPreviewCtrl(QWidget* parent) : openreport::InfoWindow(parent)
{
    summary_ = new QPlainTextEdit(this);
    summary_->setObjectName(QStringLiteral("previewSummary"));
    summary_->setReadOnly(true);
    summary_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    summary_->setFrameShape(QFrame::NoFrame);
    thumbnail_ = new CSThumbnailCtrl(this);
    thumbnail_->setObjectName(QStringLiteral("previewThumbnail"));
    summary_->hide();
    thumbnail_->hide();
}

void CSPreviewCtrl::SetFile(const QString& path)
{
    // An exact string comparison: the same path set again does not read the file again, even if
    // the file has changed.
    if (path == path_)
        return;
    path_ = path;
    Refresh();
}

void CSPreviewCtrl::SetMode(int mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    Refresh();
}

QSize CSPreviewCtrl::FitPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight)
{
    // The zero guard keeps the ratio from dividing by zero.
    if (pictureWidth == 0 || pictureHeight == 0 || clientWidth == 0 || clientHeight == 0)
        return {clientWidth, clientHeight};
    const double ratio = double(pictureWidth) / pictureHeight;
    // Width-bound when the picture is relatively wider than the client: 400x200 in 100x100 gives
    // 100x50, while 100x400 in 100x100 gives 25x100.
    if (ratio * clientHeight >= clientWidth)
        return {clientWidth, int(std::lround(clientWidth / ratio))};
    return {int(std::lround(ratio * clientHeight)), clientHeight};
}

bool CSPreviewCtrl::LoadPreview(const CSSummaryInformation& summary)
{
    size_t size = 0;
    const auto* block = static_cast<const uint8_t*>(summary.GetThumbnail(size));
    // Fails when there is no thumbnail block or when the thumbnail property is not of clipboard
    // type.
    if (!block || summary.Summary()->Find(cs::PIDSI_THUMBNAIL)->GetType() != cs::property_types::VT_CF)
        return false;
    docsummary::ByteCursor cursor({block, size});
    int32_t tag = 0;
    uint32_t format = 0;
    int16_t mapMode = 0, width = 0, height = 0, reserved = 0;
    // The clipboard header must carry the standard-format tag and then the metafile-picture
    // format; a short block fails in the cursor's reads.
    if (!cursor.i32(tag) || tag != kStandardClipboardFormat || !cursor.u32(format) ||
        format != kMetafilePicture)
        return false;
    // The picture header's width and height become the metafile's window extent below.
    if (!cursor.i16(mapMode) || !cursor.i16(width) || !cursor.i16(height) || !cursor.i16(reserved))
        return false;
    const QSize client = thumbnail_->size();
    const QSize fitted = FitPicture(width, height, client.width(), client.height());
    // A fitted size is never larger than the pane; a negative extent draws nothing.
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return false;
    // The picture is drawn on a white ground, whatever the metafile leaves unpainted.
    QImage bitmap(fitted, QImage::Format_RGB32);
    if (bitmap.isNull())
        return false;
    bitmap.fill(Qt::white);
    // The metafile bytes are everything after the two 8-byte headers.
    const size_t bits = size - kClipboardHeaderBytes - kPictureHeaderBytes;
    docsummary::Mapping mapping;
    // The anisotropic mapping stretches each axis separately, from the picture's extent onto the
    // fitted size; because FitPicture kept the ratio, the shape is kept.
    mapping.mapMode = docsummary::MM_ANISOTROPIC;
    mapping.windowExt = QSize(width, height);
    mapping.viewportExt = fitted;
    {
        QPainter painter(&bitmap);
        docsummary::PlayMetafile({block + kClipboardHeaderBytes + kPictureHeaderBytes, bits}, painter,
                                 mapping);
    }
    thumbnail_->SetBitmap(std::move(bitmap));
    return true;
}

bool CSPreviewCtrl::LoadSummary(const CSSummaryInformation& summary)
{
    QString text;
    // Walks the consecutive property ids and labels each value by its offset: the id PIDSI_TITLE +
    // 2 takes the label kFirstSummaryLabel + 2.
    for (uint32_t id = cs::PIDSI_TITLE; id <= cs::PIDSI_COMMENTS; ++id) {
        const QString value = QString::fromStdU16String(summary.Text(id));
        // Empty values are skipped, so a document with none of these texts gives false.
        if (!value.isEmpty())
            text += Text(kFirstSummaryLabel + id - cs::PIDSI_TITLE) + QStringLiteral("\r\n") + value +
                    QStringLiteral("\r\n\r\n");
    }
    summaryText_ = text;
    // The edit shows plain "\n" breaks, while summaryText_ keeps "\r\n".
    summary_->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return !text.isEmpty();
}

void CSPreviewCtrl::Refresh()
{
    // Both outputs are cleared first, so a failed read shows nothing from the previous file.
    summaryText_.clear();
    thumbnail_->SetBitmap({});
    CSSummaryInformation summary;
    const bool read = ReadSummary(path_, summary);
    // The && chain runs at most one loader, and only after a successful read.
    const bool previewLoaded = read && mode_ == PreviewMode && LoadPreview(summary);
    const bool summaryLoaded = read && mode_ == SummaryMode && LoadSummary(summary);
    thumbnail_->setVisible(previewLoaded);
    summary_->setVisible(summaryLoaded);
    // An empty message when something loaded; otherwise the text for the current mode.
    if (previewLoaded || summaryLoaded)
        setMessage({});
    else
        setMessage(Text(mode_ == SummaryMode ? kSummaryNotAvailable : kPreviewNotAvailable));
}

void CSPreviewCtrl::resizeEvent(QResizeEvent* event)
{
    openreport::InfoWindow::resizeEvent(event);
    // Both children always share the contents rect; their visibility decides which one is seen.
    summary_->setGeometry(contentsRect());
    thumbnail_->setGeometry(contentsRect());
}

void CSPreviewCtrl::changeEvent(QEvent* event)
{
    openreport::InfoWindow::changeEvent(event);
    // The summary edit takes the pane's font whenever the pane's font changes.
    if (event->type() == QEvent::FontChange)
        summary_->setFont(font());
}
