// A snapshot enumerator of names: it holds its own copies, so later changes to what the
// names came from do not reach it. It is the runtime's one enumerator over texts, and so may
// be shared between threads as every enumerator may.
#pragma once

#include "sregistrykey_interfaces.h"

#include "com/enumerator.h"

#include <string>
#include <vector>

class CEnumBSTROnCComBSTRVector
{
  public:
    using Names = std::vector<std::u16string>;
    using Enumerator = com::Enumerator<IEnumBSTR, com::CopyBstr, com::ObjectRoot, BSTR>;
    // A new enumerator over copies of `names`, positioned at the first.
    static HRESULT Create(const Names& names, IEnumBSTR** result);
};
