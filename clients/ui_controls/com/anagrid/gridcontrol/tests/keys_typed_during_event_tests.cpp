// Keys the user types while the client runs the event loop inside an event of the key before
// (a message box, DoEvents): each waits for the one before and runs in order, so the grid
// ends where the same keys typed with a quiet client leave it.
#include "hosted_grid_fixture.h"

#include <QKeyEvent>

namespace gridtest
{
namespace
{

struct TypedKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class KeysTypedDuringEvent : public HostedGrid
{
  public:
    void Reset()
    {
        ASSERT_EQ(control->ResizeGrid(20, 6, 1, 1, VARIANT_TRUE, qgse_SetAllNull), S_OK);
        control->put_WindowsEventMask(qgwem_MouseEvents | qgwem_KeyEvents);
        control->put_SelectMode(qgsm_MultiCell);
        control->put_GridWindowFlags(qgwf_Default | qgwf_HandleArrowKeys);
        control->SetScrolledRows(0);
        control->SetFocusedCell(2, 2);
        control->SetSelected(2, 2);
        Window().setFocus();
        QApplication::processEvents();
    }
    // Posts the keys as the system queues what the user types, then delivers them.
    void Type(const std::vector<TypedKey>& keys)
    {
        for (const TypedKey& k : keys) {
            QCoreApplication::postEvent(&Window(), new QKeyEvent(QEvent::KeyPress, k.key, k.modifiers));
            QCoreApplication::postEvent(&Window(), new QKeyEvent(QEvent::KeyRelease, k.key, k.modifiers));
        }
        QApplication::processEvents();
        QApplication::processEvents();
    }
    std::array<LONG, 6> Where()
    {
        std::array<LONG, 6> at{};
        control->GetFocusedCell(&at[0], &at[1]);
        control->get_SelectedRow(&at[2]);
        control->get_SelectedCol(&at[3]);
        control->get_NumSelectedRows(&at[4]);
        control->get_NumSelectedCols(&at[5]);
        return at;
    }
};

TEST_F(KeysTypedDuringEvent, EachKeyWaitsForTheOneBefore)
{
    const struct {
        const char* name;
        std::vector<TypedKey> keys;
    } sequences[] = {
        {"Down Down Right", {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Right, {}}}},
        {"Ctrl+End Up", {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Up, {}}}},
        {"Ctrl+Home Down", {{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_Down, {}}}},
        {"PageDown Up", {{Qt::Key_PageDown, {}}, {Qt::Key_Up, {}}}},
        {"Shift+Down Right", {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Right, {}}}},
        {"Right Shift+Ctrl+End",
         {{Qt::Key_Right, {}}, {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier}}},
    };
    const DISPID events[] = {EVENTID_QG_KEYDOWN, kEventKeyUp, EVENTID_QG_SELECT_NOTIFY,
                             EVENTID_QG_FOCUS_NOTIFY, EVENTID_QG_SCROLL_NOTIFY};
    int exercised = 0;
    for (const auto& sequence : sequences) {
        Reset();
        sink.OnAny([](DISPID, DISPPARAMS&) { return S_OK; });
        Type(sequence.keys);
        const auto quiet = Where();
        for (const DISPID id : events) {
            SCOPED_TRACE(std::string(sequence.name) + ", the event loop run in event " + std::to_string(id));
            Reset();
            // Watchdog: the client runs the event loop in the first such event only.
            int runs = 0;
            sink.OnAny([&runs, id](DISPID fired, DISPPARAMS&) {
                if (fired == id && ++runs == 1)
                    QApplication::processEvents();
                return S_OK;
            });
            Type(sequence.keys);
            sink.OnAny([](DISPID, DISPPARAMS&) { return S_OK; });
            if (runs == 0)
                continue;
            ++exercised;
            EXPECT_EQ(Where(), quiet) << "focus row, column, selection row, column, rows, columns";
        }
    }
    EXPECT_GE(exercised, 15) << "the events were not raised";
}

} // namespace
} // namespace gridtest
