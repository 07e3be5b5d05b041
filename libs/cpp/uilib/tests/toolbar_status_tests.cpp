/*
 * Tests the toolbar wrapper and the command-status updaters against a fake window. The toolbar
 * tests parse the byte resource, build buttons from its ids, cut an image strip into button icons
 * and check which bitmap handles the toolbar keeps or deletes. The status tests let StatusWindow
 * answer WM_UPDATECOMMANDSTATUS from a table and record the ids it is asked for. This lets a test
 * check both the order of the walk and the resulting text, enabled and checked state. Each test
 * builds its own parent and toolbar, so only the constant resource bytes are shared.
 */
#include "uilib/command_status.h"
#include "uilib/message_window.h"
#include "uilib/toolbar_window.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace uilib;

namespace
{

// The toolbar resource the library ships: version 1, 16 x 15 images, ten items.
const unsigned char kShippedToolbar[] = {
    1,    0,    16,   0,    15,   0,    10,   0,                   //
    0x0A, 0x80, 0x0B, 0x80, 0x17, 0x80, 0x0C, 0x80,                // 32778 32779 32791 32780
    0x0D, 0x80, 0,    0,    250,  0,    251,  0,    252, 0, 254, 0 // 32781 separator 250 251 252 254
};

// A window answering the status message from a table, noting the order it was asked in.
class StatusWindow : public QWidget, public MessageWindow
{
  public:
    // Answers by command id: a non-empty text replaces the item's text, and the flags word is
    // written as given.
    std::map<UINT, std::pair<std::u16string, uint32_t>> table;
    // Every id asked about, in order, including ids missing from the table.
    std::vector<UINT> asked;

    // Other messages return 0. For WM_UPDATECOMMANDSTATUS, wParam is the command id and lParam
    // points at the CommandStatus to fill. It returns 1 whether or not the id is in the table, and
    // leaves the record as passed in for unknown ids.
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message != WM_UPDATECOMMANDSTATUS)
            return 0;
        asked.push_back(UINT(wParam));
        auto* status = reinterpret_cast<CommandStatus*>(lParam);
        const auto found = table.find(UINT(wParam));
        if (found != table.end()) {
            if (!found->second.first.empty())
                status->text = SysAllocString(found->second.first.c_str());
            status->flags = found->second.second;
        }
        return 1;
    }
};

// Adds a menu action tagged with the command id, so the status walk can ask about it.
QAction* item(QMenu& menu, const QString& text, int id)
{
    QAction* action = menu.addAction(text);
    SetCommandId(action, id);
    return action;
}

} // namespace

TEST(uilibToolbar, ShippedResourceGivesButtonsSeparatorAndSizes)
{
    const auto resource = ParseToolbarResource(kShippedToolbar);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->commandIds,
              (std::vector<UINT>{32778, 32779, 32791, 32780, 32781, 0, 250, 251, 252, 254}));
    // The count word asks for ten ids, so 8 + 10 * 2 = 28 bytes are needed. Dropping the last two
    // leaves 26, and parsing must fail.
    EXPECT_FALSE(ParseToolbarResource(std::span(kShippedToolbar, sizeof kShippedToolbar - 2)));

    QWidget parent;
    CSATLToolbarWnd toolbar;
    ASSERT_TRUE(toolbar.Create(&parent, QRect(0, 0, 400, 26), QStringLiteral("Tools"), 0, 0, 100));
    // Nine 16-pixel images side by side, one per non-separator id.
    QPixmap images(16 * 9, 15);
    images.fill(Qt::lightGray);
    ASSERT_TRUE(toolbar.LoadToolBar(*resource, images));
    parent.show();

    int buttons = 0, separators = 0;
    for (QAction* action : toolbar.Window()->actions()) {
        if (action->isSeparator()) {
            ++separators;
            continue;
        }
        ++buttons;
        EXPECT_FALSE(action->icon().isNull());
        auto* button = qobject_cast<QToolButton*>(toolbar.Window()->widgetForAction(action));
        ASSERT_TRUE(button);
        // Button size comes from the resource's image size: 16 + 8 by 15 + 7.
        EXPECT_EQ(button->size(), QSize(24, 22));
    }
    EXPECT_EQ(buttons, 9);
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(toolbar.ImageSize(), QSize(16, 15));
    EXPECT_EQ(toolbar.Window()->iconSize(), QSize(16, 15));

    // Without images the load fails but the buttons stay.
    CSATLToolbarWnd bare;
    bare.Create(&parent, QRect(0, 30, 400, 26), QStringLiteral("Bare"), 0, 0, 101);
    EXPECT_FALSE(bare.LoadToolBar(*resource, QPixmap()));
    // Ten actions: the nine buttons and the separator.
    EXPECT_EQ(bare.Window()->actions().size(), 10);
}

