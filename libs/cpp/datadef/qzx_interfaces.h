// The data-definition interfaces through which the value grids describe their columns and
// keep their rows, in slot order, with the enumerations of field value types, display
// names, field kinds and locales, and the two classes created by class identifier.
// Every interface is dual; all but the cursor start with the four object members.
#pragma once

#include "com/interfaces.h"

// The library identifier is the one the module passes to Init; the two class identifiers head the
// two rows of the module's object map: the metadata class, built from a simple rowset, and the
// property bag.
constexpr GUID LIBID_QuarzelReportsDataDefModelLib = com::Guid("CD2E87BA-546F-4FB8-9092-3941BE58F20F");
constexpr CLSID CLSID_RowsetMetaData = com::Guid("2492B093-6899-4409-ABA8-593A870861FC");
constexpr CLSID CLSID_QZXPropertyBag = com::Guid("9EBF9EC1-76DF-4732-87AD-007CD43A785B");

// LONG is the underlying type of each enumeration here, matching the LONG parameters through which
// the interfaces take types, kinds and locales, so values pass without conversion.
enum QzFieldValueTypeEnum : LONG {
    qzFieldValueTypeInt8sField = 0,
    qzFieldValueTypeInt8uField = 1,
    qzFieldValueTypeInt16sField = 2,
    qzFieldValueTypeInt16uField = 3,
    qzFieldValueTypeInt32sField = 4,
    qzFieldValueTypeInt32uField = 5,
    qzFieldValueTypeNumberField = 6,
    qzFieldValueTypeCurrencyField = 7,
    qzFieldValueTypeBooleanField = 8,
    qzFieldValueTypeDateField = 9,
    qzFieldValueTypeTimeField = 10,
    qzFieldValueTypeStringField = 11,
    qzFieldValueTypeTransientMemoField = 12,
    qzFieldValueTypePersistentMemoField = 13,
    qzFieldValueTypeBlobField = 14,
    qzFieldValueTypeDateTimeField = 15,
    qzFieldValueTypeDecimalField = 16,
    qzFieldValueTypeInt64sField = 17,
    qzFieldValueTypeInt64uField = 18,
    // No enumerator has the value 19, and the last one jumps to 255, so code that maps these
    // values onto an array or range must not assume they run without gaps.
    qzFieldValueTypeBitmapField = 20,
    qzFieldValueTypeIconField = 21,
    qzFieldValueTypePictureField = 22,
    qzFieldValueTypeUnknownField = 255,
};

// Selects which of a field's names get_DisplayName returns; the field list's Find passes its
// displayNameType argument straight through, so a search by short name compares against each
// field's short name.
enum QzFieldDisplayNameTypeEnum : LONG {
    qzFieldDisplayNameName = 0,
    qzFieldDisplayNameShort = 1,
    qzFieldDisplayNameLong = 2,
    qzFieldDisplayNameDescription = 3,
    qzFieldDisplayNameFormula = 4,
    qzFieldDisplayNameHeadingText = 5,
};

// Only two kinds are named, and they are not consecutive, so a switch over a kind read from
// get_Kind needs a default branch.
enum QzFieldKindEnum : LONG {
    qzFieldKindUnknownField = 0,
    qzFieldKindRunningTotalField = 7,
};

// Values for the locale parameters of the name getters and of Find, which hands them on to
// get_DisplayName unchanged.
enum VkLocale : LONG {
    vkLocaleNeutral = 0,
    vkLocaleUserDefault = 1024,
    vkLocaleSystemDefault = 2048,
    vkLocaleEnglishUK = 2057,
};

