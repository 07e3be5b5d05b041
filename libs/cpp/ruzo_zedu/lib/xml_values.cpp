/*
 * Turns VARIANT values and ISPersistXml objects into element content and back. A value is written
 * as a "VariantType" attribute with its text (dates as "xsi:type" dateTime instead), and read back
 * by converting the text to the type that name maps to. Objects go through the serialisation
 * context: writing may put only an id or content id in place of the content, and reading first
 * looks for an object already known by id or content id before making one through a factory or the
 * process-wide list of allowed classes. Each LoadXml runs with the object on the thread's list of
 * objects being loaded, so that an element referring back to an ancestor is refused. Version
 * attributes are written and read in step with the version the context keeps.
 */
#include "xml_values.h"

#include "error_layer.h"
#include "ole_date.h"
#include "variantutil.h"
#include "xml_document.h"

#include "com/utf.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace _xml_util
{
namespace
{
constexpr char16_t typeAttribute[] = u"xsi:type";
constexpr char16_t valueTypeAttribute[] = u"VariantType";
constexpr char16_t dateType[] = u"dateTime";
constexpr char16_t idAttribute[] = u"id";
constexpr char16_t contentIdAttribute[] = u"content-id";
constexpr char16_t versionAttribute[] = u"version";
constexpr char16_t defaultVersion[] = u"1";

// A name found in "VariantType" and the type its text converts to on reading; several written
// types share one name, so every integer type reads back as VT_I4.
struct TypeName {
    const char16_t* name;
    VARTYPE readAs;
};
// In the order names are looked up.
constexpr TypeName typeNames[] = {
    {u"String", VT_BSTR},   {u"Integer", VT_I4},      {u"Boolean", VT_BOOL},  {u"Double", VT_R8},
    {u"Currency", VT_CY},   {u"Decimal", VT_DECIMAL}, {u"DateTime", VT_DATE}, {u"Object", VT_UNKNOWN},
    {u"Nothing", VT_EMPTY}, {u"Null", VT_NULL},
};

// Folds ASCII letters only; any other character compares as it is.
char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Case-insensitive for ASCII only: "integer" matches "Integer".
bool equalIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

[[noreturn]] void raise(HRESULT hr)
{
    throw _com_error(hr);
}

// Plain decimal digits with a leading '-' for negatives: -12 gives "-12".
std::u16string numberText(long long n)
{
    return com::ToUtf16(std::to_string(n));
}

// Uses VariantChangeType's rules for numbers; a text that is not a number or lies outside the LONG
// range is raised through SA_CHECK.
LONG toLong(const std::u16string& text)
{
    CComVariant value{std::u16string_view(text)};
    SA_CHECK(VariantChangeType(&value, &value, 0, VT_I4), IUnknown::iid, nullptr);
    return value.lVal;
}

// Null for a null context or one without the extended interface; any other QueryInterface failure
// is raised.
CComPtr<ISerializationContextEx> extendedContext(IUnknown* context)
{
    CComPtr<ISerializationContextEx> extended;
    if (!context)
        return extended;
    const HRESULT hr = context->QueryInterface(ISerializationContextEx::iid, extended.out());
    if (FAILED(hr) && hr != E_NOINTERFACE)
        raise(hr);
    return extended;
}

// A date outside the years 100 to 9999 has no text: written as day 0 of year 0 it would
// not load back, so it is refused.
std::u16string dateText(DATE date)
{
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(date, &t))
        ThrowError(0, DISP_E_OVERFLOW, u"The date has no text: its year is outside 100 to 9999.",
                   SA_SOURCE_FILE, __LINE__);
    // Fields are written without leading zeros, so month 3 is "3"; seven fields of at most five
    // digits plus six separators fit easily.
    char text[64];
    std::snprintf(text, sizeof text, "%d-%u-%uT%u:%u:%u.%u", int(t.wYear), unsigned(t.wMonth),
                  unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond),
                  unsigned(t.wMilliseconds));
    return com::ToUtf16(text);
}

