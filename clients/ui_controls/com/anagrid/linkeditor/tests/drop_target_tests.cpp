// The drop target of the editor's windows: scrolling while the cursor rests at an edge,
// what reaches the window's callback and what it is left with, and the drag source's
// verdicts.
#include "com/tests/client_table.h"
#include "com/tests/opaque_data_object.h"
#include "linkeditor/generic_drop_target.h"

#include "uilib/control/window_handle.h"
#include "uilib/message_window.h"
#include "uilib/window_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace linkeditor;

// A window that notes the scroll messages it gets as "left", "right", "up", "down".
class ScrolledWindow : public uilib::MessageWidget
{
  public:
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t) override
    {
        if (message == uilib::WM_HSCROLL)
            log->push_back(wParam == uilib::SB_LINELEFT ? "left" : "right");
        if (message == uilib::WM_VSCROLL)
            log->push_back(wParam == uilib::SB_LINEUP ? "up" : "down");
        return 0;
    }
    std::vector<std::string>* log = nullptr;
};

class Callback : public DropTargetInterfaceEx
{
  public:
    Callback(std::vector<std::string>* log, bool wantsScroll) : log_(log), wants_(wantsScroll) {}
    HRESULT DragOver(DWORD, LONG, LONG, DWORD* effect) override
    {
        log_->push_back(std::string("over") + (Window() ? "" : " without window") +
                        (DataObject() ? "" : " without data"));
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    bool WantsAutoScroll() override { return wants_; }
    void OnAutoScroll(bool before) override { log_->push_back(before ? "[" : "]"); }

  private:
    std::vector<std::string>* log_;
    bool wants_;
};

// Any data object: the target only hands it to the callback.
using Data = OpaqueDataObject;

// One step of a drag: DragOver at a point of the window (client coordinates) at a time.
struct Step {
    int x, y;
    DWORD time;
};

class dropTarget : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window_ = std::make_unique<ScrolledWindow>();
        window_->log = &log_;
        window_->setGeometry(200, 200, 100, 80);
        window_->show();
    }
    // A target over the window with a callback (or none), on the test's clock.
    CComPtr<IDropTarget> target(bool callback, bool wantsScroll = true)
    {
        CComPtr<IDropTarget> made;
        Callback* owned = callback ? new Callback(&log_, wantsScroll) : nullptr;
        EXPECT_EQ(GenericDropTarget::Make(uilib::HandleOfWindow(window_.get()), owned, true, &made), S_OK);
        static_cast<GenericDropTarget*>(made.get())->SetClock([this] { return now_; });
        callback_ = owned;
        return made;
    }
    std::vector<std::string> play(IDropTarget* target, const std::vector<Step>& steps)
    {
        log_.clear();
        com::Object<Data> data;
        data.AddRef();
        DWORD effect = DROPEFFECT_COPY;
        const QPoint origin = window_->mapToGlobal(QPoint(0, 0));
        target->DragEnter(&data, uilib::MK_LBUTTON, POINTL{origin.x() + 50, origin.y() + 40}, &effect);
        for (const Step& step : steps) {
            now_ = step.time;
            effect = DROPEFFECT_COPY;
            target->DragOver(uilib::MK_LBUTTON, POINTL{origin.x() + step.x, origin.y() + step.y}, &effect);
        }
        target->DragLeave();
        return log_;
    }

    std::unique_ptr<ScrolledWindow> window_;
    std::vector<std::string> log_;
    DWORD now_ = 0;
    Callback* callback_ = nullptr;
};

