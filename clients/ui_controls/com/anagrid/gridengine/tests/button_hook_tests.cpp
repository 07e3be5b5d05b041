/*
 * Drives a button cell hook through a scripted grid window and checks what it tells the owner, how
 * it looks and what it draws. FakeWindow builds a 3 x 3 grid with the hook in cell (1, 1) and
 * plays the CGridWindowHookSite the hook calls back into. It records each notification and can
 * answer it or destroy itself inside the owner's handler. Deliver routes each message the way a
 * window does: cancel mode drops the capture, a captured client gets everything, and otherwise the
 * hit cell's hook gets it only if it is of the grid-window kind. Table-driven tests replay mouse
 * steps and compare the handled flag and the button's look after each step, then the notification
 * list. The other tests check the drawing rectangle and preferred size, hook kinds and substitute
 * text, and the pixels of a painted cell.
 */
#include "gridengine/button_cell_hook.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace gridengine;

namespace
{

constexpr int kCancelMode = -1; // not a mouse kind: the window loses the capture

// The hook side of a grid window: 3 x 3 cells of 100 x 20 pixels, a button hook in (1, 1)
// with a 10 x 8 up bitmap, and the owner's answers scripted. The mouse reaches the hook as
// the window hands it on: to the captured client, else to the grid-window hook of the cell.
class FakeWindow : public CGridWindowHookSite
{
  public:
    // owner is the unique_ptr that will hold this window, kept by reference so a handler can reset
    // it and destroy the window mid-call; notifications outlives the window so the test can still
    // read it afterwards.
    FakeWindow(std::unique_ptr<FakeWindow>& owner, std::vector<int>& notifications, bool buttonAtLeft)
        : owner_(owner), notifications_(notifications)
    {
        grid_.SetGridSize(3, 3, 0, 0, false);
        for (int i = 0; i < 3; ++i) {
            grid_.SetRowHeightPixels(i, 20, true);
            grid_.SetColWidthPixels(i, 100, true);
        }
        // Lays the 3 x 3 cells out over a 300 x 60 pixel window, so that the test points below can
        // be hit-tested against them.
        grid_.UpdateLayout(false, 300, 60, true);
        QImage image(10, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        auto* bitmap = new CBitmapReference;
        LoadBitmapHolder(bitmap->Holder(), uilib::CreateBitmapFromImage(image), false);
        hook_ = new CButtonCellHook;
        hook_->SetButtonBitmap(bitmap, true);
        hook_->SetButtonAtLeft(buttonAtLeft);
        // Drops only the reference from new, once the hook has been given the bitmap.
        bitmap->Release();
        grid_.GetCellForWrite(1, 1, false)->SetHook(hook_);
        hook_->Release(); // the cell holds it
    }
    ~FakeWindow() override
    {
        // life_ is reset before the captured client hears of the loss, so the token has already
        // expired; any call back into the window from OnCaptureLost would trip the
        // EXPECT_TRUE(life_) checks.
        life_.reset();
        // A capture still held, as when a test destroys the window mid-press, is ended here so the
        // client learns of it before the window goes.
        if (CMouseCaptureClient* client = std::exchange(client_, nullptr))
            client->OnCaptureLost();
    }

    // No call may come once the window is being destroyed.
    bool OnCellClick(const CellHitInfo& hit, int notification) override
    {
        EXPECT_TRUE(life_);
        EXPECT_EQ(hit.row, 1);
        EXPECT_EQ(hit.column, 1);
        notifications_.push_back(notification);
        // Returning true tells the hook the owner handled the notification; in the case built on
        // this, the press is then not tracked, the button stays up and the release goes unhandled.
        if (notification == handle)
            return true;
        if (notification == destroyOn)
            owner_.reset(); // this window is gone from here on
        // After owner_.reset() this object is deleted, so nothing but the plain return may follow.
        return false;
    }
    void InvalidateBlock(int row, int column, int rows, int columns, bool deferred) override
    {
        EXPECT_TRUE(life_);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(column, 1);
        EXPECT_EQ(rows * columns, 1);
        EXPECT_FALSE(deferred); // a pressed button shows at once
        ++repaints;
    }
    bool HitTest(POINT point, CellHitInfo& hit) override { return grid_.FillHitInfo(point, hit); }
    void CaptureMouse(CMouseCaptureClient* client) override
    {
        EXPECT_TRUE(life_);
        // Taking the capture ends any other client's, and that client is told through
        // OnCaptureLost.
        if (CMouseCaptureClient* previous = std::exchange(client_, client))
            previous->OnCaptureLost();
    }
    void ReleaseMouse(CMouseCaptureClient* client) override
    {
        EXPECT_TRUE(life_);
        // Only the current holder can release the capture; a late release from a client that
        // already lost it changes nothing.
        if (client_ == client)
            client_ = nullptr;
    }
    // Expires as soon as the destructor resets life_, so anyone locking it afterwards sees the
    // window as gone.
    std::weak_ptr<const void> LifeToken() const override { return life_; }

    CButtonCellHook& Hook() { return *hook_; }
    bool Captured() const { return client_; }

    // One message; `window` may be gone afterwards. Whether something handled it.
    static bool Deliver(std::unique_ptr<FakeWindow>& window, int kind, POINT point, int keyFlags)
    {
        // Bound once before any call: after a client or hook call the unique_ptr may be empty and
        // self dangling, so each branch returns without touching either.
        FakeWindow& self = *window;
        // The capture field is cleared before the client is told, so a client reacting to the loss
        // finds no capture to release.
        if (kind == kCancelMode) {
            if (CMouseCaptureClient* client = std::exchange(self.client_, nullptr))
                client->OnCaptureLost();
            return true;
        }
        if (self.client_) {
            self.client_->OnCapturedMouse(kind, keyFlags, point);
            return true; // nothing of the window is touched after the client
        }
        // Without capture, a point outside the cells, a cell with no hook, or a hook not of the
        // grid-window kind leaves the message unhandled.
        CellHitInfo hit;
        if (!self.grid_.FillHitInfo(point, hit))
            return false;
        CCellHook* hook = self.grid_.GetCell(hit.row, hit.column, false)->Hook();
        if (!hook || !hook->IsKindOf(kGridWindowHookKind))
            return false;
        // The hook gets the hit cell, itself, the point and this window as its site; its answer is
        // the handled flag the cases compare, e.g. false for a press at kOffButton, beside the
        // button in the same cell.
        return hook->OnMouse(kind, keyFlags, CHookHit{hit, hook, point, &self});
    }

    int handle = 0;    // the notification the owner handles
    int destroyOn = 0; // the notification whose handler destroys the window
    int repaints = 0;

  private:
    std::unique_ptr<FakeWindow>& owner_;
    std::vector<int>& notifications_;
    CMergableGridManager grid_;
    CButtonCellHook* hook_ = nullptr;
    CMouseCaptureClient* client_ = nullptr;
    // Only its lifetime matters: LifeToken hands out weak pointers to it.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

constexpr POINT kOnButton{104, 24};  // the button fills pixels 100..110 x 20..28 of the cell
constexpr POINT kOffButton{150, 30}; // the same cell, beside the button
constexpr POINT kOtherCell{250, 30}; // (1, 2)
// Near the right edge of cell (1, 1), where the button lies when it is not at the left; kOnButton
// is then plain cell.
constexpr POINT kOnRightButton{195, 24};
constexpr int L = uilib::MK_LBUTTON;
constexpr int R = uilib::MK_RBUTTON;

struct Step {
    int kind;
    POINT at;
    int keyFlags;
    bool handled; // what the delivery answers
    bool up;      // the button's look after the step
};

} // namespace

// Each case replays its steps on a fresh window. A press on the button records one notification;
// the release adds a second only if the pointer is back over the button. For example, down at
// kOnButton, a move to kOtherCell and the release there give just {5}.
TEST(ButtonClick, PressesBecomeNotificationsByWhereTheButtonIsReleased)
{
    struct Case {
        const char* name;
        int handle;
        bool atLeft;
        std::vector<Step> steps;
        std::vector<int> notifications;
    } cases[] = {
        {"released over the button",
         0,
         true,
         {{kMouseLeftDown, kOnButton, L, true, false}, {kMouseLeftUp, kOnButton, 0, true, true}},
         {5, 7}},
        {"released off the cell",
         0,
         true,
         {{kMouseLeftDown, kOnButton, L, true, false},
          {kMouseMove, kOtherCell, L, true, true},
          {kMouseLeftUp, kOtherCell, 0, true, true}},
         {5}},
        {"back on before the release",
         0,
         true,
         {{kMouseLeftDown, kOnButton, L, true, false},
          {kMouseMove, kOtherCell, L, true, true},
          {kMouseMove, kOnButton, L, true, false},
          {kMouseLeftUp, kOnButton, 0, true, true}},
         {5, 7}},
        {"released in the cell beside the button",
         0,
         true,
         {{kMouseLeftDown, kOnButton, L, true, false},
          {kMouseMove, kOffButton, L, true, true},
          {kMouseLeftUp, kOffButton, 0, true, true}},
         {5}},
        {"over the button without the mouse button held",
         0,
         true,
         {{kMouseLeftDown, kOnButton, L, true, false},
          {kMouseMove, kOnButton, 0, true, true},
          {kMouseLeftUp, kOnButton, 0, true, true}},
         {5, 7}},
        {"cancel mode",
         0,
         true,
         {{kMouseLeftDown, kOnButton, L, true, false},
          {kCancelMode, kOnButton, L, true, true},
          {kMouseLeftUp, kOnButton, 0, false, true}},
         {5}},
        {"the owner handles the press",
         qgcn_BtnLButtonDown,
         true,
         {{kMouseLeftDown, kOnButton, L, true, true}, {kMouseLeftUp, kOnButton, 0, false, true}},
         {5}},
        {"a double click operates it",
         0,
         true,
         {{kMouseLeftDoubleClick, kOnButton, L, true, false}, {kMouseLeftUp, kOnButton, 0, true, true}},
         {5, 7}},
        {"the other button while held",
         0,
         true,
         {{kMouseLeftDown, kOnButton, L, true, false},
          {kMouseRightDown, kOnButton, L | R, true, false},
          {kMouseLeftUp, kOnButton, 0, true, true}},
         {5, 7}},
        {"the right button does nothing",
         0,
         true,
         {{kMouseRightDown, kOnButton, R, true, true}, {kMouseRightUp, kOnButton, 0, false, true}},
         {}},
        {"a press beside the button is the window's",
         0,
         true,
         {{kMouseLeftDown, kOffButton, L, false, true}, {kMouseMove, kOnButton, L, false, true}},
         {}},
        {"a button at the right",
         0,
         false,
         {{kMouseLeftDown, kOnButton, L, false, true},
          {kMouseLeftDown, kOnRightButton, L, true, false},
          {kMouseLeftUp, kOnRightButton, 0, true, true}},
         {5, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeWindow> window;
        std::vector<int> notifications;
        // The window is given a reference to the still-empty pointer it is then stored in, so
        // OnCellClick can later reset the very pointer that owns it.
        window = std::make_unique<FakeWindow>(window, notifications, c.atLeft);
        window->handle = c.handle;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(FakeWindow::Deliver(window, step.kind, step.at, step.keyFlags), step.handled)
                << "step " << i;
            // The look is checked after every step: it shows pressed only while a tracked press is
            // over the button with the left button held. The "without the mouse button held" case
            // shows this: a move with flags 0 pops the button up.
            EXPECT_EQ(window->Hook().IsButtonUp(), step.up) << "step " << i;
        }
        EXPECT_EQ(notifications, c.notifications);
        // Every case must end with the capture given back, whether by release, by cancel mode or
        // by the owner taking the press.
        EXPECT_FALSE(window->Captured());
    }
}

// Covers three ways the window can go mid-interaction; the EXPECT_TRUE(life_) checks and the
// sanitizers catch any later touch of it.
TEST(ButtonClick, TheWindowMayGoInTheOwnersHandlerOrDuringTheTracking)
{
    struct Case {
        const char* name;
        int destroyOn;
        std::vector<int> kinds; // on the button; kCancelMode here: the window is destroyed
        std::vector<int> notifications;
    } cases[] = {
        {"in the click's handler", qgcn_BtnLClick, {kMouseLeftDown, kMouseLeftUp}, {5, 7}},
        {"in the press's handler", qgcn_BtnLButtonDown, {kMouseLeftDown}, {5}},
        {"while the press is tracked", 0, {kMouseLeftDown, kCancelMode}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeWindow> window;
        std::vector<int> notifications;
        window = std::make_unique<FakeWindow>(window, notifications, true);
        window->destroyOn = c.destroyOn;
        for (int kind : c.kinds) {
            // A case's kinds must not run past the point where its window is destroyed.
            ASSERT_TRUE(window);
            if (kind == kCancelMode)
                window.reset();
            else
                FakeWindow::Deliver(window, kind, kOnButton, kind == kMouseLeftDown ? L : 0);
        }
        // The sanitizers report any use of the window, its cells or the hook after it went,
        // and a tracker or hook left behind.
        EXPECT_FALSE(window);
        EXPECT_EQ(notifications, c.notifications);
    }
}

// The button takes the 10 x 8 bitmap plus a pixel on each side, so it is 12 pixels wide and 10
// high, in twips since the DC is mapped to them.
TEST(ButtonHook, DrawsTheButtonAtItsSideAndMeasuresIt)
{
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto* up = new CBitmapReference;
    LoadBitmapHolder(up->Holder(), uilib::CreateBitmapFromImage(image), false);
    const int button = PixelsToTwipsX(12); // the bitmap and a pixel each side
    struct Case {
        bool atLeft;
        bool pressed;
        bool withPicture;
        RECT textAfter; // of {0, 0, 1500, 300}
        SIZE preferred; // from {600, 100}
    } cases[] = {
        {true, false, false, {button, 0, 1500, 300}, {600 + button, PixelsToTwipsY(10)}},
        {false, false, false, {0, 0, 1500 - button, 300}, {600 + button, PixelsToTwipsY(10)}},
        // Pressed without a down bitmap: the up one, still the same room.
        {true, true, false, {button, 0, 1500, 300}, {600 + button, PixelsToTwipsY(10)}},
        // A picture (adjusting the width by default) follows the button.
        {true, false, true, {2 * button, 0, 1500, 300}, {600 + 2 * button, PixelsToTwipsY(10)}},
    };
    const HDC dc = uilib::CreateCompatibleDC(0);
    const uilib::HBITMAP canvas = uilib::CreateCompatibleBitmap(dc, 100, 20);
    const uilib::HGDIOBJ previous = uilib::SelectObject(dc, canvas);
    // Maps the DC to twips, the unit that the rectangles, sizes and button width of the cases are
    // given in.
    MapToTwips(dc);
    for (const Case& c : cases) {
        auto* hook = new CButtonCellHook;
        hook->SetButtonBitmap(up, true);
        hook->SetButtonAtLeft(c.atLeft);
        if (c.withPicture)
            hook->SetPicture(up);
        if (c.pressed)
            hook->SetButtonUp(false, CHookHit{});
        RECT rect{0, 0, 1500, 300};
        // DrawDecoration narrows rect to the text's room: with the button at the left, left moves
        // right by the button; at the right, right moves in by it; a picture takes a second
        // button's width.
        EXPECT_TRUE(hook->DrawDecoration(CCellData(), dc, rect, 0));
        EXPECT_EQ(rect.left, c.textAfter.left) << c.atLeft << c.withPicture;
        EXPECT_EQ(rect.right, c.textAfter.right) << c.atLeft << c.withPicture;
        SIZE size{600, 100};
        // Widens the 600-twip width by the decorations; the height ends at the button's 10 pixels.
        hook->AdjustPreferredSize(CCellData(), dc, size);
        EXPECT_EQ(size.cx, c.preferred.cx);
        EXPECT_EQ(size.cy, c.preferred.cy);
        hook->Release();
    }
    // The canvas is deselected first, then the DC is deleted, and only then the canvas.
    uilib::SelectObject(dc, previous);
    uilib::DeleteDC(dc);
    uilib::DeleteObject(canvas);
    up->Release();
}

TEST(CellHooks, KindsAndSubstituteText)
{
    CAltStringCellHook* alt = new CAltStringCellHook;
    CPictureCellHook* picture = new CPictureCellHook;
    CButtonCellHook* button = new CButtonCellHook;
    struct Case {
        CCellHook* hook;
        int kind;
        std::vector<int> kindsOf;
    } kinds[] = {
        {alt, 1, {0, 1}},
        {picture, 2, {0, 1, 2}},
        {button, 18, {0, 1, 2, 15, 16, 18}},
    };
    for (const Case& c : kinds) {
        EXPECT_EQ(c.hook->GetHookKind(), c.kind);
        // Every kind is asked of every hook, and the count test turns each list into a yes or no.
        // Each list is therefore exactly the kinds its hook answers true for: the button's
        // contains the picture's, which contains the alt string's.
        for (int kind : {0, 1, 2, 15, 16, 18})
            EXPECT_EQ(c.hook->IsKindOf(kind), std::count(c.kindsOf.begin(), c.kindsOf.end(), kind) == 1)
                << c.kind << " of " << kind;
    }

    // Mode 0 stands for the value; mode 1 is only shown, as a string.
    const CCellData cell;
    OLECHAR buffer[8];
    char valueKind = 'n';
    // In substitute mode the string stands in for the value and display text is not taken from it.
    ASSERT_TRUE(alt->SetAltString(u"Ersatz", CAltStringCellHook::kSubstituteValue));
    EXPECT_EQ(std::u16string(alt->GetSubstituteString(cell)), u"Ersatz");
    EXPECT_FALSE(alt->GetDisplayText(cell, valueKind, buffer, 8));
    ASSERT_TRUE(alt->SetAltString(u"Shown text", CAltStringCellHook::kDisplayText));
    EXPECT_EQ(alt->GetSubstituteString(cell), nullptr);
    // In display mode the text is cut to the 8-unit buffer, 7 characters plus the terminator, and
    // the kind becomes 's'.
    ASSERT_TRUE(alt->GetDisplayText(cell, valueKind, buffer, 8));
    EXPECT_EQ(std::u16string(buffer), u"Shown t"); // cut to the buffer
    EXPECT_EQ(valueKind, 's');
    // A null string in display mode turns the display text off again.
    ASSERT_TRUE(alt->SetAltString(nullptr, CAltStringCellHook::kDisplayText));
    EXPECT_FALSE(alt->GetDisplayText(cell, valueKind, buffer, 8));

    alt->Release();
    picture->Release();
    button->Release();
}

TEST(ButtonHook, APaintedCellShowsItsButtonAndItsText)
{
    // One row of 120 x 24 pixels: the text "Wide" and a red 10 x 8 button at the right.
    CMergableGridManager grid;
    grid.SetGridSize(1, 1, 0, 0, false);
    grid.SetRowHeightPixels(0, 24, true);
    grid.SetColWidthPixels(0, 120, true);
    QImage red(10, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto* bitmap = new CBitmapReference;
    LoadBitmapHolder(bitmap->Holder(), uilib::CreateBitmapFromImage(red), false);
    auto* hook = new CButtonCellHook;
    hook->SetButtonBitmap(bitmap, true);
    hook->SetButtonAtLeft(false);
    bitmap->Release();
    CCellData* cell = grid.GetCellForWrite(0, 0, false);
    cell->SetString(u"Wide");
    cell->SetHook(hook);
    hook->Release();

    // Laid out on a 130 x 30 window, larger than the 120 x 24 cell, so the scan below stays inside
    // the cell.
    grid.UpdateLayout(false, 130, 30, true);
    const HDC dc = uilib::CreateCompatibleDC(0);
    const uilib::HBITMAP canvas = uilib::CreateCompatibleBitmap(dc, 130, 30);
    const uilib::HGDIOBJ previous = uilib::SelectObject(dc, canvas);
    grid.PaintGrid(dc, RECT{0, 0, 130, 30}, nullptr);
    uilib::SelectObject(dc, previous);
    uilib::DeleteDC(dc);
    const QImage image = uilib::BitmapImage(canvas);
    uilib::DeleteObject(canvas);
    // Saves the picture only when the variable names a folder.
    if (const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS"); !folder.isEmpty())
        image.save(folder + "/cell_button.png");

    // redLeft starts at 130, so a canvas without red fails the < 120 check; textRight starts at
    // -1, so one without dark pixels fails the >= 0 check.
    int redLeft = 130, textRight = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::red)
                redLeft = std::min(redLeft, x);
            else if (c.red() < 100 && c.green() < 100 && c.blue() < 100 && x < 100) // dark: text
                textRight = std::max(textRight, x);
        }
    EXPECT_GT(redLeft, 100); // the button sits at the cell's right edge
    EXPECT_LT(redLeft, 120);
    EXPECT_GE(textRight, 0); // and the text is drawn
}
