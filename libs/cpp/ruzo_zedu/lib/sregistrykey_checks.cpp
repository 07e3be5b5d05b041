// What a settings key takes: names, texts and values that save and load back equal.
#include "sregistrykeyimpl.h"

#include "error_layer.h"
#include "ole_date.h"
#include "xml_values.h"

#include <algorithm>
#include <cmath>

namespace settings_key
{
namespace
{
[[noreturn]] void refuse(const std::u16string& text)
{
    ThrowError(0, E_INVALIDARG, text.c_str(), SA_SOURCE_FILE, __LINE__);
}

std::u16string numberText(std::size_t n)
{
    return com::ToUtf16(std::to_string(n));
}

// Counts UTF-16 code units, not characters. With longest 255 and a 300-unit name, the sentence
// reads "<what> has at most 255 characters; this one has 300."
void checkNameLength(std::u16string_view name, std::size_t longest, const char16_t* what)
{
    if (name.size() > longest)
        refuse(what + (u" has at most " + numberText(longest) + u" characters; this one has " +
                       numberText(name.size()) + u"."));
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The days of 100-01-01 and 9999-12-31, the first and last the XML form writes and reads. A
// date's day is its whole part: a time of day before day 0 counts back from it (-657434.5 is
// noon of the first day), so the range is judged on the day, not on the number.
constexpr DATE firstDay = -657434.0, lastDay = 2958465.0;
} // namespace

// True only for these four predefined roots. The number is compared as a handle value, so any
// other LONG, 0 included, is not a root.
bool IsRegistryRoot(LONG root)
{
    const HKEY key = HKEY(root);
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE ||
           key == HKEY_USERS;
}

// The text is refused at its first bad code unit. That is a control character other than tab, line
// feed or carriage return, U+FFFE or U+FFFF, or a surrogate that is not a high half directly
// followed by a low one.
void CheckText(std::u16string_view text, const char16_t* what)
{
    checkNameLength(text, maxTextLength, what);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool control = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        const bool noCharacter = c == 0xFFFE || c == 0xFFFF;
        bool lone = false;
        // A complete pair is stepped over as one, so its low half is not judged again. D83D then
        // DE00 passes, while D83D then 'a', or D83D at the end, is refused.
        if (isHighSurrogate(c)) {
            lone = i + 1 == text.size() || !isLowSurrogate(text[i + 1]);
            if (!lone)
                ++i;
        } else {
            lone = isLowSurrogate(c);
        }
        // The position counts from 1: a lone low half at index 4 is reported at position 5.
        if (control || noCharacter || lone)
            refuse(what + (u" holds a character that a saved key cannot carry (code " + numberText(c) +
                           u" at position " + numberText(i + 1) + u")."));
    }
}

void CheckLocationText(std::u16string_view text, const char16_t* what)
{
    CheckText(text, what);
    // start may reach text.size(), so a last segment is measured even when it is empty after a
    // trailing backslash. "A\BC" gives segments of 1 and 2, then start becomes 5 and the loop
    // ends.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(u'\\', start), text.size());
        if (end - start > maxSubKeyName)
            refuse(what + (u" names registry keys of at most " + numberText(maxSubKeyName) +
                           u" characters between backslashes; one has " + numberText(end - start) + u"."));
        start = end + 1;
    }
}

// Equal when the lengths match and the texts agree after folding only ASCII A to Z, as FoldedName
// does. Other letters must match exactly.
bool SameRegistryName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

void RefuseSiblingInAnotherCase(std::u16string_view name, std::u16string_view sibling)
{
    refuse(u"The sub-key name " + std::u16string(name) + u" differs from its sibling's, " +
           std::u16string(sibling) +
           u", only in the case of its letters: the registry keeps them as one key.");
}

void RefuseDeeperTree()
{
    refuse(u"A key holds at most " + numberText(maxKeyDepth) +
           u" levels of keys below it, through sub-keys and values.");
}