// "year-month-dayThour:minute:second.millisecond"; fields missing at the end stay 0. A text
// that names no date, or holds more than one, is refused: read as day 0 or as its first part
// it would load a date other than the one saved.
DATE dateFromText(const std::u16string& text)
{
    // The separator expected before each field after the first.
    constexpr char16_t separators[] = {u'-', u'-', u'T', u':', u':', u'.'};
    // Year, month, day, hour, minute, second, millisecond: the SYSTEMTIME fields without the day
    // of the week.
    unsigned field[7] = {};
    size_t at = 0;
    bool read = true;
    for (size_t count = 0; read && count < std::size(field) && at < text.size(); ++count) {
        if (count > 0 && text[at++] != separators[count - 1]) {
            read = false;
            break;
        }
        const size_t first = at;
        // The digit loop stops once a field passes 0xFFFF, so a long run of digits cannot
        // overflow; "65536" stops there and the next line refuses it.
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9' && field[count] <= 0xFFFF; ++at)
            field[count] = field[count] * 10 + unsigned(text[at] - u'0');
        // A field needs at least one digit: "2024--5" fails at the empty month.
        read = at > first && field[count] <= 0xFFFF;
    }
    // The day of the week is left 0; SystemTimeToVariantTime fills the date from the other fields.
    SYSTEMTIME t{WORD(field[0]), WORD(field[1]), 0, WORD(field[2]), WORD(field[3]), WORD(field[4]),
                 WORD(field[5]), WORD(field[6])};
    DATE date = 0;
    // Refused when a separator or digit is missing, text remains after the seventh field, the text
    // is empty, or the fields form no valid date.
    if (!read || at != text.size() || text.empty() || !SystemTimeToVariantTime(&t, &date)) {
        const std::u16string refused = u"The text \"" + text + u"\" is not a date.";
        ThrowError(0, DISP_E_TYPEMISMATCH, refused.c_str(), SA_SOURCE_FILE, __LINE__);
    }
    return date;
}

