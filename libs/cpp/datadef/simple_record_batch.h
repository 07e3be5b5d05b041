// A batch of records, the cursor that walks it and the record view the cursor moves.
// A record is a vector of VARIANT values owned by the batch. The view holds the batch and
// the record's index, never an address into the batch, so records added or deleted
// behind it cannot leave it pointing at freed storage.
#pragma once

#include "cloneable.h"
#include "qzx_dispatch.h"

#include <vector>

namespace datadef
{

using RecordValues = std::vector<VARIANT>;

class CSimpleRecordBatch : public com::ModuleObjectRoot,
                           public Cloneable<CSimpleRecordBatch, IQZXRecordBatch, recordBatchTable>
{
  public:
    ~CSimpleRecordBatch();
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSimpleRecordBatch, IQZXRecordBatch, com::Via<IDispatch, IQZXRecordBatch>>(this,
                                                                                                      iid);
    }
    // Copies the first record index and every record's values.
    HRESULT CopyOrCompare(IDispatch* other, bool deep, VARIANT_BOOL* equal, Step step);

    HRESULT get_FirstRecordIndex(LONG* index) override;
    HRESULT put_FirstRecordIndex(LONG index) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT CreateCursor(LONG a, LONG b, IQZXCursor** cursor) override;
    HRESULT EnsureCapacity(LONG count) override;
    HRESULT RemoveAll() override;

    // The record's values, or null outside the records.
    RecordValues* RecordAt(LONG index);
    LONG RecordCount() const { return LONG(records_.size()); }
    // A new empty record at the end, for the caller to fill: values put into it belong to
    // the batch, so a reader can hand the values it made over without copying them.
    RecordValues& AppendRecord() { return records_.emplace_back(); }
    HRESULT DeleteRecord(LONG index);

  private:
    std::vector<RecordValues> records_;
    LONG firstRecordIndex_ = 0;
};

class CSimpleCachedRecord : public com::ModuleObjectRoot,
                            public Cloneable<CSimpleCachedRecord, IQZXRecord, recordTable>
{
  public:
    ~CSimpleCachedRecord();
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSimpleCachedRecord, IQZXRecord, com::Via<IDispatch, IQZXRecord>>(this, iid);
    }
    // Copies the values into the other record; a clone keeps them in storage of its own.
    HRESULT CopyOrCompare(IDispatch* other, bool deep, VARIANT_BOOL* equal, Step step);
    HRESULT Clone(VARIANT_BOOL deep, IDispatch** copy) override;

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(LONG index, VARIANT* value) override;
    HRESULT put_Item(LONG index, VARIANT value) override;
    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT Add(VARIANT value) override;
    HRESULT Insert(LONG index, VARIANT* value) override;
    HRESULT Remove(LONG index) override;
    HRESULT RemoveAll() override;
    HRESULT EnsureCapacity(LONG count) override;
    HRESULT PeekValue(LONG index, VARIANT* value) override;
    HRESULT FindIndexOf(VARIANT* value, LONG* index) override;

    // Views record `index` of `batch` (the view keeps the batch alive), or nothing.
    void PointAt(CSimpleRecordBatch* batch, LONG index);
    // Gives the view storage of its own (a clone).
    void OwnStorage() { owned_ = true; }
    RecordValues* Values();

  private:
    CComPtr<IQZXRecordBatch> batchReference_;
    CSimpleRecordBatch* batch_ = nullptr;
    LONG index_ = -1;
    bool owned_ = false;
    RecordValues own_;
};

class CSimpleRecordBatchCursor : public com::ModuleObjectRoot,
                                 public com::DispatchImpl<IQZXCursor, cursorTable>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CSimpleRecordBatchCursor, IQZXCursor, com::Via<IDispatch, IQZXCursor>>(this, iid);
    }
    HRESULT FinalConstruct();
    void Bind(CSimpleRecordBatch* batch);

    HRESULT get_Record(IQZXRecord** record) override;
    HRESULT MoveFirst() override;
    HRESULT MoveLast() override;
    HRESULT MoveNext(VARIANT_BOOL* moved) override;
    HRESULT MovePrevious(VARIANT_BOOL* moved) override;
    HRESULT MoveTo(LONG index, LONG unused) override;
    HRESULT AddNew() override;
    HRESULT Delete() override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_IsTrueFlag(VARIANT_BOOL* flag) override;
    HRESULT get_Position(LONG* position) override;
    HRESULT get_IsOutOfRange(VARIANT_BOOL* outside) override;
    HRESULT reserved13() override { return S_OK; }
    HRESULT reserved14() override { return S_OK; }
    HRESULT reserved15() override { return S_OK; }
    HRESULT reserved16() override { return S_OK; }
    HRESULT reserved17() override { return S_OK; }
    HRESULT reserved18() override { return S_OK; }
    HRESULT reserved19() override { return S_OK; }
    HRESULT reserved20() override { return S_OK; }
    HRESULT reserved21() override { return S_OK; }
    HRESULT reserved22() override { return S_OK; }

  private:
    // The batch's record count read through its interface; a failure is raised.
    LONG count();
    HRESULT step(VARIANT_BOOL* moved, LONG delta);
    void repoint();

    CComPtr<IQZXRecordBatch> batchReference_;
    CSimpleRecordBatch* batch_ = nullptr;
    LONG position_ = 0;
    CComPtr<IQZXRecord> recordReference_;
    CSimpleCachedRecord* record_ = nullptr;
};

} // namespace datadef
