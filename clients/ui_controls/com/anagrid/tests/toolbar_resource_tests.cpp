// The value-grid toolbar as the library ships it: toolbar resource 508 and its image strip,
// loaded from the module's own resources.
#include "com/library.h"
#include "uilib/command_status.h"
#include "uilib/gdi/device.h"
#include "uilib/message_window.h"
#include "uilib/toolbar_window.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

using namespace uilib;

namespace
{

// Child, visible, transparent, flat, tooltips, no divider, adjustable, no resize.
constexpr DWORD kValueGridToolbarStyle = 0x50008964;

QColor SystemColour(int index)
{
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

class ShippedToolbar : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        module_ = com::LoadModule(ANAGRID_MODULE);
        ASSERT_TRUE(module_);
        toolbar_.SetResourceInstance(module_);
        toolbar_.Create(&parent_, QRect(0, 0, 300, 30), QStringLiteral("Records"), kValueGridToolbarStyle, 0,
                        508);
    }

    HINSTANCE module_ = nullptr;
    QWidget parent_;
    CSATLToolbarWnd toolbar_;
};

} // namespace

TEST_F(ShippedToolbar, ButtonsSeparatorSizesAndSystemColouredImages)
{
    ASSERT_TRUE(toolbar_.LoadToolBar(508));
    parent_.show();
    std::vector<int> ids;
    int separators = 0;
    for (QAction* action : toolbar_.Window()->actions()) {
        QWidget* widget = toolbar_.Window()->widgetForAction(action);
        if (action->isSeparator()) {
            ++separators;
            EXPECT_EQ(widget->width(), 6); // flat style
            continue;
        }
        ids.push_back(CommandId(action));
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_EQ(widget->size(), QSize(24, 22));
    }
    EXPECT_EQ(ids, (std::vector<int>{32778, 32779, 32791, 32780, 32781, 250, 251, 252, 254}));
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(toolbar_.ImageSize(), QSize(16, 15));

    // The strip's light grey, black and white now are the button face, text and highlight.
    const QImage strip = BitmapImage(toolbar_.Bitmap());
    ASSERT_EQ(strip.size(), QSize(9 * 16, 15));
    EXPECT_EQ(strip.pixelColor(0, 0), SystemColour(COLOR_BTNFACE));
    EXPECT_EQ(strip.pixelColor(1, 1), SystemColour(COLOR_BTNTEXT));      // outline of the copy image
    EXPECT_EQ(strip.pixelColor(2, 2), SystemColour(COLOR_BTNHIGHLIGHT)); // its paper
}

TEST_F(ShippedToolbar, MissingResourceAndButtonFaceBackground)
{
    EXPECT_FALSE(toolbar_.LoadToolBar(509));
    EXPECT_FALSE(toolbar_.LoadBitmap(509));

    toolbar_.SetButtonFaceBackground(true);
    ASSERT_TRUE(toolbar_.LoadToolBar(508));
    const QImage strip = BitmapImage(toolbar_.Bitmap());
    EXPECT_EQ(strip.pixelColor(0, 0), SystemColour(COLOR_BTNFACE));
    EXPECT_EQ(strip.pixelColor(1, 1), QColor(Qt::black)); // only the background changes
    EXPECT_EQ(strip.pixelColor(2, 2), QColor(Qt::white));
}

namespace
{

// A grid window at its first record: moving back and going to the selection are off.
class GridWindow : public QWidget, public MessageWindow
{
  public:
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message != WM_UPDATECOMMANDSTATUS)
            return 0;
        const UINT id = UINT(wParam);
        reinterpret_cast<CommandStatus*>(lParam)->flags =
            id == 250 || id == 251 || id == 32781 ? CommandDisabled : 0;
        return 1;
    }
};

} // namespace

// A picture of the toolbar over a grid, for looking at it. Runs only when
// TESMOCAD_SCREENSHOTS names a folder (on a real display, e.g. under xvfb-run with the xcb
// platform); otherwise skipped.
TEST_F(ShippedToolbar, Screenshot)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);

    GridWindow window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CSATLToolbarWnd toolbar;
    toolbar.SetResourceInstance(module_);
    toolbar.Create(&window, QRect(), QStringLiteral("Records"), kValueGridToolbarStyle, 0, 508);
    ASSERT_TRUE(toolbar.LoadToolBar(508));
    layout->addWidget(toolbar.Window());
    auto* grid = new QTableWidget(4, 3, &window);
    const char* rows[][3] = {{"1", "Sala riunioni", "12.5"},
                             {"2", "Ufficio 1", "8.0"},
                             {"3", "Ufficio 2", "8.0"},
                             {"4", "Archivio", "5.5"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            grid->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
    grid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Room"), QStringLiteral("kW")});
    layout->addWidget(grid);
    UpdateToolbarCommandStatusFromWindow(toolbar.Window(), &window);
    window.resize(360, 200);
    window.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/anagrid_toolbar.png")));
    EXPECT_TRUE(toolbar.Window()
                    ->grab()
                    .scaled(toolbar.Window()->size() * 3)
                    .save(folder + QStringLiteral("/anagrid_toolbar_x3.png")));
}