// The text of a typed element that is no text value, without the XML whitespace (space, tab,
// line breaks) a hand-written or indented document puts around it.
std::u16string trimmedXmlText(const std::u16string& text)
{
    constexpr char16_t blanks[] = u" \t\r\n";
    // " 12\n" gives "12"; a text of blanks only gives an empty text.
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::u16string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A decimal's digits with all of its places ("1.50" for 150 at scale 2), so that it reads
// back with the scale it had.
std::u16string decimalText(const DECIMAL& d)
{
    // The 96-bit magnitude: Hi32 above the 64 bits of Lo64.
    unsigned __int128 magnitude = (unsigned __int128)(d.Hi32) << 64 | d.Lo64;
    std::u16string digits;
    // Digits come out least significant first and go to the front; the do-while gives "0" for
    // zero.
    do {
        digits.insert(digits.begin(), char16_t(u'0' + unsigned(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude);
    if (d.scale) {
        // Pads with zeros so a digit precedes the point: 5 at scale 3 becomes "0005", then
        // "0.005".
        if (digits.size() <= d.scale)
            digits.insert(0, d.scale - digits.size() + 1, u'0');
        digits.insert(digits.size() - d.scale, u".");
    }
    // Bit 0x80 of the sign byte marks a negative decimal.
    return (d.sign & 0x80) ? u"-" + digits : digits;
}

// The objects this thread is loading from XML, innermost last. A reference by id to one
// of them would make an object part of itself.
thread_local std::vector<IUnknown*> objectsBeingLoaded;

// The object's IUnknown pointer is its identity: two interfaces of one object compare equal. It is
// only compared, never called.
IUnknown* identity(IUnknown* object)
{
    CComPtr<IUnknown> unknown;
    if (object)
        object->QueryInterface(IUnknown::iid, unknown.out());
    return unknown.get();
}

// A null object never counts as being loaded.
bool isBeingLoaded(IUnknown* object)
{
    IUnknown* const own = identity(object);
    return own &&
           std::find(objectsBeingLoaded.begin(), objectsBeingLoaded.end(), own) != objectsBeingLoaded.end();
}

// A class that may be created when its ProgID prefix matches a type name that no factory makes.
struct AllowedClass {
    CLSID clsid;
    XmlObjectCreator create;
};
// The list is process-wide, only ever added to, and read or changed under this lock.
std::mutex allowedLock;
std::vector<AllowedClass>& allowedClasses()
{
    static std::vector<AllowedClass> classes;
    return classes;
}
} // namespace

// Names are shared, so reading back widens: a VT_I2 is written as "Integer" and read as VT_I4, a
// VT_R4 as "Double". Every other type, arrays and by-reference values among them, raises
// E_UNEXPECTED.
std::u16string VariantTypeName(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BSTR:
        return u"String";
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        return u"Integer";
    case VT_BOOL:
        return u"Boolean";
    case VT_R4:
    case VT_R8:
        return u"Double";
    case VT_CY:
        return u"Currency";
    case VT_DECIMAL:
        return u"Decimal";
    case VT_DATE:
        return u"DateTime";
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return u"Object";
    case VT_EMPTY:
        return u"Nothing";
    case VT_NULL:
        return u"Null";
    default:
        raise(E_UNEXPECTED);
    }
}

// The first entry that matches case-insensitively wins; an unknown name raises E_UNEXPECTED.
VARTYPE VariantTypeFromName(std::u16string_view name)
{
    for (const TypeName& entry : typeNames)
        if (equalIgnoringCase(name, entry.name))
            return entry.readAs;
    raise(E_UNEXPECTED);
}

// A null object, or one without ISPersistXml, is written as an "Object" element with no content,
// which reads back as Empty.
void WriteTypedValue(xmlNode* element, const VARIANT& value, IUnknown* context)
{
    switch (value.vt) {
    case VT_DATE: {
        const std::u16string text = dateText(value.date); // before the element is touched
        SetAttribute(element, typeAttribute, dateType);
        AppendText(element, text);
        return;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        SetAttribute(element, valueTypeAttribute, u"Object");
        CComPtr<ISPersistXml> object;
        if (value.punkVal) {
            const HRESULT hr = value.punkVal->QueryInterface(ISPersistXml::iid, object.out());
            if (FAILED(hr) && hr != E_NOINTERFACE)
                raise(hr);
        }
        if (object)
            WriteObjectValue(element, object, context);
        return;
    }
    default:
        break;
    }
    // Both the text and the name are made before the element is touched. Numbers are
    // written in the neutral form that reads back as the same number.
    CComVariant text;
    const bool number = value.vt == VT_R4 || value.vt == VT_R8 || value.vt == VT_CY || value.vt == VT_DECIMAL;
    if (number) {
        // A single is read back as a double: it is written with the digits of the double it
        // widens to, which reads back as that same number.
        VARIANT wide = value;
        if (value.vt == VT_R4) {
            wide.vt = VT_R8;
            wide.dblVal = value.fltVal;
        }
        if (value.vt == VT_DECIMAL) {
            // Decimals pass over VariantToBSTR so that the zeros of their scale are kept.
            text = CComVariant(std::u16string_view(decimalText(reinterpret_cast<const DECIMAL&>(value))));
        } else {
            BSTR written = nullptr;
            // Doubles and currency get their text from VariantToBSTR; the string is held by `text`
            // from here on.
            SA_CHECK(VariantToBSTR(&wide, &written, 0, 0), IUnknown::iid, nullptr);
            text.vt = VT_BSTR;
            text.bstrVal = written;
        }
    } else if (value.vt != VT_EMPTY && value.vt != VT_NULL) {
        SA_CHECK(VariantChangeType(&text, &value, 0, VT_BSTR), IUnknown::iid, nullptr);
    }
    const std::u16string name = VariantTypeName(value);
    SetAttribute(element, valueTypeAttribute, name);
    // An empty text appends no node; an empty String element still reads back as an empty string
    // below.
    if (text.vt == VT_BSTR && SysStringLen(text.bstrVal) > 0)
        AppendText(element, std::u16string_view(text.bstrVal, SysStringLen(text.bstrVal)));
}

// "VariantType" takes precedence over "xsi:type"; an element with neither reads as Null.
void ReadTypedValue(xmlNode* element, VARIANT* value, IXmlObjectFactory* factory, IUnknown* context)
{
    VariantClear(value);
    VARTYPE wanted = VT_NULL;
    if (const auto name = GetAttribute(element, valueTypeAttribute))
        wanted = VariantTypeFromName(*name);
    else if (const auto type = GetAttribute(element, typeAttribute);
             type && equalIgnoringCase(*type, dateType))
        wanted = VT_DATE;

    // An object's element holds the object's content, not a text.
    const auto text = [element] { return ElementText(element); };
    switch (wanted) {
    case VT_DATE:
        // A date element without text leaves the value Empty after the VariantClear above.
        if (const auto date = text()) {
            value->vt = VT_DATE;
            value->date = dateFromText(trimmedXmlText(*date));
        }
        return;
    case VT_UNKNOWN:
        // ReadObjectValue gives null for an element with no known id and no "xsi:type"; the value
        // then stays Empty.
        if (CComPtr<ISPersistXml> object = ReadObjectValue(element, factory, context)) {
            value->vt = VT_UNKNOWN;
            // This QueryInterface adds the reference the VARIANT holds.
            object->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&value->punkVal));
        }
        return;
    case VT_EMPTY:
    case VT_NULL:
        value->vt = wanted;
        return;
    default:
        break;
    }
    CComVariant read;
    std::optional<std::u16string> written = text();
    // Only String keeps its whitespace: " 42\n" in an Integer element reads as 42.
    if (written && wanted != VT_BSTR)
        written = trimmedXmlText(*written);
    if (written)
        read = CComVariant(std::u16string_view(*written));
    else if (wanted == VT_BSTR)
        read = CComVariant(u"");
    HRESULT hr = S_OK;
    if (wanted == VT_DECIMAL && written) {
        CComVariant parsed;
        hr = XmlTextToVariant(VT_DECIMAL, read.bstrVal, &parsed, 0);
        if (SUCCEEDED(hr))
            read = parsed;
    } else if (read.vt != wanted) {
        hr = VariantChangeType(&read, &read, 0, wanted);
        // "Integer" is written for unsigned numbers too: one above the signed range reads back
        // as the unsigned number it was.
        if (hr == DISP_E_OVERFLOW && wanted == VT_I4)
            hr = VariantChangeType(&read, &read, 0, VT_UI4);
    }
    if (FAILED(hr)) {
        // The type named is the "VariantType" text, empty for a date element.
        const std::u16string refused = u"The text \"" + written.value_or(u"") + u"\" is no value of type " +
                                       GetAttribute(element, valueTypeAttribute).value_or(u"") + u".";
        ThrowError(0, hr, refused.c_str(), SA_SOURCE_FILE, __LINE__);
    }
    *value = read;
    read.vt = VT_EMPTY; // handed over
}

