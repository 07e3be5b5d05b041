// The report viewer: shows a report page by page with a toolbar (first, previous, next,
// last page, the page number, zoom, print, save as PDF). The pointer is busy while the report
// is read and while a page is drawn.
//
// The user's choices of a file and a printer go through ViewerDialogs, which tests replace.
#pragma once

#include "userfile/user_file_writer.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace report
{

class Document;
class Report;

class ViewerDialogs
{
  public:
    virtual ~ViewerDialogs() = default;
    // The PDF file to write, starting from `suggested`; empty when the user cancelled.
    virtual QString PdfFileName(QWidget* parent, const QString& suggested) = 0;
    // Sets up the printer (device, pages); false when the user cancelled. Where no printer
    // is installed the Qt implementation prints into a PDF file the user names.
    virtual bool ChoosePrinter(QWidget* parent, QPrinter& printer, int pageCount) = 0;
    // Tells the user why a command failed.
    virtual void Tell(QWidget* parent, const QString& text) = 0;
};

// The dialogs in use: the one installed, else the Qt ones. Installing nullptr restores them;
// the caller keeps ownership.
ViewerDialogs& CurrentViewerDialogs();
void SetViewerDialogs(ViewerDialogs* dialogs);

class Viewer : public QWidget
{
    Q_OBJECT
  public:
    // Zoom settings besides a percentage of the real size.
    static constexpr int FitWidth = -1;
    static constexpr int FitPage = -2;

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // What failed, for the owner that tells the user in its own words: the report's data not
    // read, the printer not started, a PDF file (saved, or printed into) not written.
    enum class Failure { ReadData, Print, SavePdf };
    struct FailureReport {
        Failure failure;
        QString detail; // the library's own words, with the file names
        QString file;   // SavePdf: the PDF file not written
        // SavePdf: why, when the one writer of users' files refused or failed the file.
        std::optional<userfile::WriteError> written;
    };
    // The owner tells the user of a failure; without one, ViewerDialogs::Tell shows the detail.
    void SetFailureHandler(std::function<void(const FailureReport&)> handler)
    {
        failureHandler_ = std::move(handler);
    }

    // Shows a Close button on the toolbar that runs `close`; the owner closes its window there.
    void SetCloseAction(std::function<void()> close);
    void SetCloseToolTip(const QString& tip);

    // The report shown next time ShowReport runs; the caller keeps it alive meanwhile.
    void SetViewerReport(Report* report);
    Report* ViewerReport() const { return report_; }
    // Reads the report's data, lays it out and shows its first page. False (the user is told
    // why, through ViewerDialogs::Tell) when the data cannot be read; the viewer is then empty.
    bool ShowReport();

    int PageCount() const;
    int CurrentPage() const { return page_; } // from 1; 0 with nothing shown
    void ShowPage(int page);                  // clamped to the pages there are
    void NextPage() { ShowPage(page_ + 1); }
    void PreviousPage() { ShowPage(page_ - 1); }
    void FirstPage() { ShowPage(1); }
    void LastPage() { ShowPage(PageCount()); }

    // A percentage of the real size (10 to 400) or FitWidth / FitPage.
    void SetZoom(int zoom);
    int Zoom() const { return zoom_; }
    // The size, in pixels, of the page as shown now.
    QSize ShownPageSize() const;

    // The toolbar's commands. Each is false when it did not complete (cancelled or failed).
    bool PrintReport();
    bool SaveAsPdf();

    const Document* GetDocument() const { return document_.get(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildToolbar(QWidget* bar);
    void render();
    void updateControls();
    double pixelsPerMm() const;
    void fail(FailureReport report);

    Report* report_ = nullptr;
    std::function<void(const FailureReport&)> failureHandler_;
    std::unique_ptr<Document> document_;
    int page_ = 0;
    int zoom_ = FitWidth;

    QToolButton* first_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* pdf_ = nullptr;
    QToolButton* close_ = nullptr;
    std::function<void()> closeAction_;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
};

} // namespace report
