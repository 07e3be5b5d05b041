/*
 * Reads the text a settings key stores as a Boolean, a 32-bit integer or a double. Empty text
 * gives false or zero without parsing. The integer and double readers first match the words yes,
 * true, no and false in any case; every other text goes to numberOfText. BoolOfArgument sends
 * string variants to the same Boolean reader and converts any other type with VariantChangeType.
 */
#include "stored_text_reading.h"

#include "variantutil.h"

#include "com/ptr.h"

#include <string>

namespace settings_key
{
namespace
{
// The Boolean words a key reads ("Yes", "No", "True", "False" in any case), as -1 or 0.
bool booleanWord(std::u16string_view text, LONG& out)
{
    const auto is = [text](std::u16string_view word) {
        if (text.size() != word.size())
            return false;
        for (size_t i = 0; i < text.size(); ++i) {
            // Only ASCII A to Z are lowered, so "YES" matches "yes" while any other character must
            // already equal the lowercase word.
            const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] - u'A' + u'a') : text[i];
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (is(u"yes") || is(u"true")) {
        out = -1;
        return true;
    }
    if (is(u"no") || is(u"false")) {
        out = 0;
        return true;
    }
    return false;
}

// The text read as `type` by the one conversion of text to numbers.
HRESULT numberOfText(std::u16string_view text, VARTYPE type, VARIANT& out)
{
    // The view need not end in a zero, so it is copied into a string whose c_str does.
    const std::u16string terminated(text);
    return XmlTextToVariant(type, terminated.c_str(), &out, 0);
}
} // namespace

HRESULT BoolOfStoredText(std::u16string_view text, VARIANT_BOOL& out)
{
    if (text.empty()) {
        out = VARIANT_FALSE;
        return S_OK;
    }
    VARIANT read;
    VariantInit(&read);
    // No word check runs here, unlike the Long and Double readers: "Yes" reaches the conversion as
    // VT_BOOL text.
    if (const HRESULT hr = numberOfText(text, VT_BOOL, read); FAILED(hr))
        return hr;
    out = read.boolVal ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT LongOfStoredText(std::u16string_view text, LONG& out)
{
    if (text.empty()) {
        out = 0;
        return S_OK;
    }
    if (booleanWord(text, out))
        return S_OK;
    VARIANT read;
    VariantInit(&read);
    if (const HRESULT hr = numberOfText(text, VT_I4, read); FAILED(hr))
        return hr;
    out = read.lVal;
    return S_OK;
}

HRESULT DoubleOfStoredText(std::u16string_view text, double& out)
{
    LONG word = 0;
    // word stays 0 for an empty text, so one assignment serves both cases: "" gives 0.0 and "True"
    // gives -1.0.
    if (text.empty() || booleanWord(text, word)) {
        out = word;
        return S_OK;
    }
    VARIANT read;
    VariantInit(&read);
    if (const HRESULT hr = numberOfText(text, VT_R8, read); FAILED(hr))
        return hr;
    out = read.dblVal;
    return S_OK;
}

HRESULT BoolOfArgument(const VARIANT& given, VARIANT_BOOL& out)
{
    // An owning copy with the reference followed: the argument stays the caller's.
    CComVariant value;
    if (const HRESULT hr = VariantCopyInd(&value, &given); FAILED(hr))
        return hr;
    if (value.vt == VT_BSTR)
        return BoolOfStoredText(
            std::u16string_view(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal)), out);
    CComVariant converted;
    if (const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BOOL); FAILED(hr))
        return hr;
    out = converted.boolVal ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
} // namespace settings_key