// When an extended context gives the object a nonzero id, the element carries "id". When the
// context shares by content id and the object already has a content id above 0, only that
// reference is written and SaveXml is skipped. Otherwise the object is registered under its id and
// writes its own content.
void WriteObjectValue(xmlNode* element, ISPersistXml* object, IUnknown* context)
{
    if (!element || !object)
        return;
    CComBSTR typeName;
    object->GetXmlTypeName(&typeName);
    SetAttribute(element, typeAttribute, typeName.view());
    if (CComPtr<ISerializationContextEx> extended = extendedContext(context)) {
        LONG id = 0;
        extended->GetObjectId(object, &id);
        if (id != 0) {
            SetAttribute(element, idAttribute, numberText(id));
            LONG flags = 0;
            SA_CHECK(extended->GetFlags(&flags), ISerializationContextEx::iid, extended);
            if (flags & XmlContextSharedByContentId) {
                LONG contentId = 0;
                if (SUCCEEDED(extended->GetContentId(object, &contentId)) && contentId > 0) {
                    SetAttribute(element, contentIdAttribute, numberText(contentId));
                    return;
                }
                extended->RegisterObject(id, object);
            }
        }
    }
    CComPtr<IUnknown> handle = ElementInterface(element);
    SA_CHECK(object->SaveXml(handle, 1, context), ISPersistXml::iid, object);
}