TEST_F(dropTarget, CursorRestingAtAnEdgeScrollsALineEachInterval)
{
    using Log = std::vector<std::string>;
    const struct {
        const char* what;
        std::vector<Step> steps;
        Log log;
    } cases[] = {
        {"5 px inside the left edge: nothing at first, then a line each 50 ms",
         {{5, 40, 1000}, {5, 40, 1049}, {5, 40, 1050}, {5, 40, 1080}, {5, 40, 1101}},
         {"over", "over", "[", "left", "]", "over", "over", "[", "left", "]", "over"}},
        {"the top-left corner scrolls both ways in one step",
         {{0, 0, 1000}, {3, 3, 1060}},
         {"over", "[", "left", "up", "]", "over"}},
        {"the right and bottom edges, 11 px inside",
         {{89, 69, 1000}, {89, 69, 1060}},
         {"over", "[", "right", "down", "]", "over"}},
        {"12 px inside is outside every zone", {{12, 40, 1000}, {12, 40, 1100}}, {"over", "over"}},
        {"leaving the zone and coming back restarts the wait",
         {{5, 40, 1000}, {50, 40, 1040}, {5, 40, 1060}, {5, 40, 1100}, {5, 40, 1111}},
         {"over", "over", "over", "over", "[", "left", "]", "over"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = target(true);
        EXPECT_EQ(play(made, c.steps), c.log);
    }
}

TEST_F(dropTarget, ScrollingNeedsTheCallbacksConsentButNotACallback)
{
    const std::vector<Step> resting = {{5, 40, 1000}, {5, 40, 1060}};
    EXPECT_EQ(play(target(true, false), resting), (std::vector<std::string>{"over", "over"}))
        << "no scroll, DragOver still reaches the callback";
    EXPECT_EQ(play(target(false), resting), (std::vector<std::string>{"left"}));
}

TEST_F(dropTarget, TheCallbackHoldsWindowAndDataOnlyWhileTheDragIsOver)
{
    const auto made = target(true);
    com::Object<Data> data;
    data.AddRef();
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(made->DragEnter(&data, 0, POINTL{250, 240}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE) << "the default refuses";
    EXPECT_EQ(callback_->Window(), uilib::HandleOfWindow(window_.get()));
    EXPECT_EQ(callback_->DataObject(), &data);
    EXPECT_EQ(data.AddRef(), 3u) << "the test's, the callback's and this one";
    data.Release();
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(made->Drop(&data, 0, POINTL{250, 240}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(callback_->Window(), 0u);
    EXPECT_EQ(callback_->DataObject(), nullptr);
    EXPECT_EQ(data.AddRef(), 2u);
    data.Release();

    // Without a callback every drop is refused, and a drop leaves the effect as it came.
    const auto bare = target(false);
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(bare->DragEnter(&data, 0, POINTL{250, 240}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(bare->Drop(&data, 0, POINTL{250, 240}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
}

// The target's members that take or let go of the dragged data, a client's object, against
// data whose code drops the target's last reference, comes back into the member, drags other
// data over it, does so from a second thread, or sets the thread's error (client_table.h).
// The target is made by a window for itself and reached only through the drag loop, so the
// table of the module's classes names it and the rows run here.
TEST_F(dropTarget, MembersTakingTheDataEndWholeWhateverItsCodeDoes)
{
    using clienttable::Clients;
    using clienttable::Kept;
    const HWND handle = uilib::HandleOfWindow(window_.get());
    const auto make = [this, handle](Clients& clients) {
        CComPtr<IDropTarget> made;
        EXPECT_EQ(GenericDropTarget::Make(handle, new Callback(&log_, false), true, &made), S_OK);
        DWORD effect = DROPEFFECT_COPY;
        made->DragEnter(clients.Data(), 0, POINTL{250, 240}, &effect);
        return CComPtr<IUnknown>(made.get());
    };
    const auto target = [](IUnknown* object) { return static_cast<IDropTarget*>(object); };
    const auto dragOther = [target](IUnknown* object, Clients& clients) {
        DWORD effect = DROPEFFECT_COPY;
        target(object)->DragEnter(clients.Data(), 0, POINTL{250, 240}, &effect);
        target(object)->DragLeave();
        target(object)->DragEnter(clients.Data(), 0, POINTL{250, 240}, &effect);
    };
    const clienttable::Row rows[] = {
        {"linkeditor::GenericDropTarget", "DragEnter", make,
         [target](IUnknown* o, Clients& c, Kept&) {
             DWORD effect = DROPEFFECT_COPY;
             return target(o)->DragEnter(c.Data(), 0, POINTL{250, 240}, &effect);
         },
         dragOther},
        {"linkeditor::GenericDropTarget", "DragLeave", make,
         [target](IUnknown* o, Clients&, Kept&) { return target(o)->DragLeave(); }, dragOther},
        {"linkeditor::GenericDropTarget", "Drop", make,
         [target](IUnknown* o, Clients& c, Kept&) {
             DWORD effect = DROPEFFECT_COPY;
             return target(o)->Drop(c.Data(), 0, POINTL{250, 240}, &effect);
         },
         dragOther},
    };
    for (const clienttable::Row& row : rows)
        for (const clienttable::Act act : clienttable::acts)
            clienttable::RunCase(row, act);
}

TEST(dropSource, EscapeCancelsReleasingTheLeftButtonDrops)
{
    com::Object<GenericDropSource> source;
    source.AddRef();
    const struct {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    } cases[] = {
        {FALSE, uilib::MK_LBUTTON, S_OK},
        {FALSE, uilib::MK_LBUTTON | uilib::MK_CONTROL, S_OK},
        {FALSE, 0, DRAGDROP_S_DROP},
        {FALSE, uilib::MK_RBUTTON, DRAGDROP_S_DROP},
        {TRUE, uilib::MK_LBUTTON, DRAGDROP_S_CANCEL},
        {TRUE, 0, DRAGDROP_S_CANCEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(source.QueryContinueDrag(c.escape, c.keys), c.answer) << c.escape << " " << c.keys;
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

} // namespace
