// The grid control's COM contract as clients see it: the coclass and its dual interface
// IQuarzelGridControl, the event dispinterface _QuarzelGridEvents, the pull interface
// IGridValueModel, the format and font descriptor interfaces, and the enumerations and
// dispatch ids the type library exports. Arguments marked optional are VARIANTs whose
// default applies when they are missing (VT_EMPTY, VT_NULL or VT_ERROR).
#pragma once

#include "gridengine/grid_enumerations.h"

#include "com/dispatch.h"
#include "com/ole.h"

// These are the class ids by which clients create the control and the two descriptor objects. A
// changed id no longer matches what compiled and registered clients ask for.
inline constexpr CLSID CLSID_QuarzelGridControl = com::Guid("{37FDF8E3-D506-4149-AA69-6820F4239DF3}");
inline constexpr CLSID CLSID_FontDesc = com::Guid("{92F867FA-B2A7-4BDC-B0EB-65B406EB87F5}");
inline constexpr CLSID CLSID_FormatDesc = com::Guid("{0D122AB4-566D-4A71-AC3E-D0EE7993720E}");
// This is the outgoing interface that event sinks implement; the EVENTID_ values and stock ids
// below are the dispatch ids on it.
inline constexpr IID DIID__QuarzelGridEvents = com::Guid("{857F86E2-6D4C-11D2-A0E2-00A0C9E71419}");

// The dispatch ids of the control, the two descriptor interfaces and the events, as the
// type library exports them (the bold constant keeps the library's spelling).
enum DISPIDQGGrid : LONG {
    // The groups below share numbers: 100 is the grid's window flags, a format's background color
    // and a font's name. Each group is the id space of its own interface, and an enum may repeat
    // values.
    DISPID_QG_GRID_WINDOW_FLAGS = 100,
    DISPID_QG_ROWS = 101,
    DISPID_QG_COLS = 102,
    DISPID_QG_FIXED_ROWS = 103,
    DISPID_QG_FIXED_COLS = 104,
    DISPID_QG_SELECT_MODE = 105,
    DISPID_QG_FOCUS_MODE = 106,
    DISPID_QG_SELECTED_ROW = 107,
    DISPID_QG_SELECTED_COL = 108,
    DISPID_QG_NUM_SELECTED_ROWS = 109,
    DISPID_QG_NUM_SELECTED_COLS = 110,
    DISPID_QG_WINDOWS_EVENT_MASK = 111,
    DISPID_QG_OPTIONS = 112,
    DISPID_QG_GRID_VALUE_MODEL = 113,
    DISPID_QG_COLUMN_WIDTH = 114,
    DISPID_QG_VISIBLE_ROW_COUNT = 115,
    DISPID_QG_COLUMN_FORMAT = 116,
    // Late-bound clients call members by these ids, so renumbering one breaks them even when the
    // vtable is unchanged.
    DISPID_QG_CUSTOM_DRAW_ENABLE = 200,
    DISPID_QG_CELL_NOTIFY_ENABLE = 201,
    DISPID_QG_SET_CELL_VALUE = 500,
    DISPID_QG_GET_CELL_VALUE = 501,
    DISPID_QG_INVALIDATE = 502,
    DISPID_QG_INVALIDATE_BLOCK = 503,
    DISPID_QG_INSERT_ROWS = 504,
    DISPID_QG_INSERT_COLS = 505,
    DISPID_QG_DELETE_ROWS = 506,
    DISPID_QG_DELETE_COLS = 507,
    DISPID_QG_RESIZE_GRID = 508,
    DISPID_QG_GET_CELL_FORMAT = 509,
    DISPID_QG_SET_CELL_BLOCK_FORMAT = 510,
    DISPID_QG_SET_CELL_PICTURE = 511,
    DISPID_QG_SET_CELL_BUTTON = 512,
    DISPID_QG_RECALC_HEIGHTS = 513,
    DISPID_QG_RECALC_WIDTHS = 514,
    DISPID_QG_SET_SELECTED = 515,
    DISPID_QG_ENSURE_VISIBILITY = 516,
    DISPID_QG_GET_FOCUSED_CELL = 517,
    DISPID_QG_SET_FOCUSED_CELL = 518,
    DISPID_QG_SET_SELECTEDEX = 519,
    DISPID_QG_SET_SCROLLED_ROWS = 520,
    DISPID_QG_SET_SCROLLED_COLS = 521,
    // Dispatch ids need not follow the vtable: FindRow comes before FindCol in
    // IQuarzelGridControl, yet FindCol takes 600 and FindRow 601.
    DISPID_QG_FIND_COL = 600,
    DISPID_QG_FIND_ROW = 601,
    DISPID_QG_REGISTER_BITMAP = 700,
    DISPID_QG_DEREGISTER_BITMAP = 701,
    DISPID_QG_REMAP_BITMAP_COLOR = 702,

