/*
 * Implements the in-memory rowset. It stores a total count, a batch size, a boolean setting and an
 * integer setting, plus two collections: the data fields, reached through a nested metadata
 * object, and the record batches. Each collection is made on its first get unless a put has
 * already supplied one, and a put replaces it. CopyOrCompare takes a snapshot of the members and
 * then writes them into a target rowset, passing the collections either as they are or as deep
 * clones.
 */
#include "simple_rowset.h"

#include "out_values.h"
#include "simple_collections.h"
#include "simple_model.h"

#include "com/client_query.h"

#include <utility>

namespace datadef
{

namespace
{
// The value get_IsTotalCountKnown reports as unknown; it is the largest LONG.
constexpr LONG unknownTotal = 2147483647;

// The collections may be clients' (put by them): held as SharedRefs, whose copies run no
// code of theirs, and handed out or called through a reference of the caller's own.
template <class T, class I> HRESULT makeCollection(com::SharedRef<I>& collection)
{
    // An existing collection, whether made here or put by a client, is kept.
    if (collection)
        return S_OK;
    I* made = nullptr;
    if (const HRESULT hr = MakeObject<T>(&made); FAILED(hr))
        return hr;
    // MakeObject returns one reference, and the SharedRef takes its own through the CComPtr. The
    // Release then drops the creation reference, leaving the SharedRef as the only holder.
    collection = com::SharedRef<I>(CComPtr<I>(made));
    made->Release();
    return S_OK;
}

template <class I> HRESULT handOut(const com::SharedRef<I>& collection, I** out)
{
    *out = collection.Counted().Detach();
    return S_OK;
}

// The collection itself, or its deep clone.
template <class I> HRESULT copied(I* collection, bool deep, CComPtr<I>& result)
{
    result = collection;
    // A shallow copy shares the same collection, and a null collection stays null even for a deep
    // copy.
    if (!deep || !collection)
        return S_OK;
    CComPtr<IDispatch> clone;
    if (const HRESULT hr = collection->Clone(VARIANT_TRUE, &clone); FAILED(hr))
        return hr;
    return com::QueryClient(clone, I::iid, result.out());
}
} // namespace

HRESULT CreateSimpleRowset(IDispatch** object)
{
    return MakeObject<CSimpleRowset>(object);
}

HRESULT CSimpleRowset::CopyOrCompare(IDispatch* other, bool deep, VARIANT_BOOL* equal, Step step)
{
    if (const HRESULT hr = LeafStep(other, equal, step); FAILED(hr) || step == Step::Compare)
        return hr;
    CComPtr<IQZXRowset> target;
    if (FAILED(other->QueryInterface(IQZXRowset::iid, target.out())))
        return E_INVALIDARG;
    CComPtr<IQZXRowsetMetaData> targetMeta;
    if (const HRESULT hr = target->get_MetaData(&targetMeta); FAILED(hr))
        return hr;
    // Taken before any collection's code runs: a deep copy clones them, and their code may
    // put others in their place.
    const com::SharedRef<IQZXFields> ownFields = dataFields_;
    const com::SharedRef<IQZXRecordBatches> ownBatches = recordBatches_;
    const LONG totalCount = totalCount_, batchSize = batchSize_, integerSetting = integerSetting_;
    const bool booleanSetting = booleanSetting_;
    CComPtr<IQZXFields> fields;
    CComPtr<IQZXRecordBatches> batches;
    // Writes stop at the first failure, and the puts already made stay in the target. The order
    // is: fields into the target's metadata, batches, total count, batch size, boolean setting,
    // integer setting.
    HRESULT hr = copied<IQZXFields>(ownFields, deep, fields);
    if (SUCCEEDED(hr))
        hr = copied<IQZXRecordBatches>(ownBatches, deep, batches);
    if (SUCCEEDED(hr))
        hr = targetMeta->put_DataFields(fields);
    if (SUCCEEDED(hr))
        hr = target->put_RecordBatches(batches);
    if (SUCCEEDED(hr))
        hr = target->put_TotalCount(totalCount);
    if (SUCCEEDED(hr))
        hr = target->put_BatchSize(batchSize);
    if (SUCCEEDED(hr))
        hr = target->put_BooleanSetting(booleanSetting ? VARIANT_TRUE : VARIANT_FALSE);
    if (SUCCEEDED(hr))
        hr = target->put_IntegerSetting(integerSetting);
    return hr;
}

// metaData_ lives inside the rowset, so the reference handed out is counted on the rowset itself.
HRESULT CSimpleRowset::get_MetaData(IQZXRowsetMetaData** metaData)
{
    if (!metaData)
        return E_POINTER;
    *metaData = &metaData_;
    AddRef();
    return S_OK;
}

HRESULT CSimpleRowset::get_TotalCount(LONG* count)
{
    return OutValue(totalCount_, count);
}
HRESULT CSimpleRowset::get_BatchSize(LONG* size)
{
    return OutValue(batchSize_, size);
}
HRESULT CSimpleRowset::get_IntegerSetting(LONG* value)
{
    return OutValue(integerSetting_, value);
}
HRESULT CSimpleRowset::get_IsTotalCountKnown(VARIANT_BOOL* known)
{
    return OutValue(totalCount_ != unknownTotal ? VARIANT_TRUE : VARIANT_FALSE, known);
}
HRESULT CSimpleRowset::get_BooleanSetting(VARIANT_BOOL* value)
{
    return OutValue(booleanSetting_ ? VARIANT_TRUE : VARIANT_FALSE, value);
}

HRESULT CSimpleRowset::put_TotalCount(LONG count)
{
    totalCount_ = count;
    return S_OK;
}
HRESULT CSimpleRowset::put_BatchSize(LONG size)
{
    batchSize_ = size;
    return S_OK;
}
HRESULT CSimpleRowset::put_IntegerSetting(LONG value)
{
    integerSetting_ = value;
    return S_OK;
}
HRESULT CSimpleRowset::put_BooleanSetting(VARIANT_BOOL value)
{
    // Any nonzero value is stored as true.
    booleanSetting_ = value != VARIANT_FALSE;
    return S_OK;
}

HRESULT CSimpleRowset::get_RecordBatches(IQZXRecordBatches** batches)
{
    if (!batches)
        return E_POINTER;
    *batches = nullptr;
    // The batches collection is made on the first call; the caller receives its own reference.
    return Calling([&] {
        if (const HRESULT hr = makeCollection<CSimpleRecordBatches>(recordBatches_); FAILED(hr))
            return hr;
        return handOut(recordBatches_, batches);
    });
}

HRESULT CSimpleRowset::put_RecordBatches(IQZXRecordBatches* batches)
{
    return Calling([&] {
        com::SharedRef<IQZXRecordBatches> taken(batches);
        std::swap(recordBatches_, taken); // the one replaced goes once the rowset holds the new one
        return S_OK;
    });
}

// Not implemented; the out pointer is cleared when one is given.
HRESULT CSimpleRowset::MetaData::Clone(VARIANT_BOOL, IDispatch** copy)
{
    if (copy)
        *copy = nullptr;
    return E_NOTIMPL;
}

HRESULT CSimpleRowset::MetaData::get_ClassName(BSTR* name)
{
    if (name)
        *name = nullptr;
    return E_NOTIMPL;
}

// The fields collection is made on the owning rowset on the first call, under the owner's Calling.
HRESULT CSimpleRowset::MetaData::get_DataFields(IQZXFields** fields)
{
    if (!fields)
        return E_POINTER;
    *fields = nullptr;
    return owner_->Calling([&] {
        if (const HRESULT hr = makeCollection<CSimpleFields>(owner_->dataFields_); FAILED(hr))
            return hr;
        return handOut(owner_->dataFields_, fields);
    });
}

HRESULT CSimpleRowset::MetaData::put_DataFields(IQZXFields* fields)
{
    return owner_->Calling([&] {
        com::SharedRef<IQZXFields> taken(fields);
        std::swap(owner_->dataFields_, taken); // the one replaced goes once the rowset holds the new one
        return S_OK;
    });
}

} // namespace datadef
