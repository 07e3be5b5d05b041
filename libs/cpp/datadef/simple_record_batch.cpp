/*
 * Implements the batch, its cursor and the record view the cursor moves. A batch owns a vector of
 * records, and each record is a vector of VARIANTs. A cursor from CreateCursor holds the batch and
 * one record view; each move repoints that view at the batch and the new index, so every call on
 * the view looks its values up again. Calls that can run clients' code (AddRef or Release of
 * object values) take copies first, or swap values out before releasing them, and then look the
 * values up afresh. A clone of a record keeps its values in storage of its own.
 */
#include "simple_record_batch.h"

#include "out_values.h"
#include "reserved_room.h"
#include "simple_model.h"

#include "ruzo_zedu/lib/error_layer.h"

#include "com/client_calls.h"

#include <cstring>

namespace datadef
{

namespace
{

// Empties `values`, releasing what they held once they are out of it: an object's Release
// may change the record or its batch.
void clearAll(RecordValues& values)
{
    // Swapping first leaves `values` empty before any Release runs, so a Release that adds to the
    // record finds a fresh vector and its additions are kept.
    RecordValues gone;
    gone.swap(values);
    for (VARIANT& v : gone)
        VariantClear(&v);
}

// A stored copy of `value`; a copy that fails is kept as the failure code.
VARIANT storedCopy(const VARIANT& value)
{
    // VariantInit makes the target valid for VariantCopy. If copying a string fails with
    // E_OUTOFMEMORY, the slot holds VT_ERROR with that code, so the number of values still
    // matches.
    VARIANT copy;
    VariantInit(&copy);
    if (const HRESULT hr = VariantCopy(&copy, &value); FAILED(hr)) {
        copy.vt = VT_ERROR;
        copy.scode = hr;
    }
    return copy;
}

// Values of a record held for a walk that runs clients' code, released when it ends.
struct HeldValues {
    RecordValues values;
    // Move-only, so each value is cleared exactly once, by whichever holder ends up with it.
    HeldValues() = default;
    HeldValues(const HeldValues&) = delete;
    HeldValues& operator=(const HeldValues&) = delete;
    // The moved-from vector is left empty, so its destructor has nothing to clear.
    HeldValues(HeldValues&& other) noexcept : values(std::move(other.values)) {}
    ~HeldValues() { clearAll(values); }
};

// A counted copy of each value the list `find` names holds, taken one by one: each copy runs
// the value's AddRef, whose code may change or free the list and the values after it, so
// the list is looked up again for every value and none is read after it was let go.
template <class Find> HeldValues heldCopies(Find find)
{
    HeldValues held;
    // The walk stops when the list is gone or shorter than the next index. If the list shrinks
    // midway, the values past the new end are not taken.
    for (size_t i = 0;; ++i) {
        const RecordValues* values = find();
        if (!values || i >= values->size())
            return held;
        held.values.push_back(storedCopy((*values)[i]));
    }
}

// Values of different types never match. Strings match by byte length and content, so a null BSTR
// equals an empty one. Objects match by pointer identity. A NaN double does not match itself. Any
// type not listed, such as VT_DECIMAL or arrays, never matches, not even itself.
bool sameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_I2:
    case VT_BOOL:
        return a.iVal == b.iVal;
    case VT_I4:
    case VT_ERROR:
        return a.lVal == b.lVal;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return a.punkVal == b.punkVal;
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_CY:
        return a.cyVal.int64 == b.cyVal.int64;
    case VT_BSTR:
        return SysStringByteLen(a.bstrVal) == SysStringByteLen(b.bstrVal) &&
               (SysStringByteLen(a.bstrVal) == 0 ||
                std::memcmp(a.bstrVal, b.bstrVal, SysStringByteLen(a.bstrVal)) == 0);
    case VT_UI1:
    case VT_I1:
        return a.bVal == b.bVal;
    case VT_UI2:
        return a.uiVal == b.uiVal;
    case VT_UI4:
        return a.ulVal == b.ulVal;
    case VT_I8:
    case VT_UI8:
        return a.llVal == b.llVal;
    default:
        return false;
    }
}

