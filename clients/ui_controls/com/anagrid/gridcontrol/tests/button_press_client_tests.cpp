// A cell button pressed and released by the user while the client, inside an event the press
// raises (the button's own notification, a paint of the pressed look), changes the button's cell,
// lets the control go or sends more input. The press ends over what the client left; under
// the address sanitizer any touch of what went ends the test, and the user's next click
// still selects the cell it hits.
#include "hosted_grid_fixture.h"

#include "uilib/gdi/device.h"

#include <QImage>
#include <QPointer>

#include <functional>

namespace gridtest
{
namespace
{

class ButtonPressClient;
struct ClientAction {
    const char* name;
    std::function<void(ButtonPressClient&)> run;
};
struct Round {
    const char* event;
    DISPID id;
    LONG notification; // for the cell notification: the one that triggers; else -1
    ClientAction action;
};

uilib::HBITMAP Bitmap(QColor colour)
{
    QImage image(QSize(12, 10), QImage::Format_RGB32);
    image.fill(colour);
    return uilib::CreateBitmapFromImage(image);
}

class ButtonPressClient : public HostedGrid, public ::testing::WithParamInterface<Round>
{
  public:
    void SetUp() override
    {
        HostedGrid::SetUp();
        for (const auto& [key, colour] :
             {std::pair{up, QColor(Qt::blue)}, std::pair{down, QColor(Qt::red)}}) {
            const uilib::HBITMAP bitmap = Bitmap(colour);
            ASSERT_EQ(control->RegisterBitmap(LONG(bitmap), key), S_OK);
            uilib::DeleteObject(bitmap);
        }
        ASSERT_EQ(control->SetCellButton(3, 2, up, down, Long(qgbf_AlignLeft)), S_OK);
        control->put_CellNotifyEnable(VARIANT_TRUE);
        control->put_CustomDrawEnable(VARIANT_TRUE);
        control->put_WindowsEventMask(qgwem_MouseEvents | qgwem_KeyEvents);
        control->put_SelectMode(qgsm_Cell);
        window = &Window();
        Paint();
        const uilib::RECT cell = Impl().Grid().GetCellRect(3, 2, false, 0, 0);
        button = W(uilib::POINT{cell.left + 4, (cell.top + cell.bottom) / 2});
        away = W(CellCentre(8, 4));
        target = W(CellCentre(6, 1));
    }
    void TearDown() override
    {
        acting = false;
        HostedGrid::TearDown();
    }

    CComBSTR up{u"up"}, down{u"down"};
    QPointer<QWidget> window;
    QPoint button, away, target;
    bool acting = false;
};

TEST_P(ButtonPressClient, ThePressEndsOverWhatTheClientLeft)
{
    const Round round = GetParam();
    bool done = false;
    int calls = 0;
    acting = true;
    sink.OnAny([&](DISPID fired, DISPPARAMS& params) {
        // Watchdog: the client acts once, and stops answering after many calls.
        if (++calls > 5000 || done || !acting || fired != round.id)
            return S_OK;
        if (round.notification >= 0 && com::EventArgument(params, 2).lVal != round.notification)
            return S_OK;
        done = true;
        round.action.run(*this);
        return S_OK;
    });
    // Press on the button, leave it, come back and release over it.
    if (window)
        QTest::mousePress(window, Qt::LeftButton, {}, button);
    if (window)
        QTest::mouseMove(window, away);
    if (window)
        QTest::mouseMove(window, button);
    if (window)
        QTest::mouseRelease(window, Qt::LeftButton, {}, button);
    QApplication::processEvents();
    acting = false;
    EXPECT_TRUE(done) << "the event was not raised";
    EXPECT_LE(calls, 5000) << "the events did not settle";

    // The user goes on: a click selects the cell it hits.
    if (!window || !control || !window->isVisible())
        return;
    LONG rows = 0, columns = 0;
    control->get_Rows(&rows);
    control->get_Cols(&columns);
    if (rows <= 6 || columns <= 1)
        return;
    QTest::mouseClick(window, Qt::LeftButton, {}, target);
    QApplication::processEvents();
    LONG row = -1, column = -1;
    control->get_SelectedRow(&row);
    control->get_SelectedCol(&column);
    EXPECT_EQ(row, 6) << "the click after the press was lost";
    EXPECT_EQ(column, 1);
}

const ClientAction kActions[] = {
    {"ButtonRowDeleted", [](ButtonPressClient& t) { t.control->DeleteRows(3, 1); }},
    {"CutToNothing",
     [](ButtonPressClient& t) { t.control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone); }},
    {"ButtonReplaced", [](ButtonPressClient& t) { t.control->SetCellButton(3, 2, t.down, t.up, Long(1)); }},
    {"ButtonCellGivenAValue", [](ButtonPressClient& t) { t.control->SetCellValue(3, 2, Long(7)); }},
    {"BitmapsDeregistered",
     [](ButtonPressClient& t) {
         t.control->DeregisterBitmap(t.up);
         t.control->DeregisterBitmap(t.down);
     }},
    {"WindowReleasedByHost", [](ButtonPressClient& t) { t.host->ReleaseControl(); }},
    {"ControlLetGo",
     [](ButtonPressClient& t) {
         t.sink.Unadvise();
         t.host->ReleaseControl();
         t.control.Release();
     }},
    {"HostDeleted", [](ButtonPressClient& t) { t.host.reset(); }},
    {"ReleaseSentAtOnce",
     [](ButtonPressClient& t) {
         if (t.window)
             QTest::mouseRelease(t.window, Qt::LeftButton, {}, t.button);
     }},
    {"EventLoopRun", [](ButtonPressClient&) { QApplication::processEvents(); }},
    {"Nothing", [](ButtonPressClient&) {}},
};

std::vector<Round> Rounds()
{
    const struct {
        const char* name;
        DISPID id;
        LONG notification;
    } events[] = {
        {"ButtonDown", EVENTID_QG_CELL_NOTIFY, qgcn_BtnLButtonDown},
        {"ButtonClick", EVENTID_QG_CELL_NOTIFY, qgcn_BtnLClick},
        {"DrawCell", EVENTID_QG_DRAWCELL, -1},
        {"PaintingNotify", EVENTID_QG_PAINTING_NOTIFY, -1},
    };
    std::vector<Round> rounds;
    for (const auto& e : events)
        for (const ClientAction& action : kActions)
            rounds.push_back(Round{e.name, e.id, e.notification, action});
    return rounds;
}

INSTANTIATE_TEST_SUITE_P(InEvents, ButtonPressClient, ::testing::ValuesIn(Rounds()),
                         [](const ::testing::TestParamInfo<Round>& info) {
                             return std::string(info.param.event) + "_" + info.param.action.name;
                         });

} // namespace
} // namespace gridtest
