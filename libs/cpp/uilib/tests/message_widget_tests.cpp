// Qt's events as window messages: mouse, keys, focus, timers, capture, posted messages,
// scroll bars, the non-client frame, cursors and the overlay bars.
#include "uilib/key_state.h"
#include "uilib/message_scroll_bar.h"
#include "uilib/message_window.h"
#include "uilib/resource_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace uilib;

namespace
{

// One call to HandleMessage, kept raw so tests can take wParam and lParam apart with the Win32
// macros.
struct Message {
    UINT message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Notes every message; a frame of `inset` pixels around the client; answers WM_SETCURSOR
// with `cursor` when it has one.
class Recorder : public MessageWidget
{
  public:
    explicit Recorder(QWidget* parent = nullptr) : MessageWidget(parent) {}
    // Every message in arrival order. Tests clear it before each action so Take sees only the
    // messages that action caused.
    std::vector<Message> received;
    // Pixels taken from each side of the widget in WM_NCCALCSIZE and painted black in WM_NCPAINT.
    // At 0 the client fills the widget.
    int inset = 0;
    // Returned for WM_GETDLGCODE. The Tab test expects 0 to let Tab move focus away, and
    // DLGC_WANTALLKEYS to deliver Tab here.
    intptr_t dialogCode = 0;
    // Not owned; the cursor it points to must outlive every WM_SETCURSOR that may read it.
    const QCursor* answerCursor = nullptr;
    QPoint paintOriginSeen{-1, -1};
    // When set, each WM_TIMER kills the timer that ticked, from inside its own handler.
    bool killTimerOnTick = false;

    // Copies matching messages in arrival order and leaves received unchanged, so calling it twice
    // returns the same messages.
    std::vector<Message> Take(UINT message)
    {
        std::vector<Message> found;
        for (const Message& m : received)
            if (m.message == message)
                found.push_back(m);
        return found;
    }

    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
    {
        // Recording comes before the switch, so messages handled below are noted as well.
        received.push_back({message, wParam, lParam});
        switch (message) {
        // lParam points at the widget's whole rectangle. Shrinking it by inset on each side leaves
        // the client: at 40x30 with inset 2 that is (2, 2)-(38, 28), 36x26 pixels.
        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            r->left += inset;
            r->top += inset;
            r->right -= inset;
            r->bottom -= inset;
            return 0;
        }
        // Filling the whole client white and returning 1 reports the background as erased. The
        // frame and overlay tests read white as client pixels.
        case WM_ERASEBKGND: {
            const RECT all = ClientRect();
            FillRect(HDC(wParam), &all, GetStockObject(WHITE_BRUSH));
            return 1;
        }
        case WM_NCPAINT: {
            // The top, bottom, left and right bands, each inset wide, in widget coordinates.
            // Corners are covered twice, and at inset 0 every band is empty.
            const RECT strips[] = {{0, 0, width(), inset},
                                   {0, height() - inset, width(), height()},
                                   {0, 0, inset, height()},
                                   {width() - inset, 0, width(), height()}};
            for (const RECT& strip : strips)
                FillRect(HDC(wParam), &strip, GetStockObject(BLACK_BRUSH));
            return 0;
        }
        case WM_GETDLGCODE:
            return dialogCode;
        case WM_SETCURSOR:
            // Returning 0 leaves the choice to the default; the cursor test expects the arrow
            // then.
            if (!answerCursor)
                return 0;
            ShowCursorShape(answerCursor);
            return 1;
        case WM_TIMER:
            // wParam carries the id given to SetTimer.
            if (killTimerOnTick)
                KillTimer(wParam);
            return 0;
        default:
            return 0;
        }
    }
};

// Activating the window and waiting for it lets input and focus events reach the widget before a
// test begins. The default size is 80x60.
void Show(QWidget& widget, QSize size = QSize(80, 60))
{
    widget.resize(size);
    widget.show();
    QApplication::setActiveWindow(&widget);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
}

} // namespace

