// Rows of the data-definition model's objects: fields and their collections, record batches,
// their cursors, records and record enumerators, and rowsets. What they hold of a client's
// (collection items, record values, a field's attribute bag) is a client of the case's pool.
#include "client_calls_rows.h"

#include "datadef/simple_model.h"

#include <gtest/gtest.h>

namespace clientrows
{
namespace
{

// A client's attribute bag: the field only holds it and hands it out.
class AttributeBag : public clienttable::Client<IQZXPropertyBag, IQZXObject, IDispatch>
{
  public:
    using Client::Client;
    // Every IDispatch, IQZXObject and IQZXPropertyBag member below answers through No, so the bag
    // never hands back data.
    HRESULT GetTypeInfoCount(UINT*) override { return No("GetTypeInfoCount"); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return No("GetTypeInfo"); }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return No("GetIDsOfNames"); }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return No("Invoke");
    }
    HRESULT Clone(VARIANT_BOOL, IDispatch**) override { return No("Clone"); }
    HRESULT CopyTo(IDispatch*, VARIANT_BOOL) override { return No("CopyTo"); }
    HRESULT Equals(IDispatch*, VARIANT_BOOL*) override { return No("Equals"); }
    HRESULT get_ClassName(BSTR*) override { return No("get_ClassName"); }
    HRESULT get_Count(LONG*) override { return No("get_Count"); }
    HRESULT get_Item(LONG, VARIANT*) override { return No("get_Item"); }
    HRESULT put_Item(LONG, VARIANT) override { return No("put_Item"); }
    HRESULT Remove(LONG) override { return No("Remove"); }
    HRESULT RemoveAll() override { return No("RemoveAll"); }
    HRESULT EnsureCapacity(LONG) override { return No("EnsureCapacity"); }
    HRESULT ToString(BSTR*) override { return No("ToString"); }
    HRESULT FromString(BSTR) override { return No("FromString"); }
    HRESULT get_PropertyIDs(VARIANT*) override { return No("get_PropertyIDs"); }
    HRESULT put_BoolValue(LONG, VARIANT_BOOL) override { return No("put_BoolValue"); }
    HRESULT get_BoolValue(LONG, VARIANT_BOOL*) override { return No("get_BoolValue"); }
    HRESULT put_LongValue(LONG, LONG) override { return No("put_LongValue"); }
    HRESULT get_LongValue(LONG, LONG*) override { return No("get_LongValue"); }
    HRESULT put_DoubleValue(LONG, double) override { return No("put_DoubleValue"); }
    HRESULT get_DoubleValue(LONG, double*) override { return No("get_DoubleValue"); }
    HRESULT put_StringValue(LONG, BSTR) override { return No("put_StringValue"); }
    HRESULT get_StringValue(LONG, BSTR*) override { return No("get_StringValue"); }
    HRESULT put_ObjectValue(LONG, IUnknown*) override { return No("put_ObjectValue"); }
    HRESULT get_ObjectValue(LONG, IUnknown**) override { return No("get_ObjectValue"); }
    HRESULT Add(LONG, VARIANT) override { return No("Add"); }
    HRESULT Contains(LONG, VARIANT_BOOL*) override { return No("Contains"); }

  private:
    // Each member's name goes to script_.Inside before the call fails with E_NOTIMPL, so a call
    // the field makes into its bag shows up under that member's name.
    HRESULT No(const char* what)
    {
        script_.Inside(what);
        return E_NOTIMPL;
    }
};

// EXPECT_EQ lets the test go on after a failed create, so made may be null. The IDispatch the
// factory returns is then asked for I.
template <class I> CComPtr<I> Made(HRESULT (*create)(IDispatch**))
{
    CComPtr<IDispatch> made;
    EXPECT_EQ(create(&made), S_OK);
    CComPtr<I> wanted;
    made.QueryInterface(wanted);
    return wanted;
}

template <class I> CComPtr<IUnknown> Unknown(const CComPtr<I>& object)
{
    // Rows hold every object as IUnknown; this wraps the same pointer through the implicit I* to
    // IUnknown* conversion, with no QueryInterface.
    return CComPtr<IUnknown>(object.get());
}

