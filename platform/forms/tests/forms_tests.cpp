/*
 * Exercises the forms layer with GoogleTest and QtTest. It covers which properties each control
 * kind accepts, twip-to-pixel geometry, pictures, fonts and colours, the control collection and
 * menus, and the window life cycle. It also covers modal runs and message boxes through the
 * scripted users of testing.h, and how mouse input reaches controls. Most tests build their own
 * Form on the stack, so each case starts fresh. The scripted runners, answerers and beep counters
 * install themselves for one scope and put back what they found, which the nesting tests rely on.
 */
#include "forms/control.h"
#include "forms/dialogs.h"
#include "forms/form.h"
#include "forms/testing.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace forms;

namespace
{

// A window that counts its life-cycle calls and can refuse to close.
class CountingForm : public Form
{
  public:
    using Form::Form;
    // Raised by the overrides below, so a test sees how often the Form base ran each hook.
    int loads = 0, unloads = 0, activations = 0;
    // When true OnQueryUnload refuses, so both Unload and the close box keep the window loaded.
    bool keep = false;
    // Run by OnLoad after the count, to play a window's load code.
    std::function<void()> onLoad;

  protected:
    void OnLoad() override
    {
        ++loads;
        if (onLoad)
            onLoad();
    }
    void OnActivate() override { ++activations; }
    bool OnQueryUnload() override { return !keep; }
    void OnUnload() override { ++unloads; }
};

// True only for PropertyError; no exception gives false, and any other exception passes out of the
// helper.
bool throwsPropertyError(const std::function<void()>& access)
{
    try {
        access();
    } catch (const PropertyError&) {
        return true;
    }
    return false;
}

// Compares rgb() values, so alpha is ignored; scans row by row and stops at the first match.
bool containsColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

} // namespace

// --- Properties by kind -------------------------------------------------------------------

TEST(forms_Properties, EachKindOffersOnlyItsOwnProperties)
{
    using Access = std::function<void(Control&)>;
    // Each access reads a property and writes the same value back, so only the kind's refusal can
    // throw; X1 goes through SetLine with the other three end points at 0.
    const std::map<std::string, Access> properties = {
        {"Width", [](Control& c) { c.SetWidth(c.Width()); }},
        {"Left", [](Control& c) { c.SetLeft(c.Left()); }},
        {"X1", [](Control& c) { c.SetLine(c.X1(), 0, 0, 0); }},
        {"Caption", [](Control& c) { c.SetCaption(c.Caption()); }},
        {"Text", [](Control& c) { c.SetText(c.Text()); }},
        {"FontSize", [](Control& c) { c.SetFontSize(c.FontSize()); }},
        {"FontBold", [](Control& c) { c.SetFontBold(c.FontBold()); }},
        {"Value", [](Control& c) { c.SetValue(c.Value()); }},
        {"Picture", [](Control& c) { c.SetPicture(c.Picture()); }},
    };
    struct Case {
        ControlKind kind;
        const char* property;
        bool throws;
    };
    // throws true means the access must raise PropertyError for that kind.
    const Case cases[] = {
        {ControlKind::MenuItem, "Width", true},
        {ControlKind::Timer, "Width", true},
        {ControlKind::Line, "Left", true},
        {ControlKind::Label, "X1", true},
        {ControlKind::Line, "X1", false},
        {ControlKind::Label, "Width", false},
        {ControlKind::Hosted, "Left", false},
        {ControlKind::Line, "Caption", true},
        {ControlKind::TextBox, "Caption", true},
        {ControlKind::Image, "Caption", true},
        {ControlKind::PictureBox, "Caption", true},
        {ControlKind::Label, "Caption", false},
        {ControlKind::CommandButton, "Caption", false},
        {ControlKind::Frame, "Caption", false},
        {ControlKind::MenuItem, "Caption", false},
        {ControlKind::OptionButton, "Caption", false},
        {ControlKind::Label, "Text", true},
        {ControlKind::TextBox, "Text", false},
        {ControlKind::ComboBox, "Text", false},
        {ControlKind::Line, "FontSize", true},
        {ControlKind::Image, "FontSize", true},
        {ControlKind::Shape, "FontSize", true},
        {ControlKind::MenuItem, "FontSize", true},
        {ControlKind::Timer, "FontBold", true},
        {ControlKind::VScrollBar, "FontSize", true},
        {ControlKind::PictureBox, "FontSize", false},
        {ControlKind::PictureBox, "FontBold", false},
        {ControlKind::Label, "FontSize", false},
        {ControlKind::TextBox, "FontSize", false},
        {ControlKind::Grid, "FontBold", false},
        {ControlKind::ListBox, "FontSize", false},
        {ControlKind::CheckBox, "Value", false},
        {ControlKind::OptionButton, "Value", false},
        {ControlKind::Label, "Value", true},
        {ControlKind::Image, "Picture", false},
        {ControlKind::Label, "Picture", true},
    };
    // A fresh form per case, so the controls all named ctl never meet in one collection.
    for (const Case& c : cases) {
        Form form("frmKinds", 6000, 4000);
        Control& control = form.Add(c.kind, "ctl");
        // properties.at throws std::out_of_range for a name missing from the map, which the helper
        // does not catch, so every case must name a listed property.
        EXPECT_EQ(throwsPropertyError([&] { properties.at(c.property)(control); }), c.throws)
            << "kind " << static_cast<int>(c.kind) << ", property " << c.property;
    }
}