// The cases run in order and share button state. Each up releases the press before it, the double
// click ends with its own release, and "move with the button held" relies on the ctrl-left press
// just before it. wParam is the MK_ mask of what is held during the message, so an up reports 0
// for its released button.
TEST(uilibMessageWidget, MouseArrivesInClientCoordinatesWithKeyFlags)
{
    Recorder w;
    w.inset = 2;
    Show(w);
    struct Case {
        const char* what;
        std::function<void()> act;
        UINT message;
        uintptr_t flags;
    };
    // Client coordinates are widget pixels minus the frame: (12 - 2, 7 - 2) = (10, 5), the values
    // checked below.
    const QPoint at(12, 7); // widget pixels; the client starts at (2, 2)
    const Case cases[] = {
        {"left down", [&] { QTest::mousePress(&w, Qt::LeftButton, {}, at); }, WM_LBUTTONDOWN, MK_LBUTTON},
        {"left up", [&] { QTest::mouseRelease(&w, Qt::LeftButton, {}, at); }, WM_LBUTTONUP, 0},
        {"left double click",
         [&] {
             QTest::mouseDClick(&w, Qt::LeftButton, {}, at);
             QTest::mouseRelease(&w, Qt::LeftButton, {}, at);
         },
         WM_LBUTTONDBLCLK, MK_LBUTTON},
        {"right down with shift", [&] { QTest::mousePress(&w, Qt::RightButton, Qt::ShiftModifier, at); },
         WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT},
        {"right up", [&] { QTest::mouseRelease(&w, Qt::RightButton, {}, at); }, WM_RBUTTONUP, 0},
        {"left down with ctrl", [&] { QTest::mousePress(&w, Qt::LeftButton, Qt::ControlModifier, at); },
         WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL},
        {"move with the button held", [&] { QTest::mouseMove(&w, at); }, WM_MOUSEMOVE, MK_LBUTTON},
        {"left up again", [&] { QTest::mouseRelease(&w, Qt::LeftButton, {}, at); }, WM_LBUTTONUP, 0},
    };
    for (const Case& c : cases) {
        w.received.clear();
        c.act();
        const auto found = w.Take(c.message);
        ASSERT_FALSE(found.empty()) << c.what;
        // back() takes the latest message of that kind, in case an action produces more than one.
        EXPECT_EQ(found.back().wParam, c.flags) << c.what;
        EXPECT_EQ(GET_X_LPARAM(found.back().lParam), 10) << c.what;
        EXPECT_EQ(GET_Y_LPARAM(found.back().lParam), 5) << c.what;
    }
}

// Each key is expected as WM_KEYDOWN with its virtual key, then WM_KEYUP. WM_CHAR comes only for
// keys that make a character. Key_A gives virtual key 'A' but character 'a' without shift, and
// ctrl still gives VK_NEXT for PageDown. F2 is VK_F1 + 1.
TEST(uilibMessageWidget, KeysArriveAsVirtualKeysWithTheirCharacters)
{
    Recorder w;
    Show(w);
    w.setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int virtualKey;
        std::vector<uintptr_t> chars;
    };
    const Case cases[] = {
        {Qt::Key_Down, {}, VK_DOWN, {}},
        {Qt::Key_PageUp, {}, VK_PRIOR, {}},
        {Qt::Key_PageDown, Qt::ControlModifier, VK_NEXT, {}},
        {Qt::Key_Home, {}, VK_HOME, {}},
        {Qt::Key_End, {}, VK_END, {}},
        {Qt::Key_Escape, {}, VK_ESCAPE, {27}},
        {Qt::Key_Return, {}, VK_RETURN, {13}},
        {Qt::Key_A, {}, 'A', {'a'}},
        {Qt::Key_F2, {}, VK_F1 + 1, {}},
    };
    for (const Case& c : cases) {
        w.received.clear();
        QTest::keyClick(&w, c.key, c.modifiers);
        const auto down = w.Take(WM_KEYDOWN);
        ASSERT_FALSE(down.empty()) << c.virtualKey;
        EXPECT_EQ(int(down.back().wParam), c.virtualKey);
        std::vector<uintptr_t> chars;
        for (const Message& m : w.Take(WM_CHAR))
            chars.push_back(m.wParam);
        EXPECT_EQ(chars, c.chars) << c.virtualKey;
        EXPECT_FALSE(w.Take(WM_KEYUP).empty()) << c.virtualKey;
    }
}

