#pragma once
// The tables, fields and links of a schema model as the link editor reads them. A field's
// id is "table.column", a table's its name; a link runs from the referenced column to the
// column of the foreign key that refers to it.
#include "linkeditor/link_editor_interfaces.h"
#include "linkeditor/link_editor_tables.h"

#include "com/object.h"
#include "com/ptr.h"

#include <string>
#include <vector>

namespace schemamodel
{

using namespace linkeditor;

class SchemaField : public com::ObjectRoot,
                    public com::DispatchImpl<IVLField, vlFieldTable>,
                    public IVLObjectWithID
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<SchemaField, IVLField, com::Via<IDispatch, IVLField>, IVLObjectWithID>(this, iid);
    }
    static CComPtr<IVLField> Make(std::u16string table, std::u16string column);

    HRESULT get_FieldId(BSTR* id) override;
    HRESULT get_FieldName(BSTR* name) override;
    HRESULT get_id(BSTR* id) override { return get_FieldId(id); }

    std::u16string table;
    std::u16string column;
};

class SchemaTable : public com::ObjectRoot,
                    public com::DispatchImpl<IVLTable, vlTableTable>,
                    public IVLObjectWithID
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<SchemaTable, IVLTable, com::Via<IDispatch, IVLTable>, IVLObjectWithID>(this, iid);
    }
    // A table with its columns in order; null when a collection cannot be made.
    static CComPtr<IVLTable> Make(std::u16string name, const std::vector<std::u16string>& columns);

    HRESULT get_TableId(BSTR* id) override;
    HRESULT get_TableName(BSTR* name) override;
    HRESULT get_TableFields(IVLCollection** fields) override;
    HRESULT get_TableDim(BSTR* dim) override;
    HRESULT put_TableDim(BSTR dim) override;
    HRESULT get_id(BSTR* id) override { return get_TableId(id); }

    std::u16string name;
    std::u16string dim;
    CComPtr<IVLCollection> fields;
};

class SchemaLink : public com::ObjectRoot, public com::DispatchImpl<IVLLink, vlLinkTable>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<SchemaLink, IVLLink, com::Via<IDispatch, IVLLink>>(this, iid);
    }
    static CComPtr<IVLLink> Make(IVLField* from, IVLField* to);

    HRESULT get_FromField(IVLField** field) override;
    HRESULT get_ToField(IVLField** field) override;
    HRESULT get_ArrowDirection(VLLinkArrowDirection* direction) override;

    CComPtr<IVLField> from;
    CComPtr<IVLField> to;
};

// The item behind an interface pointer of one of ours; null for a foreign one.
SchemaTable* AsSchemaTable(IUnknown* object);
SchemaField* AsSchemaField(IUnknown* object);

} // namespace schemamodel
