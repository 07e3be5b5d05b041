/*
 * Carries the shared work of a read-only OLE DB rowset: row handles, accessors, data reads, column
 * info and properties. The row count, the loading of rows, the reading of cells and the column
 * list come from RowCountFor, LoadRow, ReadCell and BuildColumns. Fetched rows live in rows_,
 * keyed by zero-based index, and are counted by GetNextRows, AddRefRows, ReleaseRows and GetData's
 * pin; a freed entry goes to spareRows_ for reuse. lock_ guards the position, the rows, the
 * accessors and the cached columns. It is dropped while a hook may run a client's code, and the
 * counters moves_ and columnsForgotten_ show what changed meanwhile.
 */
#include "com/rowset_provider.h"

#include "com/oledb_convert.h"
#include "com/task_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace com::oledb
{

namespace
{

// Folds only ASCII A to Z and needs both names to end together: "Name" matches "NAME" but not
// "Names". A null name never matches.
bool sameNameNoCase(std::u16string_view a, const OLECHAR* b)
{
    if (!b)
        return false;
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

// S_OK when every item succeeded, else one of the "errors occurred" results.
HRESULT summary(DBCOUNTITEM count, DBCOUNTITEM failed)
{
    if (failed == 0)
        return S_OK;
    return failed == count ? DB_E_ERRORSOCCURRED : DB_S_ERRORSOCCURRED;
}

bool isTextType(DBTYPE type)
{
    return type == DBTYPE_STR || type == DBTYPE_WSTR || type == DBTYPE_BSTR;
}

} // namespace

// Answers that the rowset reaches as far as asked, so GetNextRows then offers the full count.
HRESULT RowsetProvider::RowCountFor(DBROWCOUNT end, DBROWCOUNT* rows)
{
    *rows = end;
    return S_OK;
}

// Leaves the row without values, so every cell of it is taken from ReadCell.
HRESULT RowsetProvider::LoadRow(DBROWCOUNT, Row&)
{
    return S_OK;
}

// A binding on a cell that must be read then fails the whole GetData with this code.
HRESULT RowsetProvider::ReadCell(const Row&, DBORDINAL, VARIANT*)
{
    return E_UNEXPECTED;
}

// On success the caller owns the new BSTR, and writeBinding frees it through its own VARIANT. On
// failure the text is null and the conversion's code is returned.
HRESULT RowsetProvider::TextOf(const VARIANT& value, BSTR* text)
{
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
    *text = SUCCEEDED(hr) ? converted.bstrVal : nullptr;
    return hr;
}

// Packs the columns back to back in their order; an unbounded column takes no room. Sizes 4,
// unbounded and 8 give offsets 0, 4 and 4.
void RowsetProvider::LayOut(std::vector<Column>& columns)
{
    DBBYTEOFFSET offset = 0;
    for (Column& column : columns) {
        column.offset = offset;
        offset += column.size == DB_UNBOUNDED_LENGTH ? 0 : column.size;
    }
}

RowsetProvider::ColumnList RowsetProvider::Columns()
{
    std::unique_lock guard(lock_);
    if (columns_)
        return columns_;
    // Built without the lock: a provider may ask a client's code for its columns.
    const unsigned long long forgotten = columnsForgotten_;
    guard.unlock();
    auto built = std::make_shared<std::vector<Column>>();
    const HRESULT hr = BuildColumns(*built);
    guard.lock();
    // Any answer but S_OK, success codes included, gives no list. When another thread stored its
    // list meanwhile, that one is returned and this one is dropped.
    if (hr != S_OK)
        return nullptr;
    if (columns_)
        return columns_;
    // Forgotten while built: this call reads the list it built, the next one builds again.
    if (forgotten == columnsForgotten_)
        columns_ = built;
    return built;
}

// Raising the counter keeps a build that is already under way from being cached.
void RowsetProvider::ForgetColumns()
{
    std::lock_guard guard(lock_);
    columns_.reset();
    ++columnsForgotten_;
}

HRESULT RowsetProvider::GetNextRows(HCHAPTER, DBROWOFFSET offset, DBROWCOUNT count, DBCOUNTITEM* obtained,
                                    HROW** rows)
{
    return calling([&]() -> HRESULT {
        // Zeroed first, so every early return reports no rows. A count of 0 returns before the
        // lock is taken and leaves the position as it was.
        if (obtained)
            *obtained = 0;
        if (!obtained || !rows)
            return E_INVALIDARG;
        if (count == 0)
            return S_OK;
        std::unique_lock guard(lock_);
        if (offset < 0 && !canScrollBackwards_)
            return DB_E_CANTSCROLLBACKWARDS;
        if (count < 0 && !canFetchBackwards_)
            return DB_E_CANTFETCHBACKWARDS;
        DBROWCOUNT start = 0;
        DBROWCOUNT total = 0;
        for (;;) {
            // A position past the largest one there can be is past the last row.
            if (__builtin_add_overflow(position_, offset, &start) || start < 0 || count < 0)
                return DB_S_ENDOFROWSET;
            // A fetch that would end past the largest position ends there.
            DBROWCOUNT end = 0;
            // For example, position 10, offset 2 and count 5 give start 12 and end 17.
            if (__builtin_add_overflow(start, count, &end))
                end = std::numeric_limits<DBROWCOUNT>::max();
            // The count may be asked of a client's code: no lock is held while it answers, and
            // a position another thread moved meanwhile is asked about again.
            const unsigned long long moves = moves_;
            guard.unlock();
            const HRESULT hr = RowCountFor(end, &total);
            guard.lock();
            if (FAILED(hr))
                return hr;
            if (moves == moves_)
                break;
        }
        // Continuing that example: a total of 15 leaves 3 rows, and a total below 12 leaves none.
        const DBROWCOUNT available = std::clamp<DBROWCOUNT>(total - start, 0, count);

        // A null *rows asks for an array made here with CoTaskMemAlloc; otherwise the caller's
        // array must hold count handles. The check below keeps the multiplication for the array's
        // bytes from overflowing.
        const bool allocated = *rows == nullptr;
        if (allocated && available > 0) {
            if (uint64_t(available) > std::numeric_limits<size_t>::max() / sizeof(HROW))
                return E_OUTOFMEMORY;
            *rows = static_cast<HROW*>(CoTaskMemAlloc(size_t(available) * sizeof(HROW)));
            if (!*rows)
                return E_OUTOFMEMORY;
        }
        DBROWCOUNT made = 0;
        HRESULT failure = S_OK;
        // The lock is held here, LoadRow included. A row already held gains a reference; a new one
        // is loaded into a fresh entry. Index 0 gets handle 1, leaving 0 free for DB_NULL_HROW.
        for (; made < available; ++made) {
            const DBROWCOUNT index = start + made;
            auto found = rows_.find(index);
            if (found == rows_.end()) {
                RowMap::node_type entry = takeRowEntry(index);
                const HRESULT hr = LoadRow(index, entry.mapped());
                // A success code other than S_OK ends the fetch early, keeping the rows made so
                // far; only a failure undoes them.
                if (hr != S_OK) {
                    keepRowEntry(std::move(entry));
                    if (FAILED(hr))
                        failure = hr;
                    break;
                }
                found = rows_.insert(std::move(entry)).position;
            }
            ++found->second.refs;
            (*rows)[made] = HROW(index + 1);
        }
        // The references taken by this call are given back, an array made here is freed, and the
        // position does not move.
        if (FAILED(failure)) {
            ReleaseRows(DBCOUNTITEM(made), *rows, nullptr, nullptr, nullptr);
            if (allocated) {
                CoTaskMemFree(*rows);
                *rows = nullptr;
            }
            return failure;
        }
        if (made == 0 && allocated && *rows) {
            CoTaskMemFree(*rows);
            *rows = nullptr;
        }
        // The position moves past the rows returned. Raising moves_ makes a fetch that is waiting
        // on RowCountFor work out its start again.
        position_ = start + made;
        ++moves_;
        *obtained = DBCOUNTITEM(made);
        return made < count ? DB_S_ENDOFROWSET : S_OK;
    });
}

// Hands back an entry with its key and index set to `index` and no references; the caller counts
// the first reference after inserting it. Its values are empty, since keepRowEntry clears them.
RowsetProvider::RowMap::node_type RowsetProvider::takeRowEntry(DBROWCOUNT index)
{
    RowMap::node_type entry;
    if (spareRows_.empty()) {
        // A node is only to be had from a map: made in a scratch one and taken out.
        RowMap scratch;
        entry = scratch.extract(scratch.emplace(index, Row{}).first);
    } else {
        entry = std::move(spareRows_.back());
        spareRows_.pop_back();
    }
    entry.key() = index;
    entry.mapped().index = index;
    entry.mapped().refs = 0;
    return entry;
}

// At most 64 entries are kept. One more, or one that push_back cannot store, is freed when `entry`
// goes out of scope.
void RowsetProvider::keepRowEntry(RowMap::node_type entry)
{
    // As many as a reader holds at once is enough to read on without allocating.
    constexpr size_t kept = 64;
    Row& row = entry.mapped();
    row.values.clear(); // a row without values is read through ReadCell
    if (spareRows_.size() >= kept)
        return;
    try {
        spareRows_.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        // Not kept: the entry is freed on return.
    }
}

// A handle maps back to its index by subtracting 1. An unknown handle gets DBROWSTATUS_E_INVALID
// and a count of 0 while the others go on, so two handles with one unknown give
// DB_S_ERRORSOCCURRED.
HRESULT RowsetProvider::AddRefRows(DBCOUNTITEM count, const HROW rows[], DBREFCOUNT refCounts[],
                                   DBROWSTATUS statuses[])
{
    if (count && !rows)
        return E_INVALIDARG;
    std::lock_guard guard(lock_);
    DBCOUNTITEM failed = 0;
    for (DBCOUNTITEM i = 0; i < count; ++i) {
        auto found = rows_.find(DBROWCOUNT(rows[i]) - 1);
        const bool ok = found != rows_.end();
        failed += ok ? 0 : 1;
        if (ok)
            ++found->second.refs;
        if (refCounts)
            refCounts[i] = ok ? found->second.refs : 0;
        if (statuses)
            statuses[i] = ok ? DBROWSTATUS_S_OK : DBROWSTATUS_E_INVALID;
    }
    return summary(count, failed);
}

// A row whose count reaches zero leaves rows_, so its handle is no longer valid and a later fetch
// of that index loads it again. The row options are ignored.
HRESULT RowsetProvider::ReleaseRows(DBCOUNTITEM count, const HROW rows[], DBROWOPTIONS*,
                                    DBREFCOUNT refCounts[], DBROWSTATUS statuses[])
{
    if (count && !rows)
        return E_INVALIDARG;
    std::lock_guard guard(lock_);
    DBCOUNTITEM failed = 0;
    for (DBCOUNTITEM i = 0; i < count; ++i) {
        auto found = rows_.find(DBROWCOUNT(rows[i]) - 1);
        const bool ok = found != rows_.end();
        DBREFCOUNT left = 0;
        if (ok) {
            left = found->second.refs - 1;
            releaseRow(found);
        } else {
            ++failed;
        }
        if (refCounts)
            refCounts[i] = left;
        if (statuses)
            statuses[i] = ok ? DBROWSTATUS_S_OK : DBROWSTATUS_E_INVALID;
    }
    return summary(count, failed);
}

// The caller holds lock_ and holds a reference on the row.
void RowsetProvider::releaseRow(RowMap::iterator row)
{
    if (--row->second.refs == 0)
        keepRowEntry(rows_.extract(row));
}

// Rows already fetched keep their handles. OnRestart runs while the lock is held.
HRESULT RowsetProvider::RestartPosition(HCHAPTER)
{
    std::lock_guard guard(lock_);
    position_ = 0;
    ++moves_;
    OnRestart();
    return S_OK;
}

HRESULT RowsetProvider::GetData(HROW handle, HACCESSOR accessorHandle, void* data)
{
    return calling([&]() -> HRESULT {
        if (!data)
            return E_INVALIDARG;
        // What the read uses is taken under the lock; the cells are read without it. The row is
        // pinned by a reference of its own, so that a release on another thread leaves it here.
        std::unique_lock guard(lock_);
        const auto row = rows_.find(DBROWCOUNT(handle) - 1);
        if (handle == DB_NULL_HROW || row == rows_.end())
            return DB_E_BADROWHANDLE;
        const auto accessor = accessors_.find(accessorHandle);
        if (accessor == accessors_.end())
            return DB_E_BADACCESSORHANDLE;
        const std::shared_ptr<const std::vector<DBBINDING>> bindings = accessor->second.bindings;
        ++row->second.refs;
        guard.unlock();
        struct Unpin {
            RowsetProvider& self;
            RowMap::iterator row;
            ~Unpin()
            {
                std::lock_guard guard(self.lock_);
                self.releaseRow(row);
            }
        } const unpin{*this, row};

        const ColumnList columns = Columns();
        const size_t columnCount = columns ? columns->size() : 0;
        for (const DBBINDING& binding : *bindings)
            if (binding.iOrdinal == 0 || binding.iOrdinal > columnCount)
                return DB_E_BADORDINAL;
        // A value the binding cannot take fails that binding only: every other one is still
        // written, and the statuses tell the caller which.
        size_t failed = 0;
        // Only DB_E_ERRORSOCCURRED is counted. Any other failure, such as ReadCell's, returns at
        // once, and the bindings already written stay written. With 3 bindings and 1 failing, the
        // answer is DB_S_ERRORSOCCURRED.
        for (const DBBINDING& binding : *bindings) {
            const HRESULT hr = writeBinding(row->second, (*columns)[binding.iOrdinal - 1], binding,
                                            static_cast<BYTE*>(data));
            if (hr == DB_E_ERRORSOCCURRED)
                ++failed;
            else if (FAILED(hr))
                return hr;
        }
        if (failed == 0)
            return S_OK;
        return failed == bindings->size() ? DB_E_ERRORSOCCURRED : DB_S_ERRORSOCCURRED;
    });
}

HRESULT RowsetProvider::writeBinding(const Row& row, const Column& column, const DBBINDING& binding,
                                     BYTE* data)
{
    // A row that carries its values is read in place, without a copy.
    // This runs once per cell: the temporaries are plain VARIANTs, freed only when they hold
    // something, and made only where needed.
    const size_t index = size_t(binding.iOrdinal - 1);
    // A DBTYPE_ERROR column never reads its cell; it is written as this empty value.
    static const VARIANT none{}; // VT_EMPTY
    VARIANT read, text;
    VariantInit(&read);
    VariantInit(&text);
    // finish runs on every return from here on, so a VARIANT made by ReadCell or TextOf is freed
    // on each path.
    const auto finish = [&](HRESULT hr) {
        if (read.vt != VT_EMPTY)
            VariantClear(&read);
        if (text.vt != VT_EMPTY)
            VariantClear(&text);
        return hr;
    };
    bool wasRead = false;
    const VARIANT* value = &none;
    if (column.type == DBTYPE_ERROR)
        ;
    else if (index < row.values.size())
        value = &row.values[index];
    else if (const HRESULT hr = ReadCell(row, index, &read); FAILED(hr))
        return finish(hr);
    else {
        value = &read;
        wasRead = true;
    }
    DBLENGTH length = 0;
    DBSTATUS status = DBSTATUS_S_OK;
    // Only a binding that asks for text, on a value that is not already a BSTR, empty or null,
    // goes through TextOf.
    if (value->vt != VT_EMPTY && value->vt != VT_NULL && value->vt != VT_BSTR && isTextType(binding.wType)) {
        // A value without text (a date past the year 9999, bytes) fails this binding alone,
        // with the status a binding of any other type gives for a value it cannot take.
        if (const HRESULT hr = TextOf(*value, &text.bstrVal); hr == E_OUTOFMEMORY)
            return finish(hr);
        else if (FAILED(hr))
            status = hr == DISP_E_OVERFLOW ? DBSTATUS_E_DATAOVERFLOW : DBSTATUS_E_CANTCONVERTVALUE;
        else {
            text.vt = VT_BSTR;
            value = &text;
        }
    }
    if (status != DBSTATUS_S_OK) {
        // Nothing is written for a value the binding cannot take.
    } else if (wasRead && value == &read && binding.wType == DBTYPE_VARIANT &&
               (binding.dwPart & DBPART_VALUE) && read.vt != VT_EMPTY && read.vt != VT_NULL) {
        // A cell read for this binding alone is handed over as it is: a copy would make every
        // text twice, and a rowset read whole reads every cell once.
        std::memcpy(data + binding.obValue, &read, sizeof(VARIANT));
        // The VARIANT now belongs to the caller; marking it empty keeps finish from clearing it.
        read.vt = VT_EMPTY;
        length = sizeof(VARIANT);
    } else {
        // Without a value part the value is still converted, for its length and status.
        std::vector<BYTE> scratch;
        BYTE* target = data + binding.obValue;
        if (!(binding.dwPart & DBPART_VALUE)) {
            // With cbMaxLen 100 on a DBTYPE_WSTR binding, and no larger fixed size, the scratch
            // buffer holds 102 bytes. Whatever cbMaxLen is, it never counts for more than 1 MiB.
            scratch.resize(std::max<size_t>(FixedSize(binding.wType),
                                            size_t(std::min<DBLENGTH>(binding.cbMaxLen, 1 << 20))) +
                           2);
            target = scratch.data();
        }
        status = WriteValue(*value, binding.wType, target, binding.cbMaxLen, &length);
        // No one receives a BSTR made into the scratch buffer, so it is freed here.
        if (!(binding.dwPart & DBPART_VALUE) && status == DBSTATUS_S_OK && binding.wType == DBTYPE_BSTR) {
            BSTR made;
            std::memcpy(&made, target, sizeof made);
            SysFreeString(made);
        }
    }
    if (binding.dwPart & DBPART_LENGTH)
        std::memcpy(data + binding.obLength, &length, sizeof length);
    if (binding.dwPart & DBPART_STATUS)
        std::memcpy(data + binding.obStatus, &status, sizeof status);
    // DBSTATUS_S_ISNULL and DBSTATUS_S_TRUNCATED still count as success for this binding.
    if (status != DBSTATUS_S_OK && status != DBSTATUS_S_ISNULL && status != DBSTATUS_S_TRUNCATED)
        return finish(DB_E_ERRORSOCCURRED);
    return finish(S_OK);
}

HRESULT RowsetProvider::AddRefAccessor(HACCESSOR handle, DBREFCOUNT* refCount)
{
    std::lock_guard guard(lock_);
    const auto accessor = accessors_.find(handle);
    if (accessor == accessors_.end())
        return DB_E_BADACCESSORHANDLE;
    ++accessor->second.refs;
    if (refCount)
        *refCount = accessor->second.refs;
    return S_OK;
}

// Only row-data accessors are made, without parameter or by-reference flags, and an accessor with
// no bindings is refused. The row size argument is not used.
HRESULT RowsetProvider::CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING bindings[],
                                       DBLENGTH, HACCESSOR* handle, DBBINDSTATUS statuses[])
{
    if (!handle)
        return E_INVALIDARG;
    *handle = DB_NULL_HACCESSOR;
    if (count && !bindings)
        return E_INVALIDARG;
    if (!(flags & DBACCESSOR_ROWDATA) || (flags & (DBACCESSOR_PARAMETERDATA | DBACCESSOR_PASSBYREF)))
        return DB_E_BADACCESSORFLAGS;
    if (count == 0)
        return DB_E_NULLACCESSORNOTSUPPORTED;
    DBCOUNTITEM failed = 0;
    for (DBCOUNTITEM i = 0; i < count; ++i) {
        // By-reference, array and vector values are not offered.
        const bool supported = (bindings[i].wType & (DBTYPE_BYREF | DBTYPE_ARRAY | DBTYPE_VECTOR)) == 0 &&
                               (FixedSize(bindings[i].wType) || isTextType(bindings[i].wType));
        failed += supported ? 0 : 1;
        if (statuses)
            statuses[i] = supported ? DBBINDSTATUS_OK : DBBINDSTATUS_UNSUPPORTEDCONVERSION;
    }
    if (failed)
        return DB_E_ERRORSOCCURRED;
    Accessor made;
    made.flags = flags;
    // The bindings are copied into a list that does not change, which GetData can go on holding
    // after the lock is dropped.
    made.bindings = std::make_shared<const std::vector<DBBINDING>>(bindings, bindings + count);
    std::lock_guard guard(lock_);
    *handle = nextAccessor_++;
    accessors_.emplace(*handle, std::move(made));
    return S_OK;
}

HRESULT RowsetProvider::GetBindings(HACCESSOR handle, DBACCESSORFLAGS* flags, DBCOUNTITEM* count,
                                    DBBINDING** bindings)
{
    if (!flags || !count || !bindings)
        return E_INVALIDARG;
    *count = 0;
    *bindings = nullptr;
    std::lock_guard guard(lock_);
    const auto accessor = accessors_.find(handle);
    if (accessor == accessors_.end())
        return DB_E_BADACCESSORHANDLE;
    *flags = accessor->second.flags;
    const auto& list = *accessor->second.bindings;
    *bindings = static_cast<DBBINDING*>(CoTaskMemAlloc(list.size() * sizeof(DBBINDING)));
    if (!*bindings)
        return E_OUTOFMEMORY;
    std::copy(list.begin(), list.end(), *bindings);
    *count = list.size();
    return S_OK;
}

HRESULT RowsetProvider::ReleaseAccessor(HACCESSOR handle, DBREFCOUNT* refCount)
{
    std::lock_guard guard(lock_);
    const auto accessor = accessors_.find(handle);
    if (accessor == accessors_.end())
        return DB_E_BADACCESSORHANDLE;
    const DBREFCOUNT left = --accessor->second.refs;
    // A GetData in progress still holds the bindings through its own shared pointer after the
    // accessor is erased.
    if (left == 0)
        accessors_.erase(accessor);
    if (refCount)
        *refCount = left;
    return S_OK;
}

// Only DBPROP_CANFETCHBACKWARDS and DBPROP_CANSCROLLBACKWARDS in DBPROPSET_ROWSET are known. Any
// other ID, or any ID in another set, gets DBPROPSTATUS_NOTSUPPORTED with an empty value. Asking
// the rowset set for those two and one unknown ID gives DB_S_ERRORSOCCURRED. The caller frees each
// rgProperties and then the set array.
HRESULT RowsetProvider::GetProperties(ULONG idSetCount, const DBPROPIDSET idSets[], ULONG* setCount,
                                      DBPROPSET** sets)
{
    if (!setCount || !sets || (idSetCount && !idSets))
        return E_INVALIDARG;
    *setCount = 0;
    *sets = nullptr;
    for (ULONG s = 0; s < idSetCount; ++s)
        if (idSets[s].cPropertyIDs && !idSets[s].rgPropertyIDs)
            return E_INVALIDARG;
    const std::pair<DBPROPID, bool> known[] = {{DBPROP_CANFETCHBACKWARDS, canFetchBackwards_},
                                               {DBPROP_CANSCROLLBACKWARDS, canScrollBackwards_}};
    // One set per requested set, or the rowset set alone when none is named.
    const ULONG count = idSetCount ? idSetCount : 1;
    auto* made = static_cast<DBPROPSET*>(CoTaskMemAlloc(count * sizeof(DBPROPSET)));
    if (!made)
        return E_OUTOFMEMORY;
    ULONG failed = 0, total = 0;
    for (ULONG s = 0; s < count; ++s) {
        DBPROPSET& set = made[s];
        set.guidPropertySet = idSetCount ? idSets[s].guidPropertySet : DBPROPSET_ROWSET;
        const bool rowsetSet = set.guidPropertySet == DBPROPSET_ROWSET;
        // A set named without IDs gets both known properties when it is the rowset set, and none
        // otherwise.
        const ULONG asked = idSetCount && idSets[s].cPropertyIDs ? idSets[s].cPropertyIDs
                                                                 : (rowsetSet ? ULONG(std::size(known)) : 0);
        set.cProperties = asked;
        set.rgProperties = asked ? static_cast<DBPROP*>(CoTaskMemAlloc(asked * sizeof(DBPROP))) : nullptr;
        if (asked && !set.rgProperties) {
            // The property arrays made for earlier sets are freed before the set array, so nothing
            // made so far is left behind.
            for (ULONG k = 0; k < s; ++k)
                CoTaskMemFree(made[k].rgProperties);
            CoTaskMemFree(made);
            return E_OUTOFMEMORY;
        }
        for (ULONG p = 0; p < asked; ++p) {
            DBPROP& prop = set.rgProperties[p];
            prop = DBPROP{};
            VariantInit(&prop.vValue);
            prop.dwPropertyID =
                idSetCount && idSets[s].cPropertyIDs ? idSets[s].rgPropertyIDs[p] : known[p].first;
            prop.dwStatus = DBPROPSTATUS_NOTSUPPORTED;
            ++total;
            for (const auto& [id, on] : known)
                if (rowsetSet && id == prop.dwPropertyID) {
                    prop.dwStatus = DBPROPSTATUS_OK;
                    prop.vValue.vt = VT_BOOL;
                    prop.vValue.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
                }
            failed += prop.dwStatus == DBPROPSTATUS_OK ? 0 : 1;
        }
    }
    *setCount = count;
    *sets = made;
    // When no property at all was asked about, the answer is S_OK.
    return total == 0 ? S_OK : summary(total, failed);
}

HRESULT RowsetProvider::GetReferencedRowset(DBORDINAL ordinal, REFIID, IUnknown** rowset)
{
    return calling([&]() -> HRESULT {
        if (!rowset)
            return E_INVALIDARG;
        *rowset = nullptr;
        const ColumnList columns = Columns();
        if (ordinal == 0 || !columns || ordinal > columns->size())
            return DB_E_BADORDINAL;
        // No column refers to a rowset, so a valid ordinal always gets this answer.
        return DB_E_NOTAREFERENCECOLUMN;
    });
}

HRESULT RowsetProvider::GetCreator(REFIID, IUnknown** creator)
{
    if (!creator)
        return E_INVALIDARG;
    *creator = nullptr;
    // No creator is reported: the pointer is null and the answer is S_FALSE.
    return S_FALSE;
}

HRESULT RowsetProvider::GetColumnInfo(DBORDINAL* count, DBCOLUMNINFO** info, OLECHAR** strings)
{
    return calling([&]() -> HRESULT {
        if (!count || !info || !strings)
            return E_INVALIDARG;
        *count = 0;
        *info = nullptr;
        *strings = nullptr;
        const ColumnList columns = Columns();
        // An empty or missing column list gives S_OK with a count of 0 and null pointers.
        if (!columns || columns->empty())
            return S_OK;
        // All names share one buffer, each with its terminator: "Id" and "Name" take 3 + 5 = 8
        // characters. pwszName and the column ID both point into that buffer, so the caller must
        // keep it as long as it uses the info array, and must free both.
        size_t characters = 0;
        for (const Column& column : *columns)
            characters += column.name.size() + 1;
        auto* made = static_cast<DBCOLUMNINFO*>(CoTaskMemAlloc(columns->size() * sizeof(DBCOLUMNINFO)));
        auto* text = static_cast<OLECHAR*>(CoTaskMemAlloc(characters * sizeof(OLECHAR)));
        if (!made || !text) {
            CoTaskMemFree(made);
            CoTaskMemFree(text);
            return E_OUTOFMEMORY;
        }
        OLECHAR* next = text;
        for (size_t i = 0; i < columns->size(); ++i) {
            const Column& column = (*columns)[i];
            std::copy(column.name.begin(), column.name.end(), next);
            next[column.name.size()] = 0;
            DBCOLUMNINFO& entry = made[i];
            entry = DBCOLUMNINFO{};
            entry.pwszName = next;
            entry.iOrdinal = i + 1;
            entry.dwFlags = column.flags;
            entry.ulColumnSize = column.size;
            entry.wType = column.type;
            entry.bPrecision = column.precision;
            entry.bScale = column.scale;
            entry.columnid.eKind = DBKIND_NAME;
            entry.columnid.uName.pwszName = next;
            next += column.name.size() + 1;
        }
        *count = columns->size();
        *info = made;
        *strings = text;
        return S_OK;
    });
}

HRESULT RowsetProvider::MapColumnIDs(DBORDINAL count, const DBID ids[], DBORDINAL ordinals[])
{
    return calling([&]() -> HRESULT {
        if (count && (!ids || !ordinals))
            return E_INVALIDARG;
        const ColumnList columns = Columns();
        DBCOUNTITEM failed = 0;
        // Only IDs given by name are looked up, and the first column that matches wins. An ID left
        // unmatched keeps the all-ones ordinal and counts as a failure.
        for (DBORDINAL i = 0; i < count; ++i) {
            ordinals[i] = ~DBORDINAL(0);
            if (columns && ids[i].eKind == DBKIND_NAME)
                for (size_t c = 0; c < columns->size(); ++c)
                    if (sameNameNoCase((*columns)[c].name, ids[i].uName.pwszName)) {
                        ordinals[i] = c + 1;
                        break;
                    }
            failed += ordinals[i] == ~DBORDINAL(0) ? 1 : 0;
        }
        return summary(count, failed);
    });
}

HRESULT RowsetProvider::CanConvert(DBTYPE from, DBTYPE to, DBCONVERTFLAGS)
{
    // Answers S_FALSE, not an error, for a conversion oledb::CanConvert does not offer.
    return oledb::CanConvert(from, to) ? S_OK : S_FALSE;
}

} // namespace com::oledb
