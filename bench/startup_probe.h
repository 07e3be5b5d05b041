// For the start-up benchmark's child programs on the offscreen platform, where nothing outside
// the process sees the window: tells the benchmark the moment a window of a given class has been
// painted for the first time (one line "shown" on standard output), then ends the process at
// once, because what follows is no longer start-up. On an X server the benchmark watches the
// server itself and ends the program; the probe stays silent.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace bench
{

class FirstPaintProbe : public QObject
{
  public:
    // className: the window to wait for ("QWidget" for any plain window).
    explicit FirstPaintProbe(const char* className) : className_(className)
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow() && widget->inherits(className_)) {
                seen_ = true;
                // Once this paint and the flush of the window's backing store are done.
                QTimer::singleShot(0, [] {
                    std::fputs("shown\n", stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

  private:
    const char* className_;
    bool seen_ = false;
};

} // namespace bench