// Walks a record's live values, each handed out as a copy; holds the record.
class RecordEnumerator : public com::ModuleObjectRoot, public IEnumVARIANT
{
  public:
    // The lookup list for QueryInterface: only IEnumVARIANT.
    void* FindInterface(REFIID iid) { return com::FindIn<RecordEnumerator, IEnumVARIANT>(this, iid); }
    // The walk starts at `position`. Clone passes the current position, so a clone continues from
    // the same point.
    static HRESULT Make(IQZXRecord* record, ULONG position, IEnumVARIANT** result)
    {
        com::Object<RecordEnumerator>* made = nullptr;
        if (const HRESULT hr = com::Object<RecordEnumerator>::Make(&made); FAILED(hr))
            return hr;
        made->record_ = record;
        made->position_ = position;
        return made->QueryInterface(IEnumVARIANT::iid, reinterpret_cast<void**>(result));
    }
    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override
    {
        // IEnumVARIANT requires `fetched` whenever more than one item is asked for.
        if (!items || (count > 1 && !fetched))
            return E_POINTER;
        // A value's AddRef is a client's code, which may drop this enumerator.
        return com::CallingClients(static_cast<IEnumVARIANT*>(this), [&] {
            ULONG done = 0;
            for (; done < count; ++done) {
                // Each slot is initialised before the read, so the slot that ends the walk is left
                // empty.
                VariantInit(&items[done]);
                // Any result other than S_OK, such as DISP_E_BADINDEX past the last value, ends
                // the fetch. With 3 values, position 2 and count 2, one item is fetched and the
                // call returns S_FALSE.
                if (record_->get_Item(LONG(position_), &items[done]) != S_OK)
                    break;
                ++position_;
            }
            if (fetched)
                *fetched = done;
            return done == count ? S_OK : S_FALSE;
        });
    }
    HRESULT Skip(ULONG count) override
    {
        // The count is read on every call, because the record may have changed. If get_Count
        // fails, total stays 0 and nothing is skipped.
        LONG total = 0;
        record_->get_Count(&total);
        // A position already past the end, after values were removed, gives 0 left instead of
        // wrapping around. With total 5, position 3 and count 4: 2 left, the position becomes 5,
        // and the call returns S_FALSE.
        const ULONG left = ULONG(total) > position_ ? ULONG(total) - position_ : 0;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        if (!copy)
            return E_POINTER;
        return Make(record_, position_, copy);
    }

  private:
    CComPtr<IQZXRecord> record_;
    ULONG position_ = 0;
};

} // namespace

HRESULT CreateSimpleRecordBatch(IDispatch** object)
{
    return MakeObject<CSimpleRecordBatch>(object);
}

// ---- batch

CSimpleRecordBatch::~CSimpleRecordBatch()
{
    // Clears every VARIANT the batch still owns.
    for (RecordValues& record : records_)
        clearAll(record);
}

