// The value-grid control's context menu from Anagrid's resources: loading by position,
// a scripted choice sent to the owner window, and menu descriptions that are not well formed.
#include "uilib/message_window.h"
#include "uilib/popup_menu.h"

#include "com/library.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <string_view>
#include <utility>
#include <vector>

namespace
{

// Records every message with its wParam in arrival order and answers 0, so the tests can check
// which command states were queried and which command arrived last.
class OwnerWindow final : public QWidget, public uilib::MessageWindow
{
  public:
    std::vector<std::pair<UINT, uintptr_t>> messages;
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t) override
    {
        messages.emplace_back(message, wParam);
        return 0;
    }
};

// Picks the action of `command` (0: none) and remembers what was shown where.
class ScriptedMenu final : public uilib::PopupMenuRunner
{
  public:
    // Set installs this runner for the object's lifetime and the destructor removes it again, so
    // at most one script should be alive at a time.
    explicit ScriptedMenu(UINT command) : command_(command) { Set(this); }
    ~ScriptedMenu() override { Set(nullptr); }
    // Rebuilds texts on each call, so they describe the last menu shown, with separators as "-".
    // The returned action is the last non-separator whose data equals command_, or nullptr if
    // there is none.
    QAction* Exec(QMenu& menu, const QPoint& at) override
    {
        shownAt.push_back(at);
        texts.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isSeparator() && action->data().toUInt() == command_)
                chosen = action;
        }
        return chosen;
    }
    std::vector<QPoint> shownAt;
    QStringList texts;

  private:
    UINT command_;
};

// Views the characters as unsigned bytes without copying, so the view lasts only as long as the
// text; here that is a literal.
std::span<const unsigned char> Bytes(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

} // namespace

TEST(popupMenu, ValueGridMenuSendsTheChosenCommandToItsOwner)
{
    HINSTANCE module = com::LoadModule(ANAGRID_MODULE);
    ASSERT_NE(module, nullptr);
    uilib::CPopupMenu menu;
    menu.SetResourceInstance(module);
    OwnerWindow owner;

    {
        // The inner block destroys this script before the second one is made, since each one
        // registers itself on construction.
        ScriptedMenu script(0);
        // With nothing loaded, Track still reports true and never reaches the runner.
        EXPECT_TRUE(menu.Track(&owner, 5, 5)) << "nothing loaded";
        EXPECT_TRUE(script.shownAt.empty());
    }
    // Resource 279 holds a single popup, so position 1 is refused, and 9999 names no menu.
    EXPECT_FALSE(menu.Load(279, 1)) << "the menu has one popup";
    EXPECT_FALSE(menu.Load(9999, 0));
    ASSERT_TRUE(menu.Load(279, 0));

    ScriptedMenu script(32779);
    EXPECT_TRUE(menu.Track(&owner, 120, 80));
    EXPECT_EQ(script.shownAt, std::vector{QPoint(120, 80)});
    EXPECT_EQ(script.texts, (QStringList{"&Copy", "Copy To &Excel", "-", "&Select All", "&Refresh"}));
    // As the menu opens the owner is asked each command's state; the choice comes last.
    ASSERT_FALSE(owner.messages.empty());
    EXPECT_EQ(owner.messages.back(), (std::pair<UINT, uintptr_t>{uilib::WM_COMMAND, 32779}));
    std::vector<uintptr_t> asked;
    for (const auto& [message, id] : owner.messages)
        if (message == uilib::WM_UPDATECOMMANDSTATUS)
            asked.push_back(id);
    // Sorted, because only which ids were queried is checked, not their order.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<uintptr_t>{32778, 32779, 32780, 32791}));
    // Exactly one message beyond the status queries: the final WM_COMMAND.
    EXPECT_EQ(owner.messages.size(), asked.size() + 1);

    menu.Destroy();
    EXPECT_EQ(menu.SubMenu(), nullptr);
    // After Destroy, Track again reports true without showing anything, so shownAt keeps its one
    // entry.
    EXPECT_TRUE(menu.Track(&owner, 1, 1));
    EXPECT_EQ(script.shownAt.size(), 1u);
}

TEST(popupMenu, DescriptionsThatAreNotWellFormedGiveNoMenu)
{
    // Each text is paired with whether it parses. A popup item outside a popup, an unclosed popup,
    // id 0, a non-numeric id, unquoted text, a nested popup and an unknown keyword are all
    // refused, while two popups or a comment alone are accepted.
    const std::pair<const char*, bool> cases[] = {
        {"POPUP \"A\"\nITEM 1 \"x\"\nEND\nPOPUP \"B\"\nEND\n", true},
        {"# only a comment\n", true},
        {"ITEM 1 \"outside\"\n", false},
        {"POPUP \"A\"\nITEM 1 \"x\"\n", false},
        {"POPUP \"A\"\nITEM 0 \"no id\"\nEND\n", false},
        {"POPUP \"A\"\nITEM x \"bad id\"\nEND\n", false},
        {"POPUP \"A\"\nITEM 1 unquoted\nEND\n", false},
        {"POPUP \"A\"\nPOPUP \"nested\"\nEND\nEND\n", false},
        {"MENUITEM 1 \"x\"\n", false},
    };
    for (const auto& [text, wellFormed] : cases)
        EXPECT_EQ(uilib::ParseMenuResource(Bytes(text)).has_value(), wellFormed) << text;

    // Escaped quotes in an item's text are unescaped, and SEPARATOR becomes an item with id 0.
    const auto popups =
        uilib::ParseMenuResource(Bytes("POPUP \"A\"\nITEM 7 \"say \\\"hi\\\"\"\nSEPARATOR\nEND\n"));
    ASSERT_TRUE(popups);
    ASSERT_EQ(popups->size(), 1u);
    EXPECT_EQ((*popups)[0].items.size(), 2u);
    EXPECT_EQ((*popups)[0].items[0].text, QStringLiteral("say \"hi\""));
    EXPECT_EQ((*popups)[0].items[1].id, 0u);
}

// A picture of the value-grid context menu, for looking at it. Runs only when
// TESMOCAD_SCREENSHOTS names a folder (on a real display, e.g. under xvfb-run with the xcb
// platform); otherwise skipped.
TEST(popupMenu, Screenshot)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);

    // Shows the menu without waiting for a choice and keeps its picture.
    class Photographer final : public uilib::PopupMenuRunner
    {
      public:
        explicit Photographer(QString file) : file_(std::move(file)) { Set(this); }
        ~Photographer() override { Set(nullptr); }
        QAction* Exec(QMenu& menu, const QPoint& at) override
        {
            // popup does not wait for a choice the way exec would; the event rounds let the menu
            // paint before grab takes its picture.
            menu.popup(at);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            saved = menu.grab().save(file_);
            menu.close();
            // Returning nullptr means no command is chosen, so the owner gets no WM_COMMAND.
            return nullptr;
        }
        bool saved = false;

      private:
        QString file_;
    } photographer(folder + QStringLiteral("/valuegrid_context_menu.png"));

    HINSTANCE module = com::LoadModule(ANAGRID_MODULE);
    ASSERT_NE(module, nullptr);
    uilib::CPopupMenu menu;
    menu.SetResourceInstance(module);
    ASSERT_TRUE(menu.Load(279, 0));
    OwnerWindow owner;
    owner.resize(300, 200);
    owner.show();
    EXPECT_TRUE(menu.Track(&owner, 100, 100));
    EXPECT_TRUE(photographer.saved);
}
