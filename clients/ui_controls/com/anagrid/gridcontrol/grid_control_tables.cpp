/*
 * Builds compile-time tables that describe the grid control's automation interfaces, its event
 * interface and its enumerations to the generic dispatch layer in com::dispatch. Each Member entry
 * joins a name, a dispatch id, an access kind (PropGet, PropPut or Method), a parameter list and a
 * thunk that calls the typed interface method with an array of VARIANT arguments. Parameter lists
 * give each argument's name, variant type and direction flags, such as In, Out, Optional and
 * Retval. Most thunks are made by ThunkOf from a member-function pointer. The three hand-written
 * thunks first turn a VARIANT into a typed interface pointer and stop on failure. Only the five
 * InterfaceTable objects and GridEnumerations are visible outside this file; every table they
 * point to has static storage.
 */
#include "grid_control_tables.h"

#include "event_arguments.h"

#include "com/dispatch_shapes.h"
#include "com/ptr.h"

namespace gridcontrol
{
namespace
{
using namespace com::dispatch;

// Serves the GridValueModel PropPut entry, whose one argument is an interface carried in a
// VARIANT. self is the object behind quarzelGridControlTable, so it is cast to
// IQuarzelGridControl.
HRESULT putGridValueModelThunk(void* self, VARIANT* a)
{
    // This CComPtr releases its reference when the thunk returns, so put_GridValueModel must add
    // its own reference if it keeps the model.
    CComPtr<IGridValueModel> model;
    // If AsInterface fails, its HRESULT goes back to the caller unchanged and put_GridValueModel
    // is never called.
    if (const HRESULT hr = AsInterface(a[0], model); FAILED(hr))
        return hr;
    return static_cast<IQuarzelGridControl*>(self)->put_GridValueModel(model);
}
// The indices follow the order of the setCellBlockFormat parameter list: a[0] row, a[1] col, a[2]
// nRows, a[3] nCols and a[4] pCellFormat. Reordering that list without changing this thunk would
// pass the wrong values.
HRESULT setCellBlockFormatThunk(void* self, VARIANT* a)
{
    // The format is converted before any integer is used, so a failed conversion leaves the grid
    // untouched.
    CComPtr<IFormatDesc> format;
    if (const HRESULT hr = AsInterface(a[4], format); FAILED(hr))
        return hr;
    // The four integers are read straight from lVal, so this relies on those arguments holding
    // VT_I4, as the parameter table declares.
    return static_cast<IQuarzelGridControl*>(self)->SetCellBlockFormat(a[0].lVal, a[1].lVal, a[2].lVal,
                                                                       a[3].lVal, format);
}
// This thunk is used only by the SetFont entry in formatMembers, so self is an IFormatDesc, not
// the grid control. The font is the first and only argument, a[0].
HRESULT setFontThunk(void* self, VARIANT* a)
{
    CComPtr<IFontDesc> font;
    if (const HRESULT hr = AsInterface(a[0], font); FAILED(hr))
        return hr;
    return static_cast<IFormatDesc*>(self)->SetFont(font);
}

// Colours travel as 32-bit values (VT_I4) so that system colours (high bit set) pass unchanged.
constexpr Param handshake[] = {{u"pop", VT_I4, Out}, {u"pid", VT_I4, In}};

// ---- IQuarzelGridControl
constexpr Param resizeGrid[] = {{u"nRows", VT_I4, In},          {u"nCols", VT_I4, In},
                                {u"nFixedRows", VT_I4, In},     {u"nFixedCols", VT_I4, In},
                                {u"setFaceStyle", VT_BOOL, In}, {u"sizeEffect", VT_I4, In}};
// setDeferred is Optional and typed VT_VARIANT. Every Optional parameter in this file is declared
// VT_VARIANT, including those of insertCols, setCellPicture, setCellButton, recalcHeights,
// recalcWidths, getCellFormat and getFont.
constexpr Param insertRows[] = {
    {u"row", VT_I4, In}, {u"nRows", VT_I4, In}, {u"setDeferred", VT_VARIANT, In | Optional}};
constexpr Param insertCols[] = {
    {u"col", VT_I4, In}, {u"nCols", VT_I4, In}, {u"setDeferred", VT_VARIANT, In | Optional}};
constexpr Param deleteRows[] = {{u"row", VT_I4, In}, {u"nRows", VT_I4, In}};
constexpr Param deleteCols[] = {{u"col", VT_I4, In}, {u"nCols", VT_I4, In}};
constexpr Param setCellValue[] = {{u"row", VT_I4, In}, {u"col", VT_I4, In}, {u"value", VT_VARIANT, In}};
// Out | Retval makes pValue the call's result, so scripting callers get the cell value as the
// return value instead of passing a variable. Each Retval parameter in this file is the last in
// its list.
constexpr Param getCellValue[] = {
    {u"row", VT_I4, In}, {u"col", VT_I4, In}, {u"pValue", VT_VARIANT, Out | Retval}};
// pictureFlags is an optional variant. Its possible values are listed in the QGPictureFlags
// enumeration further down.
constexpr Param setCellPicture[] = {{u"row", VT_I4, In},
                                    {u"col", VT_I4, In},
                                    {u"bitmapKey", VT_BSTR, In},
                                    {u"pictureFlags", VT_VARIANT, In | Optional}};
// Two bitmap keys are passed in, one for the normal face and one for the pressed face. buttonFlags
// is optional, and its values are listed in QGButtonFlags.
constexpr Param setCellButton[] = {{u"row", VT_I4, In},
                                   {u"col", VT_I4, In},
                                   {u"bitmapKey", VT_BSTR, In},
                                   {u"downBitmapKey", VT_BSTR, In},
                                   {u"buttonFlags", VT_VARIANT, In | Optional}};
constexpr Param recalcHeights[] = {
    {u"row", VT_I4, In}, {u"nRows", VT_I4, In}, {u"ensureValues", VT_VARIANT, In | Optional}};
// The two width limits are both optional and independent of each other, so a caller may give
// either one, both or neither.
constexpr Param recalcWidths[] = {{u"col", VT_I4, In},
                                  {u"nCols", VT_I4, In},
                                  {u"minWidthTwips", VT_VARIANT, In | Optional},
                                  {u"maxWidthTwips", VT_VARIANT, In | Optional}};
// invalidateAction is a plain VT_I4 whose values are listed in the QGInvalidateAction enumeration.
// The same parameter ends invalidateBlock.
constexpr Param invalidate[] = {{u"invalidateAction", VT_I4, In}};
constexpr Param invalidateBlock[] = {{u"row", VT_I4, In},
                                     {u"col", VT_I4, In},
                                     {u"nRows", VT_I4, In},
                                     {u"nCols", VT_I4, In},
                                     {u"invalidateAction", VT_I4, In}};
// cell is shared by the SetSelected, SetFocusedCell and EnsureVisibility entries, and block by
// SetSelectedEx.
constexpr Param cell[] = {{u"row", VT_I4, In}, {u"col", VT_I4, In}};
constexpr Param block[] = {
    {u"row", VT_I4, In}, {u"col", VT_I4, In}, {u"nRows", VT_I4, In}, {u"nCols", VT_I4, In}};
// Both values are Out without Retval, so GetFocusedCell has no return value and the caller must
// supply two variables to receive row and col.
constexpr Param focusedCell[] = {{u"row", VT_I4, Out}, {u"col", VT_I4, Out}};
constexpr Param scrolledRows[] = {{u"scrolledRows", VT_I4, In}};
constexpr Param scrolledCols[] = {{u"scrolledCols", VT_I4, In}};
// FindRow maps a y position to a row, and FindCol maps an x position to a column; the index comes
// back as the return value.
constexpr Param findRow[] = {{u"y", VT_I4, In}, {u"row", VT_I4, Out | Retval}};
constexpr Param findCol[] = {{u"x", VT_I4, In}, {u"col", VT_I4, Out | Retval}};
// The optional Duplicate input comes before the Retval, keeping the returned format last.
constexpr Param getCellFormat[] = {{u"row", VT_I4, In},
                                   {u"col", VT_I4, In},
                                   {u"Duplicate", VT_VARIANT, In | Optional},
                                   {u"ppCellFormat", VT_DISPATCH, Out | Retval}};
// pCellFormat is declared VT_DISPATCH, but setCellBlockFormatThunk takes it through AsInterface at
// index 4 rather than through ThunkOf.
constexpr Param setCellBlockFormat[] = {{u"row", VT_I4, In},
                                        {u"col", VT_I4, In},
                                        {u"nRows", VT_I4, In},
                                        {u"nCols", VT_I4, In},
                                        {u"pCellFormat", VT_DISPATCH, In}};
constexpr Param registerBitmap[] = {{u"bitmapHandle", VT_I4, In}, {u"bitmapKey", VT_BSTR, In}};
constexpr Param bitmapKey[] = {{u"bitmapKey", VT_BSTR, In}};
// color is a VT_I4, like the colour properties of IFormatDesc, so a value with the high bit set
// passes through unchanged.
constexpr Param remapBitmapColor[] = {
    {u"bitmapKey", VT_BSTR, In}, {u"xRef", VT_I4, In}, {u"yRef", VT_I4, In}, {u"color", VT_I4, In}};
// columnOut serves the PropGet entries of ColWidth and ColFormat, which makes them indexed
// properties. The column comes in as lCol, and the value comes back as the return value.
constexpr Param columnOut[] = {{u"lCol", VT_I4, In}, {u"pVal", VT_I4, Out | Retval}};
// columnIn serves the matching PropPut entries. The column index comes first and the new value
// second.
constexpr Param columnIn[] = {{u"lCol", VT_I4, In}, {u"newVal", VT_I4, In}};
// Fourteen VT_I4 inputs named a through n; the enumerations table also lists fourteen tables. Only
// the ZZZDummy entry uses this list, under kDispidHandshake.
constexpr Param everyEnumeration[] = {
    {u"a", VT_I4, In}, {u"b", VT_I4, In}, {u"c", VT_I4, In}, {u"d", VT_I4, In}, {u"e", VT_I4, In},
    {u"f", VT_I4, In}, {u"g", VT_I4, In}, {u"h", VT_I4, In}, {u"i", VT_I4, In}, {u"j", VT_I4, In},
    {u"k", VT_I4, In}, {u"l", VT_I4, In}, {u"m", VT_I4, In}, {u"n", VT_I4, In}};

using I = IQuarzelGridControl;
// A readable and writable property appears twice, with the same name and dispid, once as PropGet
// and once as PropPut. SelectedRow, SelectedCol, NumSelectedRows, NumSelectedCols and
// VisibleRowCount have only a PropGet entry, and Options has only a PropPut entry. Every entry
// uses ThunkOf, except the PropPut of GridValueModel and the SetCellBlockFormat method, which need
// an interface argument converted first.
constexpr Member controlMembers[] = {
    {u"Options", DISPID_QG_OPTIONS, PropPut, shapes::put<VT_I4>, ThunkOf<&I::put_Options>},
    {u"GridWindowFlags", DISPID_QG_GRID_WINDOW_FLAGS, PropGet, shapes::get<VT_I4>,
     ThunkOf<&I::get_GridWindowFlags>},
    {u"GridWindowFlags", DISPID_QG_GRID_WINDOW_FLAGS, PropPut, shapes::put<VT_I4>,
     ThunkOf<&I::put_GridWindowFlags>},
    {u"WindowsEventMask", DISPID_QG_WINDOWS_EVENT_MASK, PropGet, shapes::get<VT_I4>,
     ThunkOf<&I::get_WindowsEventMask>},
    {u"WindowsEventMask", DISPID_QG_WINDOWS_EVENT_MASK, PropPut, shapes::put<VT_I4>,
     ThunkOf<&I::put_WindowsEventMask>},
    {u"Rows", DISPID_QG_ROWS, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_Rows>},
    {u"Rows", DISPID_QG_ROWS, PropPut, shapes::put<VT_I4>, ThunkOf<&I::put_Rows>},
    {u"Cols", DISPID_QG_COLS, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_Cols>},
    {u"Cols", DISPID_QG_COLS, PropPut, shapes::put<VT_I4>, ThunkOf<&I::put_Cols>},
    {u"FixedRows", DISPID_QG_FIXED_ROWS, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_FixedRows>},
    {u"FixedRows", DISPID_QG_FIXED_ROWS, PropPut, shapes::put<VT_I4>, ThunkOf<&I::put_FixedRows>},
    {u"FixedCols", DISPID_QG_FIXED_COLS, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_FixedCols>},
    {u"FixedCols", DISPID_QG_FIXED_COLS, PropPut, shapes::put<VT_I4>, ThunkOf<&I::put_FixedCols>},
    {u"SelectMode", DISPID_QG_SELECT_MODE, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_SelectMode>},
    {u"SelectMode", DISPID_QG_SELECT_MODE, PropPut, shapes::put<VT_I4>, ThunkOf<&I::put_SelectMode>},
    {u"FocusMode", DISPID_QG_FOCUS_MODE, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_FocusMode>},
    {u"FocusMode", DISPID_QG_FOCUS_MODE, PropPut, shapes::put<VT_I4>, ThunkOf<&I::put_FocusMode>},
    {u"SelectedRow", DISPID_QG_SELECTED_ROW, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_SelectedRow>},
    {u"SelectedCol", DISPID_QG_SELECTED_COL, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_SelectedCol>},
    {u"NumSelectedRows", DISPID_QG_NUM_SELECTED_ROWS, PropGet, shapes::get<VT_I4>,
     ThunkOf<&I::get_NumSelectedRows>},
    {u"NumSelectedCols", DISPID_QG_NUM_SELECTED_COLS, PropGet, shapes::get<VT_I4>,
     ThunkOf<&I::get_NumSelectedCols>},
    {u"CustomDrawEnable", DISPID_QG_CUSTOM_DRAW_ENABLE, PropGet, shapes::get<VT_BOOL>,
     ThunkOf<&I::get_CustomDrawEnable>},
    {u"CustomDrawEnable", DISPID_QG_CUSTOM_DRAW_ENABLE, PropPut, shapes::put<VT_BOOL>,
     ThunkOf<&I::put_CustomDrawEnable>},
    {u"CellNotifyEnable", DISPID_QG_CELL_NOTIFY_ENABLE, PropGet, shapes::get<VT_BOOL>,
     ThunkOf<&I::get_CellNotifyEnable>},
    {u"CellNotifyEnable", DISPID_QG_CELL_NOTIFY_ENABLE, PropPut, shapes::put<VT_BOOL>,
     ThunkOf<&I::put_CellNotifyEnable>},
    {u"ResizeGrid", DISPID_QG_RESIZE_GRID, Method, resizeGrid, ThunkOf<&I::ResizeGrid>},
    {u"InsertRows", DISPID_QG_INSERT_ROWS, Method, insertRows, ThunkOf<&I::InsertRows>},
    {u"InsertCols", DISPID_QG_INSERT_COLS, Method, insertCols, ThunkOf<&I::InsertCols>},
    {u"DeleteRows", DISPID_QG_DELETE_ROWS, Method, deleteRows, ThunkOf<&I::DeleteRows>},
    {u"DeleteCols", DISPID_QG_DELETE_COLS, Method, deleteCols, ThunkOf<&I::DeleteCols>},
    {u"SetCellValue", DISPID_QG_SET_CELL_VALUE, Method, setCellValue, ThunkOf<&I::SetCellValue>},
    {u"GetCellValue", DISPID_QG_GET_CELL_VALUE, Method, getCellValue, ThunkOf<&I::GetCellValue>},
    {u"SetCellPicture", DISPID_QG_SET_CELL_PICTURE, Method, setCellPicture, ThunkOf<&I::SetCellPicture>},
    {u"SetCellButton", DISPID_QG_SET_CELL_BUTTON, Method, setCellButton, ThunkOf<&I::SetCellButton>},
    {u"RecalcHeights", DISPID_QG_RECALC_HEIGHTS, Method, recalcHeights, ThunkOf<&I::RecalcHeights>},
    {u"RecalcWidths", DISPID_QG_RECALC_WIDTHS, Method, recalcWidths, ThunkOf<&I::RecalcWidths>},
    {u"Invalidate", DISPID_QG_INVALIDATE, Method, invalidate, ThunkOf<&I::Invalidate>},
    {u"InvalidateBlock", DISPID_QG_INVALIDATE_BLOCK, Method, invalidateBlock, ThunkOf<&I::InvalidateBlock>},
    {u"SetSelected", DISPID_QG_SET_SELECTED, Method, cell, ThunkOf<&I::SetSelected>},
    {u"SetSelectedEx", DISPID_QG_SET_SELECTEDEX, Method, block, ThunkOf<&I::SetSelectedEx>},
    {u"GetFocusedCell", DISPID_QG_GET_FOCUSED_CELL, Method, focusedCell, ThunkOf<&I::GetFocusedCell>},
    {u"SetFocusedCell", DISPID_QG_SET_FOCUSED_CELL, Method, cell, ThunkOf<&I::SetFocusedCell>},
    {u"EnsureVisibility", DISPID_QG_ENSURE_VISIBILITY, Method, cell, ThunkOf<&I::EnsureVisibility>},
    {u"SetScrolledRows", DISPID_QG_SET_SCROLLED_ROWS, Method, scrolledRows, ThunkOf<&I::SetScrolledRows>},
    {u"SetScrolledCols", DISPID_QG_SET_SCROLLED_COLS, Method, scrolledCols, ThunkOf<&I::SetScrolledCols>},
    {u"FindRow", DISPID_QG_FIND_ROW, Method, findRow, ThunkOf<&I::FindRow>},
    {u"FindCol", DISPID_QG_FIND_COL, Method, findCol, ThunkOf<&I::FindCol>},
    {u"GetCellFormat", DISPID_QG_GET_CELL_FORMAT, Method, getCellFormat, ThunkOf<&I::GetCellFormat>},
    {u"SetCellBlockFormat", DISPID_QG_SET_CELL_BLOCK_FORMAT, Method, setCellBlockFormat,
     setCellBlockFormatThunk},
    {u"RegisterBitmap", DISPID_QG_REGISTER_BITMAP, Method, registerBitmap, ThunkOf<&I::RegisterBitmap>},
    {u"DeregisterBitmap", DISPID_QG_DEREGISTER_BITMAP, Method, bitmapKey, ThunkOf<&I::DeregisterBitmap>},
    {u"RemapBitmapColor", DISPID_QG_REMAP_BITMAP_COLOR, Method, remapBitmapColor,
     ThunkOf<&I::RemapBitmapColor>},
    {u"GridValueModel", DISPID_QG_GRID_VALUE_MODEL, PropGet, shapes::get<VT_UNKNOWN>,
     ThunkOf<&I::get_GridValueModel>},
    {u"GridValueModel", DISPID_QG_GRID_VALUE_MODEL, PropPut, shapes::put<VT_UNKNOWN>, putGridValueModelThunk},
    {u"ColWidth", DISPID_QG_COLUMN_WIDTH, PropGet, columnOut, ThunkOf<&I::get_ColWidth>},
    {u"ColWidth", DISPID_QG_COLUMN_WIDTH, PropPut, columnIn, ThunkOf<&I::put_ColWidth>},
    {u"VisibleRowCount", DISPID_QG_VISIBLE_ROW_COUNT, PropGet, shapes::get<VT_I4>,
     ThunkOf<&I::get_VisibleRowCount>},
    {u"ColFormat", DISPID_QG_COLUMN_FORMAT, PropGet, columnOut, ThunkOf<&I::get_ColFormat>},
    {u"ColFormat", DISPID_QG_COLUMN_FORMAT, PropPut, columnIn, ThunkOf<&I::put_ColFormat>},
    {u"ZZZDummy", kDispidHandshake, Method, everyEnumeration, ThunkOf<&I::ZZZDummy>},
};

// ---- IFontDesc, IFormatDesc
constexpr Param fontOut[] = {{u"ppFontDesc", VT_DISPATCH, Out | Retval}};
// formatOut and fontOut are used by the Duplicate methods, which take no input and return the new
// descriptor as the return value.
constexpr Param formatOut[] = {{u"ppFormatDesc", VT_DISPATCH, Out | Retval}};
// The optional Duplicate input comes first, and the returned font comes last as the Retval.
constexpr Param getFont[] = {{u"Duplicate", VT_VARIANT, In | Optional},
                             {u"ppFont", VT_DISPATCH, Out | Retval}};

using F = IFontDesc;
// Name, Size, Italic and Bold each appear as a PropGet and PropPut pair with a shared dispid. The
// ZZZ entry uses kDispidHandshake with the handshake list, which has one output, pop, and one
// input, pid.
constexpr Member fontMembers[] = {
    {u"Name", DISPID_QGFTD_NAME, PropGet, shapes::get<VT_BSTR>, ThunkOf<&F::get_Name>},
    {u"Name", DISPID_QGFTD_NAME, PropPut, shapes::put<VT_BSTR>, ThunkOf<&F::put_Name>},
    {u"Size", DISPID_QGFTD_SIZE, PropGet, shapes::get<VT_I4>, ThunkOf<&F::get_Size>},
    {u"Size", DISPID_QGFTD_SIZE, PropPut, shapes::put<VT_I4>, ThunkOf<&F::put_Size>},
    {u"Italic", DISPID_QGFTD_ITALIC, PropGet, shapes::get<VT_BOOL>, ThunkOf<&F::get_Italic>},
    {u"Italic", DISPID_QGFTD_ITALIC, PropPut, shapes::put<VT_BOOL>, ThunkOf<&F::put_Italic>},
    {u"Bold", DIPSID_QGFTD_BOLD, PropGet, shapes::get<VT_BOOL>, ThunkOf<&F::get_Bold>},
    {u"Bold", DIPSID_QGFTD_BOLD, PropPut, shapes::put<VT_BOOL>, ThunkOf<&F::put_Bold>},
    {u"Duplicate", DISPID_QGFTD_DUPLICATE, Method, fontOut, ThunkOf<&F::Duplicate>},
    {u"ZZZ", kDispidHandshake, Method, handshake, ThunkOf<&F::ZZZ>},
};

using M = IFormatDesc;
// The four colour properties are VT_I4, as the comment on handshake notes. SetFont goes through
// setFontThunk because its argument is an interface, while GetFont uses ThunkOf. The ZZZ entry
// shares kDispidHandshake and the handshake list with fontMembers.
constexpr Member formatMembers[] = {
    {u"BackgroundColor", DISPID_QGFMD_BACKGROUND_COLOR, PropGet, shapes::get<VT_I4>,
     ThunkOf<&M::get_BackgroundColor>},
    {u"BackgroundColor", DISPID_QGFMD_BACKGROUND_COLOR, PropPut, shapes::put<VT_I4>,
     ThunkOf<&M::put_BackgroundColor>},
    {u"ForegroundColor", DISPID_QGFMD_FOREGROUND_COLOR, PropGet, shapes::get<VT_I4>,
     ThunkOf<&M::get_ForegroundColor>},
    {u"ForegroundColor", DISPID_QGFMD_FOREGROUND_COLOR, PropPut, shapes::put<VT_I4>,
     ThunkOf<&M::put_ForegroundColor>},
    {u"SelectedBackColor", DISPID_QGFMD_SELECTED_BACK_COLOR, PropGet, shapes::get<VT_I4>,
     ThunkOf<&M::get_SelectedBackColor>},
    {u"SelectedBackColor", DISPID_QGFMD_SELECTED_BACK_COLOR, PropPut, shapes::put<VT_I4>,
     ThunkOf<&M::put_SelectedBackColor>},
    {u"SelectedForeColor", DISPID_QGFMD_SELECTED_FORE_COLOR, PropGet, shapes::get<VT_I4>,
     ThunkOf<&M::get_SelectedForeColor>},
    {u"SelectedForeColor", DISPID_QGFMD_SELECTED_FORE_COLOR, PropPut, shapes::put<VT_I4>,
     ThunkOf<&M::put_SelectedForeColor>},
    {u"FormatCode", DISPID_QGFMD_FORMAT_CODE, PropGet, shapes::get<VT_I4>, ThunkOf<&M::get_FormatCode>},
    {u"FormatCode", DISPID_QGFMD_FORMAT_CODE, PropPut, shapes::put<VT_I4>, ThunkOf<&M::put_FormatCode>},
    {u"FormatString", DISPID_QGFMD_FORMAT_STRING, PropGet, shapes::get<VT_BSTR>,
     ThunkOf<&M::get_FormatString>},
    {u"FormatString", DISPID_QGFMD_FORMAT_STRING, PropPut, shapes::put<VT_BSTR>,
     ThunkOf<&M::put_FormatString>},
    {u"GetFont", DISPID_QGFMD_GET_FONT, Method, getFont, ThunkOf<&M::GetFont>},
    {u"SetFont", DISPID_QGFMD_SET_FONT, Method, shapes::fontPut, setFontThunk},
    {u"Duplicate", DISPID_QGFMD_DUPLICATE, Method, formatOut, ThunkOf<&M::Duplicate>},
    {u"ZZZ", kDispidHandshake, Method, handshake, ThunkOf<&M::ZZZ>},
};

// ---- IGridValueModel
constexpr Param gridValue[] = {{u"lRow", VT_I4, In}, {u"lCol", VT_I4, In}, {u"pVal", VT_VARIANT, Out}};
// The only member uses the literal dispid 1 rather than a named constant. In gridValue, pVal is
// Out without Retval, so the value is written through the third argument and the return value is
// left free.
constexpr Member modelMembers[] = {
    {u"GetGridValue", 1, Method, gridValue, ThunkOf<&IGridValueModel::GetGridValue>},
};

// ---- _QuarzelGridEvents, with the types the control raises
constexpr unsigned ByRef = In | Out;
// ByRef is In | Out, which marks event arguments a handler can read and also overwrite. Here the
// handler can write value back for the given row and col.
constexpr Param requestDeferredValue[] = {
    {u"row", VT_INT, In}, {u"col", VT_INT, In}, {u"value", VT_VARIANT, ByRef}};
// finishedPainting is the only argument, and it is input only.
constexpr Param paintingNotify[] = {{u"finishedPainting", VT_BOOL, In}};
// Of these nine arguments, only drawn is ByRef, so it is the one result a DrawCell handler can
// hand back. The device context and the cell rectangle arrive as VT_INT.
constexpr Param drawCell[] = {{u"row", VT_INT, In},      {u"col", VT_INT, In},
                              {u"hDC", VT_INT, In},      {u"left", VT_INT, In},
                              {u"top", VT_INT, In},      {u"right", VT_INT, In},
                              {u"bottom", VT_INT, In},   {u"drawValueOptions", VT_BOOL, In},
                              {u"drawn", VT_BOOL, ByRef}};
// notification takes values from the QGCellNotification enumeration, and the handler reports back
// through the ByRef processed.
constexpr Param cellNotify[] = {{u"row", VT_INT, In},
                                {u"col", VT_INT, In},
                                {u"notification", VT_INT, In},
                                {u"processed", VT_BOOL, ByRef}};
// These arguments are all inputs and describe the selected block and whether it was set
// interactively. focusNotify has the same layout for a single cell.
constexpr Param selectNotify[] = {{u"row", VT_INT, In},
                                  {u"col", VT_INT, In},
                                  {u"nRows", VT_INT, In},
                                  {u"nCols", VT_INT, In},
                                  {u"interactive", VT_BOOL, In}};
constexpr Param focusNotify[] = {{u"row", VT_INT, In}, {u"col", VT_INT, In}, {u"interactive", VT_BOOL, In}};
// The scroll bar, its range and its position are inputs only.
constexpr Param scrollNotify[] = {
    {u"eScrollBar", VT_INT, In}, {u"lScrollRange", VT_INT, In}, {u"lScrollPos", VT_INT, In}};
constexpr Param cellDimensionChanged[] = {
    {u"lRow", VT_INT, In}, {u"lCol", VT_INT, In}, {u"lNewLenght", VT_INT, In}};
// mouse is shared by the MouseDown, MouseMove and MouseUp events. Button and Shift are 16-bit
// (VT_I2), and the coordinates are 32-bit (VT_I4).
constexpr Param mouse[] = {
    {u"Button", VT_I2, In}, {u"Shift", VT_I2, In}, {u"x", VT_I4, In}, {u"y", VT_I4, In}};
// KeyAscii is ByRef, so a KeyPress handler can replace the key it receives.
constexpr Param keyPress[] = {{u"KeyAscii", VT_I2, ByRef}};
// In KeyUp, KeyCode is ByRef and Shift is input only.
constexpr Param keyUp[] = {{u"KeyCode", VT_I2, ByRef}, {u"Shift", VT_I2, In}};
// In KeyDown, KeyCode is input only, unlike in KeyUp, and the handler answers through the ByRef
// pvbOverridden.
constexpr Param keyDown[] = {
    {u"KeyCode", VT_I2, In}, {u"Shift", VT_I2, In}, {u"pvbOverridden", VT_BOOL, ByRef}};
// Every event entry has a null thunk, because these are calls the control raises, not calls it
// receives. Most use EVENTID_ constants. The mouse events, KeyPress and KeyUp use k-prefixed ids,
// while KeyDown uses EVENTID_QG_KEYDOWN.
constexpr Member eventMembers[] = {
    {u"RequestDeferredValue", EVENTID_QG_REQUESTDEFERREDVALUE, Method, requestDeferredValue, nullptr},
    {u"PaintingNotify", EVENTID_QG_PAINTING_NOTIFY, Method, paintingNotify, nullptr},
    {u"DrawCell", EVENTID_QG_DRAWCELL, Method, drawCell, nullptr},
    {u"CellNotify", EVENTID_QG_CELL_NOTIFY, Method, cellNotify, nullptr},
    {u"SelectNotify", EVENTID_QG_SELECT_NOTIFY, Method, selectNotify, nullptr},
    {u"FocusNotify", EVENTID_QG_FOCUS_NOTIFY, Method, focusNotify, nullptr},
    {u"ScrollNotify", EVENTID_QG_SCROLL_NOTIFY, Method, scrollNotify, nullptr},
    {u"CellDimensionChanged", EVENTID_QG_CELL_DIMENSION_CHANGE, Method, cellDimensionChanged, nullptr},
    {u"MouseDown", kEventMouseDown, Method, mouse, nullptr},
    {u"MouseMove", kEventMouseMove, Method, mouse, nullptr},
    {u"MouseUp", kEventMouseUp, Method, mouse, nullptr},
    {u"KeyPress", kEventKeyPress, Method, keyPress, nullptr},
    {u"KeyUp", kEventKeyUp, Method, keyUp, nullptr},
    {u"KeyDown", EVENTID_QG_KEYDOWN, Method, keyDown, nullptr},
};

// ---- the enumerations
#define CONSTANT(name)                                                                                       \
    {                                                                                                        \
        u## #name, name                                                                                      \
    }
// CONSTANT pastes the u prefix onto the stringized name, which makes a char16_t literal of the
// constant's own spelling next to its value. For example, CONSTANT(qgwf_3DFrame) gives
// {u"qgwf_3DFrame", qgwf_3DFrame}, so renaming a constant also renames what is exposed.
constexpr EnumConstant windowFlags[] = {CONSTANT(qgwf_3DFrame),
                                        CONSTANT(qgwf_RaisedFrame),
                                        CONSTANT(qgwf_TrackScroll),
                                        CONSTANT(qgwf_DragChangeRowHeight),
                                        CONSTANT(qgwf_DragChangeColWidth),
                                        CONSTANT(qgwf_NoHoriScrollBars),
                                        CONSTANT(qgwf_NoVertScrollBars),
                                        CONSTANT(qgwf_NoHoriSplitHandle),
                                        CONSTANT(qgwf_NoVertSplitHandle),
                                        CONSTANT(qgwf_HandleArrowKeys),
                                        CONSTANT(qgwf_Default)};
// Each list below is named and exposed through the enumerations table.
constexpr EnumConstant eventMask[] = {CONSTANT(qgwem_None), CONSTANT(qgwem_MouseEvents),
                                      CONSTANT(qgwem_KeyEvents)};
constexpr EnumConstant options[] = {CONSTANT(qgo_DefaultDeferred)};
// These values match the sizeEffect argument of ResizeGrid, which is declared as a plain VT_I4.
constexpr EnumConstant resizeSideEffect[] = {CONSTANT(qgse_SetNone), CONSTANT(qgse_SetNewNull),
                                             CONSTANT(qgse_SetNewDeferred), CONSTANT(qgse_SetAllNull),
                                             CONSTANT(qgse_SetAllDeferred)};
// Single modes and the mask values qgsm_SingleClkMask, qgsm_DblClkMask and qgsm_MultiMask sit in
// one list.
constexpr EnumConstant selectMode[] = {
    CONSTANT(qgsm_None),         CONSTANT(qgsm_Cell),          CONSTANT(qgsm_Row),
    CONSTANT(qgsm_Column),       CONSTANT(qgsm_DblClkCell),    CONSTANT(qgsm_DblClkRow),
    CONSTANT(qgsm_DblClkColumn), CONSTANT(qgsm_MultiCell),     CONSTANT(qgsm_MultiRow),
    CONSTANT(qgsm_MultiColumn),  CONSTANT(qgsm_SingleClkMask), CONSTANT(qgsm_DblClkMask),
    CONSTANT(qgsm_MultiMask)};
constexpr EnumConstant focusMode[] = {CONSTANT(qgfm_None), CONSTANT(qgfm_SingleClick),
                                      CONSTANT(qgfm_DoubleClick)};
constexpr EnumConstant invalidateAction[] = {CONSTANT(qgia_RedrawOnly), CONSTANT(qgia_SetNull),
                                             CONSTANT(qgia_SetDeferred), CONSTANT(qgia_SetDeferredNoRedraw)};
constexpr EnumConstant cellNotification[] = {
    CONSTANT(qgcn_None),           CONSTANT(qgcn_LButtonDown),   CONSTANT(qgcn_RButtonDown),
    CONSTANT(qgcn_LButtonDblClk),  CONSTANT(qgcn_RButtonDblClk), CONSTANT(qgcn_BtnLButtonDown),
    CONSTANT(qgcn_BtnRButtonDown), CONSTANT(qgcn_BtnLClick),     CONSTANT(qgcn_BtnRClick)};
// Alignment and frame values are listed together with the mask constants that group them.
constexpr EnumConstant formatCode[] = {
    CONSTANT(qgfc_DefaultAlign), CONSTANT(qgfc_HLeftAlign),    CONSTANT(qgfc_HCenterAlign),
    CONSTANT(qgfc_HRightAlign),  CONSTANT(qgfc_VTopAlign),     CONSTANT(qgfc_VCenterAlign),
    CONSTANT(qgfc_VBottomAlign), CONSTANT(qgfc_3DSunkenFrame), CONSTANT(qgfc_3DRaisedFrame),
    CONSTANT(qgfc_mask_Align),   CONSTANT(qgfc_mask_HAlign),   CONSTANT(qgfc_mask_VAlign),
    CONSTANT(qgfc_mask_3DFrame)};
constexpr EnumConstant pictureFlags[] = {CONSTANT(qgpf_AdjustWidth),  CONSTANT(qgpf_AdjustHeight),
                                         CONSTANT(qgpf_AlignTop),     CONSTANT(qgpf_AlignVCenter),
                                         CONSTANT(qgpf_AlignBottom),  CONSTANT(qgpf_AlignLeft),
                                         CONSTANT(qgpf_AlignHCenter), CONSTANT(qgpf_AlignRight)};
constexpr EnumConstant buttonFlags[] = {CONSTANT(qgbf_AlignLeft), CONSTANT(qgbf_AlignRight)};
constexpr EnumConstant drawValueOptions[] = {CONSTANT(qgdvo_Normal), CONSTANT(qgdvo_Selected),
                                             CONSTANT(qgdvo_Focused)};
constexpr EnumConstant columnFormatOptions[] = {
    CONSTANT(qgcfo_Default), CONSTANT(qgcfo_DateTime), CONSTANT(qgcfo_DateOnly),  CONSTANT(qgcfo_TimeOnly),
    CONSTANT(qgcfo_Boolean), CONSTANT(qgcfo_Currency), CONSTANT(qgcfo_Percentage)};
// Lists the DISPID_ and EVENTID_ constants used in the member tables above, so they appear as the
// DISPIDQGGrid enumeration. kDispidHandshake and the k-prefixed event ids are not in this list.
// The #undef after it keeps CONSTANT local to this file.
constexpr EnumConstant dispids[] = {CONSTANT(DISPID_QG_OPTIONS),
                                    CONSTANT(DISPID_QG_GRID_WINDOW_FLAGS),
                                    CONSTANT(DISPID_QG_WINDOWS_EVENT_MASK),
                                    CONSTANT(DISPID_QG_ROWS),
                                    CONSTANT(DISPID_QG_COLS),
                                    CONSTANT(DISPID_QG_FIXED_ROWS),
                                    CONSTANT(DISPID_QG_FIXED_COLS),
                                    CONSTANT(DISPID_QG_SELECT_MODE),
                                    CONSTANT(DISPID_QG_FOCUS_MODE),
                                    CONSTANT(DISPID_QG_SELECTED_ROW),
                                    CONSTANT(DISPID_QG_SELECTED_COL),
                                    CONSTANT(DISPID_QG_NUM_SELECTED_ROWS),
                                    CONSTANT(DISPID_QG_NUM_SELECTED_COLS),
                                    CONSTANT(DISPID_QG_CUSTOM_DRAW_ENABLE),
                                    CONSTANT(DISPID_QG_CELL_NOTIFY_ENABLE),
                                    CONSTANT(DISPID_QG_RESIZE_GRID),
                                    CONSTANT(DISPID_QG_INSERT_ROWS),
                                    CONSTANT(DISPID_QG_INSERT_COLS),
                                    CONSTANT(DISPID_QG_DELETE_ROWS),
                                    CONSTANT(DISPID_QG_DELETE_COLS),
                                    CONSTANT(DISPID_QG_SET_CELL_VALUE),
                                    CONSTANT(DISPID_QG_GET_CELL_VALUE),
                                    CONSTANT(DISPID_QG_SET_CELL_PICTURE),
                                    CONSTANT(DISPID_QG_SET_CELL_BUTTON),
                                    CONSTANT(DISPID_QG_RECALC_HEIGHTS),
                                    CONSTANT(DISPID_QG_RECALC_WIDTHS),
                                    CONSTANT(DISPID_QG_INVALIDATE),
                                    CONSTANT(DISPID_QG_INVALIDATE_BLOCK),
                                    CONSTANT(DISPID_QG_SET_SELECTED),
                                    CONSTANT(DISPID_QG_SET_SELECTEDEX),
                                    CONSTANT(DISPID_QG_GET_FOCUSED_CELL),
                                    CONSTANT(DISPID_QG_SET_FOCUSED_CELL),
                                    CONSTANT(DISPID_QG_ENSURE_VISIBILITY),
                                    CONSTANT(DISPID_QG_SET_SCROLLED_ROWS),
                                    CONSTANT(DISPID_QG_SET_SCROLLED_COLS),
                                    CONSTANT(DISPID_QG_FIND_ROW),
                                    CONSTANT(DISPID_QG_FIND_COL),
                                    CONSTANT(DISPID_QG_GET_CELL_FORMAT),
                                    CONSTANT(DISPID_QG_SET_CELL_BLOCK_FORMAT),
                                    CONSTANT(DISPID_QG_REGISTER_BITMAP),
                                    CONSTANT(DISPID_QG_DEREGISTER_BITMAP),
                                    CONSTANT(DISPID_QG_REMAP_BITMAP_COLOR),
                                    CONSTANT(DISPID_QG_GRID_VALUE_MODEL),
                                    CONSTANT(DISPID_QG_COLUMN_WIDTH),
                                    CONSTANT(DISPID_QG_VISIBLE_ROW_COUNT),
                                    CONSTANT(DISPID_QG_COLUMN_FORMAT),
                                    CONSTANT(DISPID_QGFMD_BACKGROUND_COLOR),
                                    CONSTANT(DISPID_QGFMD_FOREGROUND_COLOR),
                                    CONSTANT(DISPID_QGFMD_SELECTED_BACK_COLOR),
                                    CONSTANT(DISPID_QGFMD_SELECTED_FORE_COLOR),
                                    CONSTANT(DISPID_QGFMD_FORMAT_CODE),
                                    CONSTANT(DISPID_QGFMD_FORMAT_STRING),
                                    CONSTANT(DISPID_QGFMD_DUPLICATE),
                                    CONSTANT(DISPID_QGFMD_GET_FONT),
                                    CONSTANT(DISPID_QGFMD_SET_FONT),
                                    CONSTANT(DISPID_QGFTD_NAME),
                                    CONSTANT(DISPID_QGFTD_SIZE),
                                    CONSTANT(DISPID_QGFTD_ITALIC),
                                    CONSTANT(DIPSID_QGFTD_BOLD),
                                    CONSTANT(DISPID_QGFTD_DUPLICATE),
                                    CONSTANT(EVENTID_QG_REQUESTDEFERREDVALUE),
                                    CONSTANT(EVENTID_QG_PAINTING_NOTIFY),
                                    CONSTANT(EVENTID_QG_DRAWCELL),
                                    CONSTANT(EVENTID_QG_CELL_NOTIFY),
                                    CONSTANT(EVENTID_QG_SELECT_NOTIFY),
                                    CONSTANT(EVENTID_QG_FOCUS_NOTIFY),
                                    CONSTANT(EVENTID_QG_SCROLL_NOTIFY),
                                    CONSTANT(EVENTID_QG_CELL_DIMENSION_CHANGE),
                                    CONSTANT(EVENTID_QG_KEYDOWN)};
#undef CONSTANT

// Each entry pairs an exposed enumeration name with one of the constant arrays above, in the order
// GridEnumerations returns them.
constexpr EnumTable enumerations[] = {
    {u"QGGridWindowFlags", windowFlags},
    {u"QGWindowsEventMask", eventMask},
    {u"QGOptions", options},
    {u"QGResizeSideEffect", resizeSideEffect},
    {u"QGSelectMode", selectMode},
    {u"QGFocusMode", focusMode},
    {u"QGInvalidateAction", invalidateAction},
    {u"QGCellNotification", cellNotification},
    {u"QGFormatCode", formatCode},
    {u"QGPictureFlags", pictureFlags},
    {u"QGButtonFlags", buttonFlags},
    {u"QGDrawValueOptions", drawValueOptions},
    {u"QGColumnFormatOptions", columnFormatOptions},
    {u"DISPIDQGGrid", dispids},
};
} // namespace

// The InterfaceTable objects are outside the anonymous namespace so other files can reach them.
// Each one joins an interface id and its name with one of the member arrays above.
const InterfaceTable quarzelGridControlTable{IQuarzelGridControl::iid, u"IQuarzelGridControl",
                                             controlMembers};
// fontDescTable and formatDescTable point to arrays that share kDispidHandshake for their ZZZ
// entries.
const InterfaceTable fontDescTable{IFontDesc::iid, u"IFontDesc", fontMembers};
const InterfaceTable formatDescTable{IFormatDesc::iid, u"IFormatDesc", formatMembers};
// gridValueModelTable describes the model interface that GridValueModel stores and that
// setGridValueModel's thunk converts to.
const InterfaceTable gridValueModelTable{IGridValueModel::iid, u"IGridValueModel", modelMembers};
// The event table uses the dispinterface id DIID__QuarzelGridEvents, and its entries have no
// thunks.
const InterfaceTable quarzelGridEventsTable{DIID__QuarzelGridEvents, u"_QuarzelGridEvents", eventMembers};

// Returns a view over the enumerations array, which has static storage duration. The span
// therefore stays valid for the whole run, and nothing is copied.
std::span<const EnumTable> GridEnumerations()
{
    return enumerations;
}

} // namespace gridcontrol