// The message comes from the module's resources in the user's language, with the name as %1 and
// the holder's path as %2. An empty resource falls back to "%1 %2", so both still show.
void RefuseSubKeyWithoutName(std::u16string_view name, std::u16string_view holderPath)
{
    constexpr LCID userLanguage = 1024;
    CComBSTR format;
    format.Attach(LoadResourceMessage(userLanguage, IDS_SUB_KEY_WITHOUT_NAME));
    const std::u16string shownName(name), shownPath(holderPath);
    const SABStrShared text = SABStrFormat(format.view().empty() ? u"%1 %2" : format.get())
                                  .AddArgument(shownName.c_str())
                                  .AddArgument(shownPath.c_str())
                                  .Format();
    ThrowError(userLanguage, E_INVALIDARG, text.get(), SA_SOURCE_FILE, __LINE__);
}

void CheckValueName(std::u16string_view name)
{
    checkNameLength(name, maxValueName, u"A value name");
    CheckText(name, u"A value name");
}

// Checked in this order: length, then emptiness, then backslash, then each character. The first
// rule that fails names the refusal.
void CheckSubKeyName(std::u16string_view name)
{
    checkNameLength(name, maxSubKeyName, u"A sub-key name");
    if (name.empty())
        refuse(u"A sub-key name is not empty.");
    if (name.find(u'\\') != std::u16string_view::npos)
        refuse(u"A sub-key name holds no backslash: it would name two registry keys.");
    CheckText(name, u"A sub-key name");
}

// The integer, currency and boolean types pass as they are. Texts, floats, decimals, dates and
// objects are checked so they save and load back equal. Any other vt, VT_EMPTY and VT_NULL
// included, is refused.
void CheckStorable(const VARIANT& value)
{
    switch (value.vt) {
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_CY:
    case VT_BOOL:
        return;
    case VT_BSTR:
        CheckText(std::u16string_view(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal)),
                  u"A text value");
        return;
    case VT_R4:
        if (!std::isfinite(value.fltVal))
            refuse(u"A number that is not finite cannot be stored.");
        return;
    case VT_R8:
        if (!std::isfinite(value.dblVal))
            refuse(u"A number that is not finite cannot be stored.");
        return;
    case VT_DECIMAL:
        // A DECIMAL fills the whole VARIANT, its own first field overlaying vt, so it is read
        // through a cast of the VARIANT rather than through a member.
        if (reinterpret_cast<const DECIMAL&>(value).scale > 28)
            refuse(u"A decimal has at most 28 digits after the point.");
        return;
    case VT_DATE: {
        if (!std::isfinite(value.date) ||
            !(std::trunc(value.date) >= firstDay && std::trunc(value.date) <= lastDay))
            refuse(u"A date lies between 100-01-01 and 9999-12-31.");
        // Saved as its day and its time to the millisecond: a date between two milliseconds,
        // or a time of day written before day 0 as a negative number, reads back as another.
        SYSTEMTIME time{};
        DATE back = 0;
        if (!VariantTimeToSystemTime(value.date, &time) || !SystemTimeToVariantTime(&time, &back) ||
            back != value.date)
            refuse(u"A date is saved as its day and its time to the millisecond: this one would be read back "
                   u"as another date.");
        return;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        CComPtr<ISPersistXml> persist;
        if (!value.punkVal || FAILED(value.punkVal->QueryInterface(ISPersistXml::iid, persist.out())))
            refuse(u"Only an object that writes itself as XML can be stored as a value.");
        CComBSTR typeName;
        // The object's own code runs inside CallClient. A failure there, or a type name the XML
        // reader cannot create, refuses the value.
        if (FAILED(CallClient([&] { return persist->GetXmlTypeName(&typeName); })) ||
            !_xml_util::IsXmlTypeCreatable(typeName.view()))
            refuse(u"The object's XML type cannot be made again from a saved key.");
        return;
    }
    default:
        refuse(u"A value of this type cannot be stored in a settings key.");
    }
}
} // namespace settings_key
