/*
 * Describes every dual interface of the link editor as constant data, so that IDispatch calls and
 * the type library can be served from tables instead of hand-written Invoke code. Each Member
 * entry joins a name, a dispatch id, an invoke kind, a parameter list and a thunk that calls the
 * matching vtable method. Each Param array lists a method's arguments in vtable order, with the
 * VARIANT type and direction of each; shapes:: supplies the common one-argument get and put forms.
 * The event entries carry no thunk, because they only describe what sinks receive. The finished
 * member arrays are bound to their interface ids in the exported InterfaceTable objects, and the
 * enumerations are exported through one span.
 */
#include "link_editor_tables.h"

#include "com/dispatch_shapes.h"

namespace linkeditor
{
namespace
{
using namespace com::dispatch;

// ---- IVLCollection
constexpr Param itemGet[] = {{u"index", VT_I4, In}, {u"pVal", VT_UNKNOWN, Out | Retval}};
// A put returns nothing, so this list has no Retval entry, and the new item follows the index just
// as it does in put_Item.
constexpr Param itemPut[] = {{u"index", VT_I4, In}, {u"newVal", VT_UNKNOWN, In}};
// Items cross as VT_UNKNOWN because the collection holds any COM object, not only dispatch ones.
constexpr Param add[] = {{u"pItem", VT_UNKNOWN, In}};
// Retval marks the out parameter that a script receives as the call's result. With it,
// FindIndexOf(x) yields the index directly.
constexpr Param findIndexOf[] = {{u"pItem", VT_UNKNOWN, In}, {u"pIndex", VT_I4, Out | Retval}};
constexpr Param findIndexOfById[] = {{u"id", VT_BSTR, In}, {u"pIndex", VT_I4, Out | Retval}};
constexpr Param remove[] = {{u"index", VT_I4, In}};
constexpr Param insert[] = {{u"index", VT_I4, In}, {u"pItem", VT_UNKNOWN, In}};

using C = IVLCollection;
// Item appears twice under one name and one id. The two entries differ only in kind, matching
// get_Item and put_Item, and Font and TableDim follow the same pattern elsewhere.
constexpr Member collectionMembers[] = {
    {u"Count", DISPID_VLC_COUNT, PropGet, shapes::get<VT_I4>, ThunkOf<&C::get_Count>},
    {u"Item", DISPID_VLC_ITEM, PropGet, itemGet, ThunkOf<&C::get_Item>},
    {u"Item", DISPID_VLC_ITEM, PropPut, itemPut, ThunkOf<&C::put_Item>},
    {u"_NewEnum", DISPID_VLC_NEWENUM, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&C::get__NewEnum>},
    {u"Add", DISPID_VLC_ADD, Method, add, ThunkOf<&C::Add>},
    {u"FindIndexOf", DISPID_VLC_FINDINDEXOF, Method, findIndexOf, ThunkOf<&C::FindIndexOf>},
    {u"FindIndexOfById", DISPID_VLC_FINDINDEXOFBYID, Method, findIndexOfById, ThunkOf<&C::FindIndexOfById>},
    {u"Remove", DISPID_VLC_REMOVE, Method, remove, ThunkOf<&C::Remove>},
    {u"RemoveAll", DISPID_VLC_REMOVEALL, Method, shapes::none, ThunkOf<&C::RemoveAll>},
    {u"Insert", DISPID_VLC_INSERT, Method, insert, ThunkOf<&C::Insert>},
};

// ---- Items
constexpr Member fieldMembers[] = {
    {u"FieldId", DISPID_VL_FIELDID, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IVLField::get_FieldId>},
    {u"FieldName", DISPID_VL_FIELDNAME, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IVLField::get_FieldName>},
};
// TableFields is typed VT_DISPATCH because it returns an IVLCollection, which derives from
// IDispatch. TableDim is read and written as a string.
constexpr Member tableMembers[] = {
    {u"TableId", DISPID_VL_TABLEID, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IVLTable::get_TableId>},
    {u"TableName", DISPID_VL_TABLENAME, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IVLTable::get_TableName>},
    {u"TableFields", DISPID_VL_TABLEFIELDS, PropGet, shapes::get<VT_DISPATCH>,
     ThunkOf<&IVLTable::get_TableFields>},
    {u"TableDim", DISPID_VL_TABLEDIM, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IVLTable::get_TableDim>},
    {u"TableDim", DISPID_VL_TABLEDIM, PropPut, shapes::put<VT_BSTR>, ThunkOf<&IVLTable::put_TableDim>},
};
// The ends are IVLField pointers, which are dispatch objects. ArrowDirection is a LONG-based enum
// and so crosses as VT_I4.
constexpr Member linkMembers[] = {
    {u"FromField", DISPID_VL_FROMFIELD, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IVLLink::get_FromField>},
    {u"ToField", DISPID_VL_TOFIELD, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IVLLink::get_ToField>},
    {u"ArrowDirection", DISPID_VL_ARROWDIRECTION, PropGet, shapes::get<VT_I4>,
     ThunkOf<&IVLLink::get_ArrowDirection>},
};
// Reuses the ArrowDirection id that IVLLink also uses. This works because each table is looked up
// per interface.
constexpr Member tableLinkMembers[] = {
    {u"FromTable", DISPID_VL_FROMTABLE, PropGet, shapes::get<VT_DISPATCH>,
     ThunkOf<&IVLTableLink::get_FromTable>},
    {u"ToTable", DISPID_VL_TOTABLE, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IVLTableLink::get_ToTable>},
    {u"ArrowDirection", DISPID_VL_ARROWDIRECTION, PropGet, shapes::get<VT_I4>,
     ThunkOf<&IVLTableLink::get_ArrowDirection>},
};

// ---- ILinkEditorModel
constexpr Param dataIn[] = {{u"pVal", VT_UNKNOWN, In}};
// The message is an out parameter, but not the return value, so a script passes a variable by
// reference to receive it.
constexpr Param queryData[] = {{u"pVal", VT_UNKNOWN, In}, {u"pMsg", VT_BSTR, Out}};
// Tables cross as VT_DISPATCH because IVLTable is dual. Data objects and link ends stay
// VT_UNKNOWN, since IDataObject and IUnknown are not dispatch interfaces.
constexpr Param tableIn[] = {{u"pTable", VT_DISPATCH, In}};
constexpr Param queryTable[] = {{u"pTable", VT_DISPATCH, In}, {u"pMsg", VT_BSTR, Out}};
// Both ends are typed VT_UNKNOWN, so the table does not limit what kind of object either end may
// be.
constexpr Param linkEnds[] = {{u"pFromObject", VT_UNKNOWN, In}, {u"pToObject", VT_UNKNOWN, In}};
constexpr Param queryLinkEnds[] = {
    {u"pFromObject", VT_UNKNOWN, In}, {u"pToObject", VT_UNKNOWN, In}, {u"pMsg", VT_BSTR, Out}};
// Links are passed as VT_UNKNOWN, matching the IUnknown parameter of QueryRemoveLink and
// RemoveLink.
constexpr Param linkIn[] = {{u"pLink", VT_UNKNOWN, In}};
constexpr Param queryLink[] = {{u"pLink", VT_UNKNOWN, In}, {u"pMsg", VT_BSTR, Out}};
// The data object is the return value, so a script writes CreateTableDataObject(id) and gets the
// object back.
constexpr Param tableData[] = {{u"TableId", VT_BSTR, In}, {u"ppDataObject", VT_UNKNOWN, Out | Retval}};
// The field collection goes in as VT_DISPATCH because IVLCollection is dual.
constexpr Param fieldData[] = {{u"pFieldCollection", VT_DISPATCH, In},
                               {u"ppDataObject", VT_UNKNOWN, Out | Retval}};
constexpr Param tableIdOfData[] = {{u"pDataObject", VT_UNKNOWN, In}, {u"pTableId", VT_BSTR, Out | Retval}};
// Both outs lack Retval, so a script passes two variables instead of using a return value.
constexpr Param fieldIdOfData[] = {
    {u"pDataObject", VT_UNKNOWN, In}, {u"pTableId", VT_BSTR, Out}, {u"pFieldId", VT_BSTR, Out}};

using Mo = ILinkEditorModel;
// The entries follow the vtable order of ILinkEditorModel, not id order; for example,
// AddTableObject (4017) sits right after QueryAddTable (4003).
constexpr Member modelMembers[] = {
    {u"Options", DISPID_VL_OPTIONS, PropGet, shapes::get<VT_I4>, ThunkOf<&Mo::get_Options>},
    {u"Tables", DISPID_VL_TABLES, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&Mo::get_Tables>},
    {u"Links", DISPID_VL_LINKS, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&Mo::get_Links>},
    {u"QueryAddTable", DISPID_VL_QUERYADDTABLE, Method, queryData, ThunkOf<&Mo::QueryAddTable>},
    {u"AddTableObject", DISPID_VL_ADDTABLEOBJECT, Method, dataIn, ThunkOf<&Mo::AddTableObject>},
    {u"QueryRemoveTable", DISPID_VL_QUERYREMOVETABLE, Method, queryTable, ThunkOf<&Mo::QueryRemoveTable>},
    {u"RemoveTable", DISPID_VL_REMOVETABLE, Method, tableIn, ThunkOf<&Mo::RemoveTable>},
    {u"QueryAddLink", DISPID_VL_QUERYADDLINK, Method, queryLinkEnds, ThunkOf<&Mo::QueryAddLink>},
    {u"AddLink", DISPID_VL_ADDLINK, Method, linkEnds, ThunkOf<&Mo::AddLink>},
    {u"QueryRemoveLink", DISPID_VL_QUERYREMOVELINK, Method, queryLink, ThunkOf<&Mo::QueryRemoveLink>},
    {u"RemoveLink", DISPID_VL_REMOVELINK, Method, linkIn, ThunkOf<&Mo::RemoveLink>},
    {u"CreateTableDataObject", DISPID_VL_CREATETABLEDATAOBJECT, Method, tableData,
     ThunkOf<&Mo::CreateTableDataObject>},
    {u"CreateFieldDataObject", DISPID_VL_CREATEFIELDDATAOBJECT, Method, fieldData,
     ThunkOf<&Mo::CreateFieldDataObject>},
    {u"GetTableIdOfDataObject", DISPID_VL_GETTABLEIDOFDATAOBJECT, Method, tableIdOfData,
     ThunkOf<&Mo::GetTableIdOfDataObject>},
    {u"GetFieldIdOfDataObject", DISPID_VL_GETFIELDIDOFDATAOBJECT, Method, fieldIdOfData,
     ThunkOf<&Mo::GetFieldIdOfDataObject>},
    {u"Cleanup", DISPID_VL_CLEANUP, Method, shapes::none, ThunkOf<&Mo::Cleanup>},
};

// ---- ILinkEditor
constexpr Param removeTable[] = {{u"table", VT_VARIANT, In}, {u"silent", VT_BOOL, In}};
// silent is VT_BOOL, the VARIANT type of a VARIANT_BOOL, so a script passes True or False.
constexpr Param removeLink[] = {{u"link", VT_VARIANT, In}, {u"silent", VT_BOOL, In}};
// Marked Optional, so a script may call SmartLinking with no argument.
constexpr Param smartLinking[] = {{u"drivingTable", VT_VARIANT, In | Optional}};
// Carries a VLLinkViewOption value as VT_I4.
constexpr Param showOption[] = {{u"showOption", VT_I4, In}};

using E = ILinkEditor;
// The three Font entries use the shared fontPut and fontGet shapes and the standard DISPID_FONT
// instead of a DISPID_VL id. Icon has only a PropPut.
constexpr Member editorMembers[] = {
    {u"Font", DISPID_FONT, PropPutRef, shapes::fontPut, ThunkOf<&E::putref_Font>},
    {u"Font", DISPID_FONT, PropPut, shapes::fontPut, ThunkOf<&E::put_Font>},
    {u"Font", DISPID_FONT, PropGet, shapes::fontGet, ThunkOf<&E::get_Font>},
    {u"Model", DISPID_VL_MODEL, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&E::get_Model>},
    {u"Model", DISPID_VL_MODEL, PropPut, shapes::put<VT_UNKNOWN>, ThunkOf<&E::put_Model>},
    {u"UndoManager", DISPID_VL_UNDOMANAGER, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&E::get_UndoManager>},
    {u"UndoManager", DISPID_VL_UNDOMANAGER, PropPut, shapes::put<VT_UNKNOWN>, ThunkOf<&E::put_UndoManager>},
    {u"RemoveTable", DISPID_VL_REMOVE_TABLE, Method, removeTable, ThunkOf<&E::RemoveTable>},
    {u"RemoveLink", DISPID_VL_REMOVE_LINK, Method, removeLink, ThunkOf<&E::RemoveLink>},
    {u"AutoArrange", DISPID_VL_AUTOARRANGE, Method, shapes::none, ThunkOf<&E::AutoArrange>},
    {u"SmartLinking", DISPID_VL_SMARTLINKING, Method, smartLinking, ThunkOf<&E::SmartLinking>},
    {u"PromptLocateTable", DISPID_VL_PROMPTLOCATETABLE, Method, shapes::none, ThunkOf<&E::PromptLocateTable>},
    {u"NoModelMsg", DISPID_VL_NOMODELMSG, PropGet, shapes::get<VT_BSTR>, ThunkOf<&E::get_NoModelMsg>},
    {u"NoModelMsg", DISPID_VL_NOMODELMSG, PropPut, shapes::put<VT_BSTR>, ThunkOf<&E::put_NoModelMsg>},
    {u"NoTableMsg", DISPID_VL_NOTABLEMSG, PropGet, shapes::get<VT_BSTR>, ThunkOf<&E::get_NoTableMsg>},
    {u"NoTableMsg", DISPID_VL_NOTABLEMSG, PropPut, shapes::put<VT_BSTR>, ThunkOf<&E::put_NoTableMsg>},
    {u"SelectedTable", DISPID_VL_SELECTEDTABLE, PropGet, shapes::get<VT_DISPATCH>,
     ThunkOf<&E::get_SelectedTable>},
    {u"SelectedFields", DISPID_VL_SELECTEDFIELDS, PropGet, shapes::get<VT_DISPATCH>,
     ThunkOf<&E::get_SelectedFields>},
    {u"SelectedLink", DISPID_VL_SELECTEDLINK, PropGet, shapes::get<VT_UNKNOWN>,
     ThunkOf<&E::get_SelectedLink>},
    {u"RefreshNames", DISPID_VL_REFRESHNAMES, Method, shapes::none, ThunkOf<&E::RefreshNames>},
    {u"SortFields", DISPID_VL_SORTFIELDS, PropGet, shapes::get<VT_BOOL>, ThunkOf<&E::get_SortFields>},
    {u"SortFields", DISPID_VL_SORTFIELDS, PropPut, shapes::put<VT_BOOL>, ThunkOf<&E::put_SortFields>},
    {u"Renderer", DISPID_VL_RENDERER, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&E::get_Renderer>},
    {u"Renderer", DISPID_VL_RENDERER, PropPut, shapes::put<VT_UNKNOWN>, ThunkOf<&E::put_Renderer>},
    {u"ShowViewOption", DISPID_VL_SHOWVIEWOPTION, Method, showOption, ThunkOf<&E::ShowViewOption>},
    {u"Icon", DISPID_VL_ICON, PropPut, shapes::put<VT_I4>, ThunkOf<&E::put_Icon>},
};

// ---- Events, with the types they are raised with
constexpr Param contextMenu[] = {{u"x", VT_I4, In}, {u"y", VT_I4, In}, {u"eContext", VT_I4, In}};
// OnContextMenu takes x, y and the context as three VT_I4 values, while OnDoubleClick takes only
// the context.
constexpr Param doubleClick[] = {{u"eContext", VT_I4, In}};
// The thunks are null because these entries describe calls made on sinks, not calls into our
// objects.
constexpr Member editorEvents[] = {
    {u"OnContextMenu", kOnContextMenu, Method, contextMenu, nullptr},
    {u"OnSelectionChange", kOnSelectionChange, Method, shapes::none, nullptr},
    {u"OnDoubleClick", kOnDoubleClick, Method, doubleClick, nullptr},
};
// OnAddTable and OnRemoveTable share this list, and OnAddLink and OnRemoveLink share eventLink.
constexpr Param eventTable[] = {{u"pTable", VT_DISPATCH, In}};
constexpr Param eventLink[] = {{u"pLink", VT_UNKNOWN, In}};
// Carries the two table ids as strings, followed by the collection of links between those tables.
constexpr Param modifyLinks[] = {{u"bsSourceTableId", VT_BSTR, In},
                                 {u"bsTargetTableId", VT_BSTR, In},
                                 {u"pLinkCollection", VT_DISPATCH, In}};
// OnDataChanged takes no arguments, so it uses the empty shape.
constexpr Member modelEvents[] = {
    {u"OnDataChanged", kOnDataChanged, Method, shapes::none, nullptr},
    {u"OnAddTable", kOnAddTable, Method, eventTable, nullptr},
    {u"OnRemoveTable", kOnRemoveTable, Method, eventTable, nullptr},
    {u"OnAddLink", kOnAddLink, Method, eventLink, nullptr},
    {u"OnRemoveLink", kOnRemoveLink, Method, eventLink, nullptr},
    {u"OnModifyLinksBetweenTables", kOnModifyLinksBetweenTables, Method, modifyLinks, nullptr},
};

// ---- Enumerations
#define CONSTANT(name)                                                                                       \
    {                                                                                                        \
        u## #name, name                                                                                      \
    }
// CONSTANT pastes the u prefix onto the stringized name, so each exported name always matches its
// identifier. For example, CONSTANT(vlArrowNone) becomes {u"vlArrowNone", vlArrowNone}, which has
// the value 2.
constexpr EnumConstant arrowDirection[] = {CONSTANT(vlArrowOneWay), CONSTANT(vlArrowTwoWay),
                                           CONSTANT(vlArrowNone)};
constexpr EnumConstant context[] = {CONSTANT(LinkEditorContextNone), CONSTANT(LinkEditorContextOnTable),
                                    CONSTANT(LinkEditorContextOnFields), CONSTANT(LinkEditorContextOnLink)};
constexpr EnumConstant viewOption[] = {CONSTANT(vlViewOption_Minimized), CONSTANT(vlViewOption_Maximized)};
// Lists every DISPID_VLC value in declaration order, the base value included.
constexpr EnumConstant collectionIds[] = {CONSTANT(DISPID_VLC_BASE),
                                          CONSTANT(DISPID_VLC_ITEM),
                                          CONSTANT(DISPID_VLC_COUNT),
                                          CONSTANT(DISPID_VLC_NEWENUM),
                                          CONSTANT(DISPID_VLC_ADD),
                                          CONSTANT(DISPID_VLC_FINDINDEXOF),
                                          CONSTANT(DISPID_VLC_FINDINDEXOFBYID),
                                          CONSTANT(DISPID_VLC_REMOVE),
                                          CONSTANT(DISPID_VLC_REMOVEALL),
                                          CONSTANT(DISPID_VLC_INSERT)};
// Lists the DISPID_VL values in the order they are declared in the interfaces header.
constexpr EnumConstant editorIds[] = {
    CONSTANT(DISPID_VL_MODEL),
    CONSTANT(DISPID_VL_UNDOMANAGER),
    CONSTANT(DISPID_VL_ADD_TABLE),
    CONSTANT(DISPID_VL_REMOVE_TABLE),
    CONSTANT(DISPID_VL_REMOVE_LINK),
    CONSTANT(DISPID_VL_AUTOARRANGE),
    CONSTANT(DISPID_VL_SMARTLINKING),
    CONSTANT(DISPID_VL_PROMPTLOCATETABLE),
    CONSTANT(DISPID_VL_NOMODELMSG),
    CONSTANT(DISPID_VL_NOTABLEMSG),
    CONSTANT(DISPID_VL_FIELDID),
    CONSTANT(DISPID_VL_FIELDNAME),
    CONSTANT(DISPID_VL_TABLEID),
    CONSTANT(DISPID_VL_TABLENAME),
    CONSTANT(DISPID_VL_TABLEFIELDS),
    CONSTANT(DISPID_VL_TABLEDIM),
    CONSTANT(DISPID_VL_FROMFIELD),
    CONSTANT(DISPID_VL_TOFIELD),
    CONSTANT(DISPID_VL_ARROWDIRECTION),
    CONSTANT(DISPID_VL_FROMTABLE),
    CONSTANT(DISPID_VL_TOTABLE),
    CONSTANT(DISPID_VL_TABLES),
    CONSTANT(DISPID_VL_LINKS),
    CONSTANT(DISPID_VL_QUERYADDTABLE),
    CONSTANT(DISPID_VL_QUERYREMOVETABLE),
    CONSTANT(DISPID_VL_REMOVETABLE),
    CONSTANT(DISPID_VL_QUERYADDLINK),
    CONSTANT(DISPID_VL_ADDLINK),
    CONSTANT(DISPID_VL_QUERYREMOVELINK),
    CONSTANT(DISPID_VL_REMOVELINK),
    CONSTANT(DISPID_VL_CREATETABLEDATAOBJECT),
    CONSTANT(DISPID_VL_CREATEFIELDDATAOBJECT),
    CONSTANT(DISPID_VL_GETTABLEIDOFDATAOBJECT),
    CONSTANT(DISPID_VL_GETFIELDIDOFDATAOBJECT),
    CONSTANT(DISPID_VL_SELECTEDTABLE),
    CONSTANT(DISPID_VL_SELECTEDFIELDS),
    CONSTANT(DISPID_VL_ADDTABLEOBJECT),
    CONSTANT(DISPID_VL_SELECTEDLINK),
    CONSTANT(DISPID_VL_CLEANUP),
    CONSTANT(DISPID_VL_REFRESHNAMES),
    CONSTANT(DISPID_VL_SORTFIELDS),
    CONSTANT(DISPID_VL_OPTIONS),
    CONSTANT(DISPID_VL_RENDERER),
    CONSTANT(DISPID_VL_SHOWVIEWOPTION),
    CONSTANT(DISPID_VL_ICON),
    CONSTANT(DISPID_VL_IMAGELIST),
    CONSTANT(DISPID_VL_GETIMAGEFROMFIELD),
};
#undef CONSTANT

// The names match the enum type names in the interfaces header, so the type library shows the same
// names as the C++ code.
constexpr EnumTable enumerations[] = {
    {u"VLLinkArrowDirection", arrowDirection},
    {u"LinkEditorContext", context},
    {u"VLLinkViewOption", viewOption},
    {u"DISPID_VLC", collectionIds},
    {u"DISPID_VL", editorIds},
};

} // namespace

// The extern declarations in link_editor_tables.h, included above, give these const objects
// external linkage. Without that include, a const at namespace scope would be internal and other
// files could not link to it.
const InterfaceTable vlCollectionTable{IVLCollection::iid, u"IVLCollection", collectionMembers};
const InterfaceTable vlFieldTable{IVLField::iid, u"IVLField", fieldMembers};
const InterfaceTable vlTableTable{IVLTable::iid, u"IVLTable", tableMembers};
const InterfaceTable vlLinkTable{IVLLink::iid, u"IVLLink", linkMembers};
const InterfaceTable vlTableLinkTable{IVLTableLink::iid, u"IVLTableLink", tableLinkMembers};
const InterfaceTable linkEditorModelTable{ILinkEditorModel::iid, u"ILinkEditorModel", modelMembers};
const InterfaceTable linkEditorTable{ILinkEditor::iid, u"ILinkEditor", editorMembers};
// Keyed by the DIID constants, because the event interfaces have no struct with a static iid
// member.
const InterfaceTable linkEditorEventsTable{DIID__ILinkEditorEvents, u"_ILinkEditorEvents", editorEvents};
const InterfaceTable linkEditorModelEventsTable{DIID__ILinkEditorModelEvents, u"_ILinkEditorModelEvents",
                                                modelEvents};

// The span views a static array, so it stays valid for the life of the program.
std::span<const EnumTable> LinkEditorEnumerations()
{
    return enumerations;
}

} // namespace linkeditor
