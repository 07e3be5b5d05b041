/*
 * Implements the report viewer widget: a toolbar row above a scroll area that holds one label
 * showing the current page as a pixmap. ShowReport builds a Document from the report set
 * beforehand. Each change of page, zoom or, in the fit modes, widget size goes through render,
 * which draws the page at the scale from pixelsPerMm and then calls updateControls to update the
 * page label, the button states and the zoom box. Printing and PDF saving use the dialogs from
 * CurrentViewerDialogs and report failures through fail, which prefers the owner's handler. A
 * BusyCursor covers each slow step.
 */
#include "report/viewer.h"

#include "report/document.h"
#include "report/output.h"
#include "report/report.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace report
{

namespace
{

// Default dialogs, used by CurrentViewerDialogs whenever nothing is installed; each opens a modal
// Qt dialog and blocks until the user answers.
class QtViewerDialogs final : public ViewerDialogs
{
  public:
    QString PdfFileName(QWidget* parent, const QString& suggested) override
    {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("PDF"), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
    }

    bool ChoosePrinter(QWidget* parent, QPrinter& printer, int pageCount) override
    {
        // With no printer installed the print dialog would have no device to offer, so the printer
        // object becomes a PDF writer instead; the suggested file is report.pdf in the home
        // folder, and an empty name from the file dialog counts as a cancel.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No printer is set up: the pages go to a PDF file instead.
            const QString file = PdfFileName(parent, QDir::home().filePath(QStringLiteral("report.pdf")));
            if (file.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        }
        QPrintDialog dialog(&printer, parent);
        // Limits the page range the user can enter to the document's pages, for example 1 to 12
        // for a 12-page report.
        dialog.setMinMax(1, pageCount);
        return dialog.exec() == QDialog::Accepted;
    }

    void Tell(QWidget* parent, const QString& text) override
    {
        QMessageBox::warning(parent, QStringLiteral("Report"), text);
    }
};

// Set by SetViewerDialogs and not owned here; while it is null the static Qt dialogs are used.
ViewerDialogs* installedDialogs = nullptr;

// The busy pointer for the lifetime of the object.
class BusyCursor
{
  public:
    // Qt stacks override cursors, so each BusyCursor pushes one and its destructor pops exactly
    // that one, even when the guarded code throws; copying is deleted so one push cannot be popped
    // twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Fixed percentages listed in the zoom box after the two fit modes; SetZoom still accepts any
// value from 10 to 400, which the box then has no entry for.
constexpr int kZooms[] = {50, 75, 100, 125, 150, 200};

// A printer: the style has no icon for it.
QIcon printerIcon()
{
    // Drawn on a transparent 32 by 32 pixmap, so the icon keeps the same shape under any style.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10)); // the sheet going in
    p.setBrush(QColor(120, 130, 140));
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 3, 3); // the body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 19, 16, 10)); // the printed sheet
    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int y : {22, 25})
        p.drawLine(QPointF(11, y), QPointF(21, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 200, 80));
    p.drawEllipse(QRectF(23, 14, 3, 3));
    return QIcon(pixmap);
}
// Converts a per-millimetre scale to dots per inch and back.
constexpr double kMmPerInch = 25.4;

} // namespace

ViewerDialogs& CurrentViewerDialogs()
{
    // Built on first use and kept for the life of the program, so the fallback reference stays
    // valid.
    static QtViewerDialogs qtDialogs;
    return installedDialogs ? *installedDialogs : qtDialogs;
}

void SetViewerDialogs(ViewerDialogs* dialogs)
{
    installedDialogs = dialogs;
}

Viewer::Viewer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    buildToolbar(bar);
    layout->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pages"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("page"));
    pageView_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(pageView_);
    // Not resizable: render sets the label to the image's size, so scroll bars appear when a
    // zoomed page is larger than the viewport.
    scroll_->setWidgetResizable(false);
    layout->addWidget(scroll_, 1);
    // Starts in the empty state, with no page number and every navigation and output button
    // disabled.
    updateControls();
}

Viewer::~Viewer() = default;

