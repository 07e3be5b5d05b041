/*
 * Turns the VARIANTs clients pass into plain values. Followed unwraps one level of by-reference,
 * and NumberOf, PathOf and StageSource each copy the followed value with VariantCopyInd before
 * they look at its type. Bad input gives an empty optional from NumberOf, and a StoreError with
 * Failure::InvalidArgument from PathOf and StageSource.
 */
#include "object_values.h"

#include "com/ptr.h"
#include "com/safearray.h"
#include "com/variant_reference.h"

namespace repository
{

const VARIANT& Followed(const VARIANT& value)
{
    // A reference to a reference stays as it is: copying it is refused.
    const VARIANT* referenced = com::FollowVariantReference(&value);
    return referenced ? *referenced : value;
}

std::optional<LONG> NumberOf(const VARIANT& value)
{
    CComVariant number;
    if (FAILED(VariantCopyInd(&number, &Followed(value))))
        return std::nullopt;
    // Only integer types count: a VT_R8 such as 3.0, or a VT_BSTR such as "3", gives none, because
    // text is never parsed and floating values are never rounded.
    switch (number.vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
        // Unsigned 32-bit values are reinterpreted bit for bit instead of converted, so 4294967295
        // comes back as -1 rather than failing a range check.
        if (number.vt == VT_UI4 || number.vt == VT_UINT)
            return LONG(number.ulVal);
        // Every other width goes through ChangeType, which fails for a VT_I8 outside the 32-bit
        // range, such as 5000000000, and that failure gives none.
        if (FAILED(number.ChangeType(VT_I4)))
            return std::nullopt;
        return number.lVal;
    default:
        return std::nullopt;
    }
}

std::string Utf8(BSTR text)
{
    // A null BSTR is read as empty text: SysStringLen of null is 0, and the u"" fallback gives the
    // view a valid pointer.
    return com::ToUtf8(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

std::filesystem::path PathOf(const VARIANT& value)
{
    CComVariant text;
    // Empty text is refused along with every non-text value, so a returned path is never empty.
    if (FAILED(VariantCopyInd(&text, &Followed(value))) || text.vt != VT_BSTR ||
        SysStringLen(text.bstrVal) == 0)
        throw StoreError(Failure::InvalidArgument, "A file path is expected.");
    return Utf8(text.bstrVal);
}

std::shared_ptr<StagedFile> StageSource(Connection& connection, const VARIANT& source)
{
    CComVariant value;
    if (FAILED(VariantCopyInd(&value, &Followed(source))))
        throw StoreError(Failure::InvalidArgument, "A file path or the file's bytes are expected.");
    // Signed and unsigned byte arrays are both taken as raw bytes.
    if (value.vt == (VT_ARRAY | VT_UI1) || value.vt == (VT_ARRAY | VT_I1)) {
        if (!value.parray || SafeArrayGetDim(value.parray) != 1)
            throw StoreError(Failure::InvalidArgument, "The file's bytes are not a list of bytes.");
        void* data = nullptr;
        SafeArrayAccessData(value.parray, &data);
        // The size is the element count of the single dimension; its lower bound plays no part.
        const size_t count = value.parray->rgsabound[0].cElements;
        // The try keeps the array's lock balanced: SafeArrayUnaccessData runs whether staging
        // returns or throws.
        try {
            auto staged = connection.Run([&](RepositoryStore& store) {
                return store.StageBytes({static_cast<const std::byte*>(data), count});
            });
            SafeArrayUnaccessData(value.parray);
            return staged;
        } catch (...) {
            SafeArrayUnaccessData(value.parray);
            throw;
        }
    }
    // Anything other than a byte array must be a path, and PathOf throws for everything else.
    const auto path = PathOf(value);
    return connection.Run([&](RepositoryStore& store) { return store.StageFile(path); });
}

} // namespace repository