// ---- fields ----

const char* const field = "datadef::CSimpleField";

// A new field holding one attribute bag made from the case's clients.
CComPtr<IUnknown> FieldWithBag(Clients& clients)
{
    CComPtr<IQZXField> made = Made<IQZXField>(datadef::CreateSimpleField);
    made->put_Attributes(clients.Make<AttributeBag>("attribute bag"));
    return Unknown(made);
}

// Set, clear with null, set again: the field drops the bag FieldWithBag gave it and the first new
// one, and ends holding a third.
void ReshapeField(IUnknown* object, Clients& clients)
{
    As<IQZXField>(object)->put_Attributes(clients.Make<AttributeBag>("attribute bag"));
    As<IQZXField>(object)->put_Attributes(nullptr);
    As<IQZXField>(object)->put_Attributes(clients.Make<AttributeBag>("attribute bag"));
}

std::vector<Row> FieldRows()
{
    return {
        {field, "put_Attributes", FieldWithBag,
         [](IUnknown* o, Clients& c, Kept&) {
             // Replaces the bag FieldWithBag already set, so the call both takes a client and lets
             // one go.
             return As<IQZXField>(o)->put_Attributes(c.Make<AttributeBag>("attribute bag"));
         },
         ReshapeField},
        {field, "get_Attributes", FieldWithBag,
         [](IUnknown* o, Clients&, Kept& kept) {
             IQZXPropertyBag* bag = nullptr;
             const HRESULT hr = As<IQZXField>(o)->get_Attributes(&bag);
             // The bag handed out goes to kept whatever hr says, so a reference the member gave is
             // not lost.
             kept.Take(bag);
             return hr;
         },
         ReshapeField},
        {field, "CopyTo a client's object", FieldWithBag,
         [](IUnknown* o, Clients& c, Kept&) { return As<IQZXField>(o)->CopyTo(c.Object(), VARIANT_FALSE); },
         ReshapeField},
        {field, "Equals a client's object", FieldWithBag,
         [](IUnknown* o, Clients& c, Kept&) {
             // equal is never checked; the row only returns the HRESULT.
             VARIANT_BOOL equal = VARIANT_FALSE;
             return As<IQZXField>(o)->Equals(c.Object(), &equal);
         },
         ReshapeField},
    };
}

// ---- collections of fields and of record batches ----

template <class I> CComPtr<I> Collection();

template <> CComPtr<IQZXFields> Collection()
{
    return Made<IQZXFields>(datadef::CreateSimpleFields);
}

// The record batches collection is taken from a new rowset; the rowset pointer is released on
// return while batches keeps its own reference.
template <> CComPtr<IQZXRecordBatches> Collection()
{
    CComPtr<IQZXRowset> rowset = Made<IQZXRowset>(datadef::CreateSimpleRowset);
    CComPtr<IQZXRecordBatches> batches;
    rowset->get_RecordBatches(&batches);
    return batches;
}

// A collection holding three of the case's clients.
template <class I> CComPtr<IUnknown> CollectionOfClients(Clients& clients)
{
    // Three Add calls, each with a fresh client from the pool.
    CComPtr<I> collection = Collection<I>();
    for (int i = 0; i < 3; ++i)
        collection->Add(clients.Object());
    return Unknown(collection);
}

// Add, Insert at 0, then Remove at 1, which is the former item 0: a three-item collection goes 3,
// 4, 5, then 4, and its first client is the one inserted.
template <class I> void ReshapeCollection(IUnknown* object, Clients& clients)
{
    auto* collection = As<I>(object);
    collection->Add(clients.Object());
    collection->Insert(0, clients.Object());
    collection->Remove(1);
}

