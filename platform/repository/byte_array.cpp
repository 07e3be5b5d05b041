#include "byte_array.h"

#include "com_failure.h"
#include "object_values.h"

#include "com/ptr.h"
#include "com/safearray.h"
#include "repository/store/file_io.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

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
        const std::string target = Utf8(path);
        const int fd = OpenRegularFileForWriting(target);
        try {
            WriteAll(fd, bytes_.data(), bytes_.size());
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0)
            return Fail(E_FAIL, "Cannot write " + target + ": " + std::strerror(errno) + ".");
        return S_OK;
    });
}

} // namespace repository
