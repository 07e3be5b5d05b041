// The grid control's type tables against the contract: member names, dispatch ids and kinds
// of every interface, the events with the argument types they are raised with, and the
// exported enumerations with the dispatch-id constants.
#include "gridcontrol/grid_control_tables.h"

#include "com/tests/type_table_queries.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace gridcontrol;
using com::dispatch::InterfaceTable;

// One expected member of an interface table: its name, its id, the accessor kinds it must have as
// Get, Put and Call bits, and the exported constant that must equal its id.
struct MemberRow {
    const char16_t* name;
    DISPID id;
    unsigned kinds;
    const char16_t* constant; // the exported DISPIDQGGrid constant, or none
};

// Merges the constants of each exported enumeration with this name into a name-to-value map; with
// no match the map is empty, and a name seen twice keeps its last value.
std::map<std::u16string, LONG> ExportedConstants(const char16_t* enumeration)
{
    std::map<std::u16string, LONG> constants;
    for (const EnumTable& table : GridEnumerations())
        if (std::u16string(table.name) == enumeration)
            for (const EnumConstant& c : table.constants)
                constants[c.name] = c.value;
    return constants;
}

void ExpectMembers(const InterfaceTable& table, const std::vector<MemberRow>& rows)
{
    // The dispatch-id constants are read once for all of the table's rows.
    const auto constants = ExportedConstants(u"DISPIDQGGrid");
    size_t entries = 0;
    for (const MemberRow& row : rows) {
        // Every failure below is tagged with the member's name, turned into UTF-8 for gtest's
        // output.
        SCOPED_TRACE(com::ToUtf8(row.name));
        EXPECT_EQ(IdOfName(table, row.name), row.id);
        EXPECT_EQ(KindsOf(table, row.id), row.kinds);
        // The table keeps one entry per accessor kind, so each set bit counts once: "Rows" with
        // Get | Put adds 2, "ResizeGrid" with Call adds 1.
        entries += (row.kinds & Get ? 1 : 0) + (row.kinds & Put ? 1 : 0) + (row.kinds & Call ? 1 : 0);
        // Rows with nullptr, the ZZZ placeholders and GetGridValue, have no exported constant to
        // match.
        if (row.constant) {
            const auto found = constants.find(row.constant);
            // A missing constant returns from ExpectMembers, skipping the rest of the rows and the
            // size check for this table.
            ASSERT_NE(found, constants.end()) << com::ToUtf8(row.constant);
            EXPECT_EQ(found->second, row.id);
        }
    }
    // With every row's kinds already found, a larger table means an accessor or member the
    // contract does not list.
    EXPECT_EQ(table.members.size(), entries) << "no member beyond the contract's";
}

