// The value-grid control hosted as a container hosts it, over the real grid control of
// Anagrid, with a lazy source of 250 records of text, memo, number, date and currency.
#pragma once

#include "test_module.h"
#include "value_grid_doubles.h"
#include "valuegridcontrol/field_content_dialog.h"
#include "valuegridcontrol/value_grid_control.h"

#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"

#include "forms/testing.h"
#include "ruzo_zedu/lib/res_module.h"
#include "uilib/control/control_host.h"
#include "uilib/message_window.h"
#include "uilib/popup_menu.h"

#include "com/error_info.h"
#include "com/events.h"
#include "com/runtime.h"
#include "com/stream.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace valuegridtest
{
using namespace valuegridcontrol;

inline constexpr char16_t kMemo[] =
    u"A memo long enough to need its own window: the whole text of the field, "
    u"line after line, more than a cell shows.";

// The fixture table: text, memo, number, date, currency, and NULLs here and there.
inline const std::vector<FieldColumn> kFixtureFields = {{u"Name", qzFieldValueTypeStringField},
                                                        {u"Notes", qzFieldValueTypePersistentMemoField},
                                                        {u"Units", qzFieldValueTypeInt32sField},
                                                        {u"Installed", qzFieldValueTypeDateField},
                                                        {u"Price", qzFieldValueTypeCurrencyField}};

// Each cell depends only on its row and column, so every read of a cell gives the same value. Rows
// with row % 7 == 3 (3, 10, 17, …) are NULL in every column but Name. Row 9, for example, gives
// "Unit 10", Units 27, date 45009 and a currency int64 of 123450.
inline CComVariant FixtureCell(LONG row, LONG column)
{
    CComVariant value;
    // Column 0 is left out of the NULL rule, so every row keeps its name.
    if (row % 7 == 3 && column > 0) {
        value.vt = VT_NULL;
        return value;
    }
    switch (column) {
    case 0:
        // Names count from 1 while rows count from 0: row 0 is "Unit 1".
        return CComVariant(std::u16string_view(u"Unit " + com::ToUtf16(std::to_string(row + 1))));
    case 1:
        return CComVariant(kMemo);
    case 2:
        return CComVariant(LONG(row * 3));
    case 3:
        value.vt = VT_DATE;
        // A DATE counts days, so each row's date is one day after the row before it.
        value.date = 45000 + row;
        return value;
    default:
        value.vt = VT_CY;
        // A CY's int64 is the amount times 10000, so row 0 holds 1.2345 and row 9 holds 12.345.
        value.cyVal.int64 = (row + 1) * 12345;
        return value;
    }
}

// Plays the user of the field-content window and notes what it showed.
class FieldContentUser : public FieldContentRunner
{
  public:
    int shown = 0;
    QString caption, text;
    QSize editGrowth, closeMove;
    // Measures the dialog before and after growing it by 100 by 50. editGrowth is how much the
    // edit's size changed and closeMove how far the close button moved. It then closes the dialog
    // through its button and returns the dialog's result.
    int Run(CShowFieldValueDialog& dialog) override
    {
        ++shown;
        dialog.show();
        caption = dialog.windowTitle();
        text = dialog.Edit()->toPlainText();
        const QRect edit = dialog.Edit()->geometry();
        const QRect close = dialog.CloseButton()->geometry();
        dialog.resize(dialog.size() + QSize(100, 50));
        editGrowth = dialog.Edit()->geometry().size() - edit.size();
        closeMove = QSize(dialog.CloseButton()->x() - close.x(), dialog.CloseButton()->y() - close.y());
        dialog.CloseButton()->click();
        return dialog.result();
    }
};

// Chooses nothing from a context menu, noting that it opened.
class MenuWatcher : public uilib::PopupMenuRunner
{
  public:
    int opened = 0;
    // Returns no action, so nothing in the menu runs; each call only adds one to opened.
    QAction* Exec(QMenu&, const QPoint&) override { return ++opened, nullptr; }
};

class HostedValueGrid : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        // The registry comes first, then COM, then the module. Each ASSERT ends SetUp at the first
        // failure, leaving the later members at their defaults.
        FreshRegistry::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        module_ = LoadRegisteredModule(ANAGRID_MODULE);
        ASSERT_NE(module_, nullptr);
        UseModuleResources(module_);
        _res_util::ResourceManager().Init(nullptr, nullptr);
        _res_util::ResourceManager().Init(module_, module_);
        // Both doubles are installed before the control exists, so any field-content window or
        // menu it opens goes through them.
        FieldContentRunner::Set(&user_);
        uilib::PopupMenuRunner::Set(&menus_);
        // Tests may replace cell; RefusedCopy's TearDown sets it back to FixtureCell.
        source_.cell = FixtureCell;

        host_.resize(900, 500);
        host_.show();
        CComPtr<IUnknown> made;
        ASSERT_EQ(CreateValueGridControl(nullptr, IUnknown::iid, made.out()), S_OK);
        ASSERT_EQ(host_.AttachControl(made), S_OK);
        control_ = host_.Control<ISAValueGridControl>();
        ASSERT_TRUE(control_);
        QWidget* window = host_.ControlWindow();
        ASSERT_NE(window, nullptr);
        gridHost_ = window->findChild<uilib::ControlHost*>(QStringLiteral("gridHost"));
        ASSERT_NE(gridHost_, nullptr);
        grid_ = gridHost_->Control<IQuarzelGridControl>();
        ASSERT_TRUE(grid_) << "the grid control is hosted";
        counter_ = window->findChild<QLabel*>(QStringLiteral("recordCounter"));
        ASSERT_NE(counter_, nullptr);
        // Keeps the last MessageWidget in findChildren order, not the first.
        for (auto* widget : gridHost_->findChildren<uilib::MessageWidget*>())
            gridWindow_ = widget;
        ASSERT_NE(gridWindow_, nullptr);
        events_.On(DISPID_ISAValueGridControlEvents_OnDoubleClicked, [this](DISPPARAMS& p) {
            // Records argument 0 of each double-click event as a long, in arrival order.
            doubleClicks_.push_back(com::EventArgument(p, 0).lVal);
            return S_OK;
        });
        events_.On(DISPID_ISAValueGridControlEvents_OnContextMenu, [this](DISPPARAMS& p) {
            // Records argument 2 of each context-menu event.
            contexts_.push_back(com::EventArgument(p, 2).lVal);
            return S_OK;
        });
        events_.On(DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked, [this](DISPPARAMS& p) {
            // When overrideButtons_ is set, every toolbar click has VARIANT_TRUE written through
            // argument 1's bool pointer.
            if (overrideButtons_)
                *com::EventArgument(p, 1).pboolVal = VARIANT_TRUE;
            return S_OK;
        });
        // The handlers are registered before Advise, so no event arrives without one.
        ASSERT_EQ(events_.Advise(control_), S_OK);
    }
    void TearDown() override
    {
        // Runs roughly in the reverse order of SetUp. The interface pointers are released before
        // the host lets go of the control, and posted events run before the runners are cleared
        // and COM is uninitialized.
        events_.Unadvise();
        grid_.Release();
        control_.Release();
        host_.ReleaseControl();
        QApplication::processEvents();
        FieldContentRunner::Set(nullptr);
        uilib::PopupMenuRunner::Set(nullptr);
        _res_util::ResourceManager().Init(nullptr, nullptr);
        CoUninitialize();
        FreshRegistry::TearDown();
    }

    // The count stays 0 if get_Rows does not write it.
    LONG rows()
    {
        LONG count = 0;
        grid_->get_Rows(&count);
        return count;
    }
    // The row stays -1 if get_SelectedRow does not write it.
    LONG selectedRow()
    {
        LONG row = -1;
        grid_->get_SelectedRow(&row);
        return row;
    }
    // Paints the control on the screen, which pulls the values of the cells in view.
    void paint()
    {
        // The first paint waits for the window to be on the screen.
        for (int i = 0; i < 100 && !(host_.windowHandle() && host_.windowHandle()->isExposed()); ++i)
            QApplication::processEvents();
        // Repainting makes the grid pull the values of the visible cells from the source.
        host_.repaint();
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        // Press and release are sent synchronously to the grid window, as the window system would
        // deliver them.
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(gridWindow_, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(gridWindow_, &release);
        QApplication::processEvents(); // the shortcut's command is posted
    }
    // The middle of a cell in the grid window, found through the grid's own hit tests.
    QPoint cellPoint(LONG row, LONG col)
    {
        // Scans pixels from the top until FindRow reports the row, and from the left until FindCol
        // reports the column. Each coordinate is 4 past the first matching pixel, so a row
        // starting at y 40 gives y 44. A row or column that is never found leaves its coordinate
        // at -1.
        int y = -1, x = -1;
        for (int at = 0; at < gridWindow_->height() && y < 0; ++at) {
            LONG found = -1;
            grid_->FindRow(at, &found);
            if (found == row)
                y = at + 4;
        }
        for (int at = 0; at < gridWindow_->width() && x < 0; ++at) {
            LONG found = -1;
            grid_->FindCol(at, &found);
            if (found == col)
                x = at + 4;
        }
        return QPoint(x, y);
    }
    // Stops where a client let the control go in one of the clicks' events.
    void doubleClick(QPoint at)
    {
        const QPointF local(at), global(gridWindow_->mapToGlobal(at));
        // Sends Qt's order for a double click. Release events carry no buttons held; the others
        // carry the left button.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // gridWindow_ is checked before each event, so sending stops once it has become null.
            if (!gridWindow_)
                return;
            QMouseEvent event(type, local, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(gridWindow_, &event);
        }
    }

    HINSTANCE module_ = nullptr;
    uilib::ControlHost host_;
    CComPtr<ISAValueGridControl> control_;
    CComPtr<IQuarzelGridControl> grid_;
    uilib::ControlHost* gridHost_ = nullptr;
    QWidget* gridWindow_ = nullptr;
    QLabel* counter_ = nullptr;
    // A lazy source of 250 records over the fixture columns, reading each cell through cell.
    LazySource source_{kFixtureFields, 250, 100};
    FieldContentUser user_;
    MenuWatcher menus_;
    com::EventSink events_{DIID__ISAValueGridControlEvents};
    // The double-click and context-menu arguments, in the order the events arrived.
    std::vector<LONG> doubleClicks_, contexts_;
    // False by default, so toolbar clicks go through unchanged unless a test sets it.
    bool overrideButtons_ = false;
};

} // namespace valuegridtest
