// Whether the mouse button a press on a window put down is still held. A client that runs
// the event loop, or shows a modal box, inside an event the press raised lets the user's
// release go past the window's own handling: to the box, to a window the box blocks (where
// Qt drops it, noting only that the button is up), or to the window before its drag began.
// While a press is watched every mouse event of the application is seen, so that a drag or
// a grab can end once its button is up, however the release went.
#pragma once

#include <QObject>

#include <functional>

namespace gridengine
{

class HeldButton final : public QObject
{
  public:
    // `released` runs when the watched button is seen going up elsewhere than in the window's
    // own release message (from inside whatever delivered that event: it only asks for later).
    explicit HeldButton(std::function<void()> released);
    ~HeldButton() override;
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;

    // A press put `button` down: it is watched from here on.
    void Pressed(Qt::MouseButton button);
    // The window's own release of `button`.
    void Released(Qt::MouseButton button);
    // Whether the button of the last press is still down (false when none is watched).
    bool Held() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void stopWatching();

    std::function<void()> released_;
    Qt::MouseButton button_ = Qt::NoButton;
    // Whether the application's own record of the buttons had it down at the press: a press
    // the window system delivered. A press sent straight to the window (a script's) is not
    // in that record, and only the release events seen tell that it went up.
    bool recorded_ = false;
    bool up_ = true;
    bool filtering_ = false;
};

} // namespace gridengine
