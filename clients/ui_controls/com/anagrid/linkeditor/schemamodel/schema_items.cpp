/*
 * Builds the COM objects the link editor reads for a schema: fields, tables that hold a collection
 * of their fields, and links between two fields. Each Make creates its object through com::Object,
 * fills its members through the raw pointer and returns the interface pointer that keeps it alive.
 * Getters copy the stored text into a new BSTR or hand out a reference to a stored object.
 */
#include "schema_items.h"

#include "linkeditor/vl_collection.h"

namespace schemamodel
{

namespace
{

HRESULT CopyText(const std::u16string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <class I> HRESULT CopyObject(const CComPtr<I>& object, I** out)
{
    return object.CopyTo(out);
}

// On failure both the result and instance are null; on success the caller sets the object's
// members through instance while the returned pointer holds it.
template <class T, class I> CComPtr<I> MakeObject(com::Object<T>*& instance)
{
    instance = nullptr;
    if (FAILED(com::Object<T>::Make(&instance)) || !instance)
        return {};
    return CComPtr<I>(static_cast<I*>(instance));
}

} // namespace

CComPtr<IVLField> SchemaField::Make(std::u16string table, std::u16string column)
{
    com::Object<SchemaField>* field = nullptr;
    CComPtr<IVLField> result = MakeObject<SchemaField, IVLField>(field);
    if (field) {
        field->table = std::move(table);
        field->column = std::move(column);
    }
    return result;
}

HRESULT SchemaField::get_FieldId(BSTR* id)
{
    // This is the id form the model searches fields by: table "orders" and column "id" give
    // "orders.id".
    return CopyText(table + u"." + column, id);
}
HRESULT SchemaField::get_FieldName(BSTR* name)
{
    return CopyText(column, name);
}

CComPtr<IVLTable> SchemaTable::Make(std::u16string name, const std::vector<std::u16string>& columns)
{
    com::Object<SchemaTable>* table = nullptr;
    CComPtr<IVLTable> result = MakeObject<SchemaTable, IVLTable>(table);
    // A table whose field collection cannot be created is not returned, so every SchemaTable
    // handed out has fields set.
    if (!table || FAILED(com::Create<CVLCollection>(nullptr, IVLCollection::iid, table->fields.out())))
        return {};
    table->name = name;
    for (const std::u16string& column : columns)
        table->fields->Add(SchemaField::Make(name, column).get());
    return result;
}

HRESULT SchemaTable::get_TableId(BSTR* id)
{
    return CopyText(name, id);
}
HRESULT SchemaTable::get_TableName(BSTR* text)
{
    return CopyText(name, text);
}
HRESULT SchemaTable::get_TableFields(IVLCollection** out)
{
    return CopyObject(fields, out);
}
HRESULT SchemaTable::get_TableDim(BSTR* out)
{
    return CopyText(dim, out);
}

HRESULT SchemaTable::put_TableDim(BSTR text)
{
    // SysStringLen of a null BSTR is 0, so a null argument clears the dimension.
    dim.assign(text ? text : u"", SysStringLen(text));
    return S_OK;
}

CComPtr<IVLLink> SchemaLink::Make(IVLField* from, IVLField* to)
{
    com::Object<SchemaLink>* link = nullptr;
    CComPtr<IVLLink> result = MakeObject<SchemaLink, IVLLink>(link);
    if (link) {
        link->from = from;
        link->to = to;
    }
    return result;
}

HRESULT SchemaLink::get_FromField(IVLField** field)
{
    return CopyObject(from, field);
}
HRESULT SchemaLink::get_ToField(IVLField** field)
{
    return CopyObject(to, field);
}

HRESULT SchemaLink::get_ArrowDirection(VLLinkArrowDirection* direction)
{
    // Every link reports a one-way arrow.
    return direction ? (*direction = vlArrowOneWay, S_OK) : E_POINTER;
}

SchemaTable* AsSchemaTable(IUnknown* object)
{
    // The cast succeeds only when the object really is a SchemaTable; other implementations of the
    // interfaces yield null.
    return dynamic_cast<SchemaTable*>(object);
}
SchemaField* AsSchemaField(IUnknown* object)
{
    return dynamic_cast<SchemaField*>(object);
}

} // namespace schemamodel
