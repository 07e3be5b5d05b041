#include "byte_array.h"

#include "com_failure.h"
#include "object_values.h"

#include "com/ptr.h"
#include "com/safearray.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    const std::string target = Utf8(path);
    // Non-blocking, so that a FIFO with no reader is refused rather than waited on; only a
    // regular file, new or present, is written (and emptied first).
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail(E_FAIL, "Cannot write " + target + ": " + std::strerror(errno) + ".");
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Fail(E_INVALIDARG, "Cannot write " + target + ": only a regular file is written.");
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(E_FAIL, "Cannot write " + target + ": " + std::strerror(error) + ".");
    }
    size_t done = 0;
    while (done < bytes_.size()) {
        const ssize_t written = ::write(fd, bytes_.data() + done, bytes_.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            return Fail(E_FAIL, "Cannot write " + target + ": " + std::strerror(error) + ".");
        }
        done += size_t(written);
    }
    if (::close(fd) != 0)
        return Fail(E_FAIL, "Cannot write " + target + ": " + std::strerror(errno) + ".");
    return S_OK;
}

} // namespace repository
