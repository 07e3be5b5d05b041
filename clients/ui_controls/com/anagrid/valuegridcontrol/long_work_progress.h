// Progress of long work done on the control's thread (reading a source to its end, copying
// a large block): a progress window over the control that appears when the work lasts,
// and that the user closes with Escape or its Cancel button to stop the work. Without a
// widget application there is no window and the work is never stopped.
// The window blocks no other: Qt drops the keys typed into a window a modal one blocks, and
// keys typed into the control's window while the work runs are to wait for it (HeldKeys,
// which also keeps the mouse off the control meanwhile).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace valuegridcontrol
{

class LongWorkProgress
{
  public:
    // `total` 0: the amount of work is not known, the window shows a busy bar.
    LongWorkProgress(QWidget* owner, const QString& label, const QString& cancel, qint64 total);
    ~LongWorkProgress();
    LongWorkProgress(const LongWorkProgress&) = delete;
    LongWorkProgress& operator=(const LongWorkProgress&) = delete;

    // Reports `done` and lets the window's events run (at the first call, then every
    // few milliseconds); false once the user asked to stop.
    bool Step(qint64 done);

  private:
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer sinceEvents_;
    bool stepped_ = false;
    bool stopped_ = false;
};

// Counts a long work as running for its lifetime.
class LongWorkScope
{
  public:
    explicit LongWorkScope(int& running) : running_(running) { ++running_; }
    ~LongWorkScope() { --running_; }
    LongWorkScope(const LongWorkScope&) = delete;
    LongWorkScope& operator=(const LongWorkScope&) = delete;

  private:
    int& running_;
};

} // namespace valuegridcontrol
