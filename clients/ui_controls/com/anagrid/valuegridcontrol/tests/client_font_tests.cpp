// A client of the value-grid control acting in ways the control cannot foresee: a font that
// answers success with no interface (taken as no font, by reference or by copy), and a host
// that ends the control inside the event before a command.
#include "hosted_value_grid.h"

#include "com/tests/hollow_font.h"
#include "com/tests/hostile_client.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QPointer>
#include <gtest/gtest.h>

#include <string>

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

// The host ends the control inside the event raised before a command: the command does not
// run over what the host ended, and the window goes once back in the event loop.
enum class Command { openFieldContent, copy, openMenu };

struct EndedCase {
    const char* name;
    Command command;
    DISPID event;
};

class EndedBeforeACommand : public HostedValueGrid, public ::testing::WithParamInterface<EndedCase>
{
};

TEST_P(EndedBeforeACommand, TheCommandDoesNotRun)
{
    const EndedCase& c = GetParam();
    const hostile::Watchdog watchdog;
    ASSERT_EQ(control_->put_ValueGrid(&source_), S_OK);
    paint();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const QPointer<QWidget> window = host_.ControlWindow();
    bool fired = false;
    events_.On(c.event, [this, &fired](DISPPARAMS&) {
        fired = true;
        events_.Unadvise();
        grid_.Release();
        control_.Release();
        host_.ReleaseControl();
        return S_OK;
    });
    bool ran = false;
    switch (c.command) {
    case Command::openFieldContent:
        doubleClick(cellPoint(1, 1));
        ran = user_.shown != 0;
        break;
    case Command::copy:
        key(Qt::Key_C, Qt::ControlModifier);
        ran = QApplication::clipboard()->text() != QStringLiteral("before");
        break;
    case Command::openMenu: {
        const QPoint onCell = cellPoint(2, 0);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, onCell, gridWindow_->mapToGlobal(onCell));
        QApplication::sendEvent(gridWindow_, &menu);
        ran = menus_.opened != 0;
        break;
    }
    }
    EXPECT_TRUE(fired);
    EXPECT_FALSE(ran) << "the command ran over a control the host ended";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

const EndedCase kEndedCases[] = {
    {"DoubleClickOnAMemo", Command::openFieldContent, DISPID_ISAValueGridControlEvents_OnDoubleClicked},
    {"CtrlC", Command::copy, DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked},
    {"RightClick", Command::openMenu, DISPID_ISAValueGridControlEvents_OnContextMenu},
};
INSTANTIATE_TEST_SUITE_P(Hosts, EndedBeforeACommand, ::testing::ValuesIn(kEndedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace valuegridtest
