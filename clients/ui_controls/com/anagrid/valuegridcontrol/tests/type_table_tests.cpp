// The value-grid control's type tables against its contract: member names, dispatch ids and
// kinds, the events with the argument types they are raised with, and the enumerations.
#include "valuegridcontrol/value_grid_control_tables.h"

#include "com/tests/type_table_queries.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace valuegridcontrol;
using com::dispatch::InterfaceTable;

// Each row gives a member's name, its dispatch id and the set of kinds (Get, Put, PutRef, Call)
// the table must hold under that id; Font and BorderVisible carry the negative stock dispatch ids
// of OLE controls.
TEST(ValueGridControlTypeTables, MembersHaveTheContractsIdsAndKinds)
{
    struct Row {
        const char16_t* name;
        DISPID id;
        // A bit set built by or-ing the kind flags, so one row can demand several entries under
        // one id.
        unsigned kinds;
    };
    const Row rows[] = {
        {u"Font", -512, Get | Put | PutRef},
        {u"BorderVisible", -519, Get | Put},
        {u"ValueGrid", 1, Get | Put},
        {u"VisibleColumns", 2, Get | Put},
        {u"FieldDisplayNameType", 3, Get | Put},
        {u"Refresh", 10, Call},
        {u"CopyToClipboard", 11, Call},
        {u"CopyToExcel", 12, Call},
        {u"SelectAll", 13, Call},
        {u"ShowToolbar", 14, Get | Put},
        {u"ShowToolbarButton", 15, Call},
        {u"ShowContextMenu", 16, Get | Put},
        {u"CanZoomValue", 20, Get | Put},
        {u"GetCurrentSelection", 21, Call},
        {u"PutCurrentSelection", 22, Call},
        {u"EnableMouseEvents", 23, Get | Put},
        {u"EnableKeyEvents", 24, Get | Put},
    };
    // The interface id must be the contract's GUID; callers that dispatch through that GUID find
    // these members.
    EXPECT_EQ(valueGridControlTable.iid, com::Guid("{70CDBFFE-43A8-11D4-9E0D-00902741EE80}"));
    size_t entries = 0;
    for (const Row& row : rows) {
        // Every failure inside this iteration is labelled with the member's name, converted to
        // UTF-8 for gtest.
        SCOPED_TRACE(com::ToUtf8(row.name));
        EXPECT_EQ(IdOfName(valueGridControlTable, row.name), row.id);
        EXPECT_EQ(KindsOf(valueGridControlTable, row.id), row.kinds);
        // Each kind set in a row counts as one table entry, so Font's three kinds add 3 and
        // Refresh's Call adds 1.
        entries += std::popcount(row.kinds);
    }
    // Comparing the total with the sum over the rows catches any entry the contract lacks, which
    // the per-row lookups above cannot see.
    EXPECT_EQ(valueGridControlTable.members.size(), entries) << "no member beyond the contract's";
}

