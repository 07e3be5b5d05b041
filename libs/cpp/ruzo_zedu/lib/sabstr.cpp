/*
 * Builds wide strings in a growable BSTR buffer and hands each result out as a fresh BSTR of exact
 * length. ConcatList and SABStrFormat::Format both size the buffer once up front, append runs of
 * text through AppendN, and copy the result out with SysAllocStringLen. Both free the buffer on
 * success and on failure, rethrowing any exception. LoadString and IsEqual are small helpers over
 * the resource manager and Qt's case-insensitive compare.
 */
#include "sabstr.h"

#include "error_layer.h"
#include "res_module.h"

#include "com/utf.h"

#include <QString>

#include <cstring>
#include <limits>

SABStrShared::SABStrShared(BSTR text) : holder_(std::make_shared<Holder>(text)) {}

namespace SABStr
{

BSTR ConcatList(std::initializer_list<const OLECHAR*> strings)
{
    // The 1 leaves room for the terminator, so no append has to grow the buffer.
    size_t capacity = 1;
    for (const OLECHAR* s : strings)
        capacity += com::WideLength(s);
    SABStrBuffer buffer;
    try {
        buffer.Reserve(capacity);
        for (const OLECHAR* s : strings)
            buffer.Append(s);
    } catch (...) {
        buffer.Free();
        throw;
    }
    BSTR result = SysAllocStringLen(buffer.text, UINT(buffer.Used()));
    buffer.Free();
    if (!result)
        throw _com_error(E_OUTOFMEMORY);
    return result;
}

SABStrShared LoadString(LCID language, UINT id)
{
    OLECHAR buffer[512];
    const int length = _res_util::ResourceManager().LoadString(language, id, buffer, 512);
    // A missing string asks for a zero-length copy, so the result is empty rather than null when
    // allocation succeeds.
    return SABStrShared(SysAllocStringLen(buffer, UINT(length > 0 ? length : 0)));
}

bool IsEqual(const OLECHAR* a, const OLECHAR* b, bool ignoreCase)
{
    if (a == b)
        return true;
    if (!a || !b)
        return com::WideLength(a ? a : b) == 0;
    if (!ignoreCase)
        return std::u16string_view(a) == std::u16string_view(b);
    return QString::compare(QString::fromUtf16(a), QString::fromUtf16(b), Qt::CaseInsensitive) == 0;
}

} // namespace SABStr

void SABStrBuffer::Free()
{
    SysFreeString(text);
    text = nullptr;
    end = nullptr;
}

size_t SABStrBuffer::Used()
{
    if (!text)
        return 0;
    // end is found lazily from the first 0 when it is not known yet.
    if (!end)
        end = text + com::WideLength(text);
    return size_t(end - text);
}

void SABStrBuffer::Reserve(size_t capacity)
{
    const size_t current = SysStringLen(text);
    if (current >= capacity)
        return;
    // The limit keeps the doubled byte count inside a UINT.
    constexpr size_t limit = std::numeric_limits<UINT>::max() / sizeof(OLECHAR) / 2 - 1;
    // Growth at least doubles the buffer: 10 held and 12 asked gives room for 21.
    const size_t wanted = std::max(capacity, 2 * current) + 1;
    if (capacity > limit || wanted > limit)
        throw _com_error(E_OUTOFMEMORY);
    BSTR grown = SysAllocStringLen(nullptr, UINT(wanted));
    if (!grown)
        throw _com_error(E_OUTOFMEMORY);
    if (text)
        std::memcpy(grown, text, (current + 1) * sizeof(OLECHAR));
    else
        grown[0] = 0;
    // end is kept as an offset, so it points into the new allocation.
    const ptrdiff_t offset = end ? end - text : -1;
    SysFreeString(text);
    text = grown;
    end = offset >= 0 ? text + offset : nullptr;
}