// The rows every collection shares; Item is what it hands out.
template <class I, class Item> std::vector<Row> CollectionRows(const char* name)
{
    // Both are function pointers to template instances, shared by every row below.
    const auto make = CollectionOfClients<I>;
    const auto reshape = ReshapeCollection<I>;
    return {
        {name, "Add", make, [](IUnknown* o, Clients& c, Kept&) { return As<I>(o)->Add(c.Object()); },
         reshape},
        {name, "Insert", make, [](IUnknown* o, Clients& c, Kept&) { return As<I>(o)->Insert(1, c.Object()); },
         reshape},
        {name, "put_Item", make,
         [](IUnknown* o, Clients& c, Kept&) { return As<I>(o)->put_Item(0, c.Object()); }, reshape},
        {name, "Remove", make, [](IUnknown* o, Clients&, Kept&) { return As<I>(o)->Remove(0); }, reshape},
        {name, "RemoveAll", make, [](IUnknown* o, Clients&, Kept&) { return As<I>(o)->RemoveAll(); },
         reshape},
        {name, "get_Item", make,
         [](IUnknown* o, Clients&, Kept& kept) {
             // The item is handed to kept even when get_Item fails, in which case it is still
             // null.
             Item* item = nullptr;
             const HRESULT hr = As<I>(o)->get_Item(0, &item);
             kept.Take(item);
             return hr;
         },
         reshape},
        {name, "get__NewEnum", make,
         [](IUnknown* o, Clients&, Kept& kept) {
             // The enumerator is kept as IUnknown; its items are not read here.
             IUnknown* listed = nullptr;
             const HRESULT hr = As<I>(o)->get__NewEnum(&listed);
             kept.Take(listed);
             return hr;
         },
         reshape},
        {name, "FindIndexOf", make,
         [](IUnknown* o, Clients& c, Kept&) {
             LONG index = 0;
             return As<I>(o)->FindIndexOf(c.Object(), &index);
         },
         reshape},
        {name, "CopyTo a client's object", make,
         [](IUnknown* o, Clients& c, Kept&) { return As<I>(o)->CopyTo(c.Object(), VARIANT_TRUE); }, reshape},
        {name, "Equals a client's object", make,
         [](IUnknown* o, Clients& c, Kept&) {
             VARIANT_BOOL equal = VARIANT_FALSE;
             return As<I>(o)->Equals(c.Object(), &equal);
         },
         reshape},
    };
}

const char* const fields = "datadef::CSimpleFields";

std::vector<Row> FieldsRows()
{
    std::vector<Row> rows = CollectionRows<IQZXFields, IQZXField>(fields);
    // Find and FindField search the client-filled collection by the name "name" with both numeric
    // arguments 0; the index or field found is only kept, never compared.
    rows.push_back({fields, "Find", CollectionOfClients<IQZXFields>,
                    [](IUnknown* o, Clients&, Kept&) {
                        LONG index = 0;
                        return As<IQZXFields>(o)->Find(CComBSTR(u"name"), 0, 0, &index);
                    },
                    ReshapeCollection<IQZXFields>});
    rows.push_back({fields, "FindField", CollectionOfClients<IQZXFields>,
                    [](IUnknown* o, Clients&, Kept& kept) {
                        IQZXField* found = nullptr;
                        const HRESULT hr = As<IQZXFields>(o)->FindField(CComBSTR(u"name"), 0, 0, &found);
                        kept.Take(found);
                        return hr;
                    },
                    ReshapeCollection<IQZXFields>});
    return rows;
}

// ---- a record batch, its cursor, the record it moves and the record's enumerator ----

// A batch of two records of three client values each, held by the pool, with a cursor on its
// first record and the cursor's record; the caller holds the one it returns.
struct Batch {
    CComPtr<IQZXRecordBatch> batch;
    CComPtr<IQZXCursor> cursor;
    CComPtr<IQZXRecord> record;
};

