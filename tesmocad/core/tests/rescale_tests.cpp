// Rescaling a window to the screen: geometry rules per control kind, the designer's
// marks, the 16-bit rounding, the font rule and the window itself.
#include "core/clsUtilities.h"

#include "forms/control.h"
#include "forms/dialogs.h"
#include "forms/form.h"

#include <gtest/gtest.h>

#include <stdexcept>

using forms::Control;
using forms::ControlKind;
using forms::Form;

namespace
{

// The four values of a control's geometry, in the order that boxOf reads them, so that a whole
// rescaled rectangle can be checked in one expectation.
struct Box {
    double left, top, width, height;
};

// Exact comparison of doubles is enough here because the rescaled values come out as whole
// numbers, as ProductsRoundToTheNearestEvenInteger shows.
bool operator==(const Box& a, const Box& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// Lets gtest print a Box when an expectation fails, for example {450, 300, 1500, 600}, next to the
// case's label.
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}

Box boxOf(const Control& c)
{
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

// A window designed 12000 x 9000 twips on a screen that defaults to 1.5 times its size.
class Rescale : public ::testing::Test
{
  protected:
    // 18000 x 13500 is 1.5 times the form's 12000 x 9000, which gives the fx = fy = 1.5 used in
    // most expected values; tests may set another override, and TearDown passes zeros after each
    // one.
    void SetUp() override { forms::SetScreenSizeOverride(18000, 13500); }
    void TearDown() override { forms::SetScreenSizeOverride(0, 0); }

    // Sets the designer's mark in Tag, then the geometry, and returns the control so that the test
    // can read its rescaled box after adeguaControlli.
    Control& add(ControlKind kind, const QString& name, const QString& tag, Box box)
    {
        Control& c = form.Add(kind, name);
        c.Tag = tag;
        c.Move(box.left, box.top, box.width, box.height);
        return c;
    }

    Form form{"frmTest", 12000, 9000};
    clsUtilities utilities;
};

// One control kind or mark with its geometry before and after rescaling; what labels the failing
// case in the output.
struct GeometryCase {
    const char* what;
    ControlKind kind;
    const char* name;
    const char* tag;
    Box before;
    Box after; // at fx = fy = 1.5
};

TEST_F(Rescale, GeometryByKindAndMark)
{
    // Scaled by 1.5 this becomes 450, 300, 1500, 600; keepsHeight scales everything but keeps the
    // height of 400.
    const Box b{300, 200, 1000, 400};
    const Box stretched{450, 300, 1500, 600};
    const Box keepsHeight{450, 300, 1500, 400};
    // Besides stretched and keepsHeight: a list box of height 1000 ends at 1515 rather than 1500,
    // a Repose picture box moves but keeps its size, a Repose label stays where it is, and noRedim
    // keeps any kind unchanged; the lower-case "nostretch" counts as no mark.
    const GeometryCase cases[] = {
        {"label", ControlKind::Label, "lbl", "", b, stretched},
        {"command button", ControlKind::CommandButton, "cmd", "", b, stretched},
        {"check box", ControlKind::CheckBox, "chk", "", b, stretched},
        {"option button", ControlKind::OptionButton, "opt", "", b, stretched},
        {"frame", ControlKind::Frame, "fra", "", b, stretched},
        {"image", ControlKind::Image, "img", "", b, stretched},
        {"shape", ControlKind::Shape, "shp", "", b, stretched},
        {"horizontal scroll bar", ControlKind::HScrollBar, "hsb", "", b, stretched},
        {"vertical scroll bar", ControlKind::VScrollBar, "vsb", "", b, stretched},
        {"grid", ControlKind::Grid, "grd", "", b, stretched},
        {"folder list", ControlKind::FolderList, "dir", "", b, stretched},
        {"hosted control", ControlKind::Hosted, "cad", "", b, stretched},
        {"picture box", ControlKind::PictureBox, "pic", "", b, stretched},
        {"text box", ControlKind::TextBox, "txt", "", b, keepsHeight},
        {"combo box", ControlKind::ComboBox, "cbo", "", b, keepsHeight},
        {"label noStretch", ControlKind::Label, "lblN", "noStretch", b, keepsHeight},
        {"scroll bar scrTolleranza", ControlKind::VScrollBar, "scrTolleranza", "", b, keepsHeight},
        {"mark letter case matters", ControlKind::Label, "lblC", "nostretch", b, stretched},
        {"list box", ControlKind::ListBox, "lst", "", {300, 200, 1000, 1000}, {450, 300, 1500, 1515}},
        {"picture box Repose", ControlKind::PictureBox, "picR", "Repose", b, {450, 300, 1000, 400}},
        {"label Repose", ControlKind::Label, "lblR", "Repose", b, b},
        {"picture box noRedim", ControlKind::PictureBox, "picX", "noRedim", b, b},
        {"text box noRedim", ControlKind::TextBox, "txtX", "noRedim", b, b},
    };
    std::vector<Control*> controls;
    for (const auto& k : cases)
        controls.push_back(&add(k.kind, k.name, k.tag, k.before));

    // Every case is rescaled in a single call on one form, with both margins at zero.
    utilities.adeguaControlli(form, 0, 0);

    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(boxOf(*controls[i]), cases[i].after) << cases[i].what;
}

TEST_F(Rescale, ProductsRoundToTheNearestEvenInteger)
{
    forms::SetScreenSizeOverride(15000, 11250); // fx = fy = 1.25
    struct {
        double left, expected;
    } const cases[] = {
        {250, 312}, // 312.5
        {350, 438}, // 437.5
        {301, 376}, // 376.25
        {-250, -312}, {0, 0},
    };
    std::vector<Control*> controls;
    for (const auto& k : cases)
        controls.push_back(&add(ControlKind::Label, "lbl", "", {k.left, 0, 100, 100}));

    utilities.adeguaControlli(form, 0, 0);

    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(controls[i]->Left(), cases[i].expected) << cases[i].left;
}

// With the width at 24000, 24000 * 1.5 = 36000 is above the 16-bit limit of 32767, so only that
// width is kept while left, top and height still scale. For the line, Y1 gives 45000 and stays at
// 30000, while X1, X2 and Y2 scale to 150, 300 and 60.
TEST_F(Rescale, ValueOutOf16BitRangeKeepsOnlyThatProperty)
{
    Control& wide = add(ControlKind::CommandButton, "cmd", "", {300, 200, 24000, 400});
    Control& line = form.Add(ControlKind::Line, "lin");
    line.SetLine(100, 30000, 200, 40);

    utilities.adeguaControlli(form, 0, 0);

    EXPECT_EQ(boxOf(wide), (Box{450, 300, 24000, 600})); // 36000 does not fit
    EXPECT_EQ(line.X1(), 150);
    EXPECT_EQ(line.Y1(), 30000); // 45000 does not fit
    EXPECT_EQ(line.X2(), 300);
    EXPECT_EQ(line.Y2(), 60);
}

// Both end points are scaled by the same 1.5: (100, 200) becomes (150, 300) and (1000, 2000)
// becomes (1500, 3000).
TEST_F(Rescale, LinesScaleAtBothEnds)
{
    Control& line = form.Add(ControlKind::Line, "lin");
    line.SetLine(100, 200, 1000, 2000);

    utilities.adeguaControlli(form, 0, 0);

    EXPECT_EQ(line.X1(), 150);
    EXPECT_EQ(line.Y1(), 300);
    EXPECT_EQ(line.X2(), 1500);
    EXPECT_EQ(line.Y2(), 3000);
}

TEST_F(Rescale, MenuItemsAndTimersDoNotStopTheOthers)
{
    Control& menu = form.Add(ControlKind::MenuItem, "mnuFile");
    menu.SetCaption("File");
    form.Add(ControlKind::Timer, "tmr");
    Control& after = add(ControlKind::Label, "lbl", "", {300, 200, 1000, 400});

    EXPECT_NO_THROW(utilities.adeguaControlli(form, 0, 0));

    EXPECT_EQ(menu.Caption(), "File");
    EXPECT_EQ(boxOf(after), (Box{450, 300, 1500, 600}));
}

// The screen is twice the window, yet a font of 10 grows only to 12. A noRedim control and a
// Repose picture box keep 10, and bold stays on.
TEST_F(Rescale, FontGrowsByAFifthOnAWiderScreen)
{
    Control& lbl = add(ControlKind::Label, "lbl", "", {0, 0, 100, 100});
    Control& txt = add(ControlKind::TextBox, "txt", "", {0, 0, 100, 100});
    Control& kept = add(ControlKind::Label, "lblX", "noRedim", {0, 0, 100, 100});
    Control& pic = add(ControlKind::PictureBox, "picR", "Repose", {0, 0, 100, 100});
    for (Control* c : {&lbl, &txt, &kept, &pic})
        c->SetFont("Sans", 10, true);
    // The override only matters when adeguaControlli runs, so it can change after the controls are
    // built.
    forms::SetScreenSizeOverride(24000, 18000); // twice the window: still only 1.2 times

    utilities.adeguaControlli(form, 0, 0);

    EXPECT_FLOAT_EQ(lbl.FontSize(), 12);
    EXPECT_TRUE(lbl.FontBold());
    EXPECT_FLOAT_EQ(txt.FontSize(), 12);
    EXPECT_FLOAT_EQ(kept.FontSize(), 10);
    EXPECT_FLOAT_EQ(pic.FontSize(), 10);
}

// A screen of the window's size (factor 1) or a smaller one (9000 / 12000 = 0.75, so 300 becomes
// 225) takes the bold off a plain label, keeps its size at 10, and leaves bold on the noRedim and
// Repose controls.
TEST_F(Rescale, ScreenNoWiderThanTheWindowDropsBold)
{
    struct {
        double screenWidth, screenHeight;
        double left; // of a control at 300
    } const cases[] = {
        {12000, 9000, 300}, // the window's own size: nothing moves
        {9000, 6750, 225},  // shrinks
    };
    for (const auto& k : cases) {
        // Each case uses a new form, so that its controls start from the design geometry.
        Form f{"frm", 12000, 9000};
        Control& lbl = f.Add(ControlKind::Label, "lbl");
        Control& kept = f.Add(ControlKind::Label, "lblX");
        Control& moved = f.Add(ControlKind::PictureBox, "picR");
        kept.Tag = "noRedim";
        moved.Tag = "Repose";
        for (Control* c : {&lbl, &kept, &moved}) {
            c->Move(300, 200, 1000, 400);
            c->SetFont("Sans", 10, true);
        }
        forms::SetScreenSizeOverride(k.screenWidth, k.screenHeight);

        utilities.adeguaControlli(f, 0, 0);

        EXPECT_FALSE(lbl.FontBold()) << k.screenWidth;
        EXPECT_FLOAT_EQ(lbl.FontSize(), 10);
        EXPECT_EQ(lbl.Left(), k.left);
        EXPECT_TRUE(kept.FontBold());
        EXPECT_TRUE(moved.FontBold());
    }
}

// The margins w and h come off the screen before the division by the window's size. In the second
// case (18000 - 3000) / 12000 and (13500 - 2250) / 9000 both give 1.25, so 2000 becomes 2500. A
// negative h adds to the height.
TEST_F(Rescale, MarginsComeOffTheScreen)
{
    struct {
        double screenHeight;
        float w, h;
        double left, top; // of a control at (2000, 2000)
    } const cases[] = {
        // The plan window: fy = (13300 + 200) / 9000 = 1.5, a little more than the screen.
        {13300, 0, -200, 3000, 3000},
        {13500, 3000, 2250, 2500, 2500}, // fx = 15000 / 12000, fy = 11250 / 9000
    };
    for (const auto& k : cases) {
        forms::SetScreenSizeOverride(18000, k.screenHeight);
        Form f{"frm", 12000, 9000};
        Control& c = f.Add(ControlKind::CommandButton, "cmd");
        c.Move(2000, 2000, 1000, 1000);

        utilities.adeguaControlli(f, k.w, k.h);

        EXPECT_EQ(c.Left(), k.left) << k.w << " " << k.h;
        EXPECT_EQ(c.Top(), k.top) << k.w << " " << k.h;
    }
}

// A window that is not maximized takes the screen's 18000 x 13500. A maximized one stays
// maximized, and its controls are still scaled by 1.5.
TEST_F(Rescale, WindowTakesTheScreenUnlessMaximized)
{
    utilities.adeguaControlli(form, 0, 0);
    EXPECT_EQ(form.Width(), 18000);
    EXPECT_EQ(form.Height(), 13500);

    Form maximized{"frmMax", 12000, 9000};
    maximized.SetMaximized(true);
    Control& c = maximized.Add(ControlKind::Label, "lbl");
    c.Move(300, 200, 1000, 400);

    utilities.adeguaControlli(maximized, 0, 0);

    EXPECT_TRUE(maximized.Maximized());
    EXPECT_EQ(boxOf(c), (Box{450, 300, 1500, 600}));
}

// A window of zero size gives no scale factor: the call throws std::invalid_argument, and the
// label keeps its geometry.
TEST_F(Rescale, ZeroSizedWindowIsAnError)
{
    Form empty{"frmEmpty", 0, 0};
    Control& c = empty.Add(ControlKind::Label, "lbl");
    c.Move(300, 200, 1000, 400);

    EXPECT_THROW(utilities.adeguaControlli(empty, 0, 0), std::invalid_argument);
    EXPECT_EQ(boxOf(c), (Box{300, 200, 1000, 400}));
}

} // namespace