void Viewer::buildToolbar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    // Each tool button is created, named, given its icon and tooltip, and added to the row in call
    // order, which is also the order on screen.
    auto button = [&](const char* name, const QIcon& icon, const QString& tip) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(icon);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    first_ =
        button("first", style()->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("First page"));
    previous_ = button("previous", style()->standardIcon(QStyle::SP_MediaSeekBackward),
                       QStringLiteral("Previous page"));
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("pageNumber"));
    pageLabel_->setMinimumWidth(70);
    pageLabel_->setAlignment(Qt::AlignCenter);
    row->addWidget(pageLabel_);
    next_ = button("next", style()->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Next page"));
    last_ = button("last", style()->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Last page"));
    row->addSpacing(12);

    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("zoom"));
    zoomBox_->addItem(QStringLiteral("Page width"), FitWidth);
    zoomBox_->addItem(QStringLiteral("Whole page"), FitPage);
    for (int z : kZooms)
        zoomBox_->addItem(QStringLiteral("%1%").arg(z), z);
    row->addWidget(zoomBox_);
    row->addSpacing(12);

    print_ = button("print", printerIcon(), QStringLiteral("Print"));
    pdf_ = button("pdf", style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save as PDF"));
    // The stretch pushes the Close button to the right edge; it stays hidden until SetCloseAction
    // supplies an action.
    row->addStretch(1);
    close_ = button("close", style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"));
    close_->setVisible(false);

    connect(close_, &QToolButton::clicked, this, [this] {
        // Checked at click time because SetCloseAction can clear the action later.
        if (closeAction_)
            closeAction_();
    });
    connect(first_, &QToolButton::clicked, this, &Viewer::FirstPage);
    connect(previous_, &QToolButton::clicked, this, &Viewer::PreviousPage);
    connect(next_, &QToolButton::clicked, this, &Viewer::NextPage);
    connect(last_, &QToolButton::clicked, this, &Viewer::LastPage);
    connect(print_, &QToolButton::clicked, this, [this] { PrintReport(); });
    connect(pdf_, &QToolButton::clicked, this, [this] { SaveAsPdf(); });
    // activated fires only on the user's choice, not when updateControls sets the index, so
    // updating the box never calls SetZoom back; the item data is a percentage or
    // FitWidth/FitPage.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int index) { SetZoom(zoomBox_->itemData(index).toInt()); });
}

void Viewer::SetCloseAction(std::function<void()> close)
{
    closeAction_ = std::move(close);
    // An empty function hides the button again.
    close_->setVisible(static_cast<bool>(closeAction_));
}

void Viewer::SetCloseToolTip(const QString& tip)
{
    close_->setToolTip(tip);
}

void Viewer::SetViewerReport(Report* report)
{
    report_ = report;
}

void Viewer::fail(FailureReport report)
{
    // Without an owner's handler only the detail text is shown; the failure kind, the file and the
    // write error are not used.
    if (failureHandler_)
        failureHandler_(report);
    else
        CurrentViewerDialogs().Tell(this, report.detail);
}

bool Viewer::ShowReport()
{
    // The old document is dropped before the new one is read, so a failed read leaves the viewer
    // empty rather than still showing the previous report; page 0 means nothing is shown.
    document_.reset();
    page_ = 0;
    QString failure;
    if (report_) {
        // The busy cursor ends with this block, before render sets its own and before any failure
        // message is shown.
        BusyCursor busy;
        try {
            document_ = std::make_unique<Document>(*report_);
            page_ = 1;
        } catch (const std::exception& e) {
            document_.reset();
            failure = QString::fromUtf8(e.what());
        }
    }
    // Render runs on failure too, so the stale page is cleared and the controls are disabled
    // before the user is told.
    render();
    if (!failure.isEmpty())
        fail({Failure::ReadData, failure, {}, {}});
    return document_ != nullptr;
}

int Viewer::PageCount() const
{
    return document_ ? document_->PageCount() : 0;
}

void Viewer::ShowPage(int page)
{
    if (!document_)
        return;
    // A request out of range lands on the nearest page: with 5 pages, ShowPage(0) shows page 1 and
    // ShowPage(9) shows page 5.
    page = std::clamp(page, 1, PageCount());
    // Showing the same page again skips the costly render, so NextPage on the last page does
    // nothing.
    if (page == page_)
        return;
    page_ = page;
    render();
}

void Viewer::SetZoom(int zoom)
{
    // Percentages are clamped, so 500 becomes 400 and 5 becomes 10; the negative fit codes pass
    // through unchanged.
    if (zoom != FitWidth && zoom != FitPage)
        zoom = std::clamp(zoom, 10, 400);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    render();
}

double Viewer::pixelsPerMm() const
{
    // The screen's pixels per millimetre at 100 percent; at 96 logical dpi that is 96 / 25.4,
    // about 3.78.
    const double real = logicalDpiX() / kMmPerInch;
    if (!document_)
        return real;
    const QSizeF page = document_->PageSizeMm();
    // A 12-pixel margin on each side keeps the page off the viewport edges; max(1, ...) keeps the
    // scale positive when the viewport is tiny.
    const QSize room = scroll_->viewport()->size() - QSize(24, 24);
    const double byWidth = std::max(1, room.width()) / page.width();
    switch (zoom_) {
    case FitWidth:
        return byWidth;
    case FitPage:
        // The smaller of the two scales makes the whole page fit: a 210 by 297 mm page in an 824
        // by 624 room gives about 3.92 by width and 2.10 by height, so 2.10 is used.
        return std::min(byWidth, std::max(1, room.height()) / page.height());
    default:
        // A percentage scales the real size: 150 at 96 dpi gives about 5.67 pixels per mm.
        return real * zoom_ / 100.0;
    }
}

QSize Viewer::ShownPageSize() const
{
    return pageView_->pixmap().size();
}

void Viewer::render()
{
    // With nothing to draw, the label is emptied and shrunk to zero, so the scroll area shows only
    // its dark background.
    if (!document_ || page_ < 1) {
        pageView_->clear();
        pageView_->resize(0, 0);
        updateControls();
        return;
    }
    BusyCursor busy;
    // Page numbers count from 1, so one is taken off; the per-millimetre scale times 25.4 gives
    // dots per inch.
    const QImage image = RenderPage(*document_, page_ - 1, pixelsPerMm() * kMmPerInch);
    pageView_->setPixmap(QPixmap::fromImage(image));
    // The label is sized by hand because the scroll area does not resize it, and this size is what
    // drives the scroll bars.
    pageView_->resize(image.size());
    updateControls();
}

void Viewer::updateControls()
{
    const int count = PageCount();
    // Page 3 of 10 reads "3 / 10"; with no document the label is blank.
    pageLabel_->setText(count > 0 ? QStringLiteral("%1 / %2").arg(page_).arg(count) : QString());
    // With no document, page_ and count are both 0, so every navigation button is off; on page 1
    // of 1 all four are off as well.
    first_->setEnabled(page_ > 1);
    previous_->setEnabled(page_ > 1);
    next_->setEnabled(page_ < count);
    last_->setEnabled(page_ < count);
    print_->setEnabled(count > 0);
    pdf_->setEnabled(count > 0);
    // A zoom set in code that the box has no entry for, such as 60, matches no item and leaves the
    // box on its previous entry.
    const int index = zoomBox_->findData(zoom_);
    if (index >= 0)
        zoomBox_->setCurrentIndex(index);
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the fit modes depend on the viewport size; at a fixed percentage the pixmap stays the
    // same and the scroll area shows more or less of it.
    if (document_ && (zoom_ == FitWidth || zoom_ == FitPage))
        render();
}

bool Viewer::PrintReport()
{
    if (!document_)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (!CurrentViewerDialogs().ChoosePrinter(this, printer, PageCount()))
        return false;
    // A range the user chose is passed as its first and last page; otherwise 0 and 0 are passed.
    const bool range = printer.printRange() == QPrinter::PageRange;
    bool done = false;
    PrintFailure why = PrintFailure::None;
    QString error;
    std::optional<userfile::WriteError> written;
    {
        BusyCursor busy;
        // The cursor is restored before any failure message appears.
        done = Print(*document_, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0, &why,
                     &error, &written);
    }
    if (done)
        return true;
    // A PDF file printed into that was not written is told as a PDF file not written.
    if (why == PrintFailure::FileNotWritten) {
        const QString file = printer.outputFileName();
        // The file name leads the detail, as in "report.pdf: " followed by the error, and the
        // writer's error goes with it so the owner can put it in its own words.
        fail({Failure::SavePdf, file + QStringLiteral(": ") + error, file, std::move(written)});
    } else {
        fail({Failure::Print, error, {}, {}});
    }
    return false;
}

bool Viewer::SaveAsPdf()
{
    if (!document_)
        return false;
    QString suggested = document_->GetReport().Title;
    // Every run of characters other than ASCII letters, digits, underscore and hyphen becomes one
    // underscore, so the title "Sales by region" suggests Sales_by_region.pdf; an empty title
    // suggests report.pdf.
    suggested.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    const QString file = CurrentViewerDialogs().PdfFileName(
        this, QDir::home().filePath((suggested.isEmpty() ? QStringLiteral("report") : suggested) + ".pdf"));
    // An empty name is the dialog's cancel, not a failure, so nothing is reported.
    if (file.isEmpty())
        return false;
    QString error;
    std::optional<userfile::WriteError> notWritten;
    bool written = false;
    {
        BusyCursor busy;
        written = WritePdf(*document_, file, &error, &notWritten);
    }
    if (!written) {
        fail({Failure::SavePdf, file + QStringLiteral(": ") + error, file, std::move(notWritten)});
        return false;
    }
    return true;
}

} // namespace report