TEST(uilibMessageWidget, ModifierStateIsReadDuringTheKeyMessage)
{
    // GetKeyState is asked inside the handler, while the key message is being handled. A negative
    // result means the key's high bit is set, so it is down. Forwarding to Recorder keeps the
    // recording.
    class ShiftReader : public Recorder
    {
      public:
        std::vector<bool> shiftAtKeyDown, ctrlAtKeyDown;
        intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
        {
            if (message == WM_KEYDOWN && wParam == uintptr_t(VK_DOWN)) {
                shiftAtKeyDown.push_back(GetKeyState(VK_SHIFT) < 0);
                ctrlAtKeyDown.push_back(GetKeyState(VK_CONTROL) < 0);
            }
            return Recorder::HandleMessage(message, wParam, lParam);
        }
    } w;
    Show(w);
    QTest::keyClick(&w, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_Down);
    QTest::keyClick(&w, Qt::Key_Down, Qt::ControlModifier);
    // The three clicks are shift+Down, Down and ctrl+Down, in that order.
    EXPECT_EQ(w.shiftAtKeyDown, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(w.ctrlAtKeyDown, (std::vector<bool>{false, false, true}));
}

// Each pass gives w the focus again, because the first pass (code 0) is expected to let Tab move
// focus to the other StrongFocus widget without w seeing WM_KEYDOWN. With DLGC_WANTALLKEYS, Tab
// reaches w and w keeps the focus.
TEST(uilibMessageWidget, TabReachesTheWindowOnlyWhenItAsksForIt)
{
    QWidget top;
    auto* w = new Recorder(&top);
    auto* other = new Recorder(&top);
    w->setFocusPolicy(Qt::StrongFocus);
    other->setFocusPolicy(Qt::StrongFocus);
    other->move(0, 40);
    Show(top);
    for (const intptr_t code : {intptr_t(0), DLGC_WANTALLKEYS}) {
        w->dialogCode = code;
        w->setFocus();
        w->received.clear();
        QTest::keyClick(w, Qt::Key_Tab);
        const bool reached = !w->Take(WM_KEYDOWN).empty();
        EXPECT_EQ(reached, code != 0);
        EXPECT_EQ(QApplication::focusWidget() == w, code != 0);
    }
}

// Focusing w and then the other widget should give w exactly one WM_SETFOCUS and one WM_KILLFOCUS.
TEST(uilibMessageWidget, FocusChangesArriveAsMessages)
{
    QWidget top;
    auto* w = new Recorder(&top);
    auto* other = new Recorder(&top);
    w->setFocusPolicy(Qt::StrongFocus);
    other->setFocusPolicy(Qt::StrongFocus);
    Show(top);
    w->setFocus();
    other->setFocus();
    ASSERT_EQ(w->Take(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(w->Take(WM_KILLFOCUS).size(), 1u);
}

// Timers are keyed by caller-chosen ids, and each tick names its id in wParam. QTRY_VERIFY runs
// the event loop until at least two ticks have come. KillTimer is true only for a live timer, so
// killing 101 twice gives true and then false. After both are killed, a 20 ms wait sees no ticks.
TEST(uilibMessageWidget, TimersTickByIdUntilKilled)
{
    Recorder w;
    w.SetTimer(101, 5);
    w.SetTimer(7, 5);
    EXPECT_TRUE(w.HasTimer(101));
    QTRY_VERIFY(w.Take(WM_TIMER).size() >= 2);
    std::vector<uintptr_t> ids;
    for (const Message& m : w.Take(WM_TIMER))
        ids.push_back(m.wParam);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 101u), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 7u), ids.end());
    EXPECT_TRUE(w.KillTimer(101));
    EXPECT_FALSE(w.KillTimer(101));
    EXPECT_TRUE(w.KillTimer(7));
    w.received.clear();
    QTest::qWait(20);
    EXPECT_TRUE(w.Take(WM_TIMER).empty());

    // A handler may kill its own timer while it ticks.
    w.killTimerOnTick = true;
    w.SetTimer(3, 1);
    // The first tick kills timer 3 from within its handler, so HasTimer turns false without an
    // outside KillTimer.
    QTRY_VERIFY(!w.HasTimer(3));
}