// The control interface has 47 rows: 46 members that each name a DISPIDQGGrid constant, and the
// ZZZDummy call at 9999 that names none.
TEST(GridTypeTables, ControlMembersHaveTheContractsIdsAndKinds)
{
    // The interface id must equal this GUID, or clients bound to the contract's interface find no
    // match.
    EXPECT_EQ(quarzelGridControlTable.iid, com::Guid("{8A198B05-6D4B-11D2-A0E2-00A0C9E71419}"));
    // Options is the one property with Put alone; SelectedRow, SelectedCol, NumSelectedRows,
    // NumSelectedCols and VisibleRowCount have Get alone.
    ExpectMembers(quarzelGridControlTable,
                  {{u"Options", 112, Put, u"DISPID_QG_OPTIONS"},
                   {u"GridWindowFlags", 100, Get | Put, u"DISPID_QG_GRID_WINDOW_FLAGS"},
                   {u"WindowsEventMask", 111, Get | Put, u"DISPID_QG_WINDOWS_EVENT_MASK"},
                   {u"Rows", 101, Get | Put, u"DISPID_QG_ROWS"},
                   {u"Cols", 102, Get | Put, u"DISPID_QG_COLS"},
                   {u"FixedRows", 103, Get | Put, u"DISPID_QG_FIXED_ROWS"},
                   {u"FixedCols", 104, Get | Put, u"DISPID_QG_FIXED_COLS"},
                   {u"SelectMode", 105, Get | Put, u"DISPID_QG_SELECT_MODE"},
                   {u"FocusMode", 106, Get | Put, u"DISPID_QG_FOCUS_MODE"},
                   {u"SelectedRow", 107, Get, u"DISPID_QG_SELECTED_ROW"},
                   {u"SelectedCol", 108, Get, u"DISPID_QG_SELECTED_COL"},
                   {u"NumSelectedRows", 109, Get, u"DISPID_QG_NUM_SELECTED_ROWS"},
                   {u"NumSelectedCols", 110, Get, u"DISPID_QG_NUM_SELECTED_COLS"},
                   {u"CustomDrawEnable", 200, Get | Put, u"DISPID_QG_CUSTOM_DRAW_ENABLE"},
                   {u"CellNotifyEnable", 201, Get | Put, u"DISPID_QG_CELL_NOTIFY_ENABLE"},
                   {u"ResizeGrid", 508, Call, u"DISPID_QG_RESIZE_GRID"},
                   {u"InsertRows", 504, Call, u"DISPID_QG_INSERT_ROWS"},
                   {u"InsertCols", 505, Call, u"DISPID_QG_INSERT_COLS"},
                   {u"DeleteRows", 506, Call, u"DISPID_QG_DELETE_ROWS"},
                   {u"DeleteCols", 507, Call, u"DISPID_QG_DELETE_COLS"},
                   {u"SetCellValue", 500, Call, u"DISPID_QG_SET_CELL_VALUE"},
                   {u"GetCellValue", 501, Call, u"DISPID_QG_GET_CELL_VALUE"},
                   {u"SetCellPicture", 511, Call, u"DISPID_QG_SET_CELL_PICTURE"},
                   {u"SetCellButton", 512, Call, u"DISPID_QG_SET_CELL_BUTTON"},
                   {u"RecalcHeights", 513, Call, u"DISPID_QG_RECALC_HEIGHTS"},
                   {u"RecalcWidths", 514, Call, u"DISPID_QG_RECALC_WIDTHS"},
                   {u"Invalidate", 502, Call, u"DISPID_QG_INVALIDATE"},
                   {u"InvalidateBlock", 503, Call, u"DISPID_QG_INVALIDATE_BLOCK"},
                   {u"SetSelected", 515, Call, u"DISPID_QG_SET_SELECTED"},
                   {u"SetSelectedEx", 519, Call, u"DISPID_QG_SET_SELECTEDEX"},
                   {u"GetFocusedCell", 517, Call, u"DISPID_QG_GET_FOCUSED_CELL"},
                   {u"SetFocusedCell", 518, Call, u"DISPID_QG_SET_FOCUSED_CELL"},
                   {u"EnsureVisibility", 516, Call, u"DISPID_QG_ENSURE_VISIBILITY"},
                   {u"SetScrolledRows", 520, Call, u"DISPID_QG_SET_SCROLLED_ROWS"},
                   {u"SetScrolledCols", 521, Call, u"DISPID_QG_SET_SCROLLED_COLS"},
                   {u"FindRow", 601, Call, u"DISPID_QG_FIND_ROW"},
                   {u"FindCol", 600, Call, u"DISPID_QG_FIND_COL"},
                   {u"GetCellFormat", 509, Call, u"DISPID_QG_GET_CELL_FORMAT"},
                   {u"SetCellBlockFormat", 510, Call, u"DISPID_QG_SET_CELL_BLOCK_FORMAT"},
                   {u"RegisterBitmap", 700, Call, u"DISPID_QG_REGISTER_BITMAP"},
                   {u"DeregisterBitmap", 701, Call, u"DISPID_QG_DEREGISTER_BITMAP"},
                   {u"RemapBitmapColor", 702, Call, u"DISPID_QG_REMAP_BITMAP_COLOR"},
                   {u"GridValueModel", 113, Get | Put, u"DISPID_QG_GRID_VALUE_MODEL"},
                   {u"ColWidth", 114, Get | Put, u"DISPID_QG_COLUMN_WIDTH"},
                   {u"VisibleRowCount", 115, Get, u"DISPID_QG_VISIBLE_ROW_COUNT"},
                   {u"ColFormat", 116, Get | Put, u"DISPID_QG_COLUMN_FORMAT"},
                   {u"ZZZDummy", 9999, Call, nullptr}});
}