TEST(forms_Properties, TextsAndValuesReachTheWidgets)
{
    Form form("frmTexts", 6000, 4000);
    Control& label = form.Add(ControlKind::Label, "lbName");
    label.SetCaption("Nuovo progetto");
    EXPECT_EQ(static_cast<QLabel*>(label.widget())->text(), "Nuovo progetto");

    Control& text = form.Add(ControlKind::TextBox, "txtData");
    // A text set by the program must fire Change exactly once.
    QSignalSpy changes(&text, &Control::Change);
    text.SetText("01/02/2003");
    EXPECT_EQ(static_cast<QLineEdit*>(text.widget())->text(), "01/02/2003");
    EXPECT_EQ(changes.count(), 1);

    // Option buttons in one container exclude each other, yet the program can clear one.
    Control& first = form.Add(ControlKind::OptionButton, "opt", 0);
    Control& second = form.Add(ControlKind::OptionButton, "opt", 1);
    // Setting the second option clears the first, as both sit directly on the form.
    first.SetValue(1);
    second.SetValue(1);
    EXPECT_EQ(first.Value(), 0);
    second.SetValue(0);
    EXPECT_EQ(second.Value(), 0);

    Control& button = form.Add(ControlKind::CommandButton, "cmdOk");
    button.SetToolTipText("d3");
    EXPECT_EQ(button.ToolTipText(), "d3");
    EXPECT_EQ(button.widget()->toolTip(), "d3");
}

// --- Geometry -------------------------------------------------------------------------------

TEST(forms_Geometry, TwipsBecomeTheNearestPixelAndReadBackUnrounded)
{
    Form form("frmGeometry", 12000, 9000);
    // These sizes imply 15 twips a pixel: 12000 / 15 = 800 and 9000 / 15 = 600.
    EXPECT_EQ(form.size(), QSize(800, 600));
    Control& label = form.Add(ControlKind::Label, "lbDescr", 3);
    label.Move(1080, 1470, 8835, 585);
    // Each value goes to the nearest pixel: 1080 / 15 = 72, 1470 / 15 = 98, 8835 / 15 = 589, 585 /
    // 15 = 39.
    EXPECT_EQ(label.widget()->geometry(), QRect(72, 98, 589, 39));
    label.SetLeft(312);
    // 312 twips is 20.8 pixels and lands at 21, yet Left reads back 312 and not 21 * 15 = 315.
    EXPECT_DOUBLE_EQ(label.Left(), 312);
    EXPECT_EQ(label.widget()->x(), 21);
    // A negative width is refused and the earlier 8835 stays.
    EXPECT_TRUE(throwsPropertyError([&] { label.SetWidth(-15); }));
    EXPECT_DOUBLE_EQ(label.Width(), 8835);
}

TEST(forms_Geometry, ControlsInsideAContainerArePlacedRelativeToIt)
{
    Form form("frmContainers", 12000, 9000);
    Control& banner = form.Add(ControlKind::PictureBox, "PicBanner");
    banner.Move(150, 300, 6000, 1500);
    Control& brand = form.Add(ControlKind::Label, "lbDescr", 1, &banner);
    brand.Move(1020, 210, 3000, 900);
    EXPECT_EQ(brand.widget()->parentWidget(), banner.widget());
    // The banner's 150,300 twips is 10,20 px and the label's 1020,210 inside it is 68,14 px, so
    // the label starts at 78,34 in the form.
    EXPECT_EQ(brand.widget()->mapTo(&form, QPoint(0, 0)), QPoint(10 + 68, 20 + 14));
    EXPECT_EQ(brand.Container(), &banner);

    Control& text = form.Add(ControlKind::TextBox, "txt");
    // A text box holds no controls, so naming it as container is refused.
    EXPECT_THROW(form.Add(ControlKind::Label, "inText", -1, &text), std::invalid_argument);
}

