/*
 * Implements the link-editor model over a SQLite schema. Open reads the columns and foreign keys
 * once, then builds the shown tables and the links between their fields; later changes work only
 * on the two collections tables_ and links_. The editor's Query... calls answer the host's
 * scripted Consent, and its action calls change a collection and fire the matching event to the
 * connected sinks. The host's ShowTable and HideTable take the same path, so the editor sees its
 * own and the host's changes alike. Drag data carries "table" or "table\ntable.column" text.
 */
#include "schema_model.h"

#include "item_data_object.h"
#include "linkeditor/vl_collection.h"

#include "com/events.h"
#include "dao/dao.h"
#include "dao/query.h"

namespace schemamodel
{

namespace
{

std::u16string ToU16(const QString& text)
{
    // Copies the UTF-16 code units as they are, with no conversion.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}
std::u16string ToU16(BSTR text)
{
    // A null BSTR has length 0, so it becomes an empty string.
    return std::u16string(text ? text : u"", SysStringLen(text));
}

HRESULT CopyText(const std::u16string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return S_OK;
}

CComBSTR TableIdOf(IVLTable* table)
{
    // Stays empty when the table is null or its id cannot be read.
    CComBSTR id;
    if (table)
        table->get_TableId(&id);
    return id;
}

} // namespace

SchemaModel::SchemaModel()
{
    // The connection point belongs to the container; Fire sends every event to its sinks.
    events_ = &AddConnectionPoint(DIID__ILinkEditorModelEvents);
}

CComPtr<ILinkEditorModel> SchemaModel::Open(const QString& path, const QStringList& shown, SchemaModel** self,
                                            QString* error)
{
    com::Object<SchemaModel>* model = nullptr;
    if (FAILED(com::Object<SchemaModel>::Make(&model)) || !model)
        return {};
    // The result takes hold of the model before the steps that can fail, so returning {} on a
    // failure releases it.
    CComPtr<ILinkEditorModel> result(static_cast<ILinkEditorModel*>(model));
    if (FAILED(com::Create<CVLCollection>(nullptr, IVLCollection::iid, model->tables_.out())) ||
        FAILED(com::Create<CVLCollection>(nullptr, IVLCollection::iid, model->links_.out())) ||
        !model->Read(path, error))
        return {};
    // schema_ is a map, so tables are added in order of their names, each with its columns in
    // declaration order.
    for (const auto& [name, columns] : model->schema_)
        if (shown.isEmpty() || shown.contains(QString::fromUtf16(name.data(), qsizetype(name.size()))))
            model->tables_->Add(SchemaTable::Make(name, columns).get());
    for (const ForeignKey& key : model->foreignKeys_) {
        // Field searches only shown tables, so a key with either end in a hidden table gives no
        // link. For example, orders.customer_id referring to customers.id becomes a link from
        // customers.id to orders.customer_id.
        CComPtr<IVLField> from = model->Field(key.parent, key.parentColumn);
        CComPtr<IVLField> to = model->Field(key.child, key.childColumn);
        if (from && to)
            model->links_->Add(SchemaLink::Make(from.get(), to.get()).get());
    }
    if (self)
        *self = model;
    return result;
}

// The columns of every table and view, and the foreign keys of every table, each in one
// query: a statement a table costs a search of the whole schema for that table.
bool SchemaModel::Read(const QString& path, QString* error)
{
    try {
        const std::shared_ptr<dao::Database> db = dao::OpenDatabase(path, {}, dao::Access::ReadOnly);
        // The escaped underscore makes LIKE match a literal "sqlite_" prefix, which leaves out
        // SQLite's internal tables. Views give columns but, in the second query, no keys.
        dao::Query columns =
            db->Prepare("SELECT m.name, c.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
                        "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                        "ORDER BY m.rowid, c.cid");
        while (columns.next())
            schema_[ToU16(columns.text(0))].push_back(ToU16(columns.text(1)));
        // Keys in the order of their tables' names, each table's in its own order.
        std::map<std::u16string, std::vector<ForeignKey>> keysOf;
        dao::Query keys = db->Prepare("SELECT m.name, k.\"table\", k.\"from\", k.\"to\" "
                                      "FROM sqlite_master AS m, pragma_foreign_key_list(m.name) AS k "
                                      "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                      "ORDER BY m.rowid, k.id, k.seq");
        while (keys.next()) {
            const std::u16string child = ToU16(keys.text(0));
            // The fields are parent = k.table, parentColumn = k.to, child = this table and
            // childColumn = k.from.
            keysOf[child].push_back({ToU16(keys.text(1)), ToU16(keys.text(3)), child, ToU16(keys.text(2))});
        }
        for (auto& [table, tableKeys] : keysOf)
            for (ForeignKey& key : tableKeys) {
                // A key that names no column refers to the parent's first column.
                if (key.parentColumn.empty()) {
                    const auto parent = schema_.find(key.parent);
                    if (parent != schema_.end() && !parent->second.empty())
                        key.parentColumn = parent->second.front();
                }
                foreignKeys_.push_back(std::move(key));
            }
        return true;
    } catch (const dao::Error& failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
        // Open returns null on false, so a schema_ that was only partly filled is never used.
        return false;
    }
}

LONG SchemaModel::IndexOfTable(const std::u16string& name) const
{
    LONG index = -1;
    const CComBSTR id{std::u16string_view(name)};
    // The index starts at -1, which is the result when the search leaves it unset.
    tables_->FindIndexOfById(id, &index);
    return index;
}

CComPtr<IVLTable> SchemaModel::Table(const std::u16string& name) const
{
    const LONG index = IndexOfTable(name);
    CComPtr<IUnknown> item;
    CComPtr<IVLTable> table;
    if (index >= 0 && SUCCEEDED(tables_->get_Item(index, &item)) && item)
        item->QueryInterface(IVLTable::iid, table.out());
    return table;
}

CComPtr<IVLField> SchemaModel::Field(const std::u16string& tableName, const std::u16string& column) const
{
    CComPtr<IVLTable> table = Table(tableName);
    SchemaTable* ours = table ? AsSchemaTable(table.get()) : nullptr;
    if (!ours)
        return {};
    LONG index = -1;
    // The id is built the way SchemaField::get_FieldId builds it, so table "orders" and column
    // "id" are looked up as "orders.id".
    const CComBSTR id{std::u16string_view(tableName + u"." + column)};
    ours->fields->FindIndexOfById(id, &index);
    CComPtr<IUnknown> item;
    CComPtr<IVLField> field;
    if (index >= 0 && SUCCEEDED(ours->fields->get_Item(index, &item)) && item)
        item->QueryInterface(IVLField::iid, field.out());
    return field;
}

HRESULT SchemaModel::Fire(DISPID id, IUnknown* argument)
{
    CComPtr<IDispatch> object;
    if (argument)
        argument->QueryInterface(IDispatch::iid, object.out());
    // The VARIANT is not cleared: object keeps the dispatch pointer alive through the firing. An
    // argument without IDispatch is sent as a null dispatch pointer.
    VARIANT value;
    value.vt = VT_DISPATCH;
    value.pdispVal = object.get();
    return com::FireEvent(events_->Sinks(), id,
                          argument ? std::span<VARIANT>(&value, 1) : std::span<VARIANT>());
}

// Records the call, gives back the verdict's message only when it has text, and returns the
// scripted result, for example S_FALSE to refuse.
HRESULT SchemaModel::Answer(const char* call, const Verdict& verdict, BSTR* message)
{
    calls_.push_back(call);
    if (message) {
        *message = nullptr;
        if (!verdict.message.empty())
            CopyText(verdict.message, message);
    }
    return verdict.result;
}

// --- The host's own changes ------------------------------------------------------------------

HRESULT SchemaModel::ShowTable(const std::u16string& name)
{
    const auto found = schema_.find(name);
    if (found == schema_.end())
        return E_INVALIDARG;
    // A table that is already shown is left as it is. Only the table is added here; no links come
    // with it.
    if (IndexOfTable(name) >= 0)
        return S_FALSE;
    CComPtr<IVLTable> table = SchemaTable::Make(name, found->second);
    if (!table)
        return E_OUTOFMEMORY;
    tables_->Add(table.get());
    return Fire(kOnAddTable, table.get());
}

HRESULT SchemaModel::HideTable(const std::u16string& name)
{
    const LONG index = IndexOfTable(name);
    if (index < 0)
        return E_INVALIDARG;
    // The table is taken before it is removed so that the removal event still has it to pass.
    CComPtr<IVLTable> table = Table(name);
    // The table's links go first, so that the editor never holds a link to a missing table.
    LONG count = 0;
    links_->get_Count(&count);
    // Walking backwards keeps the indexes still to be visited valid after Remove(i). Links whose
    // fields are not SchemaFields are never matched and so are kept.
    for (LONG i = count; i-- > 0;) {
        CComPtr<IUnknown> item;
        links_->get_Item(i, &item);
        CComPtr<IVLLink> link;
        if (!item || FAILED(item->QueryInterface(IVLLink::iid, link.out())))
            continue;
        CComPtr<IVLField> from, to;
        link->get_FromField(&from);
        link->get_ToField(&to);
        const SchemaField* a = AsSchemaField(from.get());
        const SchemaField* b = AsSchemaField(to.get());
        if ((a && a->table == name) || (b && b->table == name)) {
            links_->Remove(i);
            Fire(kOnRemoveLink, item.get());
        }
    }
    tables_->Remove(index);
    return Fire(kOnRemoveTable, table.get());
}

// --- ILinkEditorModel ----------------------------------------------------------------------------

HRESULT SchemaModel::get_Options(LONG* options)
{
    calls_.push_back("Options");
    // The options come from the host's Consent.
    return options ? (*options = consent.options, S_OK) : E_POINTER;
}

HRESULT SchemaModel::get_Tables(IVLCollection** tables)
{
    if (!tables)
        return E_POINTER;
    *tables = tables_.get();
    (*tables)->AddRef();
    return S_OK;
}

HRESULT SchemaModel::get_Links(IVLCollection** links)
{
    if (!links)
        return E_POINTER;
    *links = links_.get();
    (*links)->AddRef();
    return S_OK;
}

HRESULT SchemaModel::QueryAddTable(IDataObject* data, BSTR* message)
{
    std::u16string text;
    // Field drag text such as "orders\norders.id" is refused with S_FALSE without consulting
    // Consent, but the call is still recorded.
    if (!ReadItemDataObject(data, text) || text.find(u'\n') != std::u16string::npos) {
        calls_.push_back("QueryAddTable");
        return S_FALSE;
    }
    return Answer("QueryAddTable", consent.addTable, message);
}

HRESULT SchemaModel::AddTableObject(IDataObject* data)
{
    calls_.push_back("AddTableObject");
    std::u16string name;
    if (!ReadItemDataObject(data, name))
        return E_INVALIDARG;
    // The whole text is taken as the name, so field text is not a key of schema_ and gives
    // E_INVALIDARG. A table already shown gives S_FALSE.
    return ShowTable(name);
}

HRESULT SchemaModel::QueryRemoveTable(IVLTable*, BSTR* message)
{
    return Answer("QueryRemoveTable", consent.removeTable, message);
}

HRESULT SchemaModel::RemoveTable(IVLTable* table)
{
    calls_.push_back("RemoveTable");
    const CComBSTR id = TableIdOf(table);
    // The table's id is its name, so the same lookup as the host's HideTable applies.
    return HideTable(ToU16(id.get()));
}

HRESULT SchemaModel::QueryAddLink(IUnknown*, IUnknown*, BSTR* message)
{
    return Answer("QueryAddLink", consent.addLink, message);
}

HRESULT SchemaModel::AddLink(IUnknown* from, IUnknown* to)
{
    calls_.push_back("AddLink");
    CComPtr<IVLField> a, b;
    if (!from || !to || FAILED(from->QueryInterface(IVLField::iid, a.out())) ||
        FAILED(to->QueryInterface(IVLField::iid, b.out())))
        return E_INVALIDARG;
    // Any two objects that support IVLField are linked; they are not checked against the shown
    // tables or the existing links.
    CComPtr<IVLLink> link = SchemaLink::Make(a.get(), b.get());
    if (!link)
        return E_OUTOFMEMORY;
    links_->Add(link.get());
    return Fire(kOnAddLink, link.get());
}

HRESULT SchemaModel::QueryRemoveLink(IUnknown*, BSTR* message)
{
    return Answer("QueryRemoveLink", consent.removeLink, message);
}

HRESULT SchemaModel::RemoveLink(IUnknown* link)
{
    calls_.push_back("RemoveLink");
    LONG index = -1;
    links_->FindIndexOf(link, &index);
    if (index < 0)
        return E_INVALIDARG;
    // The extra reference keeps the link alive after the collection drops it, until the event has
    // been fired.
    CComPtr<IUnknown> kept(link);
    links_->Remove(index);
    return Fire(kOnRemoveLink, kept.get());
}

HRESULT SchemaModel::CreateTableDataObject(BSTR tableId, IDataObject** data)
{
    if (!data)
        return E_POINTER;
    *data = MakeItemDataObject(ToU16(tableId)).Detach();
    return *data ? S_OK : E_OUTOFMEMORY;
}

HRESULT SchemaModel::CreateFieldDataObject(IVLCollection* fields, IDataObject** data)
{
    calls_.push_back("CreateFieldDataObject");
    if (!data)
        return E_POINTER;
    *data = nullptr;
    LONG count = 0;
    if (!fields || FAILED(fields->get_Count(&count)) || count == 0)
        return E_INVALIDARG;
    CComPtr<IUnknown> item;
    fields->get_Item(0, &item);
    const SchemaField* field = AsSchemaField(item.get());
    if (!field)
        return E_INVALIDARG;
    *data = MakeItemDataObject(field->table + u"\n" + field->table + u"." + field->column).Detach();
    return *data ? S_OK : E_OUTOFMEMORY;
}

HRESULT SchemaModel::GetTableIdOfDataObject(IDataObject* data, BSTR* tableId)
{
    std::u16string text;
    if (!tableId)
        return E_POINTER;
    if (!ReadItemDataObject(data, text))
        return E_INVALIDARG;
    // With no newline, find gives npos and substr takes the whole text, so both table and field
    // data yield the table's id.
    return CopyText(text.substr(0, text.find(u'\n')), tableId);
}

HRESULT SchemaModel::GetFieldIdOfDataObject(IDataObject* data, BSTR* tableId, BSTR* fieldId)
{
    calls_.push_back("GetFieldIdOfDataObject");
    std::u16string text;
    if (!tableId || !fieldId)
        return E_POINTER;
    // Data that is not ours, or that carries only a table, has no newline and is rejected.
    const size_t split = ReadItemDataObject(data, text) ? text.find(u'\n') : std::u16string::npos;
    if (split == std::u16string::npos)
        return E_INVALIDARG;
    CopyText(text.substr(0, split), tableId);
    // The text after the newline is the full "table.column" field id.
    return CopyText(text.substr(split + 1), fieldId);
}

HRESULT SchemaModel::Cleanup()
{
    // Nothing is released here; the collections live as long as the model.
    return S_OK;
}

} // namespace schemamodel