// In the collections of this model, CopyTo empties the target, reserves room and adds this
// object's items in order, cloning each one deeply when deep is true; Equals reports true only
// when the counts match and each pair of items is the same object or one says it equals the other.
struct IQZXObject : IDispatch {
    static constexpr IID iid = com::Guid("F9C44610-5566-4337-8E61-07295BD02432");
    virtual HRESULT Clone(VARIANT_BOOL deep, IDispatch** copy) = 0;
    virtual HRESULT CopyTo(IDispatch* other, VARIANT_BOOL deep) = 0;
    virtual HRESULT Equals(IDispatch* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_ClassName(BSTR* name) = 0;
};

// Properties are addressed by LONG identifiers and are read and written either as VARIANT through
// Item or through the typed Bool, Long, Double, String and Object accessors; the bag class of this
// library answers every member with E_NOTIMPL.
struct IQZXPropertyBag : IQZXObject {
    static constexpr IID iid = com::Guid("74EEBC42-6C5D-11D3-9172-00902741EE7C");
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG propertyId, VARIANT* value) = 0;
    virtual HRESULT put_Item(LONG propertyId, VARIANT value) = 0;
    virtual HRESULT Remove(LONG propertyId) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT EnsureCapacity(LONG count) = 0;
    virtual HRESULT ToString(BSTR* text) = 0;
    virtual HRESULT FromString(BSTR text) = 0;
    virtual HRESULT get_PropertyIDs(VARIANT* ids) = 0;
    virtual HRESULT put_BoolValue(LONG propertyId, VARIANT_BOOL value) = 0;
    virtual HRESULT get_BoolValue(LONG propertyId, VARIANT_BOOL* value) = 0;
    virtual HRESULT put_LongValue(LONG propertyId, LONG value) = 0;
    virtual HRESULT get_LongValue(LONG propertyId, LONG* value) = 0;
    virtual HRESULT put_DoubleValue(LONG propertyId, double value) = 0;
    virtual HRESULT get_DoubleValue(LONG propertyId, double* value) = 0;
    virtual HRESULT put_StringValue(LONG propertyId, BSTR value) = 0;
    virtual HRESULT get_StringValue(LONG propertyId, BSTR* value) = 0;
    virtual HRESULT put_ObjectValue(LONG propertyId, IUnknown* value) = 0;
    virtual HRESULT get_ObjectValue(LONG propertyId, IUnknown** value) = 0;
    virtual HRESULT Add(LONG propertyId, VARIANT value) = 0;
    virtual HRESULT Contains(LONG propertyId, VARIANT_BOOL* contained) = 0;
};

// A string list with the collection members of the object lists, but with BSTR items and without
// Insert.
struct IQZXStrings : IQZXObject {
    static constexpr IID iid = com::Guid("ED338191-7EA3-11D4-9E22-00902741EE80");
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, BSTR* text) = 0;
    virtual HRESULT put_Item(LONG index, BSTR text) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT Add(BSTR text) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT EnsureCapacity(LONG count) = 0;
    virtual HRESULT FindIndexOf(BSTR text, LONG* index) = 0;
    virtual HRESULT RemoveAll() = 0;
};