// Capture is held by one window at a time, as CaptureWindow shows. When another window takes it,
// the loser gets WM_CANCELMODE; a plain ReleaseCapture sends none. Showing another top-level
// window deactivates this one, and the holder loses capture with WM_CANCELMODE.
TEST(uilibMessageWidget, CaptureLostToAnotherWindowOrByDeactivationCancelsTheMode)
{
    QWidget top;
    auto* a = new Recorder(&top);
    auto* b = new Recorder(&top);
    Show(top);
    a->SetCapture();
    EXPECT_TRUE(a->HasCapture());
    b->SetCapture();
    EXPECT_FALSE(a->HasCapture());
    EXPECT_EQ(a->Take(WM_CANCELMODE).size(), 1u);
    b->ReleaseCapture();
    EXPECT_EQ(MessageWidget::CaptureWindow(), nullptr);
    EXPECT_TRUE(b->Take(WM_CANCELMODE).empty()) << "a release is not a loss";

    b->SetCapture();
    QWidget elsewhere;
    Show(elsewhere);
    EXPECT_EQ(b->Take(WM_CANCELMODE).size(), 1u);
    EXPECT_FALSE(b->HasCapture());
}

// Posting queues the message, and it only arrives once the event loop runs. The widget lives on
// the heap so it can be deleted while a message for it still waits. A widget that is not a
// MessageWidget cannot be posted to, and the call returns false.
TEST(uilibMessageWidget, PostedMessagesArriveLaterAndNeverAtAGoneWindow)
{
    auto* w = new Recorder;
    EXPECT_TRUE(PostWindowMessage(w, WM_USER + 1, 5, 6));
    EXPECT_TRUE(w->Take(WM_USER + 1).empty());
    QCoreApplication::processEvents();
    const auto got = w->Take(WM_USER + 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 5u);
    EXPECT_EQ(got[0].lParam, 6);

    PostWindowMessage(w, WM_USER + 2, 0, 0);
    delete w;
    QCoreApplication::processEvents(); // nothing to deliver to: no crash

    QWidget plain;
    EXPECT_FALSE(PostWindowMessage(&plain, WM_USER, 0, 0));
}

// At 40x30 with inset 2, WM_SIZE carries the client size 36 in the low word and 26 in the high
// word. Pixel (1, 1) lies in the frame, (2, 2) is client (0, 0), (37, 27) is 2 + 36 - 1, the
// client's last pixel, and (38, 28) is frame again.
TEST(uilibMessageWidget, TheFrameInsetMovesTheClientAndIsPaintedApart)
{
    Recorder w;
    w.inset = 2;
    Show(w, QSize(40, 30));
    const auto sizes = w.Take(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(uintptr_t(sizes.back().lParam)), 36);
    EXPECT_EQ(HIWORD(uintptr_t(sizes.back().lParam)), 26);
    const QImage image = w.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black)) << "frame";
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "client (0, 0)";
    EXPECT_EQ(image.pixelColor(37, 27), QColor(Qt::white)) << "client's last pixel";
    EXPECT_EQ(image.pixelColor(38, 28), QColor(Qt::black));

    w.inset = 5;
    w.RecalcFrame();
    // ClientRect is in client coordinates: 40 - 2*5 gives right 30, while ClientOrigin gives the
    // client's offset in the widget.
    EXPECT_EQ(w.ClientRect().right, 30);
    EXPECT_EQ(w.ClientOrigin(), QPoint(5, 5));
}

