// Deferred cells asking the value model, or without one the event sinks, for their values.
#include "grid_test_control.h"
#include "gridcontrol/deferred_values.h"
#include "scripted_value_model.h"

#include "com/events.h"
#include "com/safearray.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace gridtest;
using gridengine::CCellData;

// Each case gives a fresh model one answer for cell row 2, column 3, and checks two things. The
// first is whether ResolveDeferredCell reports an answer. The second is the type the cell then
// holds. The two can differ: VT_I8 and an I4 array count as answered yet leave the cell
// kCellDeferred. VT_EMPTY counts as no answer. A value set alongside E_FAIL is still taken.
TEST(DeferredValues, TheModelAnswersElseTheSinks)
{
    auto control = NewControl();
    QuarzelGridEvents& events = Of(control).events;
    struct Case {
        const char* what;
        std::function<HRESULT(LONG, LONG, VARIANT*)> answer;
        LONG columnFormat;
        bool resolved;
        char stored;
    } cases[] = {
        {"a number", [](LONG r, LONG c, VARIANT* v) { return v->vt = VT_I4, v->lVal = r * 10 + c, S_OK; }, 0,
         true, gridengine::kCellInt},
        {"no value yet", [](LONG, LONG, VARIANT*) { return S_OK; }, 0, false, gridengine::kCellDeferred},
        {"a date in a time column",
         [](LONG, LONG, VARIANT* v) { return v->vt = VT_DATE, v->date = 0.25, S_OK; }, qgcfo_TimeOnly, true,
         gridengine::kCellTime},
        {"text, freed after storing",
         [](LONG, LONG, VARIANT* v) { return v->vt = VT_BSTR, v->bstrVal = SysAllocString(u"north"), S_OK; },
         0, true, gridengine::kCellString},
        {"a failure with a value: the value counts",
         [](LONG, LONG, VARIANT* v) { return v->vt = VT_BOOL, v->boolVal = VARIANT_TRUE, E_FAIL; }, 0, true,
         gridengine::kCellBool},
        {"a type no cell holds", [](LONG, LONG, VARIANT* v) { return v->vt = VT_I8, v->llVal = 1, S_OK; }, 0,
         true, gridengine::kCellDeferred},
        {"an array no cell holds, freed all the same",
         [](LONG, LONG, VARIANT* v) {
             return v->vt = VT_ARRAY | VT_I4, v->parray = SafeArrayCreateVector(VT_I4, 0, 4), S_OK;
         },
         0, true, gridengine::kCellDeferred},
    };
    const uilib::CallOut call(nullptr, nullptr);
    for (const Case& c : cases) {
        // A new model per case, so no answer from an earlier case carries over.
        ScriptedValueModel model;
        model.answer = c.answer;
        CCellData cell;
        // Each case starts from a deferred cell, so a type other than kCellDeferred can only come
        // from the answer.
        cell.SetDeferred();
        // For "a number", the model answers 2 * 10 + 3 = 23 as VT_I4, and the cell becomes
        // kCellInt. The time column format turns the VT_DATE 0.25 into kCellTime rather than a
        // date.
        EXPECT_EQ(ResolveDeferredCell(call, &model, events, 2, 3, c.columnFormat, cell), c.resolved)
            << c.what;
        EXPECT_EQ(cell.Type(), c.stored) << c.what;
    }
    // Without a model and before any sink is advised, nothing answers, so the result is false.
    EXPECT_EQ(ResolveDeferredCell(call, nullptr, events, 2, 3, 0, *std::make_unique<CCellData>()), false)
        << "no model and no sink";

    com::EventSink sink(DIID__QuarzelGridEvents);
    // Argument 2 is the by-reference value, after row and column; the sink writes its answer
    // there.
    sink.On(EVENTID_QG_REQUESTDEFERREDVALUE, [](DISPPARAMS& p) {
        VARIANT& value = *com::EventArgument(p, 2).pvarVal;
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(u"from a sink");
        return S_OK;
    });
    ASSERT_EQ(sink.Advise(control), S_OK);
    CCellData cell;
    cell.SetDeferred();
    // With no model, the advised sink is asked, and its text becomes the cell's own string.
    EXPECT_TRUE(ResolveDeferredCell(call, nullptr, events, 0, 0, 0, cell));
    EXPECT_EQ(std::u16string_view(cell.OwnString()), u"from a sink");
    ScriptedValueModel silent;
    silent.answer = [](LONG, LONG, VARIANT*) { return S_OK; };
    cell.SetDeferred();
    // A model that leaves the value empty still stops the call there: the sink that would answer
    // is not asked, so the cell stays unresolved.
    EXPECT_FALSE(ResolveDeferredCell(call, &silent, events, 0, 0, 0, cell))
        << "a model is asked instead of the sinks";
    sink.Unadvise();
}

} // namespace
