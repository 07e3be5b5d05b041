// The link editor's COM contract: the ordered collection that carries tables, fields and
// links between the editor and its model, the item interfaces a host implements, the
// editor's own dual interface and events, and the model's interface and events, with the
// enumerations and dispatch ids the type library exports.
#pragma once

#include "com/data_transfer.h"
#include "com/dispatch.h"
#include "com/font.h"
#include "com/ole.h"

// The class id of the editor's control. Like the other ids here, it is a fixed value that the type
// library and the registry must agree on.
inline constexpr CLSID CLSID_LinkEditor = com::Guid("{D60E6004-3FFE-4EEF-906A-59FAB66AE72E}");
// The class id of the ordered collection that the IVLCollection contract describes.
inline constexpr CLSID CLSID_VLCollection = com::Guid("{8EB3F8E5-A094-47AF-BCA8-934A4317DB45}");
// The ids of the two event dispinterfaces. They have no C++ struct, so link_editor_tables.cpp keys
// the event tables by these constants instead of a static iid member.
inline constexpr IID DIID__ILinkEditorEvents = com::Guid("{F82E5841-87F1-11D3-9DB1-00902741EE80}");
inline constexpr IID DIID__ILinkEditorModelEvents = com::Guid("{A097F07E-7B80-11D3-9176-00902741EE7C}");

// Returned by get_ArrowDirection on both IVLLink and IVLTableLink. The underlying type is LONG, so
// the dispatch tables carry it as VT_I4.
enum VLLinkArrowDirection : LONG { vlArrowOneWay = 0, vlArrowTwoWay = 1, vlArrowNone = 2 };
// Exported as LinkEditorContext. The editor's OnContextMenu and OnDoubleClick events take an
// eContext argument of type VT_I4.
enum LinkEditorContext : LONG {
    LinkEditorContextNone = 0,
    LinkEditorContextOnTable = 1,
    LinkEditorContextOnFields = 2,
    LinkEditorContextOnLink = 3,
};
// The argument of ShowViewOption. The values start at 1, and no member has the value 0.
enum VLLinkViewOption : LONG { vlViewOption_Minimized = 1, vlViewOption_Maximized = 2 };
// The one model option the editor reads: refuse a link that would close a cycle of tables.
inline constexpr LONG kModelOptionNoCycles = 0x1;

// The dispatch ids of IVLCollection's members, also exported whole as the DISPID_VLC enumeration.
enum DISPID_VLC : LONG {
    DISPID_VLC_BASE = 10000,
    // 0 is the standard default-member id, so a script that calls the collection with an index
    // reaches Item.
    DISPID_VLC_ITEM = 0,
    DISPID_VLC_COUNT = 10001,
    // -4 is the standard id of the enumerator property that a For Each loop asks for.
    DISPID_VLC_NEWENUM = -4,
    DISPID_VLC_ADD = 10004,
    DISPID_VLC_FINDINDEXOF = 10005,
    DISPID_VLC_FINDINDEXOFBYID = 10006,
    DISPID_VLC_REMOVE = 10007,
    DISPID_VLC_REMOVEALL = 10008,
    DISPID_VLC_INSERT = 10009,
};

// One numbering for the editor, the items and the model. An id names a member only within the
// interface table that lists it; for example, 3003 serves ArrowDirection on both IVLLink and
// IVLTableLink.
enum DISPID_VL : LONG {
    DISPID_VL_MODEL = 200,
    DISPID_VL_UNDOMANAGER = 202,
    DISPID_VL_ADD_TABLE = 300,
    DISPID_VL_REMOVE_TABLE = 301,
    DISPID_VL_REMOVE_LINK = 302,
    DISPID_VL_AUTOARRANGE = 400,
    DISPID_VL_SMARTLINKING = 401,
    DISPID_VL_PROMPTLOCATETABLE = 410,
    DISPID_VL_NOMODELMSG = 2000,
    DISPID_VL_NOTABLEMSG = 2001,
    // Item properties are grouped by thousands: 1000s for fields, 2000s for tables, and 3000s for
    // links and table links.
    DISPID_VL_FIELDID = 1001,
    DISPID_VL_FIELDNAME = 1002,
    DISPID_VL_TABLEID = 2001,
    DISPID_VL_TABLENAME = 2002,
    DISPID_VL_TABLEFIELDS = 2003,
    DISPID_VL_TABLEDIM = 2004,
    DISPID_VL_FROMFIELD = 3001,
    DISPID_VL_TOFIELD = 3002,
    DISPID_VL_ARROWDIRECTION = 3003,
    DISPID_VL_FROMTABLE = 3004,
    DISPID_VL_TOTABLE = 3005,
    // The 4000s hold the model's members and the editor's selection and option members.
    DISPID_VL_TABLES = 4001,
    DISPID_VL_LINKS = 4002,
    DISPID_VL_QUERYADDTABLE = 4003,
    DISPID_VL_QUERYREMOVETABLE = 4005,
    DISPID_VL_REMOVETABLE = 4006,
    DISPID_VL_QUERYADDLINK = 4007,
    DISPID_VL_ADDLINK = 4008,
    DISPID_VL_QUERYREMOVELINK = 4009,
    DISPID_VL_REMOVELINK = 4010,
    DISPID_VL_CREATETABLEDATAOBJECT = 4011,
    DISPID_VL_CREATEFIELDDATAOBJECT = 4012,
    DISPID_VL_GETTABLEIDOFDATAOBJECT = 4013,
    DISPID_VL_GETFIELDIDOFDATAOBJECT = 4014,
    DISPID_VL_SELECTEDTABLE = 4015,
    DISPID_VL_SELECTEDFIELDS = 4016,
    DISPID_VL_ADDTABLEOBJECT = 4017,
    DISPID_VL_SELECTEDLINK = 4018,
    DISPID_VL_CLEANUP = 4019,
    DISPID_VL_REFRESHNAMES = 4020,
    DISPID_VL_SORTFIELDS = 4021,
    DISPID_VL_OPTIONS = 4022,
    DISPID_VL_RENDERER = 4023,
    DISPID_VL_SHOWVIEWOPTION = 4024,
    DISPID_VL_ICON = 4025,
    // Numbered for the two members of IVLImageListRenderer.
    DISPID_VL_IMAGELIST = 5001,
    DISPID_VL_GETIMAGEFROMFIELD = 5002,
};