// The font and format descriptors and the value model are checked the same way: properties from
// 100, methods from 200, and the placeholder at 9999 where there is one.
TEST(GridTypeTables, DescriptorAndModelMembersHaveTheContractsIds)
{
    EXPECT_EQ(fontDescTable.iid, com::Guid("{8E1AB056-752C-11D2-89D2-98FA4F000000}"));
    // Four read-write properties, Duplicate and the placeholder make 4 * 2 + 1 + 1 = 10 table
    // entries.
    ExpectMembers(fontDescTable, {{u"Name", 100, Get | Put, u"DISPID_QGFTD_NAME"},
                                  {u"Size", 101, Get | Put, u"DISPID_QGFTD_SIZE"},
                                  {u"Italic", 102, Get | Put, u"DISPID_QGFTD_ITALIC"},
                                  {u"Bold", 103, Get | Put, u"DIPSID_QGFTD_BOLD"},
                                  {u"Duplicate", 200, Call, u"DISPID_QGFTD_DUPLICATE"},
                                  {u"ZZZ", 9999, Call, nullptr}});
    EXPECT_EQ(formatDescTable.iid, com::Guid("{E9FF3959-72C6-11D2-A0E5-00A0C9E71419}"));
    // Six read-write properties, three methods and the placeholder make 6 * 2 + 3 + 1 = 16 table
    // entries.
    ExpectMembers(formatDescTable,
                  {{u"BackgroundColor", 100, Get | Put, u"DISPID_QGFMD_BACKGROUND_COLOR"},
                   {u"ForegroundColor", 101, Get | Put, u"DISPID_QGFMD_FOREGROUND_COLOR"},
                   {u"SelectedBackColor", 102, Get | Put, u"DISPID_QGFMD_SELECTED_BACK_COLOR"},
                   {u"SelectedForeColor", 103, Get | Put, u"DISPID_QGFMD_SELECTED_FORE_COLOR"},
                   {u"FormatCode", 104, Get | Put, u"DISPID_QGFMD_FORMAT_CODE"},
                   {u"FormatString", 105, Get | Put, u"DISPID_QGFMD_FORMAT_STRING"},
                   {u"Duplicate", 200, Call, u"DISPID_QGFMD_DUPLICATE"},
                   {u"GetFont", 201, Call, u"DISPID_QGFMD_GET_FONT"},
                   {u"SetFont", 202, Call, u"DISPID_QGFMD_SET_FONT"},
                   {u"ZZZ", 9999, Call, nullptr}});
    EXPECT_EQ(gridValueModelTable.iid, com::Guid("{EFD9574D-11B9-444C-A100-BBBA3C05EF5E}"));
    // The value model has just GetGridValue at id 1 with no constant, so its table must hold
    // exactly one entry.
    ExpectMembers(gridValueModelTable, {{u"GetGridValue", 1, Call, nullptr}});
}