Batch BatchOf(Clients& clients)
{
    // Aggregate initialisation fills batch only; cursor and record stay null until the next two
    // calls fill them.
    Batch made{Made<IQZXRecordBatch>(datadef::CreateSimpleRecordBatch)};
    made.batch->CreateCursor(0, 0, &made.cursor);
    // The record pointer is taken once, before any row exists; each AddNew is then followed by
    // three Adds through that same pointer, six values over the two passes.
    made.cursor->get_Record(&made.record);
    for (int r = 0; r < 2; ++r) {
        made.cursor->AddNew();
        for (int v = 0; v < 3; ++v)
            made.record->Add(comtest::object(clients.Object()));
    }
    // Moves the cursor back to the first record after the loop left it on the second.
    made.cursor->MoveFirst();
    // held is replaced by the batch alone, so ReshapeBatch finds it at held[0] whichever object,
    // whether batch, cursor, record or enumerator, the row goes on to test.
    clients.held = {Unknown(made.batch)};
    return made;
}

// Through a cursor of its own: the batch grows (its records move in memory) and its first
// record gains and loses values.
void ReshapeBatch(IUnknown*, Clients& clients)
{
    // Unknown wrapped the IQZXRecordBatch pointer itself, so casting back yields it; this holds
    // only when held[0] was set by BatchOf.
    auto* batch = static_cast<IQZXRecordBatch*>(clients.held[0].get());
    CComPtr<IQZXCursor> cursor;
    batch->CreateCursor(0, 0, &cursor);
    // Four more records take the batch from two to six.
    for (int i = 0; i < 4; ++i)
        cursor->AddNew();
    cursor->MoveFirst();
    CComPtr<IQZXRecord> record;
    cursor->get_Record(&record);
    // Adding at the end and then removing index 0 leaves the first record's value count unchanged
    // but shifts every value down one place.
    record->Add(comtest::object(clients.Object()));
    record->Remove(0);
}

CComPtr<IUnknown> RecordOf(Clients& clients)
{
    // The Batch temporary dies here, dropping its batch and cursor pointers; the batch stays
    // reachable through clients.held.
    return Unknown(BatchOf(clients).record);
}

const char* const record = "datadef::CSimpleCachedRecord";

std::vector<Row> RecordRows()
{
    return {
        {record, "Add", RecordOf,
         [](IUnknown* o, Clients& c, Kept&) { return As<IQZXRecord>(o)->Add(comtest::object(c.Object())); },
         ReshapeBatch},
        {record, "Insert", RecordOf,
         [](IUnknown* o, Clients& c, Kept&) {
             // Insert takes the value by pointer, unlike Add and put_Item, so it is built in a
             // local first.
             VARIANT value = comtest::object(c.Object());
             return As<IQZXRecord>(o)->Insert(1, &value);
         },
         ReshapeBatch},
        {record, "put_Item", RecordOf,
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IQZXRecord>(o)->put_Item(0, comtest::object(c.Object()));
         },
         ReshapeBatch},
        {record, "Remove", RecordOf,
         [](IUnknown* o, Clients&, Kept&) { return As<IQZXRecord>(o)->Remove(0); }, ReshapeBatch},
        {record, "RemoveAll", RecordOf,
         [](IUnknown* o, Clients&, Kept&) { return As<IQZXRecord>(o)->RemoveAll(); }, ReshapeBatch},
        {record, "get_Item", RecordOf,
         [](IUnknown* o, Clients&, Kept& kept) {
             VARIANT value;
             VariantInit(&value);
             const HRESULT hr = As<IQZXRecord>(o)->get_Item(0, &value);
             // The value read out goes to kept even on failure, when it is still the VT_EMPTY set
             // by VariantInit.
             kept.Take(value);
             return hr;
         },
         ReshapeBatch},
        {record, "Clone", RecordOf,
         [](IUnknown* o, Clients&, Kept& kept) {
             IDispatch* copy = nullptr;
             // VARIANT_TRUE asks for a deep clone; the copy goes to kept.
             const HRESULT hr = As<IQZXRecord>(o)->Clone(VARIANT_TRUE, &copy);
             kept.Take(copy);
             return hr;
         },
         ReshapeBatch},
        {record, "CopyTo a client's object", RecordOf,
         [](IUnknown* o, Clients& c, Kept&) { return As<IQZXRecord>(o)->CopyTo(c.Object(), VARIANT_FALSE); },
         ReshapeBatch},
        {record, "Equals a client's object", RecordOf,
         [](IUnknown* o, Clients& c, Kept&) {
             VARIANT_BOOL equal = VARIANT_FALSE;
             return As<IQZXRecord>(o)->Equals(c.Object(), &equal);
         },
         ReshapeBatch},
    };
}

