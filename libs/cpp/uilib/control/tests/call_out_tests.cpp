// The guard of a control's call outs kept what it promises while the client, inside the call,
// lets the control go, ends its window or destroys the window's container: the control lives
// to the outermost return and goes once back in the event loop, the window ended is hidden and
// goes then too, a running window leaves a container destroyed around it, and the command
// learns what ended. Controls counted by their ObjectRoot and controls counted any other way
// alike, and windows whose container changed since the guard first met them.
#include "uilib/control/call_out.h"

#include "com/object.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// A control's identity that says when it is destroyed.
class Tracked : public com::ObjectRoot, public IUnknown
{
  public:
    explicit Tracked(bool* destroyed) : destroyed_(destroyed) {}
    ~Tracked() { *destroyed_ = true; }
    void* FindInterface(REFIID iid) { return iid == IUnknown::iid ? static_cast<IUnknown*>(this) : nullptr; }

  private:
    bool* destroyed_;
};

// The same counted by itself, as a client's or an aggregated object is.
class SelfCounted final : public IUnknown
{
  public:
    explicit SelfCounted(bool* destroyed) : destroyed_(destroyed) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IUnknown::iid ? this : nullptr;
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0) {
            *destroyed_ = true;
            delete this;
        }
        return left;
    }

  private:
    ULONG references_ = 1;
    bool* destroyed_;
};

enum class Counted { byObjectRoot, byItself };

// A control with one reference (the client's), its window in a container.
struct Hosted {
    Hosted(Counted counted)
    {
        if (counted == Counted::byItself) {
            identity = new SelfCounted(&destroyed);
        } else {
            com::Object<Tracked>* made = nullptr;
            EXPECT_EQ(com::Object<Tracked>::Make(&made, &destroyed), S_OK);
            made->AddRef();
            identity = made;
        }
        window = new QWidget(container.get());
        uilib::CallOut::SetControl(*window, identity);
    }
    ~Hosted()
    {
        if (window)
            uilib::CallOut::EndWindow(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!destroyed && !released)
            identity->Release();
        // As a control's end tells the guard (by its address only: it may be gone already).
        uilib::CallOut::ControlGone(identity);
    }
    void LetGo()
    {
        released = true;
        identity->Release();
    }

    bool destroyed = false;
    bool released = false;
    IUnknown* identity;
    std::unique_ptr<QWidget> container = std::make_unique<QWidget>();
    QPointer<QWidget> window;
};

// The guard's two ways in: by the window, or by the control and its window.
struct Opening {
    const char* how;
    std::function<std::unique_ptr<uilib::CallOut>(Hosted&)> open;
};
const Opening kOpenings[] = {
    {"by the window", [](Hosted& h) { return std::make_unique<uilib::CallOut>(*h.window); }},
    {"by the control",
     [](Hosted& h) { return std::make_unique<uilib::CallOut>(h.identity, h.window.data()); }},
};

TEST(CallOut, TheControlLivesToTheOutermostReturnAndGoesBackInTheEventLoop)
{
    for (const Counted counted : {Counted::byObjectRoot, Counted::byItself})
        for (const Opening& opening : kOpenings)
            for (const bool nested : {false, true}) {
                Hosted hosted(counted);
                {
                    const auto outer = opening.open(hosted);
                    {
                        const auto inner = nested ? opening.open(hosted) : nullptr;
                        hosted.LetGo();
                    }
                    EXPECT_FALSE(hosted.destroyed) << opening.how << (nested ? ", nested" : "");
                }
                EXPECT_FALSE(hosted.destroyed)
                    << opening.how << (nested ? ", nested" : "") << ": not under the command";
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(hosted.destroyed) << opening.how << (nested ? ", nested" : "");
            }
}