// Event ids 1 to 4 are the control's own; the mouse and key events use the negative stock ids of
// OLE controls (-605 to -607, -602 to -604).
TEST(ValueGridControlTypeTables, EventsCarryTheArgumentTypesTheyAreRaisedWith)
{
    // An argument flagged In and Out is passed by reference, so a handler can write a value back
    // into it.
    constexpr unsigned ByRef = com::dispatch::In | com::dispatch::Out;
    constexpr unsigned In = com::dispatch::In;
    struct Arg {
        VARTYPE type;
        unsigned flags;
    };
    struct Row {
        const char16_t* name;
        DISPID id;
        std::vector<Arg> args;
    };
    const Row rows[] = {
        {u"OnContextMenu", 1, {{VT_I4, In}, {VT_I4, In}, {VT_I4, In}, {VT_BOOL, ByRef}}},
        {u"OnSelectionChanged", 2, {}},
        {u"OnDoubleClicked", 3, {{VT_I4, In}}},
        {u"OnToolbarButtonClicked", 4, {{VT_I4, In}, {VT_BOOL, ByRef}}},
        {u"MouseDown", -605, {{VT_I2, In}, {VT_I2, In}, {VT_I4, In}, {VT_I4, In}}},
        {u"MouseMove", -606, {{VT_I2, In}, {VT_I2, In}, {VT_I4, In}, {VT_I4, In}}},
        {u"MouseUp", -607, {{VT_I2, In}, {VT_I2, In}, {VT_I4, In}, {VT_I4, In}}},
        {u"KeyDown", -602, {{VT_I2, ByRef}, {VT_I2, In}}},
        {u"KeyPress", -603, {{VT_I2, ByRef}}},
        {u"KeyUp", -604, {{VT_I2, ByRef}, {VT_I2, In}}},
    };
    EXPECT_EQ(valueGridControlEventsTable.iid, com::Guid("{70CDC001-43A8-11D4-9E0D-00902741EE80}"));
    // Equal counts, with every row found below, leave no event beyond those listed.
    EXPECT_EQ(valueGridControlEventsTable.members.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(com::ToUtf8(row.name));
        // ASSERT rather than EXPECT, so a missing name ends the test before find_if below could
        // return end() and be dereferenced.
        ASSERT_EQ(IdOfName(valueGridControlEventsTable, row.name), row.id);
        const auto& member = *std::find_if(valueGridControlEventsTable.members.begin(),
                                           valueGridControlEventsTable.members.end(),
                                           [&](const auto& m) { return m.id == row.id; });
        // Sizes must match before the indexed loop, or it could read past the end of one vector.
        ASSERT_EQ(member.params.size(), row.args.size());
        for (size_t i = 0; i < row.args.size(); ++i) {
            // The streamed index tells which argument of the event differs.
            EXPECT_EQ(member.params[i].type, row.args[i].type) << i;
            EXPECT_EQ(member.params[i].flags, row.args[i].flags) << i;
        }
    }
}

// All enumerations are compared at once as names mapped to constants mapped to values.
TEST(ValueGridControlTypeTables, EnumerationsAreThoseOfTheTypeLibrary)
{
    const std::map<std::u16string, std::map<std::u16string, LONG>> expected = {
        {u"QnValueGridToolbarButtonIDEnum",
         {{u"qnValueGridToolbar_Copy", 1},
          {u"qnValueGridToolbar_CopyToExcel", 2},
          {u"qnValueGridToolbar_SelectAll", 3},
          {u"qnValueGridToolbar_Refresh", 4},
          {u"qnValueGridToolbar_GotoFirstRecord", 5},
          {u"qnValueGridToolbar_GotoPreviousRecord", 6},
          {u"qnValueGridToolbar_GotoNextRecord", 7},
          {u"qnValueGridToolbar_GotoLastRecord", 8},
          {u"qnValueGridToolbar_Sync", 9}}},
        {u"QnValueGridControlContext",
         {{u"qnValueGridControlContextNone", 0},
          {u"qnValueGridControlContextOnHeaders", 1},
          {u"qnValueGridControlContextOnCells", 2},
          {u"qnValueGridControlContextOnOthers", 3}}},
        {u"DISPID_ISAValueGridControlEventsEnum",
         {{u"DISPID_ISAValueGridControlEvents_OnContextMenu", 1},
          {u"DISPID_ISAValueGridControlEvents_OnSelectionChanged", 2},
          {u"DISPID_ISAValueGridControlEvents_OnDoubleClicked", 3},
          {u"DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked", 4}}},
    };
    // The tables are rebuilt into the same nested map shape, so map ordering makes the order of
    // tables and constants irrelevant, while a missing or extra enumeration or constant shows up
    // as a difference.
    std::map<std::u16string, std::map<std::u16string, LONG>> actual;
    for (const gridcontrol::EnumTable& table : ValueGridControlEnumerations())
        for (const gridcontrol::EnumConstant& c : table.constants)
            actual[table.name][c.name] = c.value;
    EXPECT_EQ(actual, expected);
}

} // namespace