std::vector<Row> BatchRows()
{
    // Each of the three makers builds a fresh batch through BatchOf, so every row starts from two
    // records of three client values each.
    const auto batchOf = [](Clients& c) { return Unknown(BatchOf(c).batch); };
    const auto cursorOf = [](Clients& c) { return Unknown(BatchOf(c).cursor); };
    const auto enumeratorOf = [](Clients& c) {
        CComPtr<IUnknown> listed;
        // The enumerator is over the values of the cursor's record; the Batch temporary holding
        // that record is released at the end of the statement.
        BatchOf(c).record->get__NewEnum(&listed);
        CComPtr<IEnumVARIANT> values;
        listed.QueryInterface(values);
        return Unknown(values);
    };
    return {
        {"datadef::CSimpleRecordBatch", "RemoveAll", batchOf,
         [](IUnknown* o, Clients&, Kept&) { return As<IQZXRecordBatch>(o)->RemoveAll(); }, ReshapeBatch},
        {"datadef::CSimpleRecordBatch", "CopyTo a client's object", batchOf,
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IQZXRecordBatch>(o)->CopyTo(c.Object(), VARIANT_FALSE);
         },
         ReshapeBatch},
        {"datadef::CSimpleRecordBatch", "Equals a client's object", batchOf,
         [](IUnknown* o, Clients& c, Kept&) {
             VARIANT_BOOL equal = VARIANT_FALSE;
             return As<IQZXRecordBatch>(o)->Equals(c.Object(), &equal);
         },
         ReshapeBatch},
        {"datadef::CSimpleRecordBatchCursor", "Delete", cursorOf,
         [](IUnknown* o, Clients&, Kept&) { return As<IQZXCursor>(o)->Delete(); }, ReshapeBatch},
        {"datadef::(anonymous namespace)::RecordEnumerator", "Next", enumeratorOf,
         [](IUnknown* o, Clients&, Kept& kept) {
             VARIANT value;
             VariantInit(&value);
             ULONG fetched = 0;
             // Fetches a single value; fetched is not checked, only the HRESULT.
             const HRESULT hr = As<IEnumVARIANT>(o)->Next(1, &value, &fetched);
             kept.Take(value);
             return hr;
         },
         ReshapeBatch},
    };
}

// ---- the enumerator of a collection's items, and rowsets ----

