// The grid control hosted in a container window, shown and active, with a sink that logs
// every event it raises; the user's mouse and keys are scripted through QTest on the grid
// window in its client coordinates.
#pragma once

#include "dispatch_calls.h"
#include "gridcontrol/quarzel_grid_control.h"

#include "com/events.h"
#include "com/runtime.h"
#include "com/stream.h"
#include "uilib/control/control_host.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace gridtest
{
using namespace gridcontrol;

// An event as the log keeps it: its id and its arguments as texts, by-reference ones read
// through their reference.
struct LoggedEvent {
    DISPID id;
    std::vector<std::string> arguments;
};

inline std::string ArgumentText(const VARIANT& argument)
{
    VARIANT value = argument;
    if (argument.vt & VT_BYREF) {
        if (argument.vt == (VT_BYREF | VT_VARIANT))
            value = *argument.pvarVal;
        else {
            value.vt = VARTYPE(argument.vt & ~VT_BYREF);
            if (value.vt == VT_BOOL)
                value.boolVal = *argument.pboolVal;
            else if (value.vt == VT_I2)
                value.iVal = *argument.piVal;
        }
    }
    switch (value.vt) {
    case VT_BOOL:
        return value.boolVal ? "true" : "false";
    case VT_I2:
        return std::to_string(value.iVal);
    case VT_I4:
        return std::to_string(value.lVal);
    case VT_INT:
        return std::to_string(value.intVal);
    default:
        return "vt" + std::to_string(value.vt);
    }
}

class HostedGrid : public ::testing::Test
{
  public:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        host = std::make_unique<uilib::ControlHost>();
        host->resize(400, 300);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateQuarzelGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(host->AttachControl(made), S_OK);
        control = host->Control<IQuarzelGridControl>();
        ASSERT_TRUE(control);
        ASSERT_EQ(control->ResizeGrid(20, 6, 1, 1, VARIANT_TRUE, qgse_SetAllNull), S_OK);
        sink.OnAny([this](DISPID id, DISPPARAMS& params) {
            LoggedEvent event{id, {}};
            for (UINT i = 0; i < params.cArgs; ++i)
                event.arguments.push_back(ArgumentText(com::EventArgument(params, i)));
            log.push_back(event);
            return S_OK;
        });
        ASSERT_EQ(sink.Advise(control), S_OK);
        // The first paint and what it posted.
        QApplication::processEvents();
        QApplication::processEvents();
        log.clear();
    }
    void TearDown() override
    {
        sink.Unadvise();
        control.Release();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoUninitialize();
    }

    CQuarzelGridControl& Impl() { return *static_cast<CQuarzelGridControl*>(control.get()); }
    CQuarzelGridWindow& Window() { return Impl().GridWindow(); }
    CComPtr<IDispatch> Dispatch() { return CComPtr<IDispatch>(control.get()); }

    // The middle of a cell in pane (0, 0), in the grid window's client pixels.
    uilib::POINT CellCentre(int row, int column)
    {
        const uilib::RECT r = Impl().Grid().GetCellRect(row, column, false, 0, 0);
        return uilib::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    QPoint W(uilib::POINT p) { return QPoint(p.x, p.y) + Window().ClientOrigin(); }
    // Paints the grid window now and delivers what the paint posted.
    void Paint()
    {
        Window().repaint();
        QApplication::processEvents();
    }

    // The logged events of one id, in order.
    std::vector<LoggedEvent> Events(DISPID id) const
    {
        std::vector<LoggedEvent> found;
        for (const LoggedEvent& e : log)
            if (e.id == id)
                found.push_back(e);
        return found;
    }

    std::unique_ptr<uilib::ControlHost> host;
    CComPtr<IQuarzelGridControl> control;
    com::EventSink sink{DIID__QuarzelGridEvents};
    std::vector<LoggedEvent> log;
};

// A control's saved state, and a state loaded into a control.
inline std::vector<BYTE> SavedState(IUnknown* control)
{
    CComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IPersistStreamInit::iid, reinterpret_cast<void**>(persist.out())),
              S_OK);
    CComPtr<IStream> stream;
    EXPECT_EQ(com::CreateMemoryStream(&stream), S_OK);
    EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
    std::vector<BYTE> bytes;
    EXPECT_EQ(com::ReadAllBytes(stream, bytes), S_OK);
    return bytes;
}

inline HRESULT LoadState(IUnknown* control, std::span<const BYTE> bytes)
{
    CComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IPersistStreamInit::iid, reinterpret_cast<void**>(persist.out())),
              S_OK);
    CComPtr<IStream> stream;
    EXPECT_EQ(com::CreateMemoryStream(&stream, bytes), S_OK);
    return persist->Load(stream);
}

} // namespace gridtest
