// Keys typed while the control is busy with a command (one posted by a shortcut and not run
// yet, one running, or long work with its progress window): they wait, whichever window of
// the control has the keyboard (the grid, the toolbar, the progress window), and go to the
// grid in the order typed once the control is free again; a key that starts a command lets
// the next ones wait for that command in turn. Escape typed while long work runs stops that
// work (as the progress window's Cancel does) and is spent there; every key typed before it
// still runs afterwards, since the user typed them and nothing says they were meant to go.
// Escape typed while no long work runs is a key like the others: it waits its turn. Keys
// that reach a progress window after its work ended (typed in the work's last stretch, when
// no events ran) go to the grid like the others. While long work runs the control's windows
// but the progress window take no mouse press, double click or wheel, as a window under a
// modal one takes none: the progress window is not modal, since Qt would drop the keys typed
// into a window it blocked.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>

class QKeyEvent;

namespace valuegridcontrol
{

class HeldKeys : public QObject
{
  public:
    // `root`: the control's window, the progress windows among its children. `busy`: whether
    // keys wait now. `longWork`: whether long work runs now, which Escape stops. `grid`:
    // where the keys go once they have waited, whichever window of the control they were
    // typed into (the grid handles the control's keys).
    HeldKeys(QWidget* root, std::function<bool()> busy, std::function<bool()> longWork,
             std::function<QWidget*()> grid);
    ~HeldKeys() override;
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // Lets the waiting keys go now while the control is free (to be called from the event
    // loop, not inside other work), or from the event loop once it is.
    void ReleaseNow() { release(); }
    void ReleaseLater();
    // Repeats of a key held down that wait at once: past them a held key adds no more. Keys
    // typed one by one, and their releases, always wait.
    static constexpr std::size_t kMostRepeats = 64;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Key {
        int type, key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
        quint32 scanCode, virtualKey, nativeModifiers;
    };
    bool ofControl(QObject* object) const;
    // A progress window of long work that is over: keys still on their way to it go to the
    // grid.
    static bool ofProgressWindow(QObject* object);
    void stopLongWork();
    void release();

    QPointer<QWidget> root_;
    std::function<bool()> busy_;
    std::function<bool()> longWork_;
    std::function<QWidget*()> grid_;
    std::deque<Key> waiting_;
    std::size_t repeatsWaiting_ = 0;
    const QEvent* replaying_ = nullptr;
    bool releasePosted_ = false;
};

} // namespace valuegridcontrol
