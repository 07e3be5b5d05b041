#include "byte_array.h"

#include "com_failure.h"
#include "object_values.h"

#include "com/ptr.h"
#include "com/safearray.h"
#include "repository/store/file_io.h"

namespace repository
{

HRESULT CByteArray::SetData(VARIANT bytes, LONG)
{
    return Guarded([&] {
        CComVariant value;
        if (FAILED(VariantCopyInd(&value, &Followed(bytes))) ||
            (value.vt != (VT_ARRAY | VT_UI1) && value.vt != (VT_ARRAY | VT_I1)) || !value.parray)
            return Fail(E_INVALIDARG, "SetData takes an array of bytes.");
        const auto* data = static_cast<const std::byte*>(value.parray->pvData);
        bytes_.assign(data, data + value.parray->rgsabound[0].cElements);
        return S_OK;
    });
}

HRESULT CByteArray::SaveToFile(BSTR path, LONG)
{
    if (SysStringLen(path) == 0)
        return Fail(E_INVALIDARG, "SaveToFile needs a file path.");
    return Guarded([&] {
        // Replaced whole, as get and CopyTo replace a file: a full disk or a failure leaves the
        // old file as it was, a read-only one is refused, a link is replaced, not written through.
        TargetFile file{std::filesystem::path(Utf8(path))};
        file.Write(bytes_.data(), bytes_.size());
        file.Commit();
        return S_OK;
    });
}

} // namespace repository
