// The origin mark of panning as a small frameless window over the view: the part of the
// view's snapshot under it with the mark's non-red pixels on top. Keys and the wheel that
// reach it stop the panning of its owner (message 1286).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

class CSPanningBmpWnd : public QWidget
{
  public:
    static constexpr unsigned StopPanningMessage = 1286;

    // `owner` answers window messages; `mark` is 28 x 28 with pure red transparent, of
    // which `part` is shown.
    CSPanningBmpWnd(QWidget* owner, const QImage& mark, QRect part);
    // The snapshot's pixels under the window: `snapshot` of the document's content and
    // where the window's top-left lies on it.
    void Show(const QImage& snapshot, QPoint at);
    QWidget* Owner() const { return owner_; }
    // What the window shows now.
    QImage Picture() const { return picture_; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* owner_;
    QImage mark_; // with red made transparent
    QRect part_;
    QImage picture_;
};
