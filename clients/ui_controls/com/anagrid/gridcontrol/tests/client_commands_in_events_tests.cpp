// The grid control against a client that answers every event it raises with commands of its
// own: emptying or reshaping the grid, deleting every row, removing columns, setting or
// dropping its value model, moving the focus and the selection, fitting sizes. Whatever a
// command was doing when it raised the event, it goes on over the grid as the client left it
// or stops; it never touches a cell, row or column it held before (run under the address
// sanitizer, every fault there ends the test). The client's choices come from a seeded
// generator: every run makes the same ones.
#include "hosted_grid_fixture.h"

#include "scripted_value_model.h"

#include <functional>
#include <random>

namespace
{
using namespace gridtest;

constexpr LONG kToTheEnd = 2147483647;

class ClientCommandsInEvents : public HostedGrid
{
  public:
    void SetUp() override
    {
        HostedGrid::SetUp();
        ASSERT_EQ(control->put_CustomDrawEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->put_CellNotifyEnable(VARIANT_TRUE), S_OK);
        ASSERT_EQ(control->put_WindowsEventMask(qgwem_MouseEvents | qgwem_KeyEvents), S_OK);
        ASSERT_EQ(control->put_SelectMode(qgsm_MultiCell), S_OK);
        model.answer = [this](LONG row, LONG col, VARIANT* value) {
            Answer(row, col, *value);
            return S_OK;
        };
        client.OnAny([this](DISPID id, DISPPARAMS& params) {
            if (id == EVENTID_QG_REQUESTDEFERREDVALUE)
                Answer(com::EventArgument(params, 0).intVal, com::EventArgument(params, 1).intVal,
                       *com::EventArgument(params, 2).pvarVal);
            else
                MaybeCommand();
            return S_OK;
        });
        ASSERT_EQ(client.Advise(control), S_OK);
    }
    void TearDown() override
    {
        client.Unadvise();
        control->put_GridValueModel(nullptr);
        HostedGrid::TearDown();
    }

    // A value (or none), and maybe a command after it, from inside the same event.
    void Answer(LONG row, LONG col, VARIANT& value)
    {
        if (Pick(3) != 0) {
            value.vt = VT_I4;
            value.lVal = row * 100 + col;
        }
        MaybeCommand();
    }
    // One client command in three events; commands raise events too, up to a depth.
    void MaybeCommand()
    {
        if (depth_ >= 2 || budget_ <= 0 || Pick(3) != 0)
            return;
        ++depth_;
        --budget_;
        Command();
        --depth_;
    }
    void Command()
    {
        const VARIANT missing{};
        const LONG rows = Pick(8), cols = Pick(5);
        switch (Pick(16)) {
        case 0:
            control->ResizeGrid(0, 0, 0, 0, VARIANT_FALSE, qgse_SetNone);
            break;
        case 1:
            control->ResizeGrid(rows, cols, Pick(2), Pick(2), Pick(2) ? VARIANT_TRUE : VARIANT_FALSE,
                                QGResizeSideEffect(Pick(5)));
            break;
        case 2:
            control->DeleteRows(0, kToTheEnd);
            break;
        case 3:
            control->DeleteRows(Pick(30), Pick(30));
            break;
        case 4:
            control->DeleteCols(Pick(6), Pick(6));
            break;
        case 5:
            control->InsertRows(Pick(30), Pick(4), CComVariant(bool(Pick(2))));
            break;
        case 6:
            control->InsertCols(Pick(6), Pick(3), CComVariant(bool(Pick(2))));
            break;
        case 7:
            control->put_GridValueModel(Pick(2) ? &model : nullptr);
            break;
        case 8:
            control->SetCellValue(Pick(30), Pick(6), CComVariant(L"a longer text than the cell"));
            break;
        case 9:
            control->SetSelectedEx(Pick(30), Pick(6), Pick(5), Pick(3));
            break;
        case 10:
            control->SetFocusedCell(Pick(30), Pick(6));
            break;
        case 11:
            control->EnsureVisibility(Pick(30), Pick(6));
            break;
        case 12:
            control->SetScrolledRows(Pick(30));
            break;
        case 13:
            control->RecalcHeights(0, kToTheEnd, missing);
            break;
        case 14:
            control->RecalcWidths(0, kToTheEnd, missing, missing);
            break;
        default:
            control->InsertRows(kToTheEnd, Pick(40), CComVariant(true));
            break;
        }
    }
    LONG Pick(int n) { return LONG(std::uniform_int_distribution<int>(0, n - 1)(random_)); }