    // A format's properties run from 100 and its methods from 200, matching the members of
    // IFormatDesc.
    DISPID_QGFMD_BACKGROUND_COLOR = 100,
    DISPID_QGFMD_FOREGROUND_COLOR = 101,
    DISPID_QGFMD_SELECTED_BACK_COLOR = 102,
    DISPID_QGFMD_SELECTED_FORE_COLOR = 103,
    DISPID_QGFMD_FORMAT_CODE = 104,
    DISPID_QGFMD_FORMAT_STRING = 105,
    DISPID_QGFMD_DUPLICATE = 200,
    DISPID_QGFMD_GET_FONT = 201,
    DISPID_QGFMD_SET_FONT = 202,

    // A font has four properties (name, size, italic, bold) and a single method, Duplicate.
    DISPID_QGFTD_NAME = 100,
    DISPID_QGFTD_SIZE = 101,
    DISPID_QGFTD_ITALIC = 102,
    DIPSID_QGFTD_BOLD = 103,
    DISPID_QGFTD_DUPLICATE = 200,

    // The control's own events run from 2000, well clear of every member id above.
    EVENTID_QG_REQUESTDEFERREDVALUE = 2000,
    EVENTID_QG_PAINTING_NOTIFY = 2001,
    EVENTID_QG_DRAWCELL = 2002,
    EVENTID_QG_CELL_NOTIFY = 2003,
    EVENTID_QG_SELECT_NOTIFY = 2004,
    EVENTID_QG_FOCUS_NOTIFY = 2005,
    EVENTID_QG_SCROLL_NOTIFY = 2006,
    EVENTID_QG_CELL_DIMENSION_CHANGE = 2007,
    EVENTID_QG_KEYDOWN = 2008,
};
using QGGridDISPIDEnum = DISPIDQGGrid;

// The in-process handshake of the descriptor objects (ZZZ) and the control's placeholder
// that carries the enumerations (ZZZDummy).
inline constexpr DISPID kDispidHandshake = 9999;
// The stock mouse and key events the control raises beside its own.
inline constexpr DISPID kEventKeyPress = -603;
// Stock ids are negative, so they cannot clash with the control's positive ids.
inline constexpr DISPID kEventKeyUp = -604;
inline constexpr DISPID kEventMouseDown = -605;
inline constexpr DISPID kEventMouseMove = -606;
inline constexpr DISPID kEventMouseUp = -607;

