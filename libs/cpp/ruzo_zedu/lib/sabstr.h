// Wide-string tools: joining, string resources in the user's language, comparison, a
// growable counted-string buffer and a formatter with numbered placeholders ("%1 - %2").
#pragma once

#include "com/bstr.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A reference-counted owner of one BSTR: copies share it, the last owner frees it.
class SABStrShared
{
  public:
    SABStrShared() = default;
    // Takes ownership of `text`.
    explicit SABStrShared(BSTR text);
    BSTR get() const { return holder_ ? holder_->text : nullptr; }
    UINT Length() const { return SysStringLen(get()); }
    bool IsNull() const { return get() == nullptr; }
    std::u16string str() const { return get() ? std::u16string(get(), Length()) : std::u16string(); }

  private:
    struct Holder {
        BSTR text;
        Holder(BSTR owned) : text(owned) {}
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder() { SysFreeString(text); }
    };
    std::shared_ptr<Holder> holder_;
};

namespace SABStr
{
BSTR ConcatList(std::initializer_list<const OLECHAR*> strings);

// A new BSTR of the non-empty strings in order (an empty BSTR when all are empty). The
// first string is required; up to thirteen more may follow, each may be null.
template <class... More> BSTR Concat(const OLECHAR* first, More... more)
{
    static_assert(sizeof...(More) <= 13, "at most fourteen strings");
    return ConcatList({first, static_cast<const OLECHAR*>(more)...});
}
template <class... More> SABStrShared ConcatShared(const OLECHAR* first, More... more)
{
    return SABStrShared(Concat(first, more...));
}

// The string `id` from the resource library chosen for `language`; empty when missing.
SABStrShared LoadString(LCID language, UINT id);

// Same pointer, or both none/empty, or equal text (ignoring case when asked).
bool IsEqual(const OLECHAR* a, const OLECHAR* b, bool ignoreCase);
} // namespace SABStr

// A growable counted string; the used part ends with a 0 character. Owned by its user and
// released with Free (or by the owner's clean-up). Exhausted memory throws _com_error
// E_OUTOFMEMORY.
struct SABStrBuffer {
    BSTR text = nullptr;
    OLECHAR* end = nullptr; // terminating 0 of the used part; none while not known

    void Free();
    void Reserve(size_t capacity);
    SABStrBuffer& Append(const OLECHAR* string);
    SABStrBuffer& AppendChar(OLECHAR c);
    SABStrBuffer& AppendN(const OLECHAR* characters, size_t count);
    size_t Used();
};

// "Record: %1/%2" with arguments 3 and 10 formats to "Record: 3/10". "%%" is one percent
// sign; a placeholder without argument (or %0) stays as it is.
class SABStrFormat
{
  public:
    explicit SABStrFormat(const OLECHAR* format);
    SABStrFormat& AddArgument(const OLECHAR* argument);
    SABStrShared Format() const;

  private:
    SABStrShared format_;
    std::vector<SABStrShared> arguments_;
};
