// Bytes a client holds in memory, written to a file on request.
#pragma once

#include "repository_tables.h"

#include "com/object.h"

#include <vector>

namespace repository
{

class CByteArray : public com::ModuleObjectRoot,
                   public com::DispatchImpl<IByteArray, tables::byteArray>,
                   public ISupportErrorInfo
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<CByteArray, IByteArray, com::Via<IDispatch, IByteArray>, ISupportErrorInfo>(this,
                                                                                                       iid);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        return iid == IByteArray::iid ? S_OK : S_FALSE;
    }
    HRESULT SetData(VARIANT bytes, LONG reserved) override;
    // Replaces the file at `path` with the bytes.
    HRESULT SaveToFile(BSTR path, LONG reserved) override;

  private:
    std::vector<std::byte> bytes_;
};

} // namespace repository
