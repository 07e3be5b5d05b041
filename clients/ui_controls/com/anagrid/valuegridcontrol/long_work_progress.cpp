#include "long_work_progress.h"

#include "uilib/control/run_modal.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace valuegridcontrol
{
namespace
{
// Shorter work shows no window; events run at most this often, so they cost little.
constexpr int kShowAfterMs = 400;
constexpr qint64 kEventsEveryMs = 30;
} // namespace

LongWorkProgress::LongWorkProgress(QWidget* owner, const QString& label, const QString& cancel, qint64 total)
{
    if (!owner || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    dialog_ = new QProgressDialog(label, cancel, 0,
                                  int(std::min<qint64>(total, std::numeric_limits<int>::max())), owner);
    dialog_->setObjectName(QStringLiteral("longWorkProgress"));
    dialog_->setWindowModality(Qt::NonModal);
    dialog_->setMinimumDuration(kShowAfterMs);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    // Escape rejects the window; that stops the work as its Cancel button does.
    QObject::connect(dialog_.data(), &QDialog::rejected, dialog_.data(), &QProgressDialog::cancel);
    dialog_->setValue(0);
    sinceEvents_.start();
}

LongWorkProgress::~LongWorkProgress()
{
    // Keys typed into the window while the work ran its last stretch without events are
    // still on their way to it: it stays until they arrived (HeldKeys hands them to the grid).
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
}

bool LongWorkProgress::Step(qint64 done)
{
    if (!dialog_ || stopped_)
        return !stopped_;
    if (stepped_ && sinceEvents_.elapsed() < kEventsEveryMs)
        return true;
    stepped_ = true;
    sinceEvents_.restart();
    // The window's events (its Cancel, the keys typed) and whatever else waits run the client's
    // code: through the runner, as every loop of a control. A window of the control the client
    // ended meanwhile is no cancel of the user's: the work's own call out finds it and says so.
    uilib::RunModal(dialog_.data(), [this, done] {
        if (dialog_->maximum() > 0)
            dialog_->setValue(int(std::min<qint64>(done, dialog_->maximum())));
        else
            dialog_->setValue(0);
        QCoreApplication::processEvents();
        return true;
    });
    stopped_ = !dialog_ || dialog_->wasCanceled();
    return !stopped_;
}

} // namespace valuegridcontrol