struct IQZXField : IQZXObject {
    static constexpr IID iid = com::Guid("86ACA0B9-3E06-11D3-9169-00902741EE7C");
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // Reserved members hold vtable slots: removing or reordering any member, reserved ones
    // included, shifts every later member and breaks callers built against this layout.
    virtual HRESULT reserved12() = 0;
    virtual HRESULT reserved11() = 0;
    virtual HRESULT reserved10() = 0;
    virtual HRESULT reserved9() = 0;
    virtual HRESULT get_type(LONG* type) = 0;
    virtual HRESULT put_type(LONG type) = 0;
    virtual HRESULT get_Length(LONG* length) = 0;
    virtual HRESULT put_Length(LONG length) = 0;
    virtual HRESULT get_Description(BSTR* text) = 0;
    virtual HRESULT put_Description(BSTR text) = 0;
    virtual HRESULT get_IsRecurring(VARIANT_BOOL* recurring) = 0;
    virtual HRESULT get_FormulaForm(BSTR* text) = 0;
    virtual HRESULT get_ShortName(LONG locale, BSTR* name) = 0;
    virtual HRESULT get_LongName(LONG locale, BSTR* name) = 0;
    // Takes a QzFieldDisplayNameTypeEnum value as type and a VkLocale value as locale; the field
    // list's Find calls it on each field and compares the result with the searched name, ignoring
    // case.
    virtual HRESULT get_DisplayName(LONG type, LONG locale, BSTR* name) = 0;
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT get_HeadingText(BSTR* text) = 0;
    virtual HRESULT put_HeadingText(BSTR text) = 0;
    // Attributes travel as the property bag interface, whose class here implements none of its
    // members.
    virtual HRESULT get_Attributes(IQZXPropertyBag** bag) = 0;
    virtual HRESULT put_Attributes(IQZXPropertyBag* bag) = 0;
    virtual HRESULT reserved6() = 0;
    virtual HRESULT reserved5() = 0;
    virtual HRESULT reserved4() = 0;
    virtual HRESULT reserved3() = 0;
    virtual HRESULT reserved2() = 0;
    virtual HRESULT reserved1() = 0;
};

// The shared shape of the two object collections; items go in as IDispatch.
template <class Item> struct IQZXCollectionOf : IQZXObject {
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    // When a stored object lacks the Item interface, the model's get_Item yields null with S_OK.
    virtual HRESULT get_Item(LONG index, Item** item) = 0;
    virtual HRESULT put_Item(LONG index, IDispatch* item) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT Add(IDispatch* item) = 0;
    // Out-of-range indexes give E_INVALIDARG here and in Insert, which also accepts an index equal
    // to the count and then appends; get_Item and put_Item give DISP_E_BADINDEX instead.
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Insert(LONG index, IDispatch* item) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT EnsureCapacity(LONG count) = 0;
    // Sets index to the first matching position, or -1 if none matches; an item matches when it is
    // the same object or when the searched object, through the Item interface, reports itself
    // equal to it.
    virtual HRESULT FindIndexOf(IDispatch* item, LONG* index) = 0;
};

struct IQZXFields : IQZXCollectionOf<IQZXField> {
    static constexpr IID iid = com::Guid("FD51A72E-3F89-11D3-A682-000000000000");
    // Yields the index of the first field whose display name of the given kind and locale equals
    // name, ignoring case, or -1; FindField hands out that field, or null.
    virtual HRESULT Find(BSTR name, LONG displayNameType, LONG locale, LONG* index) = 0;
    virtual HRESULT FindField(BSTR name, LONG displayNameType, LONG locale, IQZXField** field) = 0;
};

struct IQZXRowsetMetaData : IQZXObject {
    static constexpr IID iid = com::Guid("FD51A74E-3F89-11D3-A682-000000000000");
    // The rowset hands this object out through get_MetaData, which is how the module's
    // RowsetMetaData class is created.
    virtual HRESULT get_DataFields(IQZXFields** fields) = 0;
    virtual HRESULT put_DataFields(IQZXFields* fields) = 0;
};

struct IQZXRecord : IQZXObject {
    static constexpr IID iid = com::Guid("FD51A750-3F89-11D3-A682-000000000000");
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, VARIANT* value) = 0;
    virtual HRESULT put_Item(LONG index, VARIANT value) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT Add(VARIANT value) = 0;
    // Unlike Add and put_Item, Insert takes its value by pointer.
    virtual HRESULT Insert(LONG index, VARIANT* value) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT EnsureCapacity(LONG count) = 0;
    // The stored value's bytes, not duplicated: the caller must not clear it.
    virtual HRESULT PeekValue(LONG index, VARIANT* value) = 0;
    virtual HRESULT FindIndexOf(VARIANT* value, LONG* index) = 0;
};

