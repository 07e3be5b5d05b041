// A form of a client's own holding one control of the module, created by its ProgID through
// the registry as a client creates it, and what the client checks after each walk: that the
// control still answers, holds no mouse grab, and shows on the screen what a full repaint of
// it shows.
#pragma once

#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"

#include "com/ptr.h"
#include "com/runtime.h"
#include "uilib/control/control_host.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace hostwalk
{

// The client's form: a top-level window with the control's site filling it.
struct HostForm {
    QPointer<QWidget> form = new QWidget;
    QPointer<uilib::ControlHost> host = new uilib::ControlHost(form);

    HostForm()
    {
        auto* layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        form->resize(500, 320);
        form->show();
        for (int i = 0; i < 100 && !(form->windowHandle() && form->windowHandle()->isExposed()); ++i)
            QApplication::processEvents();
    }
    ~HostForm() { delete form.data(); }
    HostForm(const HostForm&) = delete;
    HostForm& operator=(const HostForm&) = delete;

    HRESULT Create(const std::u16string& name)
    {
        return host->CreateControl(u"QuarzelReports10.CommonControl." + name + u".1");
    }
    // The client closes its form, whatever is running.
    void Close() { delete form.data(); }
    bool Open() const { return !form.isNull(); }
};

inline void Settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The pixels of `window` as the screen shows them.
inline QImage ScreenOf(QWidget& window)
{
    QWidget* top = window.window();
    const QPoint at = window.mapTo(top, QPoint(0, 0));
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), window.width(), window.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int pixels = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            pixels += a.pixel(x, y) != b.pixel(x, y);
    return pixels;
}

// Pixels the screen shows otherwise than a full repaint of every window of the form.
inline int ScreenBesideFullRepaint(QWidget& window)
{
    Settle();
    const QImage shown = ScreenOf(window);
    window.update();
    for (QWidget* child : window.findChildren<QWidget*>())
        child->update();
    window.repaint();
    Settle();
    return DifferingPixels(shown, ScreenOf(window));
}

class HostWalk : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        module_ = LoadRegisteredModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override
    {
        Settle();
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    HINSTANCE module_ = nullptr;
};

} // namespace hostwalk
