// The control's small windows and texts: the record toolbar dialog, the field-content
// window, and the strings in English and from the Italian satellite.
#include "value_grid_doubles.h"
#include "valuegridcontrol/field_content_dialog.h"
#include "valuegridcontrol/record_toolbar.h"
#include "valuegridcontrol/value_grid_texts.h"

#include "ruzo_zedu/lib/res_module.h"
#include "uilib/command_status.h"
#include "uilib/control_id.h"
#include "uilib/message_window.h"
#include "uilib/popup_menu.h"

#include "com/library.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
using namespace valuegridcontrol;
using namespace valuegridtest;

// Strings come from Anagrid (and its satellite for the locale of LC_ALL).
class AnagridStrings : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Without the module no string can be loaded, so every test here stops at once if it is
        // missing; the "C" locale then makes English the starting point of each test.
        module_ = com::LoadModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
        use("C");
    }
    void TearDown() override
    {
        // The resource manager forgets its instances before release frees the satellite, so no
        // string is read from an unloaded library; LC_ALL is cleared last so later tests see the
        // usual locale.
        _res_util::ResourceManager().Init(nullptr, nullptr);
        release();
        unsetenv("LC_ALL");
    }
    // As the module does on its first lock: the satellite for the user's locale answers
    // the strings, else the module itself.
    void use(const char* locale)
    {
        // The environment is set first because FindResourceDllForUserDefault picks the satellite
        // from the user's locale; the manager is cleared before the old satellite is freed, then
        // given the new satellite, or the module itself when none matches.
        setenv("LC_ALL", locale, 1);
        _res_util::ResourceManager().Init(nullptr, nullptr);
        release();
        satellite_ = FindResourceDllForUserDefault(module_);
        _res_util::ResourceManager().Init(module_, satellite_ ? satellite_ : module_);
    }
    void release()
    {
        // Frees only a loaded satellite and nulls the handle, so TearDown after use, or two uses
        // in a row, never frees the same library twice.
        if (satellite_)
            FreeLibrary(satellite_);
        satellite_ = nullptr;
    }
    HINSTANCE module_ = nullptr;
    HINSTANCE satellite_ = nullptr;
};

// Takes the command messages sent to the control's window.
class CommandTarget : public QWidget, public uilib::MessageWindow
{
  public:
    // The wParam of each WM_COMMAND, in the order the control's window received them.
    std::vector<uintptr_t> commands;
    // Answers every command-status query: 250, the first-record button in the toolbar test, comes
    // back disabled and any other id enabled; every message returns 0.
    intptr_t HandleMessage(UINT message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == uilib::WM_COMMAND)
            commands.push_back(wParam);
        if (message == uilib::WM_UPDATECOMMANDSTATUS)
            reinterpret_cast<uilib::CommandStatus*>(lParam)->flags =
                wParam == 250 ? uilib::CommandDisabled : 0;
        return 0;
    }
};

QAction* ButtonOf(QToolBar* bar, int id)
{
    // Linear scan for the first action carrying that command id; null when no button has it.
    for (QAction* action : bar->actions())
        if (uilib::CommandId(action) == id)
            return action;
    return nullptr;
}