// The deep flag is ignored. The target's first record index is set, the target is emptied, room is
// reserved, and then each record is added through one cursor of the target.
HRESULT CSimpleRecordBatch::CopyOrCompare(IDispatch* other, bool, VARIANT_BOOL* equal, Step step)
{
    if (const HRESULT hr = LeafStep(other, equal, step); FAILED(hr) || step == Step::Compare)
        return hr;
    CComPtr<IQZXRecordBatch> target;
    if (FAILED(other->QueryInterface(IQZXRecordBatch::iid, target.out())))
        return E_INVALIDARG;
    // Records go in through a cursor of the target, as any client fills a batch.
    SA_GUARD_BEGIN
    SA_CHECK(target->put_FirstRecordIndex(firstRecordIndex_), IQZXRecordBatch::iid, target);
    SA_CHECK(target->RemoveAll(), IQZXRecordBatch::iid, target);
    SA_CHECK(target->EnsureCapacity(RecordCount()), IQZXRecordBatch::iid, target);
    CComPtr<IQZXCursor> cursor;
    SA_CHECK(target->CreateCursor(0, 0, &cursor), IQZXRecordBatch::iid, target);
    CComPtr<IQZXRecord> record;
    // One record view serves the whole copy. Each AddNew repoints it at the new last record, so
    // Add on it fills that record.
    SA_CHECK(cursor->get_Record(&record), IQZXCursor::iid, cursor);
    // Each record is held while it is added: the target's code and the values' AddRef, run
    // as they go in, may change or empty this batch; what it gains meanwhile is not copied.
    const LONG count = RecordCount();
    // The count is fixed at the start and checked again each time. If the target's code cuts this
    // batch from 3 records to 1 during the first record, the loop ends after r = 0.
    for (LONG r = 0; r < count && r < RecordCount(); ++r) {
        // The copies are taken before AddNew, so the target's code cannot change what this record
        // contributes.
        const HeldValues values = heldCopies([&] { return RecordAt(r); });
        SA_CHECK(cursor->AddNew(), IQZXCursor::iid, cursor);
        for (const VARIANT& value : values.values)
            SA_CHECK(record->Add(value), IQZXRecord::iid, record);
    }
    SA_GUARD_END
}

HRESULT CSimpleRecordBatch::get_FirstRecordIndex(LONG* index)
{
    return OutValue(firstRecordIndex_, index);
}
HRESULT CSimpleRecordBatch::put_FirstRecordIndex(LONG index)
{
    firstRecordIndex_ = index;
    return S_OK;
}
HRESULT CSimpleRecordBatch::get_Count(LONG* count)
{
    return OutValue(RecordCount(), count);
}

// Both LONG arguments are ignored. The cursor's view starts at index -1, so the record shows
// nothing until a move or an AddNew.
HRESULT CSimpleRecordBatch::CreateCursor(LONG, LONG, IQZXCursor** cursor)
{
    if (!cursor)
        return E_POINTER;
    *cursor = nullptr;
    com::Object<CSimpleRecordBatchCursor>* made = nullptr;
    if (const HRESULT hr = com::Object<CSimpleRecordBatchCursor>::Make(&made); FAILED(hr))
        return hr;
    made->Bind(this);
    return made->QueryInterface(IQZXCursor::iid, reinterpret_cast<void**>(cursor));
}

HRESULT CSimpleRecordBatch::EnsureCapacity(LONG count)
{
    return ReserveRoom(records_, count);
}

HRESULT CSimpleRecordBatch::RemoveAll()
{
    // The records are swapped out first, so the batch is already empty while the values' Release
    // code runs.
    return Calling([&] {
        std::vector<RecordValues> gone;
        gone.swap(records_);
        for (RecordValues& record : gone)
            clearAll(record);
        return S_OK;
    });
}

RecordValues* CSimpleRecordBatch::RecordAt(LONG index)
{
    // The pointer is valid only until records_ changes. Callers look it up again after any client
    // code has run.
    return index >= 0 && index < RecordCount() ? &records_[size_t(index)] : nullptr;
}

HRESULT CSimpleRecordBatch::DeleteRecord(LONG index)
{
    RecordValues* record = RecordAt(index);
    if (!record)
        return E_INVALIDARG;
    // The values are taken out and the record erased before anything is released, so Release code
    // sees the batch without it. The records after it move down by one index.
    RecordValues gone;
    gone.swap(*record);
    records_.erase(records_.begin() + index);
    clearAll(gone);
    return S_OK;
}

// ---- record view

CSimpleCachedRecord::~CSimpleCachedRecord()
{
    // Frees only the clone's own storage; batch values belong to the batch.
    clearAll(own_);
}

void CSimpleCachedRecord::PointAt(CSimpleRecordBatch* batch, LONG index)
{
    // The batch reference is replaced only when the batch changes, and while it is held it keeps
    // batch_ alive. A null batch leaves the view with no record.
    if (batch != batch_) {
        batchReference_ = batch ? static_cast<IQZXRecordBatch*>(batch) : nullptr;
        batch_ = batch;
    }
    index_ = index;
}

