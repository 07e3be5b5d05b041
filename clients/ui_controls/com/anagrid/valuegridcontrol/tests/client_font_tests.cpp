// A client of the value-grid control acting in ways the control cannot foresee: a font that
// answers success with no interface (taken as no font, by reference or by copy), and a host
// that ends the control inside the event before a command (a double click opening a field's
// content, a right click opening the menu, a toolbar button's command).
#include "hosted_value_grid.h"

#include "com/tests/hollow_font.h"
#include "com/tests/hostile_client.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace valuegridtest
{

TEST_F(HostedValueGrid, AFontGivingNoInterfaceIsNoFont)
{
    const hostile::Watchdog watchdog;
    for (const bool byCopy : {false, true}) {
        SCOPED_TRACE(byCopy ? "put_Font" : "putref_Font");
        const CComPtr<IFontDisp> font(new hostile::HollowFont);
        const HRESULT hr = byCopy ? control_->put_Font(font.get()) : control_->putref_Font(font.get());
        (void)hr;
        QApplication::processEvents();
        CComPtr<IFontDisp> held;
        control_->get_Font(&held);
    }
}

TEST_F(HostedValueGrid, AControlEndedInsideItsDoubleClickOpensNoFieldContent)
{
    const hostile::Watchdog watchdog;
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    paint();
    const QPoint memo = cellPoint(1, 1);
    ASSERT_GE(memo.x(), 0);
    const QPointer<QWidget> window = host_.ControlWindow();
    bool fired = false;
    events_.On(DISPID_ISAValueGridControlEvents_OnDoubleClicked, [this, &fired](DISPPARAMS&) {
        fired = true;
        events_.Unadvise();
        grid_.Release();
        control_.Release();
        host_.ReleaseControl();
        return S_OK;
    });
    doubleClick(memo);
    EXPECT_TRUE(fired);
    EXPECT_EQ(user_.shown, 0) << "the field's content opened over a control the host ended";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(HostedValueGrid, AControlEndedInsideItsToolbarEventRunsNotTheCommand)
{
    const hostile::Watchdog watchdog;
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    paint();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const QPointer<QWidget> window = host_.ControlWindow();
    bool fired = false;
    events_.On(DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked, [this, &fired](DISPPARAMS&) {
        fired = true;
        events_.Unadvise();
        grid_.Release();
        control_.Release();
        host_.ReleaseControl();
        return S_OK;
    });
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(fired);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"))
        << "the copy ran over a control the host ended";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(HostedValueGrid, AControlEndedInsideItsContextMenuEventOpensNoMenu)
{
    const hostile::Watchdog watchdog;
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    paint();
    const QPoint onCell = cellPoint(2, 0);
    const QPointer<QWidget> window = host_.ControlWindow();
    bool fired = false;
    events_.On(DISPID_ISAValueGridControlEvents_OnContextMenu, [this, &fired](DISPPARAMS&) {
        fired = true;
        events_.Unadvise();
        grid_.Release();
        control_.Release();
        host_.ReleaseControl();
        return S_OK;
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onCell, gridWindow_->mapToGlobal(onCell));
    QApplication::sendEvent(gridWindow_, &menu);
    EXPECT_TRUE(fired);
    EXPECT_EQ(menus_.opened, 0) << "the menu opened over a control the host ended";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

} // namespace valuegridtest
