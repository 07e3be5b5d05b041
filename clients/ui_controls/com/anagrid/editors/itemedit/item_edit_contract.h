// The contract of the item editor: the control's dual interface, the model a host hands it
// (the control owns no items; it shows the model's and asks it before every change), the
// model's events the control follows, and their type tables.
#pragma once

#include "editors/edititems/edit_items.h"

#include "com/data_transfer.h"
#include "com/dispatch.h"
#include "com/font.h"
#include "com/type_enumerations.h"

#include <span>

// The stock properties' standard dispatch ids (the font's is DISPID_FONT).
inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_FORECOLOR = -513;
inline constexpr DISPID DISPID_ENABLED = -514;
inline constexpr DISPID DISPID_TABSTOP = -516;
inline constexpr DISPID DISPID_TEXT = -517;
inline constexpr DISPID DISPID_CAPTION = -518;
inline constexpr DISPID DISPID_BORDERVISIBLE = -519;

enum DISPID_IItemEditModelEventsEnum : LONG {
    DISPID_OnItemsChanged = 1,
    DISPID_OnItemsAdded = 2,
    DISPID_OnItemsRemoved = 3,
    DISPID_OnItemsMoved = 4,
};

// Every call carries `idCtl`, the calling editor's identity: a number unique to each editor
// in the process, the same in every call.
struct IItemEditModel : IUnknown {
    static constexpr IID iid = com::Guid("{22851841-0D78-4764-8326-370E8D8D8C5F}");
    virtual HRESULT GetSeparator(LONG idCtl, BSTR* pVal) = 0;
    virtual HRESULT GetItemCount(LONG idCtl, LONG* pVal) = 0;
    // A null item is left out of the text.
    virtual HRESULT GetItem(LONG idCtl, LONG nIndex, IEditItem** ppItem) = 0;
    // The user deleted `nItemCount` consecutive tokens from `nIndex`.
    virtual HRESULT RemoveItems(LONG idCtl, LONG nIndex, LONG nItemCount) = 0;
    // `nTo` is where the first moved item stands once the moved ones are taken out.
    virtual HRESULT MoveItems(LONG idCtl, LONG nFrom, LONG nItemCount, LONG nTo) = 0;
    virtual HRESULT CanMove(LONG idCtl, LONG nFrom, LONG nItemCount, LONG nTo, BOOL* pbCanMove) = 0;
    // The model's own data for the items copied or dragged; may answer none.
    virtual HRESULT Copy(LONG idCtl, LONG nIndex, LONG nItemCount, IDataObject** ppDataObject) = 0;
    virtual HRESULT CanPaste(LONG idCtl, IDataObject* pDataObject, BOOL* pbCanPaste) = 0;
    // `nIndex` -1: no item was selected.
    virtual HRESULT Paste(LONG idCtl, IDataObject* pDataObject, LONG nIndex) = 0;
    // Points on the screen.
    virtual HRESULT OnContextMenu(LONG idCtl, LONG x, LONG y) = 0;
    virtual HRESULT OnDoubleClick(LONG idCtl, LONG x, LONG y, LONG index) = 0;
    virtual HRESULT OnSelChange(LONG idCtl, LONG nStartPos, LONG nEndPos) = 0;
    // The size the content needs, in pixels.
    virtual HRESULT OnRequestResize(LONG idCtl, LONG cx, LONG cy) = 0;
};

struct IItemEdit : IDispatch {
    static constexpr IID iid = com::Guid("{D81116B6-6388-4305-AA43-9B362CBBC12B}");
    virtual HRESULT put_BackColor(LONG color) = 0;
    virtual HRESULT get_BackColor(LONG* color) = 0;
    virtual HRESULT putref_Font(IFontDisp* font) = 0;
    virtual HRESULT put_Font(IFontDisp* font) = 0;
    virtual HRESULT get_Font(IFontDisp** font) = 0;
    virtual HRESULT put_ForeColor(LONG color) = 0;
    virtual HRESULT get_ForeColor(LONG* color) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT put_TabStop(VARIANT_BOOL tabStop) = 0;
    virtual HRESULT get_TabStop(VARIANT_BOOL* tabStop) = 0;
    virtual HRESULT put_Text(BSTR text) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Caption(BSTR caption) = 0;
    virtual HRESULT get_Caption(BSTR* caption) = 0;
    virtual HRESULT put_BorderVisible(VARIANT_BOOL visible) = 0;
    virtual HRESULT get_BorderVisible(VARIANT_BOOL* visible) = 0;

    virtual HRESULT get_Model(IUnknown** model) = 0;
    virtual HRESULT put_Model(IUnknown* model) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;
    // While true typing is discarded; Delete, cut, paste and dragging still work.
    virtual HRESULT put_ReadOnly(VARIANT_BOOL readOnly) = 0;
    virtual HRESULT GetNaturalHeight(LONG nWidth, LONG* pVal) = 0;
    virtual HRESULT ShowScrollBar(VARIANT_BOOL bShow) = 0;
    // The selected items: the first and one past the last; -1, -1 for none.
    virtual HRESULT GetSelPos(LONG* pnStartPos, LONG* pnEndPos) = 0;
    virtual HRESULT RemoveSelectedItems() = 0;
    virtual HRESULT DoCopy() = 0;
    virtual HRESULT DoPaste() = 0;
    virtual HRESULT SetSel(LONG nFirstItem, LONG nCount) = 0;
    // Screen coordinates.
    virtual HRESULT GetItemRect(LONG index, LONG* pnLeft, LONG* pnRight, LONG* pnTop, LONG* pnBottom) = 0;
    // The number of tokens that start before the caret.
    virtual HRESULT GetCursorIndex(LONG* pnCursorIndex) = 0;
};

constexpr CLSID CLSID_ItemEdit = com::Guid("{7C397ECA-49FC-443E-B0FD-2F8BE5A1AEA1}");
constexpr IID DIID__IItemEditModelEvents = com::Guid("{5B4933CF-BBBF-458F-983A-91540C9450CC}");
// The class's declared event source; it has no members and nothing is raised on it.
constexpr IID DIID__IItemEditEvents = com::Guid("{3DC5EDBF-A959-4CC9-9042-72449DCFC2DC}");

namespace itemedit
{
extern const com::dispatch::InterfaceTable itemEditTable;
// The model's events: sinks serve them, no object of ours does; the members have no thunk
// and the table must not be handed to com::DispatchImpl.
extern const com::dispatch::InterfaceTable itemEditModelEventsTable;
// EI_STATUS and DISPID_IItemEditModelEventsEnum, as the type library exports them.
std::span<const com::dispatch::EnumTable> ItemEditEnumerations();
} // namespace itemedit