    // A deferred grid again, the client's choices seeded.
    void Round(unsigned seed)
    {
        depth_ = 0;
        budget_ = 0;
        control->put_GridValueModel(nullptr);
        ASSERT_EQ(control->ResizeGrid(100, 6, 1, 1, VARIANT_TRUE, qgse_SetAllDeferred), S_OK);
        Paint();
        random_.seed(seed);
        budget_ = 40;
    }
    // What the grid shows of itself still agrees with its cells.
    void ExpectConsistent(const char* command, unsigned seed)
    {
        LONG rows = -1, cols = -1;
        ASSERT_EQ(control->get_Rows(&rows), S_OK);
        ASSERT_EQ(control->get_Cols(&cols), S_OK);
        EXPECT_EQ(rows, Impl().Grid().RowCount()) << command << " seed " << seed;
        EXPECT_EQ(cols, Impl().Grid().ColCount()) << command << " seed " << seed;
        budget_ = 0; // the reads below are the test's, not the client's
        for (LONG r = 0; r < rows; r += 7)
            for (LONG c = 0; c < cols; ++c) {
                CComVariant value;
                EXPECT_EQ(control->GetCellValue(r, c, &value), S_OK) << command << " seed " << seed;
            }
    }

    ScriptedValueModel model;
    com::EventSink client{DIID__QuarzelGridEvents};

  private:
    std::mt19937 random_;
    int depth_ = 0;
    int budget_ = 0;
};

TEST_F(ClientCommandsInEvents, EveryCommandHoldsWhateverTheClientDoesInItsEvents)
{
    const VARIANT missing{};
    const CComVariant ask(true);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"paint", [&] { Paint(); }},
        {"RecalcHeights", [&] { control->RecalcHeights(0, kToTheEnd, ask); }},
        {"RecalcWidths", [&] { control->RecalcWidths(0, kToTheEnd, missing, missing); }},
        {"RecalcWidths of one column", [&] { control->RecalcWidths(3, 1, missing, missing); }},
        {"EnsureVisibility and its repaint",
         [&] {
             control->EnsureVisibility(90, 5);
             Paint();
         }},
        {"GetCellValue",
         [&] {
             CComVariant value;
             control->GetCellValue(50, 2, &value);
         }},
        {"Invalidate 2 and its repaint",
         [&] {
             control->Invalidate(qgia_SetDeferred);
             Paint();
         }},
        {"SetSelectedEx", [&] { control->SetSelectedEx(2, 1, 40, 4); }},
        {"SetFocusedCell", [&] { control->SetFocusedCell(60, 4); }},
        {"SetScrolledRows and its repaint",
         [&] {
             control->SetScrolledRows(50);
             Paint();
         }},
        {"InsertRows deferred and a repaint",
         [&] {
             control->InsertRows(3, 20, CComVariant(true));
             Paint();
         }},
        {"a click, Ctrl+End and Down",
         [&] {
             QTest::mouseClick(&Window(), Qt::LeftButton, {}, W(CellCentre(2, 2)));
             QTest::keyClick(&Window(), Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(&Window(), Qt::Key_Down);
             QApplication::processEvents();
         }},
        {"the value model's answers",
         [&] {
             control->put_GridValueModel(&model);
             Paint();
             control->RecalcHeights(0, kToTheEnd, ask);
         }},
    };
    for (const auto& [name, run] : commands)
        for (unsigned seed = 1; seed <= 8; ++seed) {
            Round(seed);
            run();
            QApplication::processEvents();
            ExpectConsistent(name, seed);
        }
}

} // namespace