// The ordered collection: indexes from 0 to Count - 1, items held with one reference.
struct IVLCollection : IDispatch {
    static constexpr IID iid = com::Guid("{53B9D5C2-7703-11D3-9075-00A0C9E71419}");
    virtual HRESULT get_Count(LONG* count) = 0;
    // The table exposes this as a property get whose out parameter is the return value, so a
    // script reads Item(i).
    virtual HRESULT get_Item(LONG index, IUnknown** item) = 0;
    virtual HRESULT put_Item(LONG index, IUnknown* item) = 0;
    // The double underscore comes from the get_ prefix joined to the property name _NewEnum.
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT Add(IUnknown* item) = 0;
    virtual HRESULT FindIndexOf(IUnknown* item, LONG* index) = 0;
    virtual HRESULT FindIndexOfById(BSTR id, LONG* index) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT Insert(LONG index, IUnknown* item) = 0;
};

struct IVLField : IDispatch {
    static constexpr IID iid = com::Guid("{59724DF9-76D2-11D3-9074-00A0C9E71419}");
    virtual HRESULT get_FieldId(BSTR* id) = 0;
    virtual HRESULT get_FieldName(BSTR* name) = 0;
};

// TableDim is "left,top,width,height" of the table's window in the editor's content.
struct IVLTable : IDispatch {
    // TableFields hands back a collection of IVLField items. Because IVLCollection derives from
    // IDispatch, the table types it as VT_DISPATCH.
    static constexpr IID iid = com::Guid("{59724DFF-76D2-11D3-9074-00A0C9E71419}");
    virtual HRESULT get_TableId(BSTR* id) = 0;
    virtual HRESULT get_TableName(BSTR* name) = 0;
    virtual HRESULT get_TableFields(IVLCollection** fields) = 0;
    virtual HRESULT get_TableDim(BSTR* dim) = 0;
    virtual HRESULT put_TableDim(BSTR dim) = 0;
};

// A link between two fields. IVLTableLink is the counterpart with tables at its ends.
struct IVLLink : IDispatch {
    static constexpr IID iid = com::Guid("{59724DFB-76D2-11D3-9074-00A0C9E71419}");
    virtual HRESULT get_FromField(IVLField** field) = 0;
    virtual HRESULT get_ToField(IVLField** field) = 0;
    virtual HRESULT get_ArrowDirection(VLLinkArrowDirection* direction) = 0;
};

struct IVLTableLink : IDispatch {
    static constexpr IID iid = com::Guid("{449D84E5-CB7C-41F4-8468-E82352E7A71D}");
    virtual HRESULT get_FromTable(IVLTable** table) = 0;
    virtual HRESULT get_ToTable(IVLTable** table) = 0;
    virtual HRESULT get_ArrowDirection(VLLinkArrowDirection* direction) = 0;
};

// Derives only from IUnknown, so callers reach it through QueryInterface, not by name through
// IDispatch.
struct IVLObjectWithID : IUnknown {
    static constexpr IID iid = com::Guid("{70CDC002-43A8-11D4-9E0D-00902741EE80}");
    virtual HRESULT get_id(BSTR* id) = 0;
};

// Icons for fields: an image list handle and the index of a field's picture in it.
struct IVLImageListRenderer : IUnknown {
    static constexpr IID iid = com::Guid("{59B79D80-CED3-4DEB-B803-547DF9E2B67F}");
    // The image list arrives as a LONG, not as a handle type.
    virtual HRESULT get_ImageList(LONG* imageList) = 0;
    virtual HRESULT GetImageFromField(IVLField* field, LONG* index) = 0;
};