TEST(forms_Picture, LoadsBitmapsAndOtherFormatsAndRefusesWhatIsNoPicture)
{
    QTemporaryDir dir;
    QImage red(7, 5, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("flag.bmp"), "BMP"));
    ASSERT_TRUE(red.save(dir.filePath("flag.png"), "PNG"));
    // PNG data under an upper-case .BMP name must load too.
    ASSERT_TRUE(red.save(dir.filePath("png inside.BMP"), "PNG"));
    // Text saved as .bmp, like the missing file, must fail and leave Picture null.
    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    const struct {
        const char* file;
        bool loads;
    } cases[] = {
        {"flag.bmp", true},  {"flag.png", true},     {"png inside.BMP", true},
        {"junk.bmp", false}, {"missing.bmp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Form form("frmPictures", 6000, 4000);
        Control& picture = form.Add(ControlKind::PictureBox, "pic");
        EXPECT_EQ(picture.LoadPicture(dir.filePath(c.file)), c.loads);
        if (c.loads)
            EXPECT_EQ(picture.Picture().size(), QSize(7, 5));
        else
            EXPECT_TRUE(picture.Picture().isNull());
    }
}

// A picture stretched ahead on a worker thread shows exactly what the control shows when it
// stretches the picture itself, also when the control changed after the picture was stretched.
TEST(forms_Picture, StretchedAheadShowsWhatTheControlShowsItself)
{
    QImage small(7, 5, QImage::Format_RGB32);
    // A different colour in each pixel, so any difference in how the picture is stretched shows in
    // the grabs.
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            small.setPixelColor(x, y, QColor(x * 36, y * 60, 255 - x * 30));
    const QPixmap picture = QPixmap::fromImage(small);
    // Same size, other pixels: a stale stretched copy would show the unmirrored picture.
    const QPixmap other = QPixmap::fromImage(small.mirrored(true, false));

    const struct {
        const char* name;
        std::function<void(Control&)> afterAhead;
    } cases[] = {
        {"as it was", [](Control&) {}},
        {"resized", [](Control& c) { c.Move(0, 0, 2400, 1200); }},
        {"another picture", [&](Control& c) { c.SetPicture(other); }},
        {"disabled", [](Control& c) { c.SetEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form form("frmPictures", 6000, 4000);
        Control& ahead = form.Add(ControlKind::PictureBox, "ahead");
        Control& itself = form.Add(ControlKind::PictureBox, "itself");
        for (Control* control : {&ahead, &itself}) {
            // 1500 x 900 twips is 100 x 60 px, so the 7 x 5 picture is stretched.
            control->Move(0, 0, 1500, 900);
            control->SetPicture(picture);
        }
        // Only ahead gets stretched in advance; the change is then made to both controls and their
        // grabs must match pixel for pixel.
        ahead.ScalePictureAhead();
        c.afterAhead(ahead);
        c.afterAhead(itself);
        EXPECT_EQ(ahead.widget()->grab().toImage(), itself.widget()->grab().toImage());
        EXPECT_EQ(ahead.Picture().size(), QSize(7, 5)) << "the picture itself stays as it was set";
    }
}

TEST(forms_Geometry, HostedWidgetTakesThePlaceOfItsControl)
{
    Form form("frmPlan", 12000, 9000);
    Control& frame = form.Add(ControlKind::Frame, "fraView");
    Control& view = form.Add(ControlKind::Hosted, "Grvocx1", -1, &frame);
    view.Move(150, 300, 3000, 1500);
    // Hidden before hosting, so the test shows that the new widget keeps the control's visibility.
    view.SetVisible(false);
    auto* drawing = new QWidget;
    view.SetHostedWidget(drawing);
    EXPECT_EQ(view.widget(), drawing);
    EXPECT_EQ(drawing->parentWidget(), frame.widget());
    // The hosted widget takes over the control's place in the frame: 150,300,3000,1500 twips is
    // 10,20,200,100 px.
    EXPECT_EQ(drawing->geometry(), QRect(10, 20, 200, 100));
    EXPECT_FALSE(view.Visible());
    EXPECT_EQ(Control::FromWidget(drawing), &view);
}

TEST(forms_Geometry, LineSpansItsEndPoints)
{
    Form form("frmLines", 12000, 9000);
    Control& line = form.Add(ControlKind::Line, "Line2");
    // The ends at 3180,1710 and 3060,2040 twips are 212,114 and 204,136 px; the box must hold both
    // though the line runs leftwards.
    line.SetLine(3180, 1710, 3060, 2040);
    EXPECT_DOUBLE_EQ(line.X1(), 3180);
    EXPECT_DOUBLE_EQ(line.Y2(), 2040);
    const QRect box = line.widget()->geometry();
    EXPECT_TRUE(box.contains(QPoint(212, 114)));
    EXPECT_TRUE(box.contains(QPoint(204, 136)));
    // A line lets mouse input through to what lies below it.
    EXPECT_TRUE(line.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// --- Fonts and colours ----------------------------------------------------------------------

TEST(forms_Look, ContainerSettingsDoNotSpreadToTheControlsInside)
{
    Form form("frmLook", 6000, 4000);
    Control& frame = form.Add(ControlKind::Frame, "fraDati");
    Control& label = form.Add(ControlKind::Label, "lb", -1, &frame);
    // The label's font is set before the frame's colour and font, so any spreading from the frame
    // would overwrite it.
    label.SetFont("Arial", 9.75f, false);
    frame.SetForeColor(Qt::red);
    frame.SetFont("Arial", 20.25f, true, true);
    EXPECT_EQ(frame.ForeColor(), QColor(Qt::red));
    EXPECT_NE(label.ForeColor(), QColor(Qt::red));
    EXPECT_FLOAT_EQ(frame.FontSize(), 20.25f);
    EXPECT_TRUE(frame.FontItalic());
    EXPECT_FLOAT_EQ(label.FontSize(), 9.75f);
    EXPECT_FALSE(label.FontBold());
}

TEST(forms_Look, ForeColorIsPaintedAndReadBack)
{
    Form form("frmPaint", 6000, 3000);
    Control& label = form.Add(ControlKind::Label, "lbComandi", 0);
    label.Move(0, 0, 3000, 900);
    // Large bold text, so the grab has enough pixels in the fore colour to find.
    label.SetFont("Arial", 20.25f, true);
    label.SetCaption("XXXX");
    label.SetBackStyleTransparent(true);
    const QColor grey(0x80, 0x80, 0x80);
    label.SetForeColor(grey);
    EXPECT_EQ(label.ForeColor(), grey);
    EXPECT_TRUE(containsColour(label.widget()->grab().toImage(), grey));
    label.SetForeColor(Qt::red);
    EXPECT_TRUE(containsColour(label.widget()->grab().toImage(), Qt::red));
}

// --- Collection and menus -------------------------------------------------------------------

TEST(forms_Collection, KeepsOrderAndFindsByNameInAnyCaseAndExactIndex)
{
    Form form("frmFind", 6000, 4000);
    // Index 1 is added before index 0: Controls keeps the order of the Add calls, not index order.
    Control& second = form.Add(ControlKind::Label, "lbComandi", 1);
    Control& first = form.Add(ControlKind::Label, "lbComandi", 0);
    Control& single = form.Add(ControlKind::CommandButton, "cmdOk");
    EXPECT_EQ(form.Controls(), (std::vector<Control*>{&second, &first, &single}));
    EXPECT_EQ(form.Find("LBCOMANDI", 0), &first);
    EXPECT_EQ(&form("lbcomandi", 1), &second);
    EXPECT_EQ(form.Find("cmdok"), &single);
    // -1 is an index of its own: an array element is not found without its index, nor a single
    // control with index 0.
    EXPECT_EQ(form.Find("lbComandi"), nullptr);
    EXPECT_EQ(form.Find("cmdOk", 0), nullptr);
    EXPECT_THROW(form("lbComandi", 7), PropertyError);
}

TEST(forms_Menus, ItemsNestUnderTheirParentItemAndClickWhenEnabled)
{
    Form form("frmMenus", 6000, 4000);
    Control& file = form.Add(ControlKind::MenuItem, "mnuFile");
    file.SetCaption("&File");
    // An item whose container is a menu item goes into that item's submenu; mnuFile, with none,
    // goes on the menu bar.
    Control& open = form.Add(ControlKind::MenuItem, "mnuOpen", -1, &file);
    Control& recent = form.Add(ControlKind::MenuItem, "mnuRecent", -1, &file);
    Control& last = form.Add(ControlKind::MenuItem, "mnuLast", -1, &recent);
    open.SetCaption("Open");

    EXPECT_TRUE(form.menuBar()->actions().contains(file.action()));
    ASSERT_NE(file.action()->menu(), nullptr);
    EXPECT_EQ(file.action()->menu()->actions(), (QList<QAction*>{open.action(), recent.action()}));
    ASSERT_NE(recent.action()->menu(), nullptr);
    EXPECT_TRUE(recent.action()->menu()->actions().contains(last.action()));
    EXPECT_EQ(open.action()->text(), "Open");
    // The top item's caption, ampersand included, becomes its submenu's title.
    EXPECT_EQ(file.action()->menu()->title(), "&File");
    // Menu items have an action but no widget.
    EXPECT_EQ(open.widget(), nullptr);

    // "-" is a separator line, drawn without a text.
    Control& line = form.Add(ControlKind::MenuItem, "mnuSep1", -1, &file);
    line.SetCaption("-");
    EXPECT_TRUE(line.action()->isSeparator());
    EXPECT_TRUE(line.action()->text().isEmpty());
    EXPECT_EQ(line.Caption(), "-");

    // Only the first trigger counts; a disabled QAction ignores trigger.
    QSignalSpy clicks(&open, &Control::Click);
    open.action()->trigger();
    open.SetEnabled(false);
    open.action()->trigger();
    EXPECT_EQ(clicks.count(), 1);
}

// --- Life cycle -----------------------------------------------------------------------------

TEST(forms_LifeCycle, LoadsOnceUnloadsAndLoadsAnew)
{
    CountingForm form("frmProject", 6000, 4000);
    // Show after an explicit Load does not run OnLoad again.
    form.Load();
    form.Show();
    EXPECT_EQ(form.loads, 1);
    EXPECT_TRUE(form.isVisible());

    QSignalSpy unloaded(&form, &Form::Unloaded);
    form.Unload();
    EXPECT_EQ(form.unloads, 1);
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(unloaded.count(), 1);

    // After an unload, Show loads again and OnLoad runs a second time.
    form.Show();
    EXPECT_EQ(form.loads, 2);
    form.Activate();
    EXPECT_EQ(form.activations, 1);
}

TEST(forms_LifeCycle, CloseBoxUnloadsUnlessTheWindowRefuses)
{
    CountingForm form("frmOpen", 6000, 4000);
    form.Show();
    form.keep = true;
    // close() reaches Form::closeEvent, which turns it into an Unload that keep refuses.
    form.close();
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_TRUE(form.isVisible());
    form.keep = false;
    form.close();
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.unloads, 1);
}

TEST(forms_LifeCycle, ReloadStartsFromTheDesignValues)
{
    CountingForm form("frmOpen", 6000, 4000);
    Control& label = form.Add(ControlKind::Label, "lbProgetto");
    label.Move(300, 300, 1500, 300);
    // Place and font as set before the first Load are the design values recorded then.
    label.SetFont("Arial", 10, true);
    // The load code rescales, as the program's windows do on every load.
    form.onLoad = [&] {
        label.SetLeft(label.Left() * 1.5);
        label.SetFontSize(label.FontSize() * 1.2f);
    };
    form.Load();
    form.Unload();
    form.Load();
    // Both loads rescale from the design: 300 * 1.5 = 450 and 10 * 1.2 = 12, not 675 and 14.4 as
    // rescaling the first load's result would give.
    EXPECT_DOUBLE_EQ(label.Left(), 450);
    EXPECT_FLOAT_EQ(label.FontSize(), 12.0f);
}

TEST(forms_LifeCycle, WhatTheUserChoseDoesNotSurviveAnUnload)
{
    CountingForm form("frmStampa", 6000, 4000);
    Control& optionA = form.Add(ControlKind::OptionButton, "Option3", 0);
    Control& optionB = form.Add(ControlKind::OptionButton, "Option3", 1);
    Control& check = form.Add(ControlKind::CheckBox, "Check1");
    Control& combo = form.Add(ControlKind::ComboBox, "Combo1");
    Control& list = form.Add(ControlKind::ListBox, "List1");
    Control& bar = form.Add(ControlKind::HScrollBar, "HScroll1");
    Control& grid = form.Add(ControlKind::Grid, "Grid1");
    Control& menu = form.Add(ControlKind::MenuItem, "mnuGriglia");
    // Everything set before the first Load is the design state that a reload returns to.
    optionB.SetValue(1);
    auto* box = static_cast<QComboBox*>(combo.widget());
    box->setEditable(true);
    box->addItems({"50", "100"});
    box->setEditText("2000");
    static_cast<QListWidget*>(list.widget())->addItem("A");
    static_cast<QScrollBar*>(bar.widget())->setRange(0, 10);
    static_cast<QTableWidget*>(grid.widget())->setColumnCount(2);
    menu.action()->setCheckable(true);
    // The load code fills lists, as the program's windows do on every load.
    form.onLoad = [&] {
        static_cast<QListWidget*>(list.widget())->addItem("B");
        auto* table = static_cast<QTableWidget*>(grid.widget());
        table->setRowCount(table->rowCount() + 1);
        table->setItem(table->rowCount() - 1, 0, new QTableWidgetItem("riga"));
    };
    form.Load();
    // The user changes everything, then the window is unloaded.
    optionA.SetValue(1);
    check.SetValue(1);
    box->addItem("500");
    combo.SetText("100");
    list.SetText("B");
    bar.SetValue(7);
    menu.action()->setChecked(true);
    form.Unload();
    form.Load();

    EXPECT_EQ(optionA.Value(), 0);
    EXPECT_EQ(optionB.Value(), 1);
    EXPECT_EQ(check.Value(), 0);
    // The item the user added is gone; the two design items remain.
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(combo.Text(), QStringLiteral("2000"));
    EXPECT_EQ(static_cast<QListWidget*>(list.widget())->count(), 2); // "A" and the one load's "B"
    // The user's selection in the list does not survive either.
    EXPECT_EQ(list.Text(), QString());
    EXPECT_EQ(bar.Value(), 0);
    // The grid goes back to no rows, and the second load adds its one row again.
    EXPECT_EQ(static_cast<QTableWidget*>(grid.widget())->rowCount(), 1);
    EXPECT_FALSE(menu.action()->isChecked());
}

TEST(forms_LifeCycle, MaximizedWindowRefusesResize)
{
    Form form("frmStart", 12000, 9045);
    // Not yet maximized, so the width change applies.
    form.SetWidth(9000);
    EXPECT_DOUBLE_EQ(form.Width(), 9000);
    form.SetMaximized(true);
    // Show gives a maximized window the screen's available geometry before showing it maximized.
    form.Show();
    EXPECT_TRUE(form.isMaximized());
    const double width = form.Width(), height = form.Height();
    // Halving both sizes must be refused while maximized.
    form.SetWidth(width / 2);
    form.SetHeight(height / 2);
    EXPECT_DOUBLE_EQ(form.Width(), width);
    EXPECT_DOUBLE_EQ(form.Height(), height);
    EXPECT_TRUE(form.Maximized());
}

TEST(forms_LifeCycle, BorderlessWindowHasNoFrameAndStaysShown)
{
    Form form("frmStart", 12000, 9045);
    form.Show();
    // Changing the flags of a shown QWidget hides it; SetBorderless shows it again.
    form.SetBorderless(true);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.isVisible());
}

// --- Modal windows and the scripted user ----------------------------------------------------

TEST(forms_Modal, ScriptPlaysTheUserWhileTheWindowIsModal)
{
    // Takes the place of the Qt runner until the end of the test.
    forms::testing::ScriptedModalRunner runner;
    CountingForm dialog("frmMoveRotate", 6000, 4000);
    Control& angle = dialog.Add(ControlKind::TextBox, "txtAngolo");
    Control& ok = dialog.Add(ControlKind::CommandButton, "cmdOk");
    ok.Move(1500, 1500, 1200, 450);
    // The button only hides the dialog, which ends the modal run without an unload.
    QObject::connect(&ok, &Control::Click, &dialog, [&] { dialog.hide(); });
    bool modalDuringScript = false;
    // Matched in any case; IsModal is read while ShowModal is still inside the runner.
    runner.On("FRMMOVEROTATE", [&](Form& form) {
        modalDuringScript = form.IsModal() && form.isVisible();
        form("txtAngolo").SetText("90");
        // The runner showed the window and ran pending events first, so this click reaches the
        // button.
        QTest::mouseClick(form("cmdOk").widget(), Qt::LeftButton);
    });

    dialog.ShowModal();
    EXPECT_TRUE(modalDuringScript);
    // ShowModal clears the modal flag on return, through its scope guard.
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_EQ(angle.Text(), "90");
    // The dialog hid itself: it stays loaded for the caller to read.
    EXPECT_TRUE(dialog.IsLoaded());
    EXPECT_EQ(dialog.loads, 1);
    EXPECT_EQ(runner.Ran(), QStringList{"frmMoveRotate"});
}

TEST(forms_Modal, WindowWithoutScriptIsUnloadedAndRunnersNest)
{
    forms::testing::ScriptedModalRunner outer;
    CountingForm dialog("frmNewLayer", 6000, 4000);
    {
        forms::testing::ScriptedModalRunner inner;
        EXPECT_EQ(&CurrentModalRunner(), &inner);
        // No script for this form: the inner runner unloads it at once.
        dialog.ShowModal();
        EXPECT_EQ(inner.Ran().size(), 1);
    }
    // Destroying inner put back outer, the runner it found installed.
    EXPECT_EQ(&CurrentModalRunner(), &outer);
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.unloads, 1);
}

TEST(forms_Modal, QtRunnerReturnsWhenTheWindowUnloads)
{
    CountingForm dialog("frmProject", 6000, 4000);
    // The zero timer runs the unload inside the Qt runner's nested loop, after the window is
    // shown; its Hide ends the loop.
    dialog.onLoad = [&] { QTimer::singleShot(0, &dialog, [&] { dialog.Unload(); }); };
    dialog.ShowModal();
    EXPECT_FALSE(dialog.IsLoaded());
    // The runner leaves the window non-modal after the run.
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
}

TEST(forms_Dialogs, MessageBoxesAreAnsweredFromTheScript)
{
    struct Case {
        int style;
        int queued; // 0: none
        int answer;
    };
    // Without a queued answer a box with Yes among its buttons answers Yes and any other Ok; YesNo
    // + Question is 36, and 36 & 7 = 4 is YesNo.
    const Case cases[] = {
        {msg::OkOnly, 0, msg::Ok},
        {msg::Exclamation, 0, msg::Ok},
        {msg::YesNo + msg::Question, 0, msg::Yes},
        {msg::YesNoCancel, 0, msg::Yes},
        {msg::YesNo, msg::No, msg::No},
        {msg::OkCancel + msg::Critical, msg::Cancel, msg::Cancel},
    };
    for (const Case& c : cases) {
        // A fresh answerer per case, so the queue and the record start empty.
        forms::testing::ScriptedMessageBoxes boxes;
        if (c.queued)
            boxes.Answer(c.queued);
        EXPECT_EQ(MsgBox("Delete the layer?", c.style, "tesmocad"), c.answer) << "style " << c.style;
        ASSERT_EQ(boxes.Shown().size(), 1u);
        // The record keeps the whole style, icon bits included.
        EXPECT_EQ(boxes.Shown()[0].style, c.style);
        EXPECT_EQ(boxes.Shown()[0].prompt, "Delete the layer?");
    }
}

TEST(forms_Dialogs, BeepsAndScreenSizeAreObservable)
{
    forms::testing::BeepCounter outer;
    {
        forms::testing::BeepCounter inner;
        // The inner counter counts and then tells the outer one, so this beep counts in both.
        Beep();
        EXPECT_EQ(inner.Count(), 1);
    }
    Beep();
    // Two: the beep passed on by inner plus this one, heard by outer alone.
    EXPECT_EQ(outer.Count(), 2);

    SetScreenSizeOverride(19200, 14400);
    EXPECT_DOUBLE_EQ(ScreenWidthTwips(), 19200);
    EXPECT_DOUBLE_EQ(ScreenHeightTwips(), 14400);
    // Back to the real screen, which needs a primary screen: without one the width would be 0.
    SetScreenSizeOverride(0, 0);
    EXPECT_GT(ScreenWidthTwips(), 0);
}

// --- Mouse ----------------------------------------------------------------------------------

class forms_Mouse : public ::testing::Test
{
  protected:
    // Members are built in declaration order, form first, so the controls are added in their
    // initializers; SetUp only places them and shows the window.
    void SetUp() override
    {
        banner.Move(0, 0, 6000, 1500);
        brand.Move(150, 150, 3000, 600);
        command.Move(6750, 3000, 3000, 600);
        command.SetCaption("New project");
        button.Move(6750, 4500, 1500, 450);
        form.Show();
        // Input events need a window that is exposed on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // In the control's own coordinates, as QTest takes points relative to the widget it is given.
    static QPoint centre(Control& control) { return control.widget()->rect().center(); }

    Form form{"frmStart", 12000, 9045};
    Control& banner = form.Add(ControlKind::PictureBox, "PicBanner");
    // A label inside the banner, to show that input goes to the innermost control.
    Control& brand = form.Add(ControlKind::Label, "lbDescr", 1, &banner);
    Control& command = form.Add(ControlKind::Label, "lbComandi", 0);
    Control& button = form.Add(ControlKind::CommandButton, "cmdHelp");
};

TEST_F(forms_Mouse, MovesReachTheControlUnderThePointerOrTheBackground)
{
    QSignalSpy overCommand(&command, &Control::MouseMove);
    QSignalSpy overBrand(&brand, &Control::MouseMove);
    QSignalSpy overBanner(&banner, &Control::MouseMove);
    QSignalSpy overForm(&form, &Form::MouseMove);

    // The command label takes the move, so the form's background signal stays silent.
    QTest::mouseMove(command.widget(), centre(command));
    EXPECT_GE(overCommand.count(), 1);
    EXPECT_EQ(overForm.count(), 0);

    QTest::mouseMove(brand.widget(), centre(brand));
    EXPECT_GE(overBrand.count(), 1);
    // The move over the label inside the banner goes to the label alone.
    EXPECT_EQ(overBanner.count(), 0);

    // 20,580 px lies below the banner (0,0 to 400,100 px) and left of the label and button at 450
    // px, yet inside the 603 px high form.
    QTest::mouseMove(&form, QPoint(20, 580));
    EXPECT_GE(overForm.count(), 1);
}

TEST_F(forms_Mouse, ClicksGoToTheInnermostEnabledControl)
{
    QSignalSpy commandClicks(&command, &Control::Click);
    QSignalSpy brandClicks(&brand, &Control::Click);
    QSignalSpy bannerClicks(&banner, &Control::Click);
    QSignalSpy buttonClicks(&button, &Control::Click);
    QSignalSpy commandDouble(&command, &Control::DblClick);

    QTest::mouseClick(command.widget(), Qt::LeftButton, {}, centre(command));
    QTest::mouseClick(brand.widget(), Qt::LeftButton, {}, centre(brand));
    QTest::mouseClick(button.widget(), Qt::LeftButton, {}, centre(button));
    // A double click sends its own press and release too, so the command's clicks are checked with
    // GE.
    QTest::mouseDClick(command.widget(), Qt::LeftButton, {}, centre(command));
    EXPECT_GE(commandClicks.count(), 1);
    EXPECT_EQ(commandDouble.count(), 1);
    EXPECT_EQ(brandClicks.count(), 1);
    // The banner under the label gets none of the label's click.
    EXPECT_EQ(bannerClicks.count(), 0);
    EXPECT_EQ(buttonClicks.count(), 1);
}

TEST_F(forms_Mouse, DisabledControlEmitsNothing)
{
    command.SetEnabled(false);
    button.SetEnabled(false);
    QSignalSpy commandClicks(&command, &Control::Click);
    QSignalSpy commandMoves(&command, &Control::MouseMove);
    QSignalSpy buttonClicks(&button, &Control::Click);
    QSignalSpy overForm(&form, &Form::MouseMove);
    QSignalSpy bannerClicks(&banner, &Control::Click);

    // Form::mouseMoveEvent counts a disabled control as background, so the form signals the move.
    QTest::mouseMove(command.widget(), centre(command));
    // A disabled control leaves the mouse to what lies below it.
    EXPECT_GE(overForm.count(), 1);
    brand.SetEnabled(false);
    // The disabled label inside the banner leaves its click to the banner.
    QTest::mouseClick(brand.widget(), Qt::LeftButton, {}, centre(brand));
    EXPECT_EQ(bannerClicks.count(), 1);

    QTest::mouseClick(command.widget(), Qt::LeftButton, {}, centre(command));
    QTest::mouseClick(button.widget(), Qt::LeftButton, {}, centre(button));
    EXPECT_EQ(commandClicks.count(), 0);
    // The disabled controls signal neither clicks nor moves.
    EXPECT_EQ(commandMoves.count(), 0);
    EXPECT_EQ(buttonClicks.count(), 0);
}
