/*
 * Defines the late-binding tables for the model's interfaces. Each InterfaceTable pairs an
 * interface id and name with an array of members. Each member gives a dispatch name, a DISPID, a
 * kind (method, property get or property put), a parameter list and a thunk that calls the
 * interface. Most thunks come from ThunkOf. A few hand-written ones take a self pointer and the
 * argument array, where a[i] follows the order of the Param list and out values arrive through
 * byref. Two macros supply the members shared by object and collection tables.
 */
#include "qzx_dispatch.h"

#include "com/dispatch_shapes.h"
#include "com/ptr.h"

using namespace com::dispatch;

namespace datadef
{

namespace
{

// Each Param gives a name, a VARIANT type and flags. The Out | Retval entry is the value a
// late-bound caller gets back as the call's result.
constexpr Param cloneParams[] = {{u"bDeep", VT_BOOL, In}, {u"ppObj", VT_DISPATCH, Out | Retval}};
// CopyTo returns nothing to the caller; both its arguments are inputs.
constexpr Param copyToParams[] = {{u"pObj", VT_DISPATCH, In}, {u"bDeep", VT_BOOL, In}};
constexpr Param equalsParams[] = {{u"pObj", VT_DISPATCH, In}, {u"pbEqual", VT_BOOL, Out | Retval}};
// Index-only argument list shared by every Remove method.
constexpr Param indexIn[] = {{u"nIndex", VT_I4, In}};
// itemGet and itemPut serve the collections' Item property. itemPut also serves their Insert
// method, which takes the same index and object.
constexpr Param itemGet[] = {{u"nIndex", VT_I4, In}, {u"pVal", VT_DISPATCH, Out | Retval}};
constexpr Param itemPut[] = {{u"nIndex", VT_I4, In}, {u"newVal", VT_DISPATCH, In}};
// Finds an object in a collection and returns its index.
constexpr Param findIndexParams[] = {{u"pObj", VT_DISPATCH, In}, {u"pnIndex", VT_I4, Out | Retval}};
// Lets ShortName and LongName be property gets that still take an argument, the locale.
constexpr Param localeName[] = {{u"locale", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
// DisplayName takes a type as well as a locale before its text result.
constexpr Param displayName[] = {
    {u"type", VT_I4, In}, {u"locale", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
// findParams and findFieldParams take the same three inputs. Find returns an index, while
// FindField returns the field object itself.
constexpr Param findParams[] = {
    {u"name", VT_BSTR, In}, {u"type", VT_I4, In}, {u"locale", VT_I4, In}, {u"pnIndex", VT_I4, Out | Retval}};
constexpr Param findFieldParams[] = {{u"name", VT_BSTR, In},
                                     {u"type", VT_I4, In},
                                     {u"locale", VT_I4, In},
                                     {u"ppField", VT_DISPATCH, Out | Retval}};
// Used by PropertyIDs, whose result is a whole VARIANT.
constexpr Param variantOut[] = {{u"pVal", VT_VARIANT, Out | Retval}};
constexpr Param variantIn[] = {{u"vVal", VT_VARIANT, In}};
// Records hold VARIANT values by index. valueGet serves both Item get and PeekValue, and valuePut
// serves both Item put and Insert.
constexpr Param valueGet[] = {{u"nIndex", VT_I4, In}, {u"pVal", VT_VARIANT, Out | Retval}};
constexpr Param valuePut[] = {{u"nIndex", VT_I4, In}, {u"newVal", VT_VARIANT, In}};
// The value searched for comes first; the index found goes out.
constexpr Param valueFind[] = {{u"pVal", VT_VARIANT, In}, {u"pnIndex", VT_I4, Out | Retval}};
// MoveNext and MovePrevious report whether the cursor moved.
constexpr Param moveParams[] = {{u"pbMoved", VT_BOOL, Out | Retval}};
// MoveTo's second argument is marked Optional, so a late-bound caller may give the index alone.
constexpr Param moveToParams[] = {{u"nIndex", VT_I4, In}, {u"nUnused", VT_I4, In | Optional}};
// Both of CreateCursor's number arguments are optional; only the cursor comes back.
constexpr Param cursorParams[] = {
    {u"a", VT_I4, In | Optional}, {u"b", VT_I4, In | Optional}, {u"ppCursor", VT_DISPATCH, Out | Retval}};
// The property bag lists address values by PropertyID. Each typed pair fixes the value's VARIANT
// type: VT_VARIANT for Item, then bool, long, double, text and object.
constexpr Param propertyGet[] = {{u"PropertyID", VT_I4, In}, {u"pVal", VT_VARIANT, Out | Retval}};
constexpr Param propertyPut[] = {{u"PropertyID", VT_I4, In}, {u"newVal", VT_VARIANT, In}};
constexpr Param propertyBoolGet[] = {{u"PropertyID", VT_I4, In}, {u"pVal", VT_BOOL, Out | Retval}};
constexpr Param propertyBoolPut[] = {{u"PropertyID", VT_I4, In}, {u"newVal", VT_BOOL, In}};
constexpr Param propertyLongGet[] = {{u"PropertyID", VT_I4, In}, {u"pVal", VT_I4, Out | Retval}};
constexpr Param propertyLongPut[] = {{u"PropertyID", VT_I4, In}, {u"newVal", VT_I4, In}};
constexpr Param propertyDoubleGet[] = {{u"PropertyID", VT_I4, In}, {u"pVal", VT_R8, Out | Retval}};
constexpr Param propertyDoublePut[] = {{u"PropertyID", VT_I4, In}, {u"newVal", VT_R8, In}};
constexpr Param propertyTextGet[] = {{u"PropertyID", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Param propertyTextPut[] = {{u"PropertyID", VT_I4, In}, {u"newVal", VT_BSTR, In}};
// Object values travel as VT_UNKNOWN, not VT_DISPATCH, in both directions.
constexpr Param propertyObjectGet[] = {{u"PropertyID", VT_I4, In}, {u"pVal", VT_UNKNOWN, Out | Retval}};
constexpr Param propertyObjectPut[] = {{u"PropertyID", VT_I4, In}, {u"newVal", VT_UNKNOWN, In}};
constexpr Param propertyContains[] = {{u"PropertyID", VT_I4, In}, {u"pbContains", VT_BOOL, Out | Retval}};
// The strings collection's own lists: Item is typed as BSTR, and FindIndexOf searches by text.
constexpr Param stringGet[] = {{u"nIndex", VT_I4, In}, {u"pVal", VT_BSTR, Out | Retval}};
constexpr Param stringPut[] = {{u"nIndex", VT_I4, In}, {u"newVal", VT_BSTR, In}};
constexpr Param stringFind[] = {{u"bstr", VT_BSTR, In}, {u"pnIndex", VT_I4, Out | Retval}};

// A put of an object that arrives as a dispatch pointer: the interface the member takes.
template <class Self, class I, HRESULT (Self::*Put)(I*)> HRESULT putObject(void* self, VARIANT* a)
{
    CComPtr<I> object;
    // A null argument passes through as a null object. A non-null one must answer for interface I;
    // if not, the put is never called and the caller gets DISP_E_TYPEMISMATCH. punkVal reads the
    // dispatch pointer through the VARIANT union, since every IDispatch is an IUnknown.
    if (a[0].punkVal && FAILED(a[0].punkVal->QueryInterface(I::iid, object.out())))
        return DISP_E_TYPEMISMATCH;
    // CComPtr keeps the reference from QueryInterface for the call and releases it afterwards.
    return (static_cast<Self*>(self)->*Put)(object);
}

template <class I> HRESULT insertValue(void* self, VARIANT* a)
{
    // The value goes to Insert as the address of the caller's argument, a[1], with the index taken
    // from a[0].lVal.
    return static_cast<I*>(self)->Insert(a[0].lVal, &a[1]);
}
HRESULT findValue(void* self, VARIANT* a)
{
    // The index found is written through the out argument's byref pointer, which points to a LONG.
    return static_cast<IQZXRecord*>(self)->FindIndexOf(&a[0], static_cast<LONG*>(a[1].byref));
}
// A late-bound caller owns what it gets, so the peeked value goes out as a copy.
HRESULT peekValue(void* self, VARIANT* a)
{
    VARIANT borrowed;
    VariantInit(&borrowed);
    // A failing PeekValue returns its code before anything is written to the caller's result.
    if (const HRESULT hr = static_cast<IQZXRecord*>(self)->PeekValue(a[0].lVal, &borrowed); FAILED(hr))
        return hr;
    // borrowed is neither cleared nor released here, since it stays the record's. VariantCopy
    // gives the caller a value of its own.
    return VariantCopy(static_cast<VARIANT*>(a[1].byref), &borrowed);
}

// Clone, CopyTo, Equals and ClassName sit at DISPIDs 1001 to 1004. They appear in every table
// below except the cursor's.
#define QZX_OBJECT_MEMBERS(I)                                                                                \
    {u"Clone", 1001, Method, cloneParams, ThunkOf<&I::Clone>},                                               \
        {u"CopyTo", 1002, Method, copyToParams, ThunkOf<&I::CopyTo>},                                        \
        {u"Equals", 1003, Method, equalsParams, ThunkOf<&I::Equals>},                                        \
    {                                                                                                        \
        u"ClassName", 1004, PropGet, shapes::get<VT_BSTR>, ThunkOf<&I::get_ClassName>                        \
    }

// Item sits at DISPID 0, the default member, with a get entry and a put entry that share the name
// and id and differ only in kind. _NewEnum at DISPID_NEWENUM hands out the enumerator. Add takes
// its single object through the one-argument put shape. The fields and record batches tables both
// use this macro.
#define QZX_COLLECTION_MEMBERS(I)                                                                            \
    QZX_OBJECT_MEMBERS(I),                                                                                   \
        {u"_NewEnum", DISPID_NEWENUM, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&I::get__NewEnum>},          \
        {u"Item", 0, PropGet, itemGet, ThunkOf<&I::get_Item>},                                               \
        {u"Item", 0, PropPut, itemPut, ThunkOf<&I::put_Item>},                                               \
        {u"Count", 1010, PropGet, shapes::get<VT_I4>, ThunkOf<&I::get_Count>},                               \
        {u"Add", 1011, Method, shapes::put<VT_DISPATCH>, ThunkOf<&I::Add>},                                  \
        {u"Remove", 1012, Method, indexIn, ThunkOf<&I::Remove>},                                             \
        {u"Insert", 1013, Method, itemPut, ThunkOf<&I::Insert>},                                             \
        {u"RemoveAll", 1014, Method, shapes::none, ThunkOf<&I::RemoveAll>},                                  \
        {u"EnsureCapacity", 1015, Method, shapes::put<VT_I4>, ThunkOf<&I::EnsureCapacity>},                  \
    {                                                                                                        \
        u"FindIndexOf", 1016, Method, findIndexParams, ThunkOf<&I::FindIndexOf>                              \
    }

// The DataFields put goes through putObject because put_DataFields takes an IQZXFields pointer,
// while a late-bound caller sends a dispatch pointer.
constexpr Member metaDataMembers[] = {
    QZX_OBJECT_MEMBERS(IQZXRowsetMetaData),
    {u"DataFields", 1, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IQZXRowsetMetaData::get_DataFields>},
    {u"DataFields", 1, PropPut, shapes::put<VT_DISPATCH>,
     putObject<IQZXRowsetMetaData, IQZXFields, &IQZXRowsetMetaData::put_DataFields>},
};

// The collection members plus two lookups by name, type and locale at DISPIDs 15 and 16.
constexpr Member fieldsMembers[] = {
    QZX_COLLECTION_MEMBERS(IQZXFields),
    {u"Find", 15, Method, findParams, ThunkOf<&IQZXFields::Find>},
    {u"FindField", 16, Method, findFieldParams, ThunkOf<&IQZXFields::FindField>},
};

constexpr Member recordBatchesMembers[] = {QZX_COLLECTION_MEMBERS(IQZXRecordBatches)};

// IsRecurring, FormulaForm, Kind and the three name properties have only get entries, so
// late-bound callers cannot set them. The Attributes put is narrowed to IQZXPropertyBag by
// putObject.
constexpr Member fieldMembers[] = {
    QZX_OBJECT_MEMBERS(IQZXField),
    {u"Name", 3, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IQZXField::get_Name>},
    {u"Name", 3, PropPut, shapes::put<VT_BSTR>, ThunkOf<&IQZXField::put_Name>},
    {u"type", 6, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXField::get_type>},
    {u"type", 6, PropPut, shapes::put<VT_I4>, ThunkOf<&IQZXField::put_type>},
    {u"Length", 7, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXField::get_Length>},
    {u"Length", 7, PropPut, shapes::put<VT_I4>, ThunkOf<&IQZXField::put_Length>},
    {u"Description", 9, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IQZXField::get_Description>},
    {u"Description", 9, PropPut, shapes::put<VT_BSTR>, ThunkOf<&IQZXField::put_Description>},
    {u"IsRecurring", 10, PropGet, shapes::get<VT_BOOL>, ThunkOf<&IQZXField::get_IsRecurring>},
    {u"FormulaForm", 11, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IQZXField::get_FormulaForm>},
    {u"ShortName", 12, PropGet, localeName, ThunkOf<&IQZXField::get_ShortName>},
    {u"LongName", 13, PropGet, localeName, ThunkOf<&IQZXField::get_LongName>},
    {u"DisplayName", 14, PropGet, displayName, ThunkOf<&IQZXField::get_DisplayName>},
    {u"Kind", 16, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXField::get_Kind>},
    {u"HeadingText", 17, PropGet, shapes::get<VT_BSTR>, ThunkOf<&IQZXField::get_HeadingText>},
    {u"HeadingText", 17, PropPut, shapes::put<VT_BSTR>, ThunkOf<&IQZXField::put_HeadingText>},
    {u"Attributes", 18, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IQZXField::get_Attributes>},
    {u"Attributes", 18, PropPut, shapes::put<VT_DISPATCH>,
     putObject<IQZXField, IQZXPropertyBag, &IQZXField::put_Attributes>},
};

// Add takes a PropertyID and a value, like Item put. ToString and FromString reuse the
// one-argument get and put shapes, with a text result and a text input.
constexpr Member propertyBagMembers[] = {
    QZX_OBJECT_MEMBERS(IQZXPropertyBag),
    {u"Item", 0, PropGet, propertyGet, ThunkOf<&IQZXPropertyBag::get_Item>},
    {u"Item", 0, PropPut, propertyPut, ThunkOf<&IQZXPropertyBag::put_Item>},
    {u"Count", 1, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXPropertyBag::get_Count>},
    {u"Add", 4, Method, propertyPut, ThunkOf<&IQZXPropertyBag::Add>},
    {u"Remove", 5, Method, indexIn, ThunkOf<&IQZXPropertyBag::Remove>},
    {u"Contains", 6, Method, propertyContains, ThunkOf<&IQZXPropertyBag::Contains>},
    {u"RemoveAll", 9, Method, shapes::none, ThunkOf<&IQZXPropertyBag::RemoveAll>},
    {u"EnsureCapacity", 10, Method, shapes::put<VT_I4>, ThunkOf<&IQZXPropertyBag::EnsureCapacity>},
    {u"ToString", 11, Method, shapes::get<VT_BSTR>, ThunkOf<&IQZXPropertyBag::ToString>},
    {u"FromString", 12, Method, shapes::put<VT_BSTR>, ThunkOf<&IQZXPropertyBag::FromString>},
    {u"PropertyIDs", 13, PropGet, variantOut, ThunkOf<&IQZXPropertyBag::get_PropertyIDs>},
    {u"BoolValue", 14, PropGet, propertyBoolGet, ThunkOf<&IQZXPropertyBag::get_BoolValue>},
    {u"BoolValue", 14, PropPut, propertyBoolPut, ThunkOf<&IQZXPropertyBag::put_BoolValue>},
    {u"LongValue", 15, PropGet, propertyLongGet, ThunkOf<&IQZXPropertyBag::get_LongValue>},
    {u"LongValue", 15, PropPut, propertyLongPut, ThunkOf<&IQZXPropertyBag::put_LongValue>},
    {u"DoubleValue", 16, PropGet, propertyDoubleGet, ThunkOf<&IQZXPropertyBag::get_DoubleValue>},
    {u"DoubleValue", 16, PropPut, propertyDoublePut, ThunkOf<&IQZXPropertyBag::put_DoubleValue>},
    {u"StringValue", 17, PropGet, propertyTextGet, ThunkOf<&IQZXPropertyBag::get_StringValue>},
    {u"StringValue", 17, PropPut, propertyTextPut, ThunkOf<&IQZXPropertyBag::put_StringValue>},
    {u"ObjectValue", 18, PropGet, propertyObjectGet, ThunkOf<&IQZXPropertyBag::get_ObjectValue>},
    {u"ObjectValue", 18, PropPut, propertyObjectPut, ThunkOf<&IQZXPropertyBag::put_ObjectValue>},
};

// Strings list their own members rather than using the collection macro, so their DISPIDs differ:
// Count is 1, Add 4, and so on. Item here carries text, not objects.
constexpr Member stringsMembers[] = {
    QZX_OBJECT_MEMBERS(IQZXStrings),
    {u"Item", 0, PropGet, stringGet, ThunkOf<&IQZXStrings::get_Item>},
    {u"Item", 0, PropPut, stringPut, ThunkOf<&IQZXStrings::put_Item>},
    {u"_NewEnum", DISPID_NEWENUM, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&IQZXStrings::get__NewEnum>},
    {u"Count", 1, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXStrings::get_Count>},
    {u"Add", 4, Method, shapes::put<VT_BSTR>, ThunkOf<&IQZXStrings::Add>},
    {u"Remove", 5, Method, indexIn, ThunkOf<&IQZXStrings::Remove>},
    {u"EnsureCapacity", 6, Method, shapes::put<VT_I4>, ThunkOf<&IQZXStrings::EnsureCapacity>},
    {u"FindIndexOf", 7, Method, stringFind, ThunkOf<&IQZXStrings::FindIndexOf>},
    {u"RemoveAll", 8, Method, shapes::none, ThunkOf<&IQZXStrings::RemoveAll>},
};

// MetaData and IsTotalCountKnown are read-only here. The RecordBatches put is narrowed to
// IQZXRecordBatches by putObject.
constexpr Member rowsetMembers[] = {
    QZX_OBJECT_MEMBERS(IQZXRowset),
    {u"MetaData", 1, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IQZXRowset::get_MetaData>},
    {u"TotalCount", 3, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXRowset::get_TotalCount>},
    {u"TotalCount", 3, PropPut, shapes::put<VT_I4>, ThunkOf<&IQZXRowset::put_TotalCount>},
    {u"IsTotalCountKnown", 5, PropGet, shapes::get<VT_BOOL>, ThunkOf<&IQZXRowset::get_IsTotalCountKnown>},
    {u"BatchSize", 6, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXRowset::get_BatchSize>},
    {u"BatchSize", 6, PropPut, shapes::put<VT_I4>, ThunkOf<&IQZXRowset::put_BatchSize>},
    {u"RecordBatches", 8, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IQZXRowset::get_RecordBatches>},
    {u"RecordBatches", 8, PropPut, shapes::put<VT_DISPATCH>,
     putObject<IQZXRowset, IQZXRecordBatches, &IQZXRowset::put_RecordBatches>},
    {u"BooleanSetting", 10, PropGet, shapes::get<VT_BOOL>, ThunkOf<&IQZXRowset::get_BooleanSetting>},
    {u"BooleanSetting", 10, PropPut, shapes::put<VT_BOOL>, ThunkOf<&IQZXRowset::put_BooleanSetting>},
    {u"IntegerSetting", 17, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXRowset::get_IntegerSetting>},
    {u"IntegerSetting", 17, PropPut, shapes::put<VT_I4>, ThunkOf<&IQZXRowset::put_IntegerSetting>},
};

// A batch's records are reached through CreateCursor, not through an Item member.
constexpr Member recordBatchMembers[] = {
    QZX_OBJECT_MEMBERS(IQZXRecordBatch),
    {u"FirstRecordIndex", 1, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXRecordBatch::get_FirstRecordIndex>},
    {u"FirstRecordIndex", 1, PropPut, shapes::put<VT_I4>, ThunkOf<&IQZXRecordBatch::put_FirstRecordIndex>},
    {u"Count", 3, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXRecordBatch::get_Count>},
    {u"CreateCursor", 4, Method, cursorParams, ThunkOf<&IQZXRecordBatch::CreateCursor>},
    {u"EnsureCapacity", 5, Method, shapes::put<VT_I4>, ThunkOf<&IQZXRecordBatch::EnsureCapacity>},
    {u"RemoveAll", 6, Method, shapes::none, ThunkOf<&IQZXRecordBatch::RemoveAll>},
};

// The cursor table has no Clone, CopyTo, Equals or ClassName entries, and its DISPIDs start at 1.
constexpr Member cursorMembers[] = {
    {u"Record", 1, PropGet, shapes::get<VT_DISPATCH>, ThunkOf<&IQZXCursor::get_Record>},
    {u"MoveFirst", 2, Method, shapes::none, ThunkOf<&IQZXCursor::MoveFirst>},
    {u"MoveLast", 3, Method, shapes::none, ThunkOf<&IQZXCursor::MoveLast>},
    {u"MoveNext", 4, Method, moveParams, ThunkOf<&IQZXCursor::MoveNext>},
    {u"MovePrevious", 5, Method, moveParams, ThunkOf<&IQZXCursor::MovePrevious>},
    {u"MoveTo", 6, Method, moveToParams, ThunkOf<&IQZXCursor::MoveTo>},
    {u"AddNew", 7, Method, shapes::none, ThunkOf<&IQZXCursor::AddNew>},
    {u"Delete", 8, Method, shapes::none, ThunkOf<&IQZXCursor::Delete>},
    {u"Count", 9, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXCursor::get_Count>},
    {u"IsTrueFlag", 10, PropGet, shapes::get<VT_BOOL>, ThunkOf<&IQZXCursor::get_IsTrueFlag>},
    {u"Position", 11, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXCursor::get_Position>},
    {u"IsOutOfRange", 12, PropGet, shapes::get<VT_BOOL>, ThunkOf<&IQZXCursor::get_IsOutOfRange>},
};

// Insert, PeekValue and FindIndexOf use the hand-written thunks above, since their arguments are
// passed as VARIANT pointers or byref out values.
constexpr Member recordMembers[] = {
    QZX_OBJECT_MEMBERS(IQZXRecord),
    {u"Item", 0, PropGet, valueGet, ThunkOf<&IQZXRecord::get_Item>},
    {u"Item", 0, PropPut, valuePut, ThunkOf<&IQZXRecord::put_Item>},
    {u"_NewEnum", DISPID_NEWENUM, PropGet, shapes::get<VT_UNKNOWN>, ThunkOf<&IQZXRecord::get__NewEnum>},
    {u"Count", 1, PropGet, shapes::get<VT_I4>, ThunkOf<&IQZXRecord::get_Count>},
    {u"Add", 5, Method, variantIn, ThunkOf<&IQZXRecord::Add>},
    {u"Insert", 6, Method, valuePut, insertValue<IQZXRecord>},
    {u"Remove", 7, Method, indexIn, ThunkOf<&IQZXRecord::Remove>},
    {u"RemoveAll", 8, Method, shapes::none, ThunkOf<&IQZXRecord::RemoveAll>},
    {u"EnsureCapacity", 9, Method, shapes::put<VT_I4>, ThunkOf<&IQZXRecord::EnsureCapacity>},
    {u"PeekValue", 10, Method, valueGet, peekValue},
    {u"FindIndexOf", 11, Method, valueFind, findValue},
};

} // namespace

// Each table ties an interface id and name to its member array. Being namespace-scope objects with
// linkage, they can be named as the reference template argument that Cloneable takes.
const InterfaceTable rowsetMetaDataTable{IQZXRowsetMetaData::iid, u"IQZXRowsetMetaData", metaDataMembers};
const InterfaceTable fieldsTable{IQZXFields::iid, u"IQZXFields", fieldsMembers};
const InterfaceTable fieldTable{IQZXField::iid, u"IQZXField", fieldMembers};
const InterfaceTable propertyBagTable{IQZXPropertyBag::iid, u"IQZXPropertyBag", propertyBagMembers};
const InterfaceTable stringsTable{IQZXStrings::iid, u"IQZXStrings", stringsMembers};
const InterfaceTable rowsetTable{IQZXRowset::iid, u"IQZXRowset", rowsetMembers};
const InterfaceTable recordBatchesTable{IQZXRecordBatches::iid, u"IQZXRecordBatches", recordBatchesMembers};
const InterfaceTable recordBatchTable{IQZXRecordBatch::iid, u"IQZXRecordBatch", recordBatchMembers};
const InterfaceTable cursorTable{IQZXCursor::iid, u"IQZXCursor", cursorMembers};
const InterfaceTable recordTable{IQZXRecord::iid, u"IQZXRecord", recordMembers};

} // namespace datadef
