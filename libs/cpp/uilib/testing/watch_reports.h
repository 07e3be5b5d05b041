// What a test of the loop watch (loop_watch.h) needs around the code it judges: the failures the
// watch reported while that code ran, caught so that the test can read them instead of failing,
// and a user who closes every menu and modal window that comes up, so that a loop the code
// started ends by itself.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace uilib::testing
{

// Whose failures are caught: a watch that judges a second thread reports from there.
enum class ReportsFrom { ThisThread, AllThreads };

// The messages of the failures reported while `run` ran.
inline std::vector<std::string> Reported(const std::function<void()>& run,
                                         ReportsFrom from = ReportsFrom::ThisThread)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            from == ReportsFrom::AllThreads
                ? ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS
                : ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
            &results);
        run();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

// Closes whatever menu or modal window is up, as the user would, every few milliseconds for as
// long as it lives.
class ModalCloser
{
  public:
    ModalCloser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            else if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        timer_.start(5);
    }

  private:
    QTimer timer_;
};

} // namespace uilib::testing