// Each event is matched by name to its id, by its exported constant where it has one, and by the
// parameter types of its table entry.
TEST(GridTypeTables, EventsCarryTheArgumentTypesTheyAreRaisedWith)
{
    // VT_BYREF is a flag bit OR-ed onto the base type, so ByRef | VT_BOOL is a boolean passed by
    // reference.
    constexpr VARTYPE ByRef = VT_BYREF;
    struct EventRow {
        const char16_t* name;
        DISPID id;
        const char16_t* constant;
        std::vector<VARTYPE> arguments; // VT_BYREF added for a by-reference argument
    };
    // The mouse events, KeyPress and KeyUp use negative ids and have no DISPIDQGGrid constant;
    // KeyDown has its own id 2008 and a constant.
    const EventRow rows[] = {
        {u"RequestDeferredValue",
         2000,
         u"EVENTID_QG_REQUESTDEFERREDVALUE",
         {VT_INT, VT_INT, ByRef | VT_VARIANT}},
        {u"PaintingNotify", 2001, u"EVENTID_QG_PAINTING_NOTIFY", {VT_BOOL}},
        {u"DrawCell",
         2002,
         u"EVENTID_QG_DRAWCELL",
         {VT_INT, VT_INT, VT_INT, VT_INT, VT_INT, VT_INT, VT_INT, VT_BOOL, ByRef | VT_BOOL}},
        {u"CellNotify", 2003, u"EVENTID_QG_CELL_NOTIFY", {VT_INT, VT_INT, VT_INT, ByRef | VT_BOOL}},
        {u"SelectNotify", 2004, u"EVENTID_QG_SELECT_NOTIFY", {VT_INT, VT_INT, VT_INT, VT_INT, VT_BOOL}},
        {u"FocusNotify", 2005, u"EVENTID_QG_FOCUS_NOTIFY", {VT_INT, VT_INT, VT_BOOL}},
        {u"ScrollNotify", 2006, u"EVENTID_QG_SCROLL_NOTIFY", {VT_INT, VT_INT, VT_INT}},
        {u"CellDimensionChanged", 2007, u"EVENTID_QG_CELL_DIMENSION_CHANGE", {VT_INT, VT_INT, VT_INT}},
        {u"MouseDown", -605, nullptr, {VT_I2, VT_I2, VT_I4, VT_I4}},
        {u"MouseMove", -606, nullptr, {VT_I2, VT_I2, VT_I4, VT_I4}},
        {u"MouseUp", -607, nullptr, {VT_I2, VT_I2, VT_I4, VT_I4}},
        {u"KeyPress", -603, nullptr, {ByRef | VT_I2}},
        {u"KeyUp", -604, nullptr, {ByRef | VT_I2, VT_I2}},
        {u"KeyDown", 2008, u"EVENTID_QG_KEYDOWN", {VT_I2, VT_I2, ByRef | VT_BOOL}},
    };
    EXPECT_EQ(quarzelGridEventsTable.iid, com::Guid("{857F86E2-6D4C-11D2-A0E2-00A0C9E71419}"));
    // The events table has one entry per event, 14 here, so an event missing from this list fails
    // the count.
    EXPECT_EQ(quarzelGridEventsTable.members.size(), std::size(rows));
    const auto constants = ExportedConstants(u"DISPIDQGGrid");
    for (const EventRow& row : rows) {
        SCOPED_TRACE(com::ToUtf8(row.name));
        // A wrong id ends the whole test here, since the lookup by id below would read another
        // member's parameters.
        ASSERT_EQ(IdOfName(quarzelGridEventsTable, row.name), row.id);
        if (row.constant)
            EXPECT_EQ(constants.at(row.constant), row.id);
        // The entry is found by id, the value just checked, to read the parameters the event is
        // raised with.
        const auto& member =
            *std::find_if(quarzelGridEventsTable.members.begin(), quarzelGridEventsTable.members.end(),
                          [&](const auto& m) { return m.id == row.id; });
        std::vector<VARTYPE> raised;
        for (const auto& p : member.params)
            raised.push_back(VARTYPE(p.type | ((p.flags & com::dispatch::Out) ? VT_BYREF : 0)));
        EXPECT_EQ(raised, row.arguments);
    }
}

