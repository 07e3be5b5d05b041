// The pane beside the file dialog's list: the picture a document keeps in its summary
// information, fitted to the pane, or its summary texts (title, subject, author, keywords,
// comments), or a one-line "not available" message. The document is read only when the
// path or the mode changes, and released at once.
#pragma once

#include "dialogpanes/pane_windows.h"

#include <QImage>
#include <QString>

class QPlainTextEdit;

// The picture, copied unscaled and centred on the button-face colour.
class CSThumbnailCtrl : public openreport::PreviewWindow
{
  public:
    explicit CSThumbnailCtrl(QWidget* parent = nullptr);
    // Takes the picture over (a null image shows nothing).
    void SetBitmap(QImage bitmap) { setImage(std::move(bitmap)); }
};

class CSPreviewCtrl : public openreport::InfoWindow
{
  public:
    enum Mode { PreviewMode = 0, SummaryMode = 1 };

    explicit CSPreviewCtrl(QWidget* parent = nullptr);

    // Reads the document again only when the path differs (exact comparison).
    void SetFile(const QString& path);
    void SetMode(int mode);
    int Mode() const { return mode_; }
    const QString& Path() const { return path_; }

    // What is shown, for the dialog and its tests.
    QPlainTextEdit* SummaryEdit() const { return summary_; }
    CSThumbnailCtrl* Thumbnail() const { return thumbnail_; }
    // The summary as composed, line breaks "\r\n".
    const QString& SummaryText() const { return summaryText_; }

    // The picture's size fitted into the client size keeping its ratio; a zero among the four
    // leaves the client size.
    static QSize FitPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Refresh();
    bool LoadPreview(const class CSSummaryInformation& summary);
    bool LoadSummary(const class CSSummaryInformation& summary);

    int mode_ = PreviewMode;
    QString path_;
    QString summaryText_;
    QPlainTextEdit* summary_;
    CSThumbnailCtrl* thumbnail_;
};
