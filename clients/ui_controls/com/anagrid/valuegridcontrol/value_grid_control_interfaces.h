// The value-grid control's COM contract as clients see it: the coclass, its dual interface
// ISAValueGridControl, the event dispinterface _ISAValueGridControlEvents and the
// enumerations the type library exports.
#pragma once

#include "com/dispatch.h"
#include "com/font.h"
#include "com/ole.h"

// Only declared here, because the contract passes both interfaces by pointer alone.
struct ISAValueGrid;
struct IQZXFields;

// The coclass identity and the identity of its outgoing event interface. Clients bind to these
// values, so changing either makes the control a different class or event set to them.
inline constexpr CLSID CLSID_ValueGridControl = com::Guid("{2891A05C-F85C-4A24-87F5-E64E055F4D06}");
inline constexpr IID DIID__ISAValueGridControlEvents = com::Guid("{70CDC001-43A8-11D4-9E0D-00902741EE80}");
// The ProgID under which the coclass can be created by name.
inline constexpr char16_t kValueGridControlProgId[] = u"QuarzelReports10.CommonControl.ValueGridControl.1";

// The values arrive as eButtonID in OnToolbarButtonClicked and as buttonID in ShowToolbarButton,
// and CommandOfButton maps them to commands. They run without gaps from 1 to 9.
enum QnValueGridToolbarButtonIDEnum : LONG {
    qnValueGridToolbar_Copy = 1,
    qnValueGridToolbar_CopyToExcel = 2,
    qnValueGridToolbar_SelectAll = 3,
    qnValueGridToolbar_Refresh = 4,
    qnValueGridToolbar_GotoFirstRecord = 5,
    qnValueGridToolbar_GotoPreviousRecord = 6,
    qnValueGridToolbar_GotoNextRecord = 7,
    qnValueGridToolbar_GotoLastRecord = 8,
    qnValueGridToolbar_Sync = 9,
};
// Passed as eContext in OnContextMenu and OnDoubleClicked to say where the click fell. 0 means no
// particular place.
enum QnValueGridControlContext : LONG {
    qnValueGridControlContextNone = 0,
    qnValueGridControlContextOnHeaders = 1,
    qnValueGridControlContextOnCells = 2,
    qnValueGridControlContextOnOthers = 3,
};
// Dispatch ids of the four custom events only. The stock key and mouse events use the negative ids
// below instead.
enum DISPID_ISAValueGridControlEventsEnum : LONG {
    DISPID_ISAValueGridControlEvents_OnContextMenu = 1,
    DISPID_ISAValueGridControlEvents_OnSelectionChanged = 2,
    DISPID_ISAValueGridControlEvents_OnDoubleClicked = 3,
    DISPID_ISAValueGridControlEvents_OnToolbarButtonClicked = 4,
};

// Dispatch ids of the control's own members.
enum ValueGridControlDispid : DISPID {
    // -512 and -519 are the stock OLE control property ids for Font and BorderVisible. The
    // control's own members start at 1.
    kDispidFont = -512,
    kDispidBorderVisible = -519,
    kDispidValueGrid = 1,
    kDispidVisibleColumns = 2,
    kDispidFieldDisplayNameType = 3,
    kDispidRefresh = 10,
    kDispidCopyToClipboard = 11,
    kDispidCopyToExcel = 12,
    kDispidSelectAll = 13,
    kDispidShowToolbar = 14,
    kDispidShowToolbarButton = 15,
    kDispidShowContextMenu = 16,
    kDispidCanZoomValue = 20,
    kDispidGetCurrentSelection = 21,
    kDispidPutCurrentSelection = 22,
    kDispidEnableMouseEvents = 23,
    kDispidEnableKeyEvents = 24,
};
// The stock key and mouse events the control passes on from its grid.
inline constexpr DISPID kValueGridEventKeyDown = -602;
inline constexpr DISPID kValueGridEventKeyPress = -603;
inline constexpr DISPID kValueGridEventKeyUp = -604;
inline constexpr DISPID kValueGridEventMouseDown = -605;
inline constexpr DISPID kValueGridEventMouseMove = -606;
inline constexpr DISPID kValueGridEventMouseUp = -607;

// A dual interface: the order of these pure virtuals fixes the vtable layout that compiled clients
// call through. Reordering or inserting members breaks them, while late-bound callers reach the
// same methods through valueGridControlTable.
struct ISAValueGridControl : IDispatch {
    static constexpr IID iid = com::Guid("{70CDBFFE-43A8-11D4-9E0D-00902741EE80}");
    virtual HRESULT putref_Font(IFontDisp* pFont) = 0;
    virtual HRESULT put_Font(IFontDisp* pFont) = 0;
    virtual HRESULT get_Font(IFontDisp** ppFont) = 0;
    virtual HRESULT put_BorderVisible(VARIANT_BOOL vbool) = 0;
    virtual HRESULT get_BorderVisible(VARIANT_BOOL* pbool) = 0;
    virtual HRESULT get_ValueGrid(ISAValueGrid** pVal) = 0;
    virtual HRESULT put_ValueGrid(ISAValueGrid* newVal) = 0;
    virtual HRESULT get_VisibleColumns(IQZXFields** pVal) = 0;
    virtual HRESULT put_VisibleColumns(IQZXFields* newVal) = 0;
    virtual HRESULT get_FieldDisplayNameType(LONG* pVal) = 0;
    virtual HRESULT put_FieldDisplayNameType(LONG newVal) = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT CopyToClipboard(VARIANT_BOOL vbSelectionOnly) = 0;
    virtual HRESULT CopyToExcel(VARIANT_BOOL vbSelectionOnly, IDispatch* pdispWorkbook, BSTR bstrXLSWorksheet,
                                BSTR bstrXLSRange) = 0;
    virtual HRESULT SelectAll() = 0;
    virtual HRESULT put_ShowToolbar(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_ShowToolbar(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ShowToolbarButton(LONG buttonID, VARIANT_BOOL vbShow) = 0;
    virtual HRESULT put_ShowContextMenu(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_ShowContextMenu(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_CanZoomValue(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_CanZoomValue(VARIANT_BOOL* pVal) = 0;
    // Any of the four may be null, not all.
    virtual HRESULT GetCurrentSelection(LONG* plRow, LONG* plCol, LONG* plRowCount, LONG* plColCount) = 0;
    virtual HRESULT PutCurrentSelection(LONG lRow, LONG lCol, LONG lRowCount, LONG lColCount) = 0;
    virtual HRESULT put_EnableMouseEvents(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_EnableMouseEvents(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_EnableKeyEvents(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_EnableKeyEvents(VARIANT_BOOL* pVal) = 0;
};
