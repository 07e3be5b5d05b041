// The field list and the record batch list of the model.
#pragma once

#include "qzx_dispatch.h"
#include "simple_collection.h"

namespace datadef
{

class CSimpleFields : public CSimpleCollection<CSimpleFields, IQZXFields, IQZXField, fieldsTable>
{
  public:
    // The position of the first field whose display name of the given type equals `name`
    // without regard to case; -1 (and S_OK) when none does.
    HRESULT Find(BSTR name, LONG displayNameType, LONG locale, LONG* index) override;
    HRESULT FindField(BSTR name, LONG displayNameType, LONG locale, IQZXField** field) override;
};

class CSimpleRecordBatches
    : public CSimpleCollection<CSimpleRecordBatches, IQZXRecordBatches, IQZXRecordBatch, recordBatchesTable>
{
};

} // namespace datadef