RecordValues* CSimpleCachedRecord::Values()
{
    // A clone reads its own storage. Otherwise the record is looked up on every call, giving null
    // for index -1 or an index past the end.
    if (owned_)
        return &own_;
    return batch_ ? batch_->RecordAt(index_) : nullptr;
}

HRESULT CSimpleCachedRecord::CopyOrCompare(IDispatch* other, bool, VARIANT_BOOL* equal, Step step)
{
    if (const HRESULT hr = LeafStep(other, equal, step); FAILED(hr) || step == Step::Compare)
        return hr;
    CComPtr<IQZXRecord> target;
    if (FAILED(other->QueryInterface(IQZXRecord::iid, target.out())))
        return E_INVALIDARG;
    // Held before the target's code runs, which may change or empty this record.
    const HeldValues copy = heldCopies([&] { return Values(); });
    if (const HRESULT hr = target->RemoveAll(); FAILED(hr))
        return hr;
    for (const VARIANT& value : copy.values)
        if (const HRESULT hr = target->Add(value); FAILED(hr))
            return hr;
    return S_OK;
}

HRESULT CSimpleCachedRecord::Clone(VARIANT_BOOL deep, IDispatch** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    // Before copying, the new view is given its own storage; without it Values would be null and
    // each Add into it would fail with E_UNEXPECTED.
    com::Object<CSimpleCachedRecord>* made = nullptr;
    if (const HRESULT hr = com::Object<CSimpleCachedRecord>::Make(&made); FAILED(hr))
        return hr;
    made->OwnStorage();
    CComPtr<IDispatch> result;
    if (const HRESULT hr = made->QueryInterface(IDispatch::iid, result.out()); FAILED(hr))
        return hr;
    if (const HRESULT hr = CopyTo(result, deep); FAILED(hr))
        return hr;
    *copy = result.Detach();
    return S_OK;
}

HRESULT CSimpleCachedRecord::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    const RecordValues* values = Values();
    *count = values ? LONG(values->size()) : 0;
    return S_OK;
}

HRESULT CSimpleCachedRecord::get_Item(LONG index, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    // The out value is initialised first, so a bad index leaves it empty.
    VariantInit(value);
    return Calling([&] {
        RecordValues* values = Values();
        if (!values || index < 0 || size_t(index) >= values->size())
            return DISP_E_BADINDEX;
        // VariantCopy runs an object value's AddRef, which is why this happens inside Calling.
        return VariantCopy(value, &(*values)[size_t(index)]);
    });
}

// A value's object is a client's: the copy that goes in is made (its AddRef run) before the
// values are looked at, and the value it replaces is released once the record is whole.
HRESULT CSimpleCachedRecord::put_Item(LONG index, VARIANT value)
{
    return Calling([&] {
        VARIANT copy = storedCopy(value);
        RecordValues* values = Values();
        if (!values || index < 0 || size_t(index) >= values->size()) {
            VariantClear(&copy);
            return DISP_E_BADINDEX;
        }
        // The new value takes the slot, and the old one is released only after the swap.
        std::swap((*values)[size_t(index)], copy);
        VariantClear(&copy);
        return S_OK;
    });
}

HRESULT CSimpleCachedRecord::get__NewEnum(IUnknown** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    // The enumerator reads through this view by index. If the cursor later moves, the enumerator
    // walks the record the view then points at.
    if (!Values())
        return E_UNEXPECTED;
    IEnumVARIANT* made = nullptr;
    const HRESULT hr = RecordEnumerator::Make(this, 0, &made);
    *enumerator = made;
    return hr;
}

HRESULT CSimpleCachedRecord::Add(VARIANT value)
{
    // The check is repeated after the copy, because the copy's AddRef may have repointed or
    // emptied the view.
    if (!Values())
        return E_UNEXPECTED;
    return Calling([&] {
        VARIANT copy = storedCopy(value);
        RecordValues* values = Values();
        if (!values) {
            VariantClear(&copy);
            return E_UNEXPECTED;
        }
        // The vector takes over the copy; it is not cleared here.
        values->push_back(copy);
        return S_OK;
    });
}