TEST(uilibToolbar, SeparatorWidthFollowsTheFlatStyle)
{
    const UINT ids[] = {1, 0, 2};
    // Style 0 falls back to the default style, which lacks TBSTYLE_FLAT, so it gets the 8-pixel
    // separator like the explicit non-flat case; only the flat style gives 6.
    struct Case {
        DWORD style;
        int width;
    } cases[] = {{0, 8}, {WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 6}, {WS_CHILD | WS_VISIBLE, 8}};
    // With version 0x40000 the other narrow-separator condition never holds, so only the style
    // decides the width.
    EXPECT_EQ(CommonControlsVersion(), 0x40000u);
    for (const Case& c : cases) {
        QWidget parent;
        CSATLToolbarWnd toolbar;
        toolbar.Create(&parent, QRect(0, 0, 200, 26), QStringLiteral("Tools"), c.style, 0, 7);
        ASSERT_TRUE(toolbar.SetButtons(ids, 3));
        parent.show();
        QWidget* separator = toolbar.Window()->widgetForAction(toolbar.Window()->actions().at(1));
        ASSERT_TRUE(separator);
        EXPECT_EQ(separator->width(), c.width) << c.style;
    }
}

TEST(uilibToolbar, ButtonsTakeImagesInOrderSkippingSeparators)
{
    // Left 16 columns red, right 16 blue: two images of the default 16 x 15 size.
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(Qt::red);
    for (int y = 0; y < 15; ++y)
        for (int x = 16; x < 32; ++x)
            strip.setPixelColor(x, y, Qt::blue);
    // Samples each button icon at (5, 5), inside the image, skipping separators.
    auto imageColours = [](QToolBar* bar) {
        std::vector<QColor> colours;
        for (QAction* action : bar->actions())
            if (!action->isSeparator())
                colours.push_back(action->icon().pixmap(QSize(16, 15)).toImage().pixelColor(5, 5));
        return colours;
    };
    QWidget parent;
    CSATLToolbarWnd toolbar;
    toolbar.Create(&parent, QRect(0, 0, 200, 26), QStringLiteral("Tools"), 0, 0, 7);
    const UINT ids[] = {1, 0, 2};
    toolbar.SetButtons(ids, 3);
    ASSERT_TRUE(toolbar.SetBitmap(CreateBitmapFromImage(strip)));
    // The separator takes no image, so the second button gets image 1 (blue), not image 2.
    EXPECT_EQ(imageColours(toolbar.Window()), (std::vector<QColor>{Qt::red, Qt::blue}));
    // Without a list: plain buttons with command 0, all on the first image.
    toolbar.SetButtons(nullptr, 3);
    EXPECT_EQ(imageColours(toolbar.Window()), (std::vector<QColor>{Qt::red, Qt::red, Qt::red}));
    for (QAction* action : toolbar.Window()->actions())
        EXPECT_EQ(CommandId(action), 0);
}

TEST(uilibToolbar, BitmapIsOwnedAndARefusedOneIsNotKept)
{
    QWidget parent;
    CSATLToolbarWnd toolbar;
    toolbar.Create(&parent, QRect(0, 0, 200, 26), QStringLiteral("Tools"), 0, 0, 7);
    const UINT ids[] = {1, 2};
    toolbar.SetButtons(ids, 2);
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(Qt::red);
    const HBITMAP first = CreateBitmapFromImage(strip);
    ASSERT_TRUE(toolbar.SetBitmap(first));
    EXPECT_EQ(toolbar.Bitmap(), first);
    // Eight pixels is narrower than the 16-pixel image width, so SetBitmap refuses this handle and
    // neither keeps nor deletes it.
    const HBITMAP narrow = CreateBitmapFromImage(strip.copy(0, 0, 8, 15)); // less than one image
    EXPECT_FALSE(toolbar.SetBitmap(narrow));
    EXPECT_EQ(toolbar.Bitmap(), first);
    const HBITMAP second = CreateBitmapFromImage(strip);
    // Replacing the held bitmap with a different handle deletes the old one; a deleted handle
    // reads back as a null image.
    ASSERT_TRUE(toolbar.SetBitmap(second));
    EXPECT_TRUE(BitmapImage(first).isNull()); // the old one is deleted
    // Destroy deletes the bitmap the toolbar currently holds.
    toolbar.Destroy();
    EXPECT_TRUE(BitmapImage(second).isNull());
    EXPECT_FALSE(BitmapImage(narrow).isNull()); // still the caller's
    DeleteObject(narrow);
}

