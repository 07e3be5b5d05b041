// The two windows of the open-report dialog's side pane: the info window, which shows a
// one-line message centred when neither the summary text nor the preview is shown, and the
// preview window, which shows the thumbnail at its own size.
#pragma once

#include <QFrame>
#include <QImage>
#include <QSplitter>
#include <QWidget>

namespace openreport
{

// Gives `pane` (the splitter's widget after the file list) the right half of the list's room
// less `gap`: now, and once the splitter has laid out a pane it has just been shown.
void GivePaneHalfOfList(QSplitter* splitter, QWidget* pane, int gap = 0);

class PreviewWindow : public QWidget
{
    Q_OBJECT

  public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
};

class InfoWindow : public QFrame
{
    Q_OBJECT

  public:
    explicit InfoWindow(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    const QString& message() const { return message_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString message_;
};

} // namespace openreport