// The bar covers columns 10 to 12 over the full height. Only every other pixel is inverted, so
// (10, 5) and (11, 6) change while (11, 5) and column 20 do not. Drawing the same rectangle a
// second time takes the bar off the list and restores the image exactly.
TEST(uilibMessageWidget, OverlayBarsInvertAndComeOffWhenDrawnTwice)
{
    Recorder w;
    Show(w, QSize(40, 30));
    const QImage before = w.grab().toImage();
    const RECT bar{10, 0, 13, 30};
    w.InvertOverlayBar(bar);
    const QImage shown = w.grab().toImage();
    EXPECT_NE(shown.pixelColor(10, 5), before.pixelColor(10, 5));
    EXPECT_NE(shown.pixelColor(11, 6), before.pixelColor(11, 6));
    EXPECT_EQ(shown.pixelColor(11, 5), before.pixelColor(11, 5)) << "every other pixel: 50 % grey";
    EXPECT_EQ(shown.pixelColor(20, 5), before.pixelColor(20, 5));
    w.InvertOverlayBar(bar);
    EXPECT_TRUE(w.OverlayBars().empty());
    EXPECT_EQ(w.grab().toImage(), before);
}

// A mouse move asks WM_SETCURSOR with HTCLIENT in the low word of lParam. An answered cursor is
// shown. Returning 0 is expected to leave the arrow.
TEST(uilibMessageWidget, SetCursorAnswersChooseTheCursorAndNoAnswerShowsTheArrow)
{
    Recorder w;
    Show(w);
    const QCursor cross(Qt::CrossCursor);
    w.answerCursor = &cross;
    QTest::mouseMove(&w, QPoint(10, 10));
    const auto asked = w.Take(WM_SETCURSOR);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(LOWORD(uintptr_t(asked.back().lParam)), HTCLIENT);
    EXPECT_EQ(w.cursor().shape(), Qt::CrossCursor);
    w.answerCursor = nullptr;
    QTest::mouseMove(&w, QPoint(11, 10));
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST(uilibMessageScrollBar, ActionsBecomeScrollCodesAndTheParentMovesTheThumb)
{
    // When follow is set, the parent moves the thumb on SB_LINEDOWN itself. With SIF_POS only nPos
    // is read, and lParam is the bar that sent the message.
    class Scroller : public Recorder
    {
      public:
        bool follow = false;
        intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
        {
            if (message == WM_VSCROLL && follow && LOWORD(wParam) == SB_LINEDOWN) {
                auto* bar = reinterpret_cast<QScrollBar*>(lParam);
                SCROLLINFO info;
                info.fMask = SIF_POS;
                info.nPos = bar->value() + 1;
                SetScrollInfo(bar, info);
            }
            return Recorder::HandleMessage(message, wParam, lParam);
        }
    } w;
    auto* bar = new MessageScrollBar(Qt::Vertical, &w);
    SCROLLINFO range;
    range.fMask = SIF_RANGE | SIF_POS;
    // The maximum is past 65535 so the drag below can reach 700000, a position the 16-bit high
    // word of wParam cannot hold.
    range.nMax = 999999;
    range.nPos = 10;
    SetScrollInfo(bar, range);
    Show(w);

    const std::pair<QAbstractSlider::SliderAction, int> actions[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
        {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
        {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {QAbstractSlider::SliderToMinimum, SB_TOP},
        {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    };
    // Each action is expected to send its code, then SB_ENDSCROLL, both with lParam set to the
    // bar. The thumb stays at 10 because no parent moves it yet.
    for (const auto& [action, code] : actions) {
        w.received.clear();
        bar->triggerAction(action);
        const auto sent = w.Take(WM_VSCROLL);
        ASSERT_EQ(sent.size(), 2u) << code;
        EXPECT_EQ(LOWORD(sent[0].wParam), code);
        EXPECT_EQ(LOWORD(sent[1].wParam), SB_ENDSCROLL);
        EXPECT_EQ(sent[0].lParam, reinterpret_cast<intptr_t>(bar));
        EXPECT_EQ(bar->value(), 10) << "the thumb waits for the parent";
    }
    w.follow = true;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 11);

    // Dragging the thumb: the track position beyond 16 bits is read in full.
    w.received.clear();
    bar->setSliderDown(true);
    bar->setSliderPosition(700000);
    const auto track = w.Take(WM_VSCROLL);
    ASSERT_FALSE(track.empty());
    EXPECT_EQ(LOWORD(track.back().wParam), SB_THUMBTRACK);
    // GetScrollInfo with SIF_TRACKPOS gives 700000 in full, where HIWORD(wParam) would keep only
    // 16 bits.
    SCROLLINFO info;
    info.fMask = SIF_TRACKPOS | SIF_RANGE;
    GetScrollInfo(bar, info);
    EXPECT_EQ(info.nTrackPos, 700000);
    EXPECT_EQ(info.nMax, 999999);
    w.received.clear();
    bar->setSliderDown(false);
    const auto released = w.Take(WM_VSCROLL);
    // Letting go of the thumb sends SB_THUMBPOSITION, then SB_ENDSCROLL.
    ASSERT_GE(released.size(), 2u);
    EXPECT_EQ(LOWORD(released[0].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(LOWORD(released[1].wParam), SB_ENDSCROLL);
}

// The picture is text: a '#' comment line, a "hotspot x y" line, then 32 rows of 32 characters. In
// row 4, '.' is transparent, 'o' is shown white and '#' is shown black, which the mask and bits
// checks read back. The refused inputs are a picture with no rows, a hot spot at 40 outside the 32
// columns, a truncated last row, and an 'x' placed among the rows.
TEST(uilibResourceCursor, PicturesBecomeCursorsWithTheirHotSpot)
{
    std::string picture = "# a test\nhotspot 3 4\n";
    for (int y = 0; y < 32; ++y)
        picture += std::string(y == 4 ? "..o#" : "....") + std::string(28, '.') + "\n";
    const auto bytes = [](const std::string& s) {
        return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    const auto cursor = CursorFromPicture(bytes(picture));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotSpot(), QPoint(3, 4));
    // Bitmaps: color1 (black) is a set bit.
    const QImage mask = cursor->mask().toImage(), bits = cursor->bitmap().toImage();
    EXPECT_EQ(mask.pixelColor(3, 4), QColor(Qt::black)) << "shown";
    EXPECT_EQ(mask.pixelColor(2, 4), QColor(Qt::black)) << "shown";
    EXPECT_EQ(mask.pixelColor(1, 4), QColor(Qt::white)) << "transparent";
    EXPECT_EQ(bits.pixelColor(3, 4), QColor(Qt::black)) << "black";
    EXPECT_EQ(bits.pixelColor(2, 4), QColor(Qt::white)) << "white";

    for (const std::string& bad :
         {std::string("hotspot 3 4\n"), std::string("hotspot 40 4\n") + picture.substr(22),
          picture.substr(0, picture.size() - 10), std::string(picture).replace(30, 1, "x")})
        EXPECT_FALSE(CursorFromPicture(bytes(bad))) << bad.substr(0, 40);
}

// TakePostedMessage removes a waiting message and returns it, so it is never delivered. Once
// nothing matches, it returns an empty optional. Messages of another number or window stay queued
// and arrive when the event loop runs.
TEST(uilibMessageWidget, AWaitingMessageTakenBackIsNeverDelivered)
{
    Recorder w, other;
    PostWindowMessage(&w, WM_USER, 1, 1);
    PostWindowMessage(&other, WM_USER, 9, 9);
    PostWindowMessage(&w, WM_USER + 3, 7, 0);
    PostWindowMessage(&w, WM_USER, 2, 1);

    // The oldest of that window and that number, then the next; other windows keep theirs.
    const auto first = TakePostedMessage(&w, WM_USER);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->wParam, 1u);
    const auto second = TakePostedMessage(&w, WM_USER);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->wParam, 2u);
    EXPECT_FALSE(TakePostedMessage(&w, WM_USER).has_value());

    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Take(WM_USER).empty());
    EXPECT_EQ(w.Take(WM_USER + 3).size(), 1u);
    EXPECT_EQ(other.Take(WM_USER).size(), 1u);
    // Delivered messages no longer wait.
    EXPECT_FALSE(TakePostedMessage(&other, WM_USER).has_value());
}
