// The grid control's events as sinks receive them: the argument types of the event
// interface, by-reference answers passed from sink to sink and back to the control, and
// nothing while the container has frozen events.
#include "grid_test_control.h"
#include "gridcontrol/grid_control_tables.h"

#include "com/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
using namespace gridtest;

// The VARIANT types an event declares, VT_BYREF added for a by-reference argument.
std::vector<VARTYPE> DeclaredTypes(DISPID id)
{
    // Collects the parameter types of the event with this id from the event table in declared
    // order. Out parameters get VT_BYREF, as a sink sees them.
    std::vector<VARTYPE> types;
    for (const auto& member : quarzelGridEventsTable.members)
        if (member.id == id)
            for (const auto& p : member.params)
                types.push_back(VARTYPE(p.type | ((p.flags & com::dispatch::Out) ? VT_BYREF : 0)));
    return types;
}

TEST(GridEvents, EveryEventArrivesWithItsDeclaredTypes)
{
    auto control = NewControl();
    QuarzelGridEvents& events = Of(control).events;
    std::vector<std::pair<DISPID, std::vector<VARTYPE>>> heard;
    com::EventSink sink(DIID__QuarzelGridEvents);
    // Records each event's id and its argument types in EventArgument order, which is declared
    // order, so the list matches DeclaredTypes.
    sink.OnAny([&](DISPID id, DISPPARAMS& p) {
        std::vector<VARTYPE> types;
        for (UINT i = 0; i < p.cArgs; ++i)
            types.push_back(com::EventArgument(p, i).vt);
        heard.emplace_back(id, types);
        return S_OK;
    });
    ASSERT_EQ(sink.Advise(control), S_OK);

    // One way to raise each event, with sample arguments. The by-reference ones get a local to
    // write into.
    const std::vector<std::pair<DISPID, std::function<void()>>> raised = {
        {EVENTID_QG_REQUESTDEFERREDVALUE,
         [&] {
             VARIANT v{};
             events.RequestDeferredValue(1, 2, v);
         }},
        {EVENTID_QG_PAINTING_NOTIFY, [&] { events.PaintingNotify(true); }},
        {EVENTID_QG_DRAWCELL, [&] { events.DrawCell(1, 2, 7, 0, 0, 10, 10, qgdvo_Selected); }},
        {EVENTID_QG_CELL_NOTIFY, [&] { events.CellNotify(1, 2, qgcn_LButtonDblClk); }},
        {EVENTID_QG_SELECT_NOTIFY, [&] { events.SelectNotify(1, 2, 3, 4, true); }},
        {EVENTID_QG_FOCUS_NOTIFY, [&] { events.FocusNotify(1, 2, false); }},
        {EVENTID_QG_SCROLL_NOTIFY, [&] { events.ScrollNotify(1, 100, 5); }},
        {EVENTID_QG_CELL_DIMENSION_CHANGE, [&] { events.CellDimensionChanged(-1, 2, 80); }},
        {kEventMouseDown, [&] { events.MouseDown(1, 0, 10, 20); }},
        {kEventMouseMove, [&] { events.MouseMove(5, 1, 10, 20); }},
        {kEventMouseUp, [&] { events.MouseUp(2, 2, 10, 20); }},
        {kEventKeyPress, [&] { events.KeyPress('a'); }},
        {kEventKeyUp, [&] { events.KeyUp(37, 4); }},
        {EVENTID_QG_KEYDOWN,
         [&] {
             bool overridden = false;
             events.KeyDown(37, 0, overridden);
         }},
    };
    // The count must equal the table's members, so an event added to the interface without a case
    // here fails.
    EXPECT_EQ(raised.size(), quarzelGridEventsTable.members.size()) << "every event of the interface";
    for (const auto& [id, raise] : raised) {
        heard.clear();
        raise();
        // Each raise must reach the sink exactly once, with its own id and declared types.
        ASSERT_EQ(heard.size(), 1u) << id;
        EXPECT_EQ(heard[0].first, id);
        EXPECT_EQ(heard[0].second, DeclaredTypes(id)) << id;
    }
    sink.Unadvise();
}

