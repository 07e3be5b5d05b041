// A copy whose records the client changes or closes while the copy reads them (the host ends
// the control's window, the client puts other visible columns or none) stops there and says so,
// wherever the client did it: inside a value the source reads, a row it lends, or the
// progress window's events. The clipboard stays as it was; the Copy command tells the user,
// unless no window is left to tell it over. Read on, the copy would hand out empty cells, or
// rows of another source, as the grid's.
#include "hosted_value_grid.h"
#include "valuegridcontrol/control_errors.h"
#include "valuegridcontrol/value_grid_texts.h"

#include <QTimer>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace valuegridtest
{
namespace
{

constexpr LONG kRecords = 3000;

enum class ClientActsIn { valueRead, rowLent, progressEvents };
enum class ClientAct { hostEndsWindow, otherColumns, noColumns };

class CopyStopped : public HostedValueGrid,
                    public ::testing::WithParamInterface<std::tuple<ClientActsIn, ClientAct, bool>>
{
  protected:
    void TearDown() override
    {
        source_.cell = FixtureCell;
        if (control_)
            control_->put_ValueGrid(nullptr);
        HostedValueGrid::TearDown();
    }
    void Do(ClientAct act)
    {
        switch (act) {
        case ClientAct::hostEndsWindow: {
            CComPtr<IOleInPlaceObject> inPlace;
            if (SUCCEEDED(control_->QueryInterface(IOleInPlaceObject::iid,
                                                   reinterpret_cast<void**>(inPlace.out()))))
                inPlace->InPlaceDeactivate();
            break;
        }
        case ClientAct::otherColumns: {
            CComPtr<IQZXField> units;
            whole_.fields->get_Item(2, &units);
            control_->put_VisibleColumns(MakeFields({units}));
            break;
        }
        case ClientAct::noColumns:
            control_->put_VisibleColumns(nullptr);
            break;
        }
    }

    LazySource whole_{kFixtureFields, kRecords, kRecords};
};

TEST_P(CopyStopped, TheCopyStopsAndSaysSo)
{
    const auto [where, act, byCommand] = GetParam();
    RowLendingSource lending(whole_);
    bool acted = false;
    const auto actOnce = [&, act = act] {
        if (!std::exchange(acted, true))
            Do(act);
    };
    whole_.cell = [&, where = where](LONG row, LONG column) {
        if (where == ClientActsIn::valueRead && row == kRecords / 2)
            actOnce();
        return FixtureCell(row, column);
    };
    lending.duringLend = [&, where = where](LONG row) {
        if (where == ClientActsIn::rowLent && row == kRecords / 2)
            actOnce();
    };
    ASSERT_EQ(control_->put_ValueGrid(where == ClientActsIn::rowLent ? static_cast<ISAValueGrid*>(&lending)
                                                                     : &whole_),
              S_OK);
    // Every column chosen, as the client that chooses fewer in the copy had them.
    ASSERT_EQ(control_->put_VisibleColumns(whole_.fields), S_OK);
    ASSERT_EQ(control_->SelectAll(), S_OK);
    QApplication::processEvents();
    QTimer progressEvents;
    if (where == ClientActsIn::progressEvents) {
        progressEvents.setSingleShot(true);
        QObject::connect(&progressEvents, &QTimer::timeout, actOnce);
        progressEvents.start(0);
    }
    QApplication::clipboard()->setText(QStringLiteral("before"));
    SetErrorInfo(0, nullptr);
    if (byCommand) {
        forms::testing::ScriptedMessageBoxes boxes;
        static_cast<CSAValueGridControl*>(control_.get())->RunCommand(32778); // Copy
        ASSERT_TRUE(acted) << "the copy read no record where the client acts";
        if (act == ClientAct::hostEndsWindow) {
            EXPECT_TRUE(boxes.Shown().empty()) << "a box over a window the host ended";
        } else {
            ASSERT_EQ(boxes.Shown().size(), 1u) << "the user is told";
            EXPECT_EQ(boxes.Shown().front().prompt, LoadText(IDS_COPY_STOPPED).value_or(QString()));
        }
    } else {
        const HRESULT hr = control_->CopyToClipboard(VARIANT_FALSE);
        ASSERT_TRUE(acted) << "the copy read no record where the client acts";
        EXPECT_EQ(hr, ControlErrorOf(IDS_COPY_STOPPED));
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << "stopped without a word";
        CComBSTR description;
        info->GetDescription(&description);
        EXPECT_EQ(QString::fromStdU16String(std::u16string(description.view())),
                  LoadText(IDS_COPY_STOPPED).value_or(QString()));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"))
        << "a partial copy on the clipboard";
    QApplication::processEvents();
    if (control_)
        control_->put_ValueGrid(nullptr);
}

std::string StoppedCaseName(const ::testing::TestParamInfo<std::tuple<ClientActsIn, ClientAct, bool>>& info)
{
    static const char* const wheres[] = {"InAValueRead", "InARowLent", "InTheProgressEvents"};
    static const char* const acts[] = {"HostEndsWindow", "OtherColumns", "NoColumns"};
    return std::string(acts[int(std::get<1>(info.param))]) + wheres[int(std::get<0>(info.param))] +
           (std::get<2>(info.param) ? "ByCommand" : "ByCall");
}

INSTANTIATE_TEST_SUITE_P(Everywhere, CopyStopped,
                         ::testing::Combine(::testing::Values(ClientActsIn::valueRead, ClientActsIn::rowLent,
                                                              ClientActsIn::progressEvents),
                                            ::testing::Values(ClientAct::hostEndsWindow,
                                                              ClientAct::otherColumns, ClientAct::noColumns),
                                            ::testing::Bool()),
                         StoppedCaseName);

} // namespace
} // namespace valuegridtest