CComPtr<ISPersistXml> ReadObjectValue(xmlNode* element, IXmlObjectFactory* factory, IUnknown* context)
{
    CComPtr<ISPersistXml> result;
    if (!element)
        return result;
    // Held for the whole read, so this object and the objects nested in it share the cached ProgID
    // prefixes.
    const ProgIdPrefixScope prefixes;
    CComPtr<ISerializationContextEx> extended = extendedContext(context);
    LONG id = 0;
    if (context) {
        CComPtr<IUnknown> found;
        if (const auto idText = GetAttribute(element, idAttribute)) {
            // A non-numeric "id" is raised by toLong.
            id = toLong(*idText);
            CComPtr<ISerializationContext> base;
            if (SUCCEEDED(context->QueryInterface(ISerializationContext::iid, base.out())) && base)
                base->FindObject(id, &found);
        }
        if (!found && extended)
            if (const auto contentText = GetAttribute(element, contentIdAttribute))
                extended->FindObjectByContentId(toLong(*contentText), &found);
        if (found) {
            // The found object is an ancestor still inside its LoadXml. The text shows id 0 when
            // the match came by content id.
            if (isBeingLoaded(found)) {
                const std::u16string text =
                    u"The object " + numberText(id) + u" refers to itself while it is read.";
                ThrowError(0, E_INVALIDARG, text.c_str(), SA_SOURCE_FILE, __LINE__);
            }
            found->QueryInterface(ISPersistXml::iid, result.out());
            return result;
        }
    }
    const auto typeName = GetAttribute(element, typeAttribute);
    if (!typeName)
        return result;
    // Read before creating, so the factory gets the version; it may also set the context's kept
    // version.
    const std::optional<std::u16string> version = ReadVersionAttribute(element, context);
    // The caller's factory comes first, then the context's default factory.
    CComPtr<IXmlObjectFactory> chosen(factory);
    if (!chosen && extended)
        extended->GetDefaultFactory(&chosen);
    result = CreateObjectFromTypeName(chosen, *typeName, version);
    // Registered before LoadXml, under id 0 when the element has none, so that a child referring
    // back by id finds this object and is refused as a self reference.
    if (context) {
        CComPtr<ISerializationContext> base;
        if (SUCCEEDED(context->QueryInterface(ISerializationContext::iid, base.out())) && base)
            base->RegisterObject(id, result);
        if (extended)
            extended->RegisterObject(id, result);
    }
    if (!result)
        raise(E_POINTER);
    CComPtr<IUnknown> handle = ElementInterface(element);
    // Popped before the result is checked, so a failed LoadXml leaves the list as it was.
    objectsBeingLoaded.push_back(identity(result));
    const HRESULT loaded = result->LoadXml(handle, context);
    objectsBeingLoaded.pop_back();
    SA_CHECK(loaded, ISPersistXml::iid, result);
    return result;
}