// Member order is the vtable that clients compile against: after IDispatch's slots, each virtual
// takes the next slot, so inserting or reordering one shifts every later slot.
struct IFontDesc : IDispatch {
    // FontRefusal also names this iid as the source of the error info it sets.
    static constexpr IID iid = com::Guid("{8E1AB056-752C-11D2-89D2-98FA4F000000}");
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    virtual HRESULT put_Name(BSTR newVal) = 0;
    // The size is in whole points: the object stores -20 times the size as the font height and
    // divides it back.
    virtual HRESULT get_Size(LONG* pVal) = 0;
    virtual HRESULT put_Size(LONG newVal) = 0;
    virtual HRESULT get_Italic(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Italic(VARIANT_BOOL newVal) = 0;
    // A weight of 700 or more counts as bold; a put writes 700 or 400.
    virtual HRESULT get_Bold(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Bold(VARIANT_BOOL newVal) = 0;
    // The duplicate always owns its copy, so its puts succeed even when the source is a read-only
    // view.
    virtual HRESULT Duplicate(IFontDesc** ppFontDesc) = 0;
    // With this process's id: the object's number in the process's handshake table (never
    // an address); E_FAIL for any other id.
    virtual HRESULT ZZZ(LONG* pop, LONG pid) = 0;
};

// FormatRefusal names this iid as the source of its error info.
struct IFormatDesc : IDispatch {
    static constexpr IID iid = com::Guid("{E9FF3959-72C6-11D2-A0E5-00A0C9E71419}");
    // The four colors are OLE_COLORs, stored into the format's COLORREF fields as given and read
    // back unchanged.
    virtual HRESULT get_BackgroundColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_BackgroundColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_ForegroundColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_ForegroundColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_SelectedBackColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_SelectedBackColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_SelectedForeColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_SelectedForeColor(OLE_COLOR newVal) = 0;
    // Only the low 16 bits survive a put, so the value read back can differ from the one set.
    virtual HRESULT get_FormatCode(LONG* pVal) = 0;
    virtual HRESULT put_FormatCode(LONG newVal) = 0;
    virtual HRESULT get_FormatString(BSTR* pVal) = 0;
    virtual HRESULT put_FormatString(BSTR newVal) = 0;
    // Duplicate: optional boolean, default false.
    virtual HRESULT GetFont(VARIANT Duplicate, IFontDesc** ppFont) = 0;
    // Only a FontDesc of this process is accepted, found through its ZZZ. The format then keeps a
    // pooled font of the same value, not the object itself.
    virtual HRESULT SetFont(IFontDesc* pFont) = 0;
    // This gives an owned copy, which can be changed even when this object is a view.
    virtual HRESULT Duplicate(IFormatDesc** ppFormatDesc) = 0;
    // This is the same handshake as IFontDesc::ZZZ, and the numbers come from one table. A
    // format's number looked up as a font finds nothing.
    virtual HRESULT ZZZ(LONG* pop, LONG pid) = 0;
};

// The source of deferred cell values: a VARIANT left VT_EMPTY means no value yet.
struct IGridValueModel : IUnknown {
    // The interface derives from IUnknown alone, so a model is called through its vtable and has
    // no dispatch ids.
    static constexpr IID iid = com::Guid("{EFD9574D-11B9-444C-A100-BBBA3C05EF5E}");
    // When a model is set, ResolveDeferredCell asks this member instead of the
    // RequestDeferredValue sinks.
    virtual HRESULT GetGridValue(LONG lRow, LONG lCol, VARIANT* pVal) = 0;
};

// As with the descriptor interfaces, member order fixes the vtable, while dual clients may also
// call by the dispatch ids above.
struct IQuarzelGridControl : IDispatch {
    static constexpr IID iid = com::Guid("{8A198B05-6D4B-11D2-A0E2-00A0C9E71419}");
    // Options can only be set; there is no get_Options.
    virtual HRESULT put_Options(LONG newVal) = 0;
    virtual HRESULT get_GridWindowFlags(LONG* pVal) = 0;
    virtual HRESULT put_GridWindowFlags(LONG newVal) = 0;
    virtual HRESULT get_WindowsEventMask(LONG* pVal) = 0;
    virtual HRESULT put_WindowsEventMask(LONG newVal) = 0;
    virtual HRESULT get_Rows(LONG* pVal) = 0;
    virtual HRESULT put_Rows(LONG newVal) = 0;
    virtual HRESULT get_Cols(LONG* pVal) = 0;
    virtual HRESULT put_Cols(LONG newVal) = 0;
    virtual HRESULT get_FixedRows(LONG* pVal) = 0;
    virtual HRESULT put_FixedRows(LONG newVal) = 0;
    virtual HRESULT get_FixedCols(LONG* pVal) = 0;
    virtual HRESULT put_FixedCols(LONG newVal) = 0;
    virtual HRESULT get_SelectMode(QGSelectMode* pVal) = 0;
    virtual HRESULT put_SelectMode(QGSelectMode newVal) = 0;
    virtual HRESULT get_FocusMode(QGFocusMode* pVal) = 0;
    virtual HRESULT put_FocusMode(QGFocusMode newVal) = 0;
    // These selection members are read-only; the selection changes through SetSelected and
    // SetSelectedEx.
    virtual HRESULT get_SelectedRow(LONG* pVal) = 0;
    virtual HRESULT get_SelectedCol(LONG* pVal) = 0;
    virtual HRESULT get_NumSelectedRows(LONG* pVal) = 0;
    virtual HRESULT get_NumSelectedCols(LONG* pVal) = 0;
    virtual HRESULT get_CustomDrawEnable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_CustomDrawEnable(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_CellNotifyEnable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_CellNotifyEnable(VARIANT_BOOL newVal) = 0;
    // -1 keeps a count as it is.
    virtual HRESULT ResizeGrid(LONG nRows, LONG nCols, LONG nFixedRows, LONG nFixedCols,
                               VARIANT_BOOL setFaceStyle, QGResizeSideEffect sizeEffect) = 0;
    virtual HRESULT InsertRows(LONG row, LONG nRows, VARIANT setDeferred) = 0;
    virtual HRESULT InsertCols(LONG col, LONG nCols, VARIANT setDeferred) = 0;
    virtual HRESULT DeleteRows(LONG row, LONG nRows) = 0;
    virtual HRESULT DeleteCols(LONG col, LONG nCols) = 0;
    // A VT_DATE value is stored as a date, a time or both, according to the column's ColFormat
    // options.
    virtual HRESULT SetCellValue(LONG row, LONG col, VARIANT value) = 0;
    virtual HRESULT GetCellValue(LONG row, LONG col, VARIANT* pValue) = 0;
    virtual HRESULT SetCellPicture(LONG row, LONG col, BSTR bitmapKey, VARIANT pictureFlags) = 0;
    virtual HRESULT SetCellButton(LONG row, LONG col, BSTR bitmapKey, BSTR downBitmapKey,
                                  VARIANT buttonFlags) = 0;
    virtual HRESULT RecalcHeights(LONG row, LONG nRows, VARIANT ensureValues) = 0;
    // The optional minimum and maximum widths are in twips.
    virtual HRESULT RecalcWidths(LONG col, LONG nCols, VARIANT minWidthTwips, VARIANT maxWidthTwips) = 0;
    virtual HRESULT Invalidate(QGInvalidateAction invalidateAction) = 0;
    virtual HRESULT InvalidateBlock(LONG row, LONG col, LONG nRows, LONG nCols,
                                    QGInvalidateAction invalidateAction) = 0;
    virtual HRESULT SetSelected(LONG row, LONG col) = 0;
    virtual HRESULT SetSelectedEx(LONG row, LONG col, LONG nRows, LONG nCols) = 0;
    virtual HRESULT GetFocusedCell(LONG* row, LONG* col) = 0;
    virtual HRESULT SetFocusedCell(LONG row, LONG col) = 0;
    virtual HRESULT EnsureVisibility(LONG row, LONG col) = 0;
    virtual HRESULT SetScrolledRows(LONG scrolledRows) = 0;
    virtual HRESULT SetScrolledCols(LONG scrolledCols) = 0;
    virtual HRESULT FindRow(LONG y, LONG* row) = 0;
    virtual HRESULT FindCol(LONG x, LONG* col) = 0;
    virtual HRESULT GetCellFormat(LONG row, LONG col, VARIANT Duplicate, IFormatDesc** ppCellFormat) = 0;
    virtual HRESULT SetCellBlockFormat(LONG row, LONG col, LONG nRows, LONG nCols,
                                       IFormatDesc* pCellFormat) = 0;
    // bitmapHandle: an HBITMAP of the device layer.
    virtual HRESULT RegisterBitmap(LONG bitmapHandle, BSTR bitmapKey) = 0;
    virtual HRESULT DeregisterBitmap(BSTR bitmapKey) = 0;
    virtual HRESULT RemapBitmapColor(BSTR bitmapKey, LONG xRef, LONG yRef, OLE_COLOR color) = 0;
    // While a model is set, deferred cells are asked of it and not of the event sinks.
    virtual HRESULT get_GridValueModel(IGridValueModel** pVal) = 0;
    virtual HRESULT put_GridValueModel(IGridValueModel* newVal) = 0;
    // These are indexed properties: lCol picks the column.
    virtual HRESULT get_ColWidth(LONG lCol, LONG* pVal) = 0;
    virtual HRESULT put_ColWidth(LONG lCol, LONG newVal) = 0;
    virtual HRESULT get_VisibleRowCount(LONG* pVal) = 0;
    // These options also decide how a date value set into the column is kept.
    virtual HRESULT get_ColFormat(LONG lCol, LONG* pVal) = 0;
    virtual HRESULT put_ColFormat(LONG lCol, LONG newVal) = 0;
    // Always E_FAIL: it only carries one argument of each enumeration into the type tables.
    virtual HRESULT ZZZDummy(QGGridWindowFlags a, QGWindowsEventMask b, QGOptions c, QGResizeSideEffect d,
                             QGSelectMode e, QGFocusMode f, QGInvalidateAction g, QGCellNotification h,
                             QGFormatCode i, QGPictureFlags j, QGButtonFlags k, QGDrawValueOptions l,
                             QGColumnFormatOptions m, DISPIDQGGrid n) = 0;
};