// Each change has a Query method, which returns a BSTR message through an out parameter, and a
// matching action method.
struct ILinkEditorModel : IDispatch {
    static constexpr IID iid = com::Guid("{59724DFD-76D2-11D3-9074-00A0C9E71419}");
    // A bit mask. kModelOptionNoCycles is one of its bits.
    virtual HRESULT get_Options(LONG* options) = 0;
    virtual HRESULT get_Tables(IVLCollection** tables) = 0;
    virtual HRESULT get_Links(IVLCollection** links) = 0;
    virtual HRESULT QueryAddTable(IDataObject* data, BSTR* message) = 0;
    virtual HRESULT AddTableObject(IDataObject* data) = 0;
    virtual HRESULT QueryRemoveTable(IVLTable* table, BSTR* message) = 0;
    virtual HRESULT RemoveTable(IVLTable* table) = 0;
    virtual HRESULT QueryAddLink(IUnknown* from, IUnknown* to, BSTR* message) = 0;
    virtual HRESULT AddLink(IUnknown* from, IUnknown* to) = 0;
    virtual HRESULT QueryRemoveLink(IUnknown* link, BSTR* message) = 0;
    virtual HRESULT RemoveLink(IUnknown* link) = 0;
    // The table gives CreateTableDataObject a TableId in and a data object out, and
    // GetTableIdOfDataObject the reverse direction.
    virtual HRESULT CreateTableDataObject(BSTR tableId, IDataObject** data) = 0;
    virtual HRESULT CreateFieldDataObject(IVLCollection* fields, IDataObject** data) = 0;
    virtual HRESULT GetTableIdOfDataObject(IDataObject* data, BSTR* tableId) = 0;
    // Both ids are plain out parameters, and neither is the return value, so a script must pass
    // two variables to receive them.
    virtual HRESULT GetFieldIdOfDataObject(IDataObject* data, BSTR* tableId, BSTR* fieldId) = 0;
    virtual HRESULT Cleanup() = 0;
};

struct ILinkEditor : IDispatch {
    static constexpr IID iid = com::Guid("{ADA4C1AF-5ABE-11D3-9057-00A0C9E71419}");
    // Font has a putref, a put and a get, and all three share DISPID_FONT in the editor's table.
    virtual HRESULT putref_Font(IFontDisp* font) = 0;
    virtual HRESULT put_Font(IFontDisp* font) = 0;
    virtual HRESULT get_Font(IFontDisp** font) = 0;
    virtual HRESULT get_Model(IUnknown** model) = 0;
    virtual HRESULT put_Model(IUnknown* model) = 0;
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    // The table or link to remove is passed as a VARIANT. silent is a VARIANT_BOOL.
    virtual HRESULT RemoveTable(VARIANT table, VARIANT_BOOL silent) = 0;
    virtual HRESULT RemoveLink(VARIANT link, VARIANT_BOOL silent) = 0;
    virtual HRESULT AutoArrange() = 0;
    // The table marks drivingTable as optional, so a script may leave it out.
    virtual HRESULT SmartLinking(VARIANT drivingTable) = 0;
    virtual HRESULT PromptLocateTable() = 0;
    virtual HRESULT get_NoModelMsg(BSTR* text) = 0;
    virtual HRESULT put_NoModelMsg(BSTR text) = 0;
    virtual HRESULT get_NoTableMsg(BSTR* text) = 0;
    virtual HRESULT put_NoTableMsg(BSTR text) = 0;
    virtual HRESULT get_SelectedTable(IVLTable** table) = 0;
    virtual HRESULT get_SelectedFields(IVLCollection** fields) = 0;
    virtual HRESULT get_SelectedLink(IUnknown** link) = 0;
    virtual HRESULT RefreshNames() = 0;
    virtual HRESULT get_SortFields(VARIANT_BOOL* sort) = 0;
    virtual HRESULT put_SortFields(VARIANT_BOOL sort) = 0;
    virtual HRESULT get_Renderer(IUnknown** renderer) = 0;
    virtual HRESULT put_Renderer(IUnknown* renderer) = 0;
    virtual HRESULT ShowViewOption(VLLinkViewOption option) = 0;
    // Write-only: no getter exists, and the table lists only a PropPut for Icon.
    virtual HRESULT put_Icon(LONG icon) = 0;
};

// Event ids of the editor and of the model.
enum LinkEditorEventId : DISPID { kOnContextMenu = 1, kOnSelectionChange = 2, kOnDoubleClick = 3 };
// Event ids are numbered per event interface, so the model's 1 to 3 and the editor's 1 to 3 do not
// clash.
enum LinkEditorModelEventId : DISPID {
    kOnDataChanged = 1,
    kOnAddTable = 2,
    kOnRemoveTable = 3,
    kOnAddLink = 4,
    kOnRemoveLink = 5,
    kOnModifyLinksBetweenTables = 6,
};