HRESULT CSimpleCachedRecord::Insert(LONG index, VARIANT* value)
{
    if (!Values())
        return E_UNEXPECTED;
    if (!value)
        return E_POINTER;
    return Calling([&] {
        VARIANT copy = storedCopy(*value);
        RecordValues* values = Values();
        // An index equal to the size appends: with 3 values, index 3 appends and index 4 gives
        // E_INVALIDARG.
        if (!values || index < 0 || size_t(index) > values->size()) {
            VariantClear(&copy);
            return values ? E_INVALIDARG : E_UNEXPECTED;
        }
        values->insert(values->begin() + index, copy);
        return S_OK;
    });
}

HRESULT CSimpleCachedRecord::Remove(LONG index)
{
    return Calling([&] {
        RecordValues* values = Values();
        if (!values || index < 0 || size_t(index) >= values->size())
            return E_INVALIDARG;
        // The value is lifted out by bitwise copy and erased before its Release runs.
        VARIANT gone = (*values)[size_t(index)];
        values->erase(values->begin() + index);
        VariantClear(&gone);
        return S_OK;
    });
}

HRESULT CSimpleCachedRecord::RemoveAll()
{
    // The view is checked outside Calling so that a view with no record gives E_UNEXPECTED.
    RecordValues* values = Values();
    if (!values)
        return E_UNEXPECTED;
    return Calling([&] {
        clearAll(*values);
        return S_OK;
    });
}

HRESULT CSimpleCachedRecord::EnsureCapacity(LONG count)
{
    RecordValues* values = Values();
    if (!values)
        return E_UNEXPECTED;
    return ReserveRoom(*values, count);
}

HRESULT CSimpleCachedRecord::PeekValue(LONG index, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    RecordValues* values = Values();
    if (!values || index < 0 || size_t(index) >= values->size())
        return E_INVALIDARG;
    // A bitwise copy with no AddRef and no string copy: the caller must not clear it, and it stays
    // usable only while the record keeps the value.
    std::memcpy(static_cast<void*>(value), &(*values)[size_t(index)], sizeof(VARIANT));
    return S_OK;
}

// Returns the first matching index, or -1 with S_OK when none matches. The checks run in this
// order: the index pointer, then the view, then the value.
HRESULT CSimpleCachedRecord::FindIndexOf(VARIANT* value, LONG* index)
{
    if (!index)
        return E_POINTER;
    *index = -1;
    RecordValues* values = Values();
    if (!values)
        return E_UNEXPECTED;
    if (!value)
        return E_POINTER;
    for (size_t i = 0; i < values->size(); ++i)
        if (sameValue((*values)[i], *value)) {
            *index = LONG(i);
            break;
        }
    return S_OK;
}

// ---- cursor

HRESULT CSimpleRecordBatchCursor::FinalConstruct()
{
    // Each cursor owns one view. recordReference_ keeps it alive, and record_ is used to repoint
    // it.
    com::Object<CSimpleCachedRecord>* made = nullptr;
    if (const HRESULT hr = com::Object<CSimpleCachedRecord>::Make(&made); FAILED(hr))
        return hr;
    record_ = made;
    recordReference_ = static_cast<IQZXRecord*>(made);
    return S_OK;
}

void CSimpleRecordBatchCursor::Bind(CSimpleRecordBatch* batch)
{
    batch_ = batch;
    batchReference_ = static_cast<IQZXRecordBatch*>(batch);
    // Index -1 points at no record, so the view reads nothing until the first move.
    record_->PointAt(batch, -1);
}

LONG CSimpleRecordBatchCursor::count()
{
    // Reads through the batch interface; an unbound cursor counts 0.
    LONG records = 0;
    if (batchReference_)
        SA_CHECK(batchReference_->get_Count(&records), IQZXRecordBatch::iid, batchReference_);
    return records;
}

void CSimpleRecordBatchCursor::repoint()
{
    record_->PointAt(batch_, position_);
}