// Derives straight from IDispatch, so a cursor has none of Clone, CopyTo, Equals or get_ClassName.
struct IQZXCursor : IDispatch {
    static constexpr IID iid = com::Guid("83F164D6-AC0E-11D3-9181-00902741EE7C");
    virtual HRESULT get_Record(IQZXRecord** record) = 0;
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveLast() = 0;
    virtual HRESULT MoveNext(VARIANT_BOOL* moved) = 0;
    virtual HRESULT MovePrevious(VARIANT_BOOL* moved) = 0;
    virtual HRESULT MoveTo(LONG index, LONG unused) = 0;
    virtual HRESULT AddNew() = 0;
    virtual HRESULT Delete() = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_IsTrueFlag(VARIANT_BOOL* flag) = 0;
    virtual HRESULT get_Position(LONG* position) = 0;
    virtual HRESULT get_IsOutOfRange(VARIANT_BOOL* outside) = 0;
    virtual HRESULT reserved13() = 0;
    virtual HRESULT reserved14() = 0;
    virtual HRESULT reserved15() = 0;
    virtual HRESULT reserved16() = 0;
    virtual HRESULT reserved17() = 0;
    virtual HRESULT reserved18() = 0;
    virtual HRESULT reserved19() = 0;
    virtual HRESULT reserved20() = 0;
    virtual HRESULT reserved21() = 0;
    virtual HRESULT reserved22() = 0;
};

struct IQZXRecordBatch : IQZXObject {
    static constexpr IID iid = com::Guid("FD51A754-3F89-11D3-A682-000000000000");
    // Batches are kept in IQZXRecordBatches, which shares the collection shape of the field list.
    virtual HRESULT get_FirstRecordIndex(LONG* index) = 0;
    virtual HRESULT put_FirstRecordIndex(LONG index) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT CreateCursor(LONG a, LONG b, IQZXCursor** cursor) = 0;
    virtual HRESULT EnsureCapacity(LONG count) = 0;
    virtual HRESULT RemoveAll() = 0;
};

struct IQZXRecordBatches : IQZXCollectionOf<IQZXRecordBatch> {
    static constexpr IID iid = com::Guid("FD51A756-3F89-11D3-A682-000000000000");
};

struct IQZXRowset : IQZXObject {
    static constexpr IID iid = com::Guid("FD51A758-3F89-11D3-A682-000000000000");
    virtual HRESULT get_MetaData(IQZXRowsetMetaData** metaData) = 0;
    // Reserved slots here carry parameters, so an implementation must keep both the position and
    // the parameter list of each one for callers to reach the named members.
    virtual HRESULT reserved2(VARIANT a) = 0;
    virtual HRESULT get_TotalCount(LONG* count) = 0;
    virtual HRESULT put_TotalCount(LONG count) = 0;
    virtual HRESULT get_IsTotalCountKnown(VARIANT_BOOL* known) = 0;
    virtual HRESULT get_BatchSize(LONG* size) = 0;
    virtual HRESULT put_BatchSize(LONG size) = 0;
    virtual HRESULT get_RecordBatches(IQZXRecordBatches** batches) = 0;
    virtual HRESULT put_RecordBatches(IQZXRecordBatches* batches) = 0;
    virtual HRESULT get_BooleanSetting(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_BooleanSetting(VARIANT_BOOL value) = 0;
    virtual HRESULT reserved12(VARIANT a, VARIANT b, VARIANT c, VARIANT d) = 0;
    virtual HRESULT reserved13(VARIANT a, VARIANT b, VARIANT c, VARIANT d) = 0;
    virtual HRESULT reserved14(VARIANT a) = 0;
    virtual HRESULT reserved15(VARIANT a) = 0;
    virtual HRESULT reserved16(VARIANT a, VARIANT b, VARIANT c, VARIANT d, VARIANT e, VARIANT f, VARIANT g,
                               VARIANT h, VARIANT i) = 0;
    virtual HRESULT get_IntegerSetting(LONG* value) = 0;
    virtual HRESULT put_IntegerSetting(LONG value) = 0;
};
