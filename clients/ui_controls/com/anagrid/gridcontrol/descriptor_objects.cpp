/*
 * Implements the FontDesc and FormatDesc automation objects over a DescriptorHolder. Getters read
 * the holder's view, and every put goes through change, which runs the edit on an owned descriptor
 * or turns a view's E_ACCESSDENIED into a described refusal. NewOwning and NewView build objects
 * through MakeAttached, which makes an object without a descriptor and then attaches a copy or a
 * pool view. ZZZ answers the in-process handshake, and SetFont uses it to reach the font behind an
 * interface.
 */
#include "descriptor_objects.h"

#include "optional_arguments.h"

#include "gridengine/grid_limits.h"

#include "com/bstr.h"
#include "com/client_calls.h"
#include "com/error_info.h"

#include <cstdlib>
#include <new>
#include <string>

namespace gridcontrol
{
namespace
{
using gridengine::CFontDescriptor;
using gridengine::CFormatDescriptor;
using gridengine::FontPool;
using gridengine::FormatPool;

// A new object without a descriptor, handed to `attach`; the half-made object is released
// when attaching fails.
template <class T, class I, class Attach> HRESULT MakeAttached(I** result, Attach attach)
{
    // A null out pointer fails before any object is made; otherwise it is cleared first, so every
    // later failure leaves it null.
    if (!result)
        return E_POINTER;
    *result = nullptr;
    try {
        com::Object<T>* object = nullptr;
        if (const HRESULT hr = com::Object<T>::Make(&object, DescriptorStart::Attached); FAILED(hr))
            return hr;
        // This reference is the one handed to the caller on success, or dropped on failure to end
        // the half-made object.
        object->AddRef();
        if (!attach(*object)) {
            object->Release();
            return E_OUTOFMEMORY;
        }
        *result = object;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// A null text becomes an empty BSTR, so success never hands out null; a null result from
// SysAllocString means memory ran out.
HRESULT Text(const OLECHAR* text, BSTR* result)
{
    if (!result)
        return E_POINTER;
    *result = SysAllocString(text ? text : u"");
    return *result ? S_OK : E_OUTOFMEMORY;
}

template <class T> HRESULT Out(T* out, T value)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

constexpr const char16_t* kFontDescProgId = u"QuarzelReports10.CommonControl.FontDesc.1";
constexpr const char16_t* kFormatDescProgId = u"QuarzelReports10.CommonControl.FormatDesc.1";

// A refusal of a font object's member, with its reason for late-bound clients.
HRESULT FontRefusal(HRESULT hr, const char16_t* reason)
{
    // The refusal names this interface and class as the error's source, with a reason late-bound
    // callers can show.
    return com::FailWithDescription(hr, IFontDesc::iid, kFontDescProgId, reason);
}
HRESULT FormatRefusal(HRESULT hr, const char16_t* reason)
{
    return com::FailWithDescription(hr, IFormatDesc::iid, kFormatDescProgId, reason);
}

std::u16string SizeRange()
{
    // The message is built from kMaxFontPoints so it follows the limit; the digits are ASCII, so
    // widening each char to char16_t copies them exactly.
    const std::string most = std::to_string(gridengine::kMaxFontPoints);
    return u"A font size lies between 0 and " + std::u16string(most.begin(), most.end()) + u" points.";
}

constexpr const char16_t* kViewOnly =
    u"This object shows a descriptor that cells share and cannot be changed: change a Duplicate of it.";
constexpr const char16_t* kOtherProcess = u"The handshake answers only callers of this process.";

// ZZZ: the object's number for a caller of this process, E_FAIL for any other.
HRESULT Handshake(LONG pid, LONG own, LONG* pop, HRESULT (*refuse)(HRESULT, const char16_t*))
{
    // The process id is checked before the out pointer, so a caller of another process gets E_FAIL
    // with a reason even when pop is null.
    if (pid != CurrentProcessId())
        return refuse(E_FAIL, kOtherProcess);
    if (!pop)
        return E_POINTER;
    *pop = own;
    return S_OK;
}
} // namespace

// ---- FontDesc

HRESULT CFontDesc::FinalConstruct()
{
    // An object from the class factory starts with OwnDefault and gets a fresh default descriptor
    // here; one from MakeAttached starts Attached and passes with none, because its descriptor
    // comes afterwards.
    return start_ == DescriptorStart::OwnDefault && !holder_.OwnDefault() ? E_OUTOFMEMORY : S_OK;
}

HRESULT CFontDesc::NewOwning(const CFontDescriptor& source, IFontDesc** result)
{
    return MakeAttached<CFontDesc>(result, [&](CFontDesc& object) { return object.holder_.OwnCopy(source); });
}

HRESULT CFontDesc::NewView(gridengine::DescriptorHandle font, IFontDesc** result)
{
    return MakeAttached<CFontDesc>(result, [&](CFontDesc& object) {
        // This cannot fail: ViewPooled falls back to the pool's default for an unknown handle. It
        // takes a pool reference that the holder drops when the object ends.
        object.holder_.ViewPooled(FontPool(), font);
        return true;
    });
}

template <class Change> HRESULT CFontDesc::change(Change body)
{
    const HRESULT hr = holder_.Change(body);
    // Only a view's refusal gets the reason; an hr from the body itself, such as E_OUTOFMEMORY
    // from a format string, passes unchanged.
    return hr == E_ACCESSDENIED ? FontRefusal(hr, kViewOnly) : hr;
}

template <class Change> HRESULT CFontDesc::changeLogFont(Change edit)
{
    return change([&](CFontDescriptor& font) {
        // The edit changes only the LOGFONT. LogFontChanged must follow so the descriptor makes
        // its font handle again when next asked.
        edit(font.LogFont);
        font.LogFontChanged();
        return S_OK;
    });
}

HRESULT CFontDesc::get_Name(BSTR* pVal)
{
    return Text(holder_.View().LogFont.lfFaceName, pVal);
}

HRESULT CFontDesc::put_Name(BSTR newVal)
{
    return change([&](CFontDescriptor& font) { return font.SetFaceName(newVal), S_OK; });
}

HRESULT CFontDesc::get_Size(LONG* pVal)
{
    // Example: put_Size(12) stores a height of -240, which reads as 240 / 20 = 12. A height of
    // -250 set elsewhere also reads as 12, by integer division.
    return Out(pVal, LONG(std::abs(holder_.View().LogFont.lfHeight) / 20));
}

HRESULT CFontDesc::put_Size(LONG newVal)
{
    // The height is -20 times the size: a size past the limit would overflow it.
    if (newVal < 0 || newVal > gridengine::kMaxFontPoints)
        return FontRefusal(E_INVALIDARG, SizeRange().c_str());
    // The range test runs before change, so on a view an out-of-range size is E_INVALIDARG, not
    // E_ACCESSDENIED.
    return changeLogFont([&](uilib::LOGFONTW& font) { font.lfHeight = -20 * newVal; });
}

HRESULT CFontDesc::get_Italic(VARIANT_BOOL* pVal)
{
    return Out(pVal, holder_.View().LogFont.lfItalic ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CFontDesc::put_Italic(VARIANT_BOOL newVal)
{
    // Any nonzero VARIANT_BOOL, not only VARIANT_TRUE, sets italic.
    return changeLogFont([&](uilib::LOGFONTW& font) { font.lfItalic = newVal ? 1 : 0; });
}

HRESULT CFontDesc::get_Bold(VARIANT_BOOL* pVal)
{
    // A weight of 700 or more reads as bold: 600 reads false and 900 reads true.
    return Out(pVal, holder_.View().LogFont.lfWeight >= 700 ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CFontDesc::put_Bold(VARIANT_BOOL newVal)
{
    // Only 400 or 700 is written, so a put replaces any other weight, such as 900 in a copied
    // font.
    return changeLogFont([&](uilib::LOGFONTW& font) { font.lfWeight = newVal ? 700 : 400; });
}

HRESULT CFontDesc::Duplicate(IFontDesc** ppFontDesc)
{
    // This copies whatever the object shows, its own descriptor or a pooled one, so the
    // duplicate's puts succeed even when this object is a view.
    return NewOwning(holder_.View(), ppFontDesc);
}

HRESULT CFontDesc::ZZZ(LONG* pop, LONG pid)
{
    return Handshake(pid, handshake_.Number(), pop, FontRefusal);
}

// ---- FormatDesc

HRESULT CFormatDesc::FinalConstruct()
{
    return start_ == DescriptorStart::OwnDefault && !holder_.OwnDefault() ? E_OUTOFMEMORY : S_OK;
}

HRESULT CFormatDesc::NewOwning(const CFormatDescriptor& source, IFormatDesc** result)
{
    return MakeAttached<CFormatDesc>(result,
                                     [&](CFormatDesc& object) { return object.holder_.OwnCopy(source); });
}

HRESULT CFormatDesc::NewView(gridengine::DescriptorHandle format, IFormatDesc** result)
{
    return MakeAttached<CFormatDesc>(result, [&](CFormatDesc& object) {
        object.holder_.ViewPooled(FormatPool(), format);
        return true;
    });
}

// The member pointer picks one of the four colors, so all eight color accessors share these two
// bodies.
HRESULT CFormatDesc::getColor(OLE_COLOR* value, gridengine::COLORREF CFormatDescriptor::*field)
{
    return Out(value, OLE_COLOR(holder_.View().*field));
}

template <class Change> HRESULT CFormatDesc::change(Change body)
{
    const HRESULT hr = holder_.Change(body);
    return hr == E_ACCESSDENIED ? FormatRefusal(hr, kViewOnly) : hr;
}

HRESULT CFormatDesc::putColor(OLE_COLOR value, gridengine::COLORREF CFormatDescriptor::*field)
{
    return change([&](CFormatDescriptor& format) { return format.*field = value, S_OK; });
}

HRESULT CFormatDesc::get_BackgroundColor(OLE_COLOR* pVal)
{
    return getColor(pVal, &CFormatDescriptor::BackgroundColor);
}
HRESULT CFormatDesc::put_BackgroundColor(OLE_COLOR newVal)
{
    return putColor(newVal, &CFormatDescriptor::BackgroundColor);
}
HRESULT CFormatDesc::get_ForegroundColor(OLE_COLOR* pVal)
{
    return getColor(pVal, &CFormatDescriptor::ForegroundColor);
}
HRESULT CFormatDesc::put_ForegroundColor(OLE_COLOR newVal)
{
    return putColor(newVal, &CFormatDescriptor::ForegroundColor);
}
HRESULT CFormatDesc::get_SelectedBackColor(OLE_COLOR* pVal)
{
    return getColor(pVal, &CFormatDescriptor::SelectedBackColor);
}
HRESULT CFormatDesc::put_SelectedBackColor(OLE_COLOR newVal)
{
    return putColor(newVal, &CFormatDescriptor::SelectedBackColor);
}
HRESULT CFormatDesc::get_SelectedForeColor(OLE_COLOR* pVal)
{
    return getColor(pVal, &CFormatDescriptor::SelectedForeColor);
}
HRESULT CFormatDesc::put_SelectedForeColor(OLE_COLOR newVal)
{
    return putColor(newVal, &CFormatDescriptor::SelectedForeColor);
}

HRESULT CFormatDesc::get_FormatCode(LONG* pVal)
{
    // Example: put_FormatCode(0x12345) keeps 0x2345, and this reads back 0x2345.
    return Out(pVal, LONG(holder_.View().FormatCode));
}

HRESULT CFormatDesc::put_FormatCode(LONG newVal)
{
    // The engine keeps the 16 bits the format code's fields use.
    return change([&](CFormatDescriptor& format) { return format.FormatCode = uint16_t(newVal), S_OK; });
}

HRESULT CFormatDesc::get_FormatString(BSTR* pVal)
{
    return Text(holder_.View().FormatString(), pVal);
}

HRESULT CFormatDesc::put_FormatString(BSTR newVal)
{
    return change(
        [&](CFormatDescriptor& format) { return format.SetFormatString(newVal) ? S_OK : E_OUTOFMEMORY; });
}

HRESULT CFormatDesc::GetFont(VARIANT duplicate, IFontDesc** ppFont)
{
    if (!ppFont)
        return E_POINTER;
    *ppFont = nullptr;
    bool copy = false;
    // A left-out Duplicate reads as false; a non-Boolean fails with a reason, and *ppFont stays
    // null.
    if (const HRESULT hr = OptionalBool(duplicate, false, &copy); FAILED(hr))
        return FormatRefusal(hr, u"Duplicate is a Boolean, or left out.");
    const gridengine::DescriptorHandle font = holder_.View().Font();
    // True gives an owned copy of the pooled font that the client may change; false gives a view
    // of the same handle that refuses puts.
    return copy ? CFontDesc::NewOwning(FontPool().GetFont(font), ppFont) : CFontDesc::NewView(font, ppFont);
}

HRESULT CFormatDesc::SetFont(IFontDesc* pFont)
{
    // The font's ZZZ is a client's code: it may drop this format's last reference, change it
    // or set an error. It runs before the descriptor is touched, with the format held.
    return com::CallingClients(static_cast<IFormatDesc*>(this), [&] {
        CFontDesc* font = nullptr;
        // Because found is taken before change, even a view calls the client's ZZZ before refusing
        // with E_ACCESSDENIED; a null pFont skips the call.
        const HRESULT found = pFont ? ImplementationOf(pFont, &font) : E_INVALIDARG;
        return change([&](CFormatDescriptor& format) {
            // These checks run only on an owned format; a view refuses first, even for a null
            // font.
            if (!pFont)
                return FormatRefusal(E_INVALIDARG, u"SetFont needs a font object.");
            if (FAILED(found))
                return FormatRefusal(found, u"The font must be a FontDesc made in this process.");
            // The pooled font of that value, held by the format from now on.
            const gridengine::DescriptorHandle handle = FontPool().Acquire(font->Descriptor());
            // When the pool yields no handle, the format keeps its old font.
            if (!handle)
                return E_OUTOFMEMORY;
            format.SetFont(handle);
            // This comes after format.SetFont, so the handle from Acquire is already given to the
            // format when this call's own reference is dropped.
            FontPool().Release(handle);
            return S_OK;
        });
    });
}

HRESULT CFormatDesc::Duplicate(IFormatDesc** ppFormatDesc)
{
    return NewOwning(holder_.View(), ppFormatDesc);
}

HRESULT CFormatDesc::ZZZ(LONG* pop, LONG pid)
{
    return Handshake(pid, handshake_.Number(), pop, FormatRefusal);
}

HRESULT CreateFontDesc(IUnknown* outer, REFIID iid, void** object)
{
    return com::CreateNotAggregatable<CFontDesc>(outer, iid, object);
}

HRESULT CreateFormatDesc(IUnknown* outer, REFIID iid, void** object)
{
    return com::CreateNotAggregatable<CFormatDesc>(outer, iid, object);
}

} // namespace gridcontrol