SABStrBuffer& SABStrBuffer::Append(const OLECHAR* string)
{
    return AppendN(string, com::WideLength(string));
}

SABStrBuffer& SABStrBuffer::AppendChar(OLECHAR c)
{
    return AppendN(&c, 1);
}

SABStrBuffer& SABStrBuffer::AppendN(const OLECHAR* characters, size_t count)
{
    if (count == 0 || !characters)
        return *this;
    const size_t used = Used();
    // Text taken from this buffer itself must survive the buffer growing.
    const size_t capacity = SysStringLen(text);
    // The source's offset is taken before Reserve may free the old text, so appending the buffer's
    // own first characters still copies them after it grows.
    const bool inside = text && characters >= text && characters <= text + capacity;
    const size_t from = inside ? size_t(characters - text) : 0;
    Reserve(used + count);
    if (inside)
        characters = text + from;
    // memmove is used because a source taken from the buffer itself may overlap the destination.
    std::memmove(text + used, characters, count * sizeof(OLECHAR));
    end = text + used + count;
    *end = 0;
    return *this;
}

SABStrFormat::SABStrFormat(const OLECHAR* format) : format_(SysAllocString(format ? format : u"")) {}

SABStrFormat& SABStrFormat::AddArgument(const OLECHAR* argument)
{
    try {
        arguments_.emplace_back(SysAllocString(argument ? argument : u""));
    } catch (const std::exception&) {
        // Only standard exceptions, such as a failing vector growth, are turned into
        // E_OUTOFMEMORY.
        throw _com_error(E_OUTOFMEMORY);
    }
    return *this;
}

SABStrShared SABStrFormat::Format() const
{
    const OLECHAR* format = format_.get();
    const size_t length = format_.Length();
    if (length == 0)
        return SABStrShared(SysAllocString(u""));
    size_t capacity = length;
    for (const SABStrShared& a : arguments_)
        capacity += a.Length();
    SABStrBuffer buffer;
    try {
        buffer.Reserve(capacity);
        // pending marks the first format character not yet copied; literal text is copied in runs,
        // up to each % that gets replaced.
        size_t pending = 0, i = 0;
        while (i < length) {
            // A % as the very last character stays as text.
            if (format[i] != u'%' || i + 1 >= length) {
                ++i;
                continue;
            }
            if (format[i + 1] == u'%') {
                buffer.AppendN(format + pending, i - pending).AppendChar(u'%');
                i += 2;
                pending = i;
                continue;
            }
            size_t digitsEnd = i + 1;
            while (digitsEnd < length && format[digitsEnd] >= u'0' && format[digitsEnd] <= u'9')
                ++digitsEnd;
            // A % that is not followed by a digit stays as text.
            if (digitsEnd == i + 1) {
                ++i;
                continue;
            }
            // The whole run counts; a run too long for any argument number stays as text.
            size_t number = 0;
            // Digits stop adding once the number passes the argument count, so a long run cannot
            // overflow: with two arguments, "%123" stops at 12 and stays as text.
            for (size_t k = i + 1; k < digitsEnd && number <= arguments_.size(); ++k)
                number = number * 10 + size_t(format[k] - u'0');
            if (number == 0 || number > arguments_.size()) {
                i = digitsEnd;
                continue;
            }
            buffer.AppendN(format + pending, i - pending);
            const SABStrShared& argument = arguments_[number - 1];
            // An argument used more than once can outgrow the first estimate; AppendN then grows
            // the buffer.
            buffer.AppendN(argument.get(), argument.Length());
            i = digitsEnd;
            pending = i;
        }
        buffer.AppendN(format + pending, length - pending);
    } catch (...) {
        buffer.Free();
        throw;
    }
    BSTR result = SysAllocStringLen(buffer.text ? buffer.text : u"", UINT(buffer.Used()));
    buffer.Free();
    if (!result)
        throw _com_error(E_OUTOFMEMORY);
    return SABStrShared(result);
}
