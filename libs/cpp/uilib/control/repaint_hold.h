#pragma once
// Holds the repaints of a window's top-level window while the window paints. A paint that
// calls out (an event of the paint, a deferred value asked) may meet a client that runs the
// event loop (a message box, DoEvents); without the hold that loop would repaint the window
// inside its own paint and end the painter the paint goes on with. Repaints asked meanwhile
// wait: the paint finishes over what the client left, and once it is over the window is
// painted again.
#include <QObject>
#include <QPointer>

class QWidget;

namespace uilib
{

class RepaintHold final : public QObject
{
  public:
    explicit RepaintHold(QWidget& window);
    ~RepaintHold() override;
    RepaintHold(const RepaintHold&) = delete;
    RepaintHold& operator=(const RepaintHold&) = delete;

    // Whether a repaint was asked (and held) while the hold was on.
    bool Held() const { return held_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> top_;
    bool held_ = false;
    bool exposed_ = false;
};

} // namespace uilib