TEST(GridEvents, AnswersByReferenceGoFromSinkToSinkAndBack)
{
    auto control = NewControl();
    QuarzelGridEvents& events = Of(control).events;
    // The first sink answers; the second records what it was handed.
    VARIANT_BOOL secondSaw = 0;
    SHORT keySeen = 0;
    com::EventSink first(DIID__QuarzelGridEvents), second(DIID__QuarzelGridEvents);
    // Each handler writes its event's by-reference answer. DrawCell passes eight values first, so
    // the answer is argument 8. CellNotify's is argument 3, and KeyDown's is argument 2.
    first.On(EVENTID_QG_DRAWCELL,
             [](DISPPARAMS& p) { return *com::EventArgument(p, 8).pboolVal = VARIANT_TRUE, S_OK; });
    first.On(EVENTID_QG_CELL_NOTIFY,
             [](DISPPARAMS& p) { return *com::EventArgument(p, 3).pboolVal = VARIANT_TRUE, S_OK; });
    first.On(EVENTID_QG_KEYDOWN,
             [](DISPPARAMS& p) { return *com::EventArgument(p, 2).pboolVal = VARIANT_TRUE, S_OK; });
    // KeyUp's key code goes by reference. The first sink sets it to 0, and the second sink reads
    // it afterwards.
    first.On(kEventKeyUp, [](DISPPARAMS& p) { return *com::EventArgument(p, 0).piVal = 0, S_OK; });
    first.On(EVENTID_QG_REQUESTDEFERREDVALUE, [](DISPPARAMS& p) {
        VARIANT& value = *com::EventArgument(p, 2).pvarVal;
        value.vt = VT_I4;
        // Argument 0 is the row and 1 the column. The call with 3 and 4 gives 3 * 100 + 4 = 304.
        value.lVal = com::EventArgument(p, 0).intVal * 100 + com::EventArgument(p, 1).intVal;
        return S_OK;
    });
    second.On(EVENTID_QG_KEYDOWN,
              [&](DISPPARAMS& p) { return secondSaw = *com::EventArgument(p, 2).pboolVal, S_OK; });
    second.On(kEventKeyUp, [&](DISPPARAMS& p) { return keySeen = *com::EventArgument(p, 0).piVal, S_OK; });
    // The first sink is advised before the second. The checks on secondSaw and keySeen depend on
    // that order.
    ASSERT_EQ(first.Advise(control), S_OK);
    ASSERT_EQ(second.Advise(control), S_OK);

    // The raise returns true because a sink answered through the by-reference flag.
    EXPECT_TRUE(events.DrawCell(0, 0, 1, 0, 0, 5, 5, qgdvo_Normal));
    EXPECT_TRUE(events.CellNotify(0, 0, qgcn_LButtonDown));
    bool overridden = false;
    events.KeyDown(38, 0, overridden);
    EXPECT_TRUE(overridden);
    EXPECT_EQ(secondSaw, VARIANT_TRUE) << "the second sink sees the first one's answer";
    events.KeyUp(38, 0);
    // The second sink sees 0, not 38, because both sinks share one copy of the code.
    EXPECT_EQ(keySeen, 0) << "sinks share the copy of the key code";
    VARIANT value{};
    events.RequestDeferredValue(3, 4, value);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 304);

    // A container that froze events hears none.
    CComPtr<IOleControl> ole;
    ASSERT_EQ(control->QueryInterface(IOleControl::iid, ole.out()), S_OK);
    ole->FreezeEvents(TRUE);
    // While events are frozen, no sink answers, so CellNotify returns false. Events are thawed
    // before the sinks unadvise.
    EXPECT_FALSE(events.CellNotify(0, 0, qgcn_LButtonDown));
    ole->FreezeEvents(FALSE);
    first.Unadvise();
    second.Unadvise();
}

} // namespace