TEST_F(AnagridStrings, RecordCounterFormsInEnglishAndItalian)
{
    struct Case {
        const char* locale;
        LONG number, count;
        bool final;
        const char16_t* text;
        UINT tooltipId;
        const char16_t* tooltip;
    };
    // The counter ends in "+" while the count is not final: 3 of 120, not final, gives "Record:
    // 3/120+", while 250 of 250, final, gives "Record: 250/250". The Italian rows expect the same
    // counter text but Italian tooltips.
    const Case cases[] = {
        {"C", 3, 120, false, u"Record: 3/120+", 250, u"Goto the first record"},
        {"C", 250, 250, true, u"Record: 250/250", 32778, u"Copy To Clipboard"},
        {"C", 0, 0, false, u"Record: 0/0+", 533, u"The control is busy."},
        {"it_IT.UTF-8", 3, 120, false, u"Record: 3/120+", 250, u"Vai al primo record"},
        {"it_IT.UTF-8", 7, 9, true, u"Record: 7/9", 533, u"Il controllo è occupato."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        use(c.locale);
        // value_or(QString()) turns a missing string into an empty one, so a failed load fails the
        // comparison instead of throwing.
        EXPECT_EQ(RecordCounterText(c.number, c.count, c.final).value_or(QString()).toStdU16String(), c.text);
        EXPECT_EQ(LoadText(c.tooltipId).value_or(QString()).toStdU16String(), c.tooltip);
    }
    // Only the text after the newline becomes the tooltip, and a 100-character text is cut to 79
    // characters.
    EXPECT_EQ(TooltipText(QStringLiteral("Copy\nCopy To Clipboard")), QStringLiteral("Copy To Clipboard"));
    EXPECT_EQ(TooltipText(QString(100, QLatin1Char('x'))).size(), 79);
}

TEST_F(AnagridStrings, ItalianMenuOfTheSatellite)
{
    use("it_IT.UTF-8");
    uilib::CPopupMenu menu;
    menu.SetResourceInstance(_res_util::ResourceManager().GetResourceInstance(1024));
    ASSERT_TRUE(menu.Load(279, 0));
    // An Italian first item shows that the menu came from the satellite and not from the module.
    ASSERT_EQ(menu.SubMenu()->items.size(), 5u);
    EXPECT_EQ(menu.SubMenu()->items[0].text, QStringLiteral("&Copia"));
}

TEST_F(AnagridStrings, ToolbarDialogPutsItsToolbarLeftOfTheCounterAndSendsCommandsToTheControl)
{
    QWidget control;
    control.resize(800, 100);
    control.show();
    CommandTarget target;
    // The toolbar dialog's size is read before Create so the test can check how much Create widens
    // it.
    auto* bar = new CSAValueGridToolBar(&control, &target, module_);
    const QSize dialogSize = bar->size();
    EXPECT_EQ(bar->Counter()->text(), QStringLiteral("Record: 1/1+"));
    ASSERT_TRUE(bar->Create());
    bar->show();
    QToolBar* tools = bar->Toolbar();
    ASSERT_NE(tools, nullptr);
    // Create widens the dialog by exactly the toolbar's width.
    EXPECT_EQ(bar->width(), dialogSize.width() + tools->width()) << "the dialog grows by the toolbar";
    EXPECT_GE(bar->height(), tools->height());
    // QRect::right is left + width - 1, so the counter starts on the pixel just after the toolbar.
    EXPECT_EQ(bar->Counter()->x(), tools->geometry().right() + 1);
    EXPECT_EQ(bar->Counter()->geometry().right(), bar->width() - 1) << "the counter reaches the right edge";

    QAction* sync = ButtonOf(tools, 32781);
    ASSERT_NE(sync, nullptr);
    EXPECT_FALSE(sync->isVisible()) << "Go to the Selected Record is hidden when the toolbar is made";
    bar->ShowButton(32781, true);
    EXPECT_TRUE(sync->isVisible());

    QAction* first = ButtonOf(tools, 250);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toolTip(), QStringLiteral("Goto the first record"));
    // UpdateButtons asks the target for each button's state; CommandTarget disables 250 and leaves
    // 32778 enabled.
    bar->UpdateButtons();
    EXPECT_FALSE(first->isEnabled()) << "the control answers the command status";
    EXPECT_TRUE(ButtonOf(tools, 32778)->isEnabled());
    ButtonOf(tools, 32778)->trigger();
    // Triggering the button reaches the control's window as exactly one WM_COMMAND carrying its
    // id.
    EXPECT_EQ(target.commands, (std::vector<uintptr_t>{32778}));

    bar->resize(600, 40);
    EXPECT_EQ(bar->Counter()->geometry().right(), 599);
    // With a 24-pixel toolbar in the 40-pixel bar the toolbar would sit at y = 8.
    EXPECT_EQ(tools->y(), (40 - tools->height()) / 2) << "centred in the height";
    bar->SetRecordText(QStringLiteral("Record: 5/9"));
    bar->SetRecordText(std::nullopt);
    // SetRecordText with nullopt keeps the last text instead of clearing it.
    EXPECT_EQ(bar->Counter()->text(), QStringLiteral("Record: 5/9")) << "a missing text leaves it";
}

// Plays the user of the field-content window: looks, resizes, closes.
class LookingUser : public FieldContentRunner
{
  public:
    // Optional checks run while the dialog is shown, before the close button is clicked.
    std::function<void(CShowFieldValueDialog&)> look;
    // Stands in for the modal loop: it shows the dialog, runs the look, clicks Close and returns
    // the result, so DoModal gives the close button's id.
    int Run(CShowFieldValueDialog& dialog) override
    {
        dialog.show();
        if (look)
            look(dialog);
        dialog.CloseButton()->click();
        return dialog.result();
    }
};