// Always the same view object; it follows the cursor as the cursor moves.
HRESULT CSimpleRecordBatchCursor::get_Record(IQZXRecord** record)
{
    if (!record)
        return E_POINTER;
    *record = recordReference_;
    (*record)->AddRef();
    return S_OK;
}

HRESULT CSimpleRecordBatchCursor::MoveFirst()
{
    SA_GUARD_BEGIN
    if (count() == 0)
        return S_FALSE;
    position_ = 0;
    repoint();
    SA_GUARD_END
}

HRESULT CSimpleRecordBatchCursor::MoveLast()
{
    SA_GUARD_BEGIN
    const LONG records = count();
    if (records == 0)
        return S_FALSE;
    position_ = records - 1;
    repoint();
    SA_GUARD_END
}

HRESULT CSimpleRecordBatchCursor::step(VARIANT_BOOL* moved, LONG delta)
{
    if (moved)
        *moved = VARIANT_FALSE;
    SA_GUARD_BEGIN
    const LONG records = count();
    // The position changes even when it leaves the records. At the last of 3 records (position 2),
    // MoveNext sets 3 and returns S_FALSE, and the view stays on record 2; a MovePrevious then
    // returns to 2.
    position_ += delta;
    if (position_ < 0 || position_ >= records)
        return S_FALSE;
    repoint();
    if (moved)
        *moved = VARIANT_TRUE;
    SA_GUARD_END
}

HRESULT CSimpleRecordBatchCursor::MoveNext(VARIANT_BOOL* moved)
{
    return step(moved, 1);
}
HRESULT CSimpleRecordBatchCursor::MovePrevious(VARIANT_BOOL* moved)
{
    return step(moved, -1);
}

// The second argument is ignored. An index outside the records leaves the position unchanged.
HRESULT CSimpleRecordBatchCursor::MoveTo(LONG index, LONG)
{
    SA_GUARD_BEGIN
    if (index < 0 || index >= count())
        return E_INVALIDARG;
    position_ = index;
    repoint();
    SA_GUARD_END
}

HRESULT CSimpleRecordBatchCursor::AddNew()
{
    if (!batch_)
        return E_UNEXPECTED;
    SA_GUARD_BEGIN
    batch_->AppendRecord();
    position_ = count() - 1;
    repoint();
    SA_GUARD_END
}

HRESULT CSimpleRecordBatchCursor::Delete()
{
    if (!batch_)
        return E_UNEXPECTED;
    // The record's values are released: their objects' code may drop this cursor.
    return com::CallingClients(static_cast<IQZXCursor*>(this), [&]() -> HRESULT {
        SA_GUARD_BEGIN
        if (FAILED(batch_->DeleteRecord(position_)))
            return E_INVALIDARG;
        const LONG records = count();
        // After the delete, a position past the end moves to the last record: deleting at position
        // 2 of 3 leaves position 1. Deleting the only record sets position -1 and returns S_FALSE
        // without repointing.
        if (position_ >= records)
            position_ = records - 1;
        if (position_ < 0)
            return S_FALSE;
        repoint();
        SA_GUARD_END
    });
}

HRESULT CSimpleRecordBatchCursor::get_Count(LONG* records)
{
    // Read straight from the batch, unlike the moves, which count through the batch interface.
    return OutValue(batch_ ? batch_->RecordCount() : 0, records);
}

HRESULT CSimpleRecordBatchCursor::get_IsTrueFlag(VARIANT_BOOL* flag)
{
    // Always reports true.
    return OutValue(VARIANT_TRUE, flag);
}

HRESULT CSimpleRecordBatchCursor::get_Position(LONG* position)
{
    return OutValue(position_, position);
}

HRESULT CSimpleRecordBatchCursor::get_IsOutOfRange(VARIANT_BOOL* outside)
{
    if (!outside)
        return E_POINTER;
    const LONG records = batch_ ? batch_->RecordCount() : 0;
    *outside = position_ < 0 || position_ >= records ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace datadef