TEST(uilibCommandStatus, MenuIsWalkedDepthFirstLastItemFirst)
{
    StatusWindow window;
    // Only id 1 has text; ids 2 to 4 set flags with empty text, so their item texts are kept.
    window.table = {{1, {u"Open...", 0}},
                    {2, {u"", CommandDisabled}},
                    {3, {u"", CommandChecked}},
                    {4, {u"", CommandDisabled | CommandChecked}}};
    QMenu menu;
    QAction* open = item(menu, QStringLiteral("Open"), 1);
    QAction* save = item(menu, QStringLiteral("Save"), 2);
    QAction* separator = menu.addSeparator();
    QMenu* view = menu.addMenu(QStringLiteral("View"));
    QAction* grid = item(*view, QStringLiteral("Grid"), 3);
    QAction* ruler = item(*view, QStringLiteral("Ruler"), 4);
    // The expected asked list leaves out this id -1 item, the separator and the View submenu's own
    // action.
    item(menu, QStringLiteral("None"), -1);

    UpdateMenuCommandStatusFromWindow(&menu, &window);
    // The walk goes depth first from the last item: the submenu's items (4, then 3) come before 2
    // and 1.
    EXPECT_EQ(window.asked, (std::vector<UINT>{4, 3, 2, 1}));
    EXPECT_EQ(open->text(), QStringLiteral("Open..."));
    EXPECT_EQ(save->text(), QStringLiteral("Save")); // empty text leaves it
    struct Case {
        QAction* action;
        bool enabled, checked;
    } cases[] = {{open, true, false}, {save, false, false}, {grid, true, true}, {ruler, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->isEnabled(), c.enabled) << c.action->text().toStdString();
        EXPECT_EQ(c.action->isChecked(), c.checked) << c.action->text().toStdString();
    }
    // The separator is not asked about and keeps its default enabled state.
    EXPECT_TRUE(separator->isEnabled());

    // A refresh applies the new state.
    window.table[4] = {u"", 0};
    UpdateMenuCommandStatusFromWindow(&menu, &window);
    EXPECT_TRUE(ruler->isEnabled());
    EXPECT_FALSE(ruler->isChecked());
    UpdateMenuCommandStatusFromWindow(nullptr, &window); // no menu: nothing
}

TEST(uilibCommandStatus, ToolbarButtonsFollowTheirRecords)
{
    const auto resource = ParseToolbarResource(kShippedToolbar);
    QWidget parent;
    CSATLToolbarWnd toolbar;
    toolbar.Create(&parent, QRect(0, 0, 400, 26), QStringLiteral("Tools"), 0, 0, 100);
    // Buttons only, with no bitmap: the status update needs just the command ids.
    toolbar.SetButtons(resource->commandIds.data(), int(resource->commandIds.size()));

    StatusWindow window;
    // Every id not in this table is expected to end up enabled and unchecked.
    window.table = {{32779, {u"", CommandDisabled}}, {250, {u"", CommandDisabled | CommandChecked}}};
    UpdateToolbarCommandStatusFromWindow(toolbar.Window(), &window);
    EXPECT_EQ(window.asked, resource->commandIds); // in button order, the separator included
    for (QAction* action : toolbar.Window()->actions()) {
        if (action->isSeparator())
            continue;
        const int id = CommandId(action);
        EXPECT_EQ(action->isEnabled(), id != 32779 && id != 250) << id;
        EXPECT_EQ(action->isChecked(), id == 250) << id;
    }
    // A null toolbar must be accepted without asking anything of the window.
    UpdateToolbarCommandStatusFromWindow(nullptr, &window);
}