TEST(CallOut, AControlKeptByItsClientIsLetGoAtTheReturnAndGoesWhenTheClientLetsGo)
{
    for (const Counted counted : {Counted::byObjectRoot, Counted::byItself})
        for (const Opening& opening : kOpenings) {
            Hosted hosted(counted);
            for (int call = 0; call < 3; ++call) {
                const auto guard = opening.open(hosted);
                EXPECT_FALSE(guard->WindowEnded());
            }
            hosted.LetGo();
            EXPECT_TRUE(hosted.destroyed) << opening.how << ": at once, with no reference left behind";
        }
}

// What the client does to the window inside the call.
struct WindowCase {
    const char* what;
    std::function<void(Hosted&)> act;
    bool windowEnded;
    bool windowHidden;
};

TEST(CallOut, AWindowEndedOrItsContainerDestroyedMeanwhileOutlivesTheCall)
{
    const WindowCase cases[] = {
        {"nothing", [](Hosted&) {}, false, false},
        {"ends the window", [](Hosted& h) { uilib::CallOut::EndWindow(h.window); }, true, true},
        {"destroys the container", [](Hosted& h) { h.container.reset(); }, false, true},
        {"moves the window into another container and destroys that",
         [](Hosted& h) {
             auto other = std::make_unique<QWidget>();
             h.window->setParent(other.get());
             other.reset();
         },
         false, true},
        {"destroys the container of the container",
         [](Hosted& h) {
             auto outer = std::make_unique<QWidget>();
             h.container->setParent(outer.get());
             h.container.release();
             outer.reset();
         },
         false, true},
    };
    for (const Opening& opening : kOpenings)
        for (const WindowCase& c : cases) {
            Hosted hosted(Counted::byObjectRoot);
            hosted.window->show();
            {
                const auto guard = opening.open(hosted);
                c.act(hosted);
                ASSERT_TRUE(hosted.window) << opening.how << ", " << c.what << ": freed under the command";
                EXPECT_EQ(guard->WindowEnded(), c.windowEnded) << opening.how << ", " << c.what;
                EXPECT_EQ(hosted.window->isHidden(), c.windowHidden) << opening.how << ", " << c.what;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A window that only left a dying container is still the control's, until it ends it.
            EXPECT_EQ(bool(hosted.window), !c.windowEnded) << opening.how << ", " << c.what;
            if (hosted.window)
                EXPECT_TRUE(uilib::CallOut::HasControl(*hosted.window)) << opening.how << ", " << c.what;
        }
}

TEST(CallOut, AWindowMetBeforeFollowsItsContainersAfterwards)
{
    // The guard first meets the window in one container; it is moved while nothing runs, and
    // the new container is destroyed under a later call, or while nothing runs.
    for (const bool running : {true, false}) {
        Hosted hosted(Counted::byObjectRoot);
        {
            const uilib::CallOut first(*hosted.window);
        }
        auto moved = std::make_unique<QWidget>();
        auto inner = new QWidget(moved.get());
        hosted.window->setParent(inner);
        hosted.container.reset();
        if (running) {
            const uilib::CallOut call(*hosted.window);
            moved.reset();
            EXPECT_TRUE(hosted.window) << "a running window leaves the container destroyed around it";
        } else {
            moved.reset();
            EXPECT_FALSE(hosted.window) << "a window that runs nothing goes with its container";
        }
    }
}

TEST(CallOut, AWindowDeletedWhileItRunsEndsTheCallCleanly)
{
    for (const Opening& opening : kOpenings) {
        Hosted hosted(Counted::byObjectRoot);
        QWidget* window = hosted.window;
        {
            const auto guard = opening.open(hosted);
            delete window;
            EXPECT_TRUE(guard->WindowEnded()) << opening.how << ": the window is no longer the control's";
        }
        auto another = std::make_unique<QWidget>();
        EXPECT_FALSE(uilib::CallOut::Running(*another)) << opening.how;
        EXPECT_FALSE(uilib::CallOut::HasControl(*another)) << opening.how;
    }
}

} // namespace