// The exported enumerations must come in this order, each with exactly these names and values, and
// DISPIDQGGrid last.
TEST(GridTypeTables, EnumerationsAreThoseOfTheTypeLibrary)
{
    using Constants = std::map<std::u16string, LONG>;
    // Values combine as bit fields: qgwf_Default 49 is 1 + 16 + 32 (3DFrame, DragChangeRowHeight,
    // DragChangeColWidth), and qgsm_DblClkCell 17 is qgsm_Cell 1 plus 16 inside qgsm_DblClkMask
    // 240. Names that share a value, such as qgfc_DefaultAlign and qgfc_VTopAlign at 0, are both
    // kept because the map is keyed by name.
    const std::vector<std::pair<std::u16string, Constants>> expected = {
        {u"QGGridWindowFlags",
         {{u"qgwf_3DFrame", 1},
          {u"qgwf_RaisedFrame", 2},
          {u"qgwf_TrackScroll", 4},
          {u"qgwf_DragChangeRowHeight", 16},
          {u"qgwf_DragChangeColWidth", 32},
          {u"qgwf_NoHoriScrollBars", 256},
          {u"qgwf_NoVertScrollBars", 512},
          {u"qgwf_NoHoriSplitHandle", 1024},
          {u"qgwf_NoVertSplitHandle", 2048},
          {u"qgwf_HandleArrowKeys", 4096},
          {u"qgwf_Default", 49}}},
        {u"QGWindowsEventMask", {{u"qgwem_None", 0}, {u"qgwem_MouseEvents", 1}, {u"qgwem_KeyEvents", 2}}},
        {u"QGOptions", {{u"qgo_DefaultDeferred", 1}}},
        {u"QGResizeSideEffect",
         {{u"qgse_SetNone", 0},
          {u"qgse_SetNewNull", 1},
          {u"qgse_SetNewDeferred", 2},
          {u"qgse_SetAllNull", 3},
          {u"qgse_SetAllDeferred", 4}}},
        {u"QGSelectMode",
         {{u"qgsm_None", 0},
          {u"qgsm_Cell", 1},
          {u"qgsm_Row", 2},
          {u"qgsm_Column", 3},
          {u"qgsm_DblClkCell", 17},
          {u"qgsm_DblClkRow", 18},
          {u"qgsm_DblClkColumn", 19},
          {u"qgsm_MultiCell", 257},
          {u"qgsm_MultiRow", 258},
          {u"qgsm_MultiColumn", 259},
          {u"qgsm_SingleClkMask", 15},
          {u"qgsm_DblClkMask", 240},
          {u"qgsm_MultiMask", 3840}}},
        {u"QGFocusMode", {{u"qgfm_None", 0}, {u"qgfm_SingleClick", 1}, {u"qgfm_DoubleClick", 2}}},
        {u"QGInvalidateAction",
         {{u"qgia_RedrawOnly", 0},
          {u"qgia_SetNull", 1},
          {u"qgia_SetDeferred", 2},
          {u"qgia_SetDeferredNoRedraw", 3}}},
        {u"QGCellNotification",
         {{u"qgcn_None", 0},
          {u"qgcn_LButtonDown", 1},
          {u"qgcn_RButtonDown", 2},
          {u"qgcn_LButtonDblClk", 3},
          {u"qgcn_RButtonDblClk", 4},
          {u"qgcn_BtnLButtonDown", 5},
          {u"qgcn_BtnRButtonDown", 6},
          {u"qgcn_BtnLClick", 7},
          {u"qgcn_BtnRClick", 8}}},
        {u"QGFormatCode",
         {{u"qgfc_DefaultAlign", 0},
          {u"qgfc_HLeftAlign", 1},
          {u"qgfc_HCenterAlign", 2},
          {u"qgfc_HRightAlign", 3},
          {u"qgfc_VTopAlign", 0},
          {u"qgfc_VCenterAlign", 16},
          {u"qgfc_VBottomAlign", 32},
          {u"qgfc_3DSunkenFrame", 512},
          {u"qgfc_3DRaisedFrame", 768},
          {u"qgfc_mask_Align", 255},
          {u"qgfc_mask_HAlign", 15},
          {u"qgfc_mask_VAlign", 240},
          {u"qgfc_mask_3DFrame", 768}}},
        {u"QGPictureFlags",
         {{u"qgpf_AdjustWidth", 256},
          {u"qgpf_AdjustHeight", 512},
          {u"qgpf_AlignTop", 0},
          {u"qgpf_AlignVCenter", 16},
          {u"qgpf_AlignBottom", 32},
          {u"qgpf_AlignLeft", 0},
          {u"qgpf_AlignHCenter", 1},
          {u"qgpf_AlignRight", 2}}},
        {u"QGButtonFlags", {{u"qgbf_AlignLeft", 0}, {u"qgbf_AlignRight", 1}}},
        {u"QGDrawValueOptions", {{u"qgdvo_Normal", 0}, {u"qgdvo_Selected", 1}, {u"qgdvo_Focused", 2}}},
        {u"QGColumnFormatOptions",
         {{u"qgcfo_Default", 0},
          {u"qgcfo_DateTime", 1},
          {u"qgcfo_DateOnly", 2},
          {u"qgcfo_TimeOnly", 3},
          {u"qgcfo_Boolean", 4},
          {u"qgcfo_Currency", 5},
          {u"qgcfo_Percentage", 6}}},
    };
    const auto exported = GridEnumerations();
    // The 13 listed enumerations plus DISPIDQGGrid make 14 exported.
    ASSERT_EQ(exported.size(), expected.size() + 1) << "the enumerations and DISPIDQGGrid";
    for (size_t i = 0; i < expected.size(); ++i) {
        // Enumerations are compared by position, so one exported out of order fails even with the
        // right contents.
        EXPECT_EQ(com::ToUtf8(exported[i].name), com::ToUtf8(expected[i].first));
        // Map equality compares names and values alike, so a missing, extra or changed constant
        // fails.
        EXPECT_EQ(ExportedConstants(exported[i].name), expected[i].second) << com::ToUtf8(expected[i].first);
    }
    // Every dispatch-id constant names a member or an event (checked by value above).
    const auto dispids = ExportedConstants(u"DISPIDQGGrid");
    // DISPIDQGGrid must come last, after the 13 compared above.
    EXPECT_EQ(std::u16string(exported.back().name), u"DISPIDQGGrid");
    // The rows above name 46 control members, 9 events, 5 font and 9 format descriptor members; a
    // constant beyond these raises the count.
    EXPECT_EQ(dispids.size(), 46u + 9u + 5u + 9u);
}

} // namespace