// CLASS_E_CLASSNOTAVAILABLE, or success without an object, falls through to the allowed classes;
// any other factory failure is raised. A type nobody makes raises CLASS_E_CLASSNOTAVAILABLE.
CComPtr<ISPersistXml> CreateObjectFromTypeName(IXmlObjectFactory* factory, std::u16string_view typeName,
                                               const std::optional<std::u16string>& version)
{
    CComPtr<ISPersistXml> object;
    if (factory) {
        CComBSTR name(typeName);
        CComBSTR versionText = version ? CComBSTR(std::u16string_view(*version)) : CComBSTR();
        const HRESULT hr = factory->CreateObject(name, versionText, ISPersistXml::iid, object.out());
        if (FAILED(hr) && hr != CLASS_E_CLASSNOTAVAILABLE)
            SA_CHECK(hr, IXmlObjectFactory::iid, factory);
        if (object)
            return object;
    }
    // Copied under the lock, so GetProgIdPrefix runs without holding it.
    std::vector<AllowedClass> classes;
    {
        std::lock_guard lock(allowedLock);
        classes = allowedClasses();
    }
    for (const AllowedClass& allowed : classes) {
        std::u16string prefix;
        // Classes whose prefix cannot be read are skipped; a ProgID "X.Y.1" has the prefix "X.Y",
        // which the type name "x.y" matches.
        if (FAILED(GetProgIdPrefix(allowed.clsid, prefix)) || prefix.empty() ||
            !equalIgnoringCase(prefix, typeName))
            continue;
        // The first matching class in the order they were allowed makes the object.
        SA_CHECK(allowed.create(nullptr, ISPersistXml::iid, object.out()), ISPersistXml::iid, nullptr);
        return object;
    }
    const std::u16string text = u"The XML type \"" + std::u16string(typeName) + u"\" cannot be created here.";
    ThrowError(0, CLASS_E_CLASSNOTAVAILABLE, text.c_str(), SA_SOURCE_FILE, __LINE__);
}

// The same match as CreateObjectFromTypeName, without creating anything.
bool IsXmlTypeCreatable(std::u16string_view typeName)
{
    std::vector<AllowedClass> classes;
    {
        std::lock_guard lock(allowedLock);
        classes = allowedClasses();
    }
    return std::any_of(classes.begin(), classes.end(), [typeName](const AllowedClass& allowed) {
        std::u16string prefix;
        return SUCCEEDED(GetProgIdPrefix(allowed.clsid, prefix)) && !prefix.empty() &&
               equalIgnoringCase(prefix, typeName);
    });
}

// A CLSID already listed keeps its first creator; a later call for it changes nothing.
void AllowXmlObjectClass(REFCLSID clsid, XmlObjectCreator create)
{
    std::lock_guard lock(allowedLock);
    for (const AllowedClass& allowed : allowedClasses())
        if (allowed.clsid == clsid)
            return;
    allowedClasses().push_back({clsid, create});
}

void WriteVersionAttribute(xmlNode* element, IUnknown* context, std::u16string_view version)
{
    if (!element)
        raise(E_INVALIDARG);
    if (version.empty())
        return;
    // Set only for an extended context that keeps no version or lacks the keep flag; a differing
    // kept version gets the attribute but stays unchanged.
    bool updateContext = false;
    CComPtr<ISerializationContextEx> extended = extendedContext(context);
    if (extended) {
        LONG flags = 0;
        SA_CHECK(extended->GetFlags(&flags), ISerializationContextEx::iid, extended);
        CComBSTR kept;
        // A version equal to the kept one is left out: ReadVersionAttribute gives an element
        // without one the kept version.
        if ((flags & XmlContextKeepsVersion) && SUCCEEDED(extended->GetVersion(&kept)) && kept.Length() > 0) {
            if (equalIgnoringCase(kept.view(), version))
                return;
        } else {
            updateContext = true;
        }
    }
    SetAttribute(element, versionAttribute, version);
    if (updateContext)
        extended->SetVersion(CComBSTR(version));
}

std::optional<std::u16string> ReadVersionAttribute(xmlNode* element, IUnknown* context)
{
    std::optional<std::u16string> version = GetAttribute(element, versionAttribute);
    // An empty attribute counts as absent.
    if (version && version->empty())
        version.reset();
    if (CComPtr<ISerializationContextEx> extended = extendedContext(context)) {
        CComBSTR kept;
        extended->GetVersion(&kept);
        // With no kept version yet, the first read sets it: a root with version "2" makes the
        // context keep "2", and a root without one makes it keep "1". Later elements without the
        // attribute take the kept version.
        if (kept.Length() == 0) {
            if (!version)
                version = defaultVersion;
            extended->SetVersion(CComBSTR(std::u16string_view(*version)));
        } else if (!version) {
            version = std::u16string(kept.view());
        }
    }
    return version;
}

} // namespace _xml_util
