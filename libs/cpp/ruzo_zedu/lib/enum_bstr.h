// A snapshot enumerator of names: it holds its own copies, so later changes to what the
// names came from do not reach it.
#pragma once

#include "sregistrykey_interfaces.h"

#include "com/object.h"

#include <memory>
#include <string>
#include <vector>

class CEnumBSTROnCComBSTRVector : public com::ObjectRoot, public IEnumBSTR
{
  public:
    using Names = std::vector<std::u16string>;
    explicit CEnumBSTROnCComBSTRVector(std::shared_ptr<const Names> names, size_t position = 0)
        : names_(std::move(names)), position_(position)
    {
    }
    void* FindInterface(REFIID iid) { return com::FindIn<CEnumBSTROnCComBSTRVector, IEnumBSTR>(this, iid); }
    // A new enumerator over copies of `names`, positioned at the first.
    static HRESULT Create(Names names, IEnumBSTR** result);

    HRESULT Next(ULONG count, BSTR* names, ULONG* fetched) override;
    HRESULT Reset() override;
    HRESULT Skip(ULONG count) override;
    HRESULT Clone(IEnumBSTR** copy) override;

  private:
    std::shared_ptr<const Names> names_;
    size_t position_;
};