TEST_F(AnagridStrings, FieldContentShowsTheWholeTextUnderTheFieldsNameAndGrowsTheEdit)
{
    // 3000 characters make the test fail if the edit truncates the text.
    const std::u16string longText(3000, u'w');
    CComVariant value{std::u16string_view(longText)};
    CShowFieldValueDialog dialog(nullptr, QStringLiteral("Remarks"), value);
    LookingUser user;
    user.look = [&](CShowFieldValueDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Remarks"));
        EXPECT_EQ(shown.Edit()->toPlainText().size(), 3000);
        EXPECT_TRUE(shown.Edit()->isReadOnly());
        const QRect edit = shown.Edit()->geometry();
        const QRect close = shown.CloseButton()->geometry();
        const QSize first = shown.size();
        // Growing the window by 100 by 50 must grow the edit by the same amount, keep the edit
        // anchored at its top-left and move Close by the same offset.
        shown.resize(first + QSize(100, 50));
        EXPECT_EQ(shown.Edit()->geometry().size(), edit.size() + QSize(100, 50));
        EXPECT_EQ(shown.Edit()->geometry().topLeft(), edit.topLeft());
        EXPECT_EQ(shown.CloseButton()->geometry(), close.translated(100, 50));
        EXPECT_EQ(shown.minimumSize(), first) << "never smaller than the first size";
    };
    // The runner is set for this DoModal only and cleared afterwards, so no later test reaches
    // this local user once it is gone.
    FieldContentRunner::Set(&user);
    EXPECT_EQ(dialog.DoModal(), kFieldContentCloseId);
    FieldContentRunner::Set(nullptr);
}

TEST_F(AnagridStrings, AValueWithoutTextLeavesTheEditEmptyUnderTheFieldsName)
{
    CComVariant value;
    // A VT_ERROR value has no text, so the edit must stay empty while the title still shows the
    // field's name.
    value.vt = VT_ERROR;
    value.scode = E_FAIL;
    CShowFieldValueDialog dialog(nullptr, QStringLiteral("Picture"), value);
    // InitDialog is called directly, without a modal run, to fill the title and the edit.
    dialog.InitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Picture"));
    EXPECT_TRUE(dialog.Edit()->toPlainText().isEmpty());
}

// The window's copy (Ctrl+C, the edit's own menu) gives the text as the cell holds it, every
// kind of line break, no-break space and zero-width no-break space as it is, whether the user
// selected all of it or a part that starts or ends next to one of them.
TEST_F(AnagridStrings, FieldContentCopiesTheTextAsItIs)
{
    // The text begins and ends with a zero-width no-break space and holds each kind of break: CR,
    // CRLF, LF, line separator and paragraph separator, plus a no-break space.
    const std::u16string text = u"\uFEFFone\rtwo\r\nthree\nfour\u2028five\u2029six\u00A0seven\uFEFF\r\n";
    CComVariant value{std::u16string_view(text)};
    CShowFieldValueDialog dialog(nullptr, QStringLiteral("Notes"), value);
    dialog.InitDialog();
    QPlainTextEdit& edit = *dialog.Edit();
    const QString given = QString::fromStdU16String(text);
    // Where each word starts in the edit, found by its own text.
    const auto positionOf = [&edit](const QString& word) {
        return int(edit.document()->find(word).selectionStart());
    };
    const struct {
        const char* what;
        std::function<void()> select;
        QString copied;
    } selections[] = {
        {"all of it", [&] { edit.selectAll(); }, given},
        {"from a carriage return on",
         [&] {
             QTextCursor cursor(edit.document());
             // "one" is three characters, so the selection starts on the bare carriage return and
             // runs up to "four", excluding it.
             cursor.setPosition(positionOf(QStringLiteral("one")) + 3);
             cursor.setPosition(positionOf(QStringLiteral("four")), QTextCursor::KeepAnchor);
             edit.setTextCursor(cursor);
         },
         QString::fromStdU16String(u"\rtwo\r\nthree\n")},
        {"the line and paragraph separators and the spaces",
         [&] {
             QTextCursor cursor(edit.document());
             // The selection starts right after "four", on the line separator, and ends after the
             // five letters of "seven".
             cursor.setPosition(positionOf(QStringLiteral("four")) + 4);
             cursor.setPosition(positionOf(QStringLiteral("seven")) + 5, QTextCursor::KeepAnchor);
             edit.setTextCursor(cursor);
         },
         QString::fromStdU16String(u"\u2028five\u2029six\u00A0seven")},
        {"one word", [&] { edit.setTextCursor(edit.document()->find(QStringLiteral("three"))); },
         QStringLiteral("three")},
    };
    for (const auto& selection : selections) {
        SCOPED_TRACE(selection.what);
        // Clearing the clipboard first keeps the previous selection's copy from passing this one.
        QApplication::clipboard()->clear();
        selection.select();
        edit.copy();
        EXPECT_EQ(QApplication::clipboard()->text().toStdU16String(), selection.copied.toStdU16String());
    }
}

} // namespace
