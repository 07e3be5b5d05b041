// comprobe --host [--size WxH] [--user-mode 0|1] CLASS [STEP [+ STEP]...]
// makes CLASS as a control in a window of the given size (default 400x300), in user mode
// unless told otherwise, logs every event of its default event interface with its
// arguments ("event DISPID(arg, arg)"), and runs the steps in turn:
//   get|put|call MEMBER ARGS...   as without --host
//   click X Y [BUTTON]            press and release at X, Y of the control's window
//                                 (button 1 left, 2 right, 4 middle)
//   mouse down|up|move X Y [BUTTON]
//   key KEY                       press and release: a character, or Tab, Return, Escape,
//                                 Space, Backspace, Delete, Left, Right, Up, Down, Home,
//                                 End, PageUp, PageDown, F1..F12
//   shot FILE.png                 writes a picture of the window
// The first failing step ends the run with status 1.
#include "probe_host.h"

#include "probe_calls.h"

#include "com/events.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "uilib/control/control_host.h"
#include "userfile/user_file_device.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace probe
{
namespace
{

Qt::MouseButton buttonOf(const std::vector<std::string>& step, size_t index)
{
    const int code = step.size() > index ? std::atoi(step[index].c_str()) : 1;
    return code == 2 ? Qt::RightButton : code == 4 ? Qt::MiddleButton : Qt::LeftButton;
}

// To the widget under the point: a control's window may be covered by windows of its own.
bool sendMouse(QWidget* window, QEvent::Type type, int x, int y, Qt::MouseButton button)
{
    QWidget* target = window->childAt(x, y);
    if (!target)
        target = window;
    const QPointF at = target->mapFrom(window, QPoint(x, y));
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return true;
}

// Qt's key for a key name of the script, 0 for none.
int keyOf(const std::string& name, QString& text)
{
    static const std::map<std::string, int> named = {
        {"Tab", Qt::Key_Tab},       {"Return", Qt::Key_Return},       {"Escape", Qt::Key_Escape},
        {"Space", Qt::Key_Space},   {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},         {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},     {"Home", Qt::Key_Home},           {"End", Qt::Key_End},
        {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown}};
    if (const auto found = named.find(name); found != named.end()) {
        if (found->second == Qt::Key_Space)
            text = QStringLiteral(" ");
        return found->second;
    }
    if (name.size() > 1 && name[0] == 'F') {
        const int number = std::atoi(name.c_str() + 1);
        return number >= 1 && number <= 12 ? Qt::Key_F1 + number - 1 : 0;
    }
    const QString character = QString::fromStdString(name);
    if (character.size() != 1)
        return 0;
    text = character;
    return QKeySequence(character.toUpper())[0].key();
}

int runStep(uilib::ControlHost& host, IDispatch* dispatch, const std::vector<std::string>& step)
{
    const std::string& verb = step[0];
    if (verb == "get" || verb == "put" || verb == "call")
        return callMember(dispatch, step);
    QWidget* window = host.ControlWindow();
    if (!window)
        window = &host;
    if (verb == "click" && step.size() >= 3) {
        const int x = std::atoi(step[1].c_str()), y = std::atoi(step[2].c_str());
        const Qt::MouseButton button = buttonOf(step, 3);
        sendMouse(window, QEvent::MouseButtonPress, x, y, button);
        sendMouse(window, QEvent::MouseButtonRelease, x, y, button);
    } else if (verb == "mouse" && step.size() >= 4) {
        const QEvent::Type type = step[1] == "down" ? QEvent::MouseButtonPress
                                  : step[1] == "up" ? QEvent::MouseButtonRelease
                                                    : QEvent::MouseMove;
        sendMouse(window, type, std::atoi(step[2].c_str()), std::atoi(step[3].c_str()), buttonOf(step, 4));
    } else if (verb == "key" && step.size() == 2) {
        QString text;
        const int key = keyOf(step[1], text);
        if (!key) {
            std::printf("key: unknown key %s\n", step[1].c_str());
            return 1;
        }
        // The window is not active without a window manager, so the application has no focus
        // widget then: the key goes where the control put its focus (its inner window, say).
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = host.focusWidget();
        if (!target)
            target = window;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    } else if (verb == "shot" && step.size() == 2) {
        QApplication::processEvents();
        try {
            userfile::SaveImage(host.grab().toImage(), step[1]);
        } catch (const userfile::WriteError& error) {
            std::printf("shot: cannot write %s: %s\n", step[1].c_str(), error.what());
            return 1;
        }
        std::printf("shot: %s\n", step[1].c_str());
    } else {
        std::printf("step: cannot read \"%s\"\n", verb.c_str());
        return 1;
    }
    QApplication::processEvents();
    return 0;
}

} // namespace

int runHost(int argc, char** argv, const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = arguments;
    int width = 400, height = 300;
    bool userMode = true;
    while (!args.empty() && args.front().rfind("--", 0) == 0 && args.size() >= 2) {
        if (args[0] == "--size")
            std::sscanf(args[1].c_str(), "%dx%d", &width, &height);
        else if (args[0] == "--user-mode")
            userMode = args[1] != "0";
        else
            break;
        args.erase(args.begin(), args.begin() + 2);
    }
    std::vector<std::vector<std::string>> steps;
    for (size_t i = 1; i < args.size(); ++i) {
        if (steps.empty() || args[i] == "+")
            steps.emplace_back();
        if (args[i] != "+")
            steps.back().push_back(args[i]);
    }
    if (args.empty() || width <= 0 || height <= 0) {
        std::fprintf(stderr,
                     "usage: comprobe --host [--size WxH] [--user-mode 0|1] CLASS [STEP [+ STEP]...]\n");
        return 2;
    }
    for (const auto& step : steps)
        if (step.empty()) {
            std::fprintf(stderr, "comprobe: empty step\n");
            return 2;
        }

    QApplication app(argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 0;
    {
        uilib::ControlHost host;
        host.resize(width, height);
        host.setWindowTitle(QString::fromStdString(args[0]));
        host.SetAmbientProperty(DISPID_AMBIENT_USERMODE, CComVariant(userMode));
        host.show();
        const HRESULT hr = host.CreateControl(com::ToUtf16(args[0]));
        if (FAILED(hr)) {
            status = fail("create", hr);
        } else {
            std::printf("create: S_OK\n");
            std::fflush(stdout);
            // The events of the control's default event interface, all of them.
            GUID events{};
            std::unique_ptr<com::EventSink> sink;
            if (CComPtr<IProvideClassInfo2> info = host.Control<IProvideClassInfo2>();
                info && SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events))) {
                sink = std::make_unique<com::EventSink>(events);
                sink->OnAny([](DISPID id, DISPPARAMS& params) {
                    std::string line = "event " + std::to_string(id) + "(";
                    for (UINT i = 0; i < params.cArgs; ++i)
                        line += (i ? ", " : "") + describeValue(com::EventArgument(params, i));
                    std::printf("%s)\n", line.c_str());
                    std::fflush(stdout);
                    return S_OK;
                });
                if (FAILED(sink->Advise(host.Control<IUnknown>())))
                    std::printf("events: cannot connect\n");
            }
            QApplication::processEvents();
            CComPtr<IDispatch> dispatch = host.Control<IDispatch>();
            for (const auto& step : steps) {
                if (!dispatch && (step[0] == "get" || step[0] == "put" || step[0] == "call")) {
                    status = fail("IDispatch", E_NOINTERFACE);
                    break;
                }
                if ((status = runStep(host, dispatch, step)) != 0)
                    break;
                std::fflush(stdout);
            }
            if (sink)
                sink->Unadvise();
        }
    }
    CoUninitialize();
    return status;
}

} // namespace probe
