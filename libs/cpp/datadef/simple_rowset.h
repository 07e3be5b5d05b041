// The rowset of the model: its own field list (the metadata face of the same object),
// record batches, batch size and three stored settings.
#pragma once

#include "cloneable.h"
#include "qzx_dispatch.h"

#include "com/callout_lock.h"

namespace datadef
{

// The rowset answers IQZXRowset and IDispatch itself and hands out its embedded metaData_ member
// for IQZXRowsetMetaData, so both faces live in one allocation and share one reference count.
class CSimpleRowset : public com::ModuleObjectRoot, public Cloneable<CSimpleRowset, IQZXRowset, rowsetTable>
{
  public:
    // metaData_ is given this so its QueryInterface, AddRef and Release can forward to the rowset
    // that holds it by value.
    CSimpleRowset() : metaData_(this) {}
    void* FindInterface(REFIID iid)
    {
        // Checked before FindIn because the type list given to FindIn names only the rowset's own
        // interfaces, and the metadata face is a separate subobject.
        if (iid == IQZXRowsetMetaData::iid)
            return static_cast<IQZXRowsetMetaData*>(&metaData_);
        // IDispatch is reached through IQZXRowset, so a dispatch query resolves to the rowset's
        // dispatch face rather than the metadata's.
        return com::FindIn<CSimpleRowset, IQZXRowset, com::Via<IDispatch, IQZXRowset>>(this, iid);
    }
    // Copies the counts and settings; the field list and the batches are shared, or
    // cloned when deep.
    HRESULT CopyOrCompare(IDispatch* other, bool deep, VARIANT_BOOL* equal, Step step);

    HRESULT get_MetaData(IQZXRowsetMetaData** metaData) override;
    HRESULT reserved2(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_TotalCount(LONG* count) override;
    HRESULT put_TotalCount(LONG count) override;
    HRESULT get_IsTotalCountKnown(VARIANT_BOOL* known) override;
    HRESULT get_BatchSize(LONG* size) override;
    HRESULT put_BatchSize(LONG size) override;
    HRESULT get_RecordBatches(IQZXRecordBatches** batches) override;
    HRESULT put_RecordBatches(IQZXRecordBatches* batches) override;
    HRESULT get_BooleanSetting(VARIANT_BOOL* value) override;
    HRESULT put_BooleanSetting(VARIANT_BOOL value) override;
    HRESULT reserved12(VARIANT, VARIANT, VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT reserved13(VARIANT, VARIANT, VARIANT, VARIANT) override { return E_NOTIMPL; }
    HRESULT reserved14(VARIANT) override { return E_NOTIMPL; }
    HRESULT reserved15(VARIANT) override { return E_NOTIMPL; }
    HRESULT reserved16(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT,
                       VARIANT) override
    {
        return E_NOTIMPL;
    }
    HRESULT get_IntegerSetting(LONG* value) override;
    HRESULT put_IntegerSetting(LONG value) override;

  private:
    // The metadata face: the same object (IUnknown goes to the rowset), its own members.
    class MetaData final : public com::DispatchImpl<IQZXRowsetMetaData, rowsetMetaDataTable>
    {
      public:
        // owner_ is a plain pointer, not a counted reference: the member lives inside its owner,
        // and an added reference to the owner from inside it would keep the rowset alive forever.
        explicit MetaData(CSimpleRowset* owner) : owner_(owner) {}
        // Forwarding every query to the owner keeps one identity: asking the metadata face for
        // IQZXRowsetMetaData again returns &metaData_.
        HRESULT QueryInterface(REFIID iid, void** object) override
        {
            return static_cast<IQZXRowset*>(owner_)->QueryInterface(iid, object);
        }
        // Counts go to the rowset, so a client that holds only the metadata face keeps the whole
        // rowset alive.
        ULONG AddRef() override { return static_cast<IQZXRowset*>(owner_)->AddRef(); }
        ULONG Release() override { return static_cast<IQZXRowset*>(owner_)->Release(); }
        HRESULT Clone(VARIANT_BOOL, IDispatch** copy) override;
        HRESULT CopyTo(IDispatch*, VARIANT_BOOL) override { return E_NOTIMPL; }
        HRESULT Equals(IDispatch*, VARIANT_BOOL*) override { return E_NOTIMPL; }
        HRESULT get_ClassName(BSTR* name) override;
        HRESULT get_DataFields(IQZXFields** fields) override;
        HRESULT put_DataFields(IQZXFields* fields) override;

      private:
        CSimpleRowset* owner_;
    };

    MetaData metaData_;
    com::SharedRef<IQZXFields> dataFields_;
    // Starts at 0, when IsTotalCountKnown reports true; once 2147483647 is stored it reports
    // false.
    LONG totalCount_ = 0;
    LONG batchSize_ = 100;
    com::SharedRef<IQZXRecordBatches> recordBatches_;
    // Storing 2 reads back as VARIANT_TRUE, so the getter does not hand back the raw value it was
    // given.
    bool booleanSetting_ = true;
    LONG integerSetting_ = -1;
};

} // namespace datadef