std::vector<Row> RowsetRows()
{
    // A rowset whose batches and fields are clients, and other such collections kept by the
    // pool for the member to put in their place.
    const auto rowsetOf = [](Clients& c) {
        // Two spare three-client collections are made first, batches at held[0] and fields at
        // held[1], for the put rows to pass in.
        c.held = {CollectionOfClients<IQZXRecordBatches>(c), CollectionOfClients<IQZXFields>(c)};
        CComPtr<IQZXRowset> rowset = Made<IQZXRowset>(datadef::CreateSimpleRowset);
        CComPtr<IQZXRecordBatches> batches;
        rowset->get_RecordBatches(&batches);
        CComPtr<IQZXRowsetMetaData> meta;
        rowset->get_MetaData(&meta);
        CComPtr<IQZXFields> fields;
        meta->get_DataFields(&fields);
        // Two clients go into each of the rowset's own collections, so the rowset starts with two
        // of each.
        for (int i = 0; i < 2; ++i) {
            batches->Add(c.Object());
            fields->Add(c.Object());
        }
        return Unknown(rowset);
    };
    // Other collections of clients put in place of the rowset's.
    const auto reshape = [](IUnknown* o, Clients& c) {
        // Fresh three-client collections replace the rowset's record batches and its metadata's
        // data fields.
        CComPtr<IUnknown> batches = CollectionOfClients<IQZXRecordBatches>(c);
        CComPtr<IUnknown> fields = CollectionOfClients<IQZXFields>(c);
        As<IQZXRowset>(o)->put_RecordBatches(As<IQZXRecordBatches>(batches));
        CComPtr<IQZXRowsetMetaData> meta;
        As<IQZXRowset>(o)->get_MetaData(&meta);
        meta->put_DataFields(As<IQZXFields>(fields));
    };
    const char* const rowset = "datadef::CSimpleRowset";
    return {
        {"com::Enumerator<IEnumVARIANT, com::CopyVariant, com::ModuleObjectRoot, VARIANT>", "Next",
         [](Clients& c) {
             CComPtr<IUnknown> listed;
             // The fields collection is a temporary here; only its enumerator is returned.
             As<IQZXFields>(CollectionOfClients<IQZXFields>(c))->get__NewEnum(&listed);
             CComPtr<IEnumVARIANT> items;
             listed.QueryInterface(items);
             return Unknown(items);
         },
         [](IUnknown* o, Clients&, Kept& kept) {
             VARIANT item;
             VariantInit(&item);
             ULONG fetched = 0;
             const HRESULT hr = As<IEnumVARIANT>(o)->Next(1, &item, &fetched);
             kept.Take(item);
             return hr;
         },
         [](IUnknown* o, Clients&) {
             // Reset then Skip(1) leaves the enumerator on the second item.
             As<IEnumVARIANT>(o)->Reset();
             As<IEnumVARIANT>(o)->Skip(1);
         }},
        {rowset, "put_RecordBatches", rowsetOf,
         [](IUnknown* o, Clients& c, Kept&) {
             // Puts the spare batches collection that rowsetOf stored at held[0].
             return As<IQZXRowset>(o)->put_RecordBatches(As<IQZXRecordBatches>(c.held[0]));
         },
         reshape},
        {rowset, "put_DataFields",
         [rowsetOf](Clients& c) {
             // The row's object is the rowset's metadata rather than the rowset, since
             // put_DataFields is a metadata member; the rowset is only referenced locally.
             CComPtr<IUnknown> made = rowsetOf(c);
             CComPtr<IQZXRowsetMetaData> meta;
             As<IQZXRowset>(made)->get_MetaData(&meta);
             return Unknown(meta);
         },
         [](IUnknown* o, Clients& c, Kept&) {
             return As<IQZXRowsetMetaData>(o)->put_DataFields(As<IQZXFields>(c.held[1]));
         },
         [](IUnknown* o, Clients& c) {
             // Replaces the data fields with another new three-client collection.
             As<IQZXRowsetMetaData>(o)->put_DataFields(As<IQZXFields>(CollectionOfClients<IQZXFields>(c)));
         }},
        {rowset, "CopyTo another rowset, deep", rowsetOf,
         [](IUnknown* o, Clients&, Kept&) {
             CComPtr<IQZXRowset> other = Made<IQZXRowset>(datadef::CreateSimpleRowset);
             // VARIANT_TRUE asks for a deep copy into a new, empty rowset.
             return As<IQZXRowset>(o)->CopyTo(other, VARIANT_TRUE);
         },
         reshape},
        {rowset, "Equals a client's object", rowsetOf,
         [](IUnknown* o, Clients& c, Kept&) {
             VARIANT_BOOL equal = VARIANT_FALSE;
             return As<IQZXRowset>(o)->Equals(c.Object(), &equal);
         },
         reshape},
    };
}

} // namespace

std::vector<Row> DataDefinitionRows()
{
    std::vector<Row> rows;
    // Each part is copied out of the initializer list, whose elements are const, and its rows are
    // then moved into the result in the order the builders are listed.
    for (std::vector<Row> part :
         {FieldRows(), FieldsRows(),
          CollectionRows<IQZXRecordBatches, IQZXRecordBatch>("datadef::CSimpleRecordBatches"), RecordRows(),
          BatchRows(), RowsetRows()})
        for (Row& row : part)
            rows.push_back(std::move(row));
    return rows;
}

} // namespace clientrows
