// The provider side of a read-only, forward-reading rowset: counted row objects (a row
// handle is the row's index plus 1, a row handed out again gains a reference), the read
// position, accessors over bindings, column information, the two rowset properties on
// backward movement, and GetData through the conversions of oledb_convert.h.
//
// A provider class derives from it beside its object root and answers the five
// interfaces in FindInterface; it supplies its columns and reads its cells through the
// hooks below.
//
// One lock rule holds the rowset's state: every call takes what it uses under the lock
// (the column list and an accessor's bindings as shared, immutable snapshots, a row pinned
// by a reference of its own) and lets the lock go before a hook may call a client's code.
// A column list or an accessor replaced meanwhile on another thread changes nothing a
// running call reads.
#pragma once

#include "com/client_calls.h"
#include "com/oledb.h"
#include "com/ptr.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace com::oledb
{

class RowsetProvider : public IRowset,
                       public IAccessor,
                       public IRowsetInfo,
                       public IColumnsInfo,
                       public IConvertType
{
  public:
    struct Column {
        std::u16string name;
        DBCOLUMNFLAGS flags = 0;
        DBLENGTH size = 0;
        DBTYPE type = DBTYPE_EMPTY;
        BYTE precision = 0;
        BYTE scale = 0;
        DBBYTEOFFSET offset = 0; // of the column in a row of all columns
    };
    // What a provider keeps of a row it cannot read again (a cursor that moved past it), in
    // a form of its own, to make the row's values from when they are asked for (ReadCell).
    struct KeptCells {
        virtual ~KeptCells() = default;
    };
    // One fetched row; providers that read ahead keep the row's values in it, as VARIANTs
    // or in `kept`. A reused entry keeps `kept`, so that its storage is reused too.
    struct Row {
        DBREFCOUNT refs = 0;
        DBROWCOUNT index = 0;
        std::vector<CComVariant> values;
        std::unique_ptr<KeptCells> kept;
    };

    // IRowset
    HRESULT AddRefRows(DBCOUNTITEM count, const HROW rows[], DBREFCOUNT refCounts[],
                       DBROWSTATUS statuses[]) override;
    HRESULT GetData(HROW row, HACCESSOR accessor, void* data) override;
    HRESULT GetNextRows(HCHAPTER chapter, DBROWOFFSET offset, DBROWCOUNT count, DBCOUNTITEM* obtained,
                        HROW** rows) override;
    HRESULT ReleaseRows(DBCOUNTITEM count, const HROW rows[], DBROWOPTIONS options[], DBREFCOUNT refCounts[],
                        DBROWSTATUS statuses[]) override;
    HRESULT RestartPosition(HCHAPTER chapter) override;
    // IAccessor
    HRESULT AddRefAccessor(HACCESSOR accessor, DBREFCOUNT* refCount) override;
    HRESULT CreateAccessor(DBACCESSORFLAGS flags, DBCOUNTITEM count, const DBBINDING bindings[],
                           DBLENGTH rowSize, HACCESSOR* accessor, DBBINDSTATUS statuses[]) override;
    HRESULT GetBindings(HACCESSOR accessor, DBACCESSORFLAGS* flags, DBCOUNTITEM* count,
                        DBBINDING** bindings) override;
    HRESULT ReleaseAccessor(HACCESSOR accessor, DBREFCOUNT* refCount) override;
    // IRowsetInfo: the rowset properties DBPROP_CANSCROLLBACKWARDS and DBPROP_CANFETCHBACKWARDS.
    HRESULT GetProperties(ULONG idSetCount, const DBPROPIDSET idSets[], ULONG* setCount,
                          DBPROPSET** sets) override;
    HRESULT GetReferencedRowset(DBORDINAL ordinal, REFIID iid, IUnknown** rowset) override;
    HRESULT GetCreator(REFIID iid, IUnknown** creator) override;
    // IColumnsInfo
    HRESULT GetColumnInfo(DBORDINAL* count, DBCOLUMNINFO** info, OLECHAR** strings) override;
    HRESULT MapColumnIDs(DBORDINAL count, const DBID ids[], DBORDINAL ordinals[]) override;
    // IConvertType
    HRESULT CanConvert(DBTYPE from, DBTYPE to, DBCONVERTFLAGS flags) override;

  protected:
    RowsetProvider() = default;
    virtual ~RowsetProvider() = default;

    // Fills the column descriptions; S_FALSE when there is nothing to describe yet (asked
    // again on the next need), a failure leaves them empty and is returned.
    virtual HRESULT BuildColumns(std::vector<Column>& columns) = 0;
    // How many rows there are, as far as a fetch that ends before row `end` needs to know;
    // `end` when the provider finds its end while loading rows. Asked without the rowset's
    // lock, so that it may call a client's code; it may be asked again for the same fetch.
    virtual HRESULT RowCountFor(DBROWCOUNT end, DBROWCOUNT* rows);
    // Makes row `index` (rows come in ascending order after a restart, gaps are rows
    // skipped): S_OK, S_FALSE when there is no such row, or a failure.
    virtual HRESULT LoadRow(DBROWCOUNT index, Row& row);
    // The value of a cell (column from 0) into `value`, which the caller clears; VT_EMPTY
    // for a null. Asked only for rows that do not carry their values.
    virtual HRESULT ReadCell(const Row& row, DBORDINAL column, VARIANT* value);
    // The text form of a value that is no string, for text bindings.
    virtual HRESULT TextOf(const VARIANT& value, BSTR* text);
    // After the position went back to the start.
    virtual void OnRestart() {}

    // Runs a member whose hooks may run a client's code: the rowset is held for the call, and
    // a member that succeeds leaves no error the client set (com::CallingClients).
    template <class Member> HRESULT calling(Member&& member)
    {
        return CallingClients(static_cast<IRowset*>(this), std::forward<Member>(member));
    }

    using ColumnList = std::shared_ptr<const std::vector<Column>>;
    // The column descriptions, built on first need (without the lock); null when there are
    // none yet. The list handed out never changes: a rebuilt one is a new list.
    ColumnList Columns();
    // Column offsets and sizes laid out one after the other.
    static void LayOut(std::vector<Column>& columns);
    // The column descriptions are built again on the next need.
    void ForgetColumns();
    // Runs `change` (which runs no client's code) under the rowset's lock and, when it
    // succeeds, moves the read position back to the start as RestartPosition does: a reader
    // on another thread finds the rowset as it was before both or after both.
    template <class Change> HRESULT ChangeAndRestart(Change&& change)
    {
        std::lock_guard guard(lock_);
        const HRESULT hr = change();
        if (SUCCEEDED(hr)) {
            position_ = 0;
            ++moves_;
            OnRestart();
        }
        return hr;
    }

    bool canScrollBackwards_ = false;
    bool canFetchBackwards_ = false;

  private:
    struct Accessor {
        DBREFCOUNT refs = 1;
        DBACCESSORFLAGS flags = 0;
        std::shared_ptr<const std::vector<DBBINDING>> bindings;
    };
    using RowMap = std::map<DBROWCOUNT, Row>;
    HRESULT writeBinding(const Row& row, const Column& column, const DBBINDING& binding, BYTE* data);
    // A row entry for `index` with no values and no references: a released one when
    // there is one, so that reading row after row allocates nothing per row.
    RowMap::node_type takeRowEntry(DBROWCOUNT index);
    // Lets go of one reference to a row held under the lock; its entry is kept at the last.
    void releaseRow(RowMap::iterator row);
    // Keeps a released row's entry (its values freed) for the next row, up to a few.
    void keepRowEntry(RowMap::node_type entry);

    std::recursive_mutex lock_;
    ColumnList columns_;
    unsigned long long columnsForgotten_ = 0; // a list built meanwhile is not kept
    RowMap rows_;
    std::vector<RowMap::node_type> spareRows_;
    DBROWCOUNT position_ = 0;
    unsigned long long moves_ = 0; // changes of the position, to see one made meanwhile
    std::map<HACCESSOR, Accessor> accessors_;
    HACCESSOR nextAccessor_ = 1;
};

} // namespace com::oledb
