/*
 * Implements a font object that keeps a font description as properties, answers them through
 * IFont, a late-bound IFontDisp table and IPersistStream, and lends a device-layer font handle
 * built from them. get_hFont makes the handle on first request from LogFont and records it in a
 * registry of lent handles that all font objects share. The property setters, SetRatio, Load and
 * FinalRelease go through Changed, which marks the object dirty and lets go of its handle; the
 * handle is deleted at once unless AddRefHfont borrowers still hold it. Load and Save move an
 * 11-byte head plus the face name, each run inside com::CallingClients. OleCreateFontIndirect and
 * Clone both build objects through Make, and FontOfDisp turns any IFontDisp into a QFont through
 * its handle.
 */
#include "uilib/ole_font.h"

#include "com/client_calls.h"
#include "com/client_query.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/ptr.h"
#include "uilib/control/variant_stream.h"
#include "uilib/gdi/device.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Handles lent beyond a font change: a handle goes once neither its font object uses it
// nor a borrower (AddRefHfont) holds it.
struct LentHandle {
    // Number of AddRefHfont calls not yet matched by ReleaseHfont.
    int borrowers = 0;
    // True while some font object holds this handle in handle_; Changed sets it false when that
    // object lets the handle go.
    bool current = false;
};

// Built on first use and shared by every font object. A handle enters it in get_hFont and stays
// until DropIfUnused erases it.
std::map<HFONT, LentHandle>& Handles()
{
    static std::map<HFONT, LentHandle> handles;
    return handles;
}

// Deletes the handle only when no font object holds it as current and no borrower is left; a
// handle that is not registered is left alone. Called by Changed and ReleaseHfont.
void DropIfUnused(HFONT handle)
{
    auto found = Handles().find(handle);
    if (found == Handles().end() || found->second.current || found->second.borrowers > 0)
        return;
    Handles().erase(found);
    uilib::DeleteObject(handle);
}

// CY sizes are scaled by 10000, so 12 points is held as 120000.
constexpr LONGLONG kCurrencyScale = 10000;

// A height in device pixels as a font description holds it: a size past what a LONG holds
// (any size a client may put) is the largest one, never a value out of its range.
LONG HeightInRange(double pixels)
{
    constexpr double kLargest = double(std::numeric_limits<LONG>::max());
    // Clamping before llround keeps the result inside LONG. For example, 1e12 pixels becomes
    // LONG's maximum instead of wrapping.
    return LONG(std::llround(std::clamp(pixels, -kLargest, kLargest)));
}

class OleFont;
// Declared ahead of its definition at the end of the file, because the DispatchImpl base names it
// before the thunks it lists exist.
extern const com::dispatch::InterfaceTable fontDispTable;

class OleFont : public com::ObjectRoot,
                public IFont,
                public com::DispatchImpl<IFontDisp, fontDispTable>,
                public IPersistStream
{
  public:
    // IDispatch is answered with the IFontDisp part and IPersist with the IPersistStream part, so
    // each query has a single answer.
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<OleFont, IFont, IFontDisp, com::Via<IDispatch, IFontDisp>, IPersistStream,
                           com::Via<IPersist, IPersistStream>>(this, iid);
    }

    // Saved form: version 1, character set, style bits (italic 2, underline 4, strike-through
    // 8), weight, size in ten-thousandths of a point, then the face name as a counted UTF-8
    // text of at most 255 bytes.
    HRESULT GetClassID(CLSID* clsid) override { return clsid ? (*clsid = CLSID_StdFont, S_OK) : E_POINTER; }
    // dirty_ is set by Changed and cleared by a successful load, or by a save asked to clear it.
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    // The stream is a client's: a load or save that succeeds leaves no error its code set
    // (com::CallingClients).
    HRESULT Load(IStream* stream) override
    {
        if (!stream)
            return E_POINTER;
        return com::CallingClients(static_cast<IFont*>(this), [&] { return load(stream); });
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override
    {
        if (!stream)
            return E_POINTER;
        return com::CallingClients(static_cast<IFont*>(this), [&] { return save(stream, clearDirty); });
    }

  private:
    // Fields are assigned only after both reads and the weight check succeed, so a failed load
    // leaves the properties as they were.
    HRESULT load(IStream* stream)
    {
        struct {
            BYTE version;
            BYTE charsetLow, charsetHigh;
            BYTE styles;
            BYTE weightLow, weightHigh;
            BYTE size[4];
            BYTE nameLength;
        } head{};
        // All members are single bytes, so the struct has no padding and its 11 bytes match the
        // head GetSizeMax counts.
        static_assert(sizeof head == 11);
        // The stream is the caller's: the font stays alive whatever its Read does.
        const uilib::CallOut call(static_cast<IFont*>(this), nullptr);
        if (const HRESULT hr = uilib::ReadExact(call, stream, &head, sizeof head); FAILED(hr))
            return hr;
        if (head.version != 1)
            return E_FAIL;
        // A name length of 0 gives an empty face and a read of zero bytes.
        std::string face(head.nameLength, '\0');
        if (const HRESULT hr = uilib::ReadExact(call, stream, face.data(), head.nameLength); FAILED(hr))
            return hr;
        // The fields are little-endian: bytes 0xBC, 0x02 give 700. A high byte of 0x80 or more
        // makes a negative SHORT, which is refused.
        const SHORT weight = SHORT(head.weightLow | head.weightHigh << 8);
        if (weight < 0 || weight > 1000)
            return E_FAIL;
        name_ = QString::fromStdString(face);
        charset_ = SHORT(head.charsetLow | head.charsetHigh << 8);
        italic_ = head.styles & 2;
        underline_ = head.styles & 4;
        strikethrough_ = head.styles & 8;
        weight_ = weight;
        // The size is unsigned, so a loaded size is never negative. For example, 12 pt is 120000,
        // or 0x0001D4C0, stored as C0 D4 01 00.
        size_ = LONGLONG(uint32_t(head.size[0]) | uint32_t(head.size[1]) << 8 | uint32_t(head.size[2]) << 16 |
                         uint32_t(head.size[3]) << 24);
        // Changed drops the handle made from the old properties. dirty_ is cleared after it
        // because the object now matches the stream.
        Changed();
        dirty_ = false;
        return S_OK;
    }
    HRESULT save(IStream* stream, BOOL clearDirty)
    {
        // The face is capped at 255 bytes because its length is saved in one byte.
        QByteArray face = name_.toUtf8().left(255);
        // A face cut inside a character would not read back: drop the partial one.
        while (!face.isEmpty() && QString::fromUtf8(face).toUtf8() != face)
            face.chop(1);
        // Four bytes hold the size, so a size above 2^32−1 (put_Size accepts any non-negative
        // 64-bit value) is saved as that maximum.
        const uint32_t size = uint32_t(std::clamp<LONGLONG>(size_, 0, 0xFFFFFFFFLL));
        const BYTE styles = BYTE((italic_ ? 2 : 0) | (underline_ ? 4 : 0) | (strikethrough_ ? 8 : 0));
        // The byte order mirrors the head struct that load reads.
        std::vector<BYTE> bytes{1,
                                BYTE(charset_ & 0xFF),
                                BYTE((charset_ >> 8) & 0xFF),
                                styles,
                                BYTE(weight_ & 0xFF),
                                BYTE((weight_ >> 8) & 0xFF),
                                BYTE(size),
                                BYTE(size >> 8),
                                BYTE(size >> 16),
                                BYTE(size >> 24),
                                BYTE(face.size())};
        bytes.insert(bytes.end(), face.begin(), face.end());
        const uilib::CallOut call(static_cast<IFont*>(this), nullptr);
        if (const HRESULT hr = uilib::WriteExact(call, stream, bytes.data(), ULONG(bytes.size())); FAILED(hr))
            return hr;
        if (clearDirty)
            dirty_ = false;
        return S_OK;
    }

  public:
    // 11 bytes of head plus the largest face name, 255 bytes.
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        return size ? (size->QuadPart = 11 + 255, S_OK) : E_POINTER;
    }

    // Copies the description as given. OleCreateFontIndirect has already checked the struct size
    // and refused negative sizes, and Clone passes this object's own values. A null name gives an
    // empty face.
    void Init(const FONTDESC& d)
    {
        name_ = d.lpstrName ? QString::fromUtf16(d.lpstrName) : QString();
        size_ = d.cySize.int64;
        weight_ = d.sWeight;
        charset_ = d.sCharset;
        italic_ = d.fItalic;
        underline_ = d.fUnderline;
        strikethrough_ = d.fStrikethrough;
    }

    // Releases this object's handle into the registry. A handle still borrowed survives until its
    // last ReleaseHfont.
    void FinalRelease() { Changed(); }

    HRESULT get_Name(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        *name = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(name_.utf16()), UINT(name_.size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT put_Name(BSTR name) override
    {
        if (!name)
            return E_INVALIDARG;
        // The length comes from SysStringLen, so embedded nulls stay in the name.
        name_ = QString::fromUtf16(name, SysStringLen(name));
        Changed();
        return S_OK;
    }
    HRESULT get_Size(CY* size) override { return Get(size, CY{size_}); }
    HRESULT put_Size(CY size) override
    {
        // Negative sizes are refused, the same rule OleCreateFontIndirect applies.
        if (size.int64 < 0)
            return E_INVALIDARG;
        return Put(size_, size.int64);
    }
    // Any weight of 600 or more reads as bold, but put_Bold writes FW_BOLD or FW_NORMAL. So a
    // weight of 600 that is set not bold becomes 400.
    HRESULT get_Bold(BOOL* bold) override { return Get(bold, BOOL(weight_ >= 600)); }
    HRESULT put_Bold(BOOL bold) override { return Put(weight_, bold ? FW_BOLD : FW_NORMAL); }
    HRESULT get_Italic(BOOL* italic) override { return Get(italic, BOOL(italic_)); }
    HRESULT put_Italic(BOOL italic) override { return Put(italic_, italic != FALSE); }
    HRESULT get_Underline(BOOL* underline) override { return Get(underline, BOOL(underline_)); }
    HRESULT put_Underline(BOOL underline) override { return Put(underline_, underline != FALSE); }
    HRESULT get_Strikethrough(BOOL* strike) override { return Get(strike, BOOL(strikethrough_)); }
    HRESULT put_Strikethrough(BOOL strike) override { return Put(strikethrough_, strike != FALSE); }
    HRESULT get_Weight(SHORT* weight) override { return Get(weight, weight_); }
    HRESULT put_Weight(SHORT weight) override
    {
        if (weight < 0 || weight > 1000)
            return E_INVALIDARG;
        return Put(weight_, weight);
    }
    HRESULT get_Charset(SHORT* charset) override { return Get(charset, charset_); }
    // Any charset is kept, but only its low byte reaches LOGFONT and TEXTMETRIC.
    HRESULT put_Charset(SHORT charset) override { return Put(charset_, charset); }

    // The handle is made lazily and cached until the next Changed. A caller that keeps it past a
    // property change must take it with AddRefHfont.
    HRESULT get_hFont(HFONT* font) override
    {
        if (!font)
            return E_POINTER;
        *font = 0;
        if (!handle_) {
            const uilib::LOGFONTW log = LogFont();
            handle_ = uilib::CreateFontIndirectW(&log);
            if (!handle_)
                return E_OUTOFMEMORY;
            // The registry entry starts with no borrowers and marked current.
            Handles()[handle_].current = true;
        }
        *font = handle_;
        return S_OK;
    }
    HRESULT Clone(IFont** copy) override;
    // Only objects of this class compare equal; any other IFont gives S_FALSE. The face is
    // compared without case, and the ratio and device context are not compared.
    HRESULT IsEqual(IFont* other) override
    {
        if (!other)
            return E_POINTER;
        auto* font = dynamic_cast<OleFont*>(other);
        if (!font)
            return S_FALSE;
        const bool same = name_.compare(font->name_, Qt::CaseInsensitive) == 0 && size_ == font->size_ &&
                          weight_ == font->weight_ && charset_ == font->charset_ &&
                          italic_ == font->italic_ && underline_ == font->underline_ &&
                          strikethrough_ == font->strikethrough_;
        return same ? S_OK : S_FALSE;
    }
    HRESULT SetRatio(LONG logical, LONG himetric) override
    {
        // A zero in either value is refused, because LogFont divides by ratioHimetric_. Setting
        // the same ratio again keeps the current handle.
        if (logical == 0 || himetric == 0)
            return E_FAIL;
        if (logical == ratioLogical_ && himetric == ratioHimetric_)
            return S_OK;
        ratioLogical_ = logical;
        ratioHimetric_ = himetric;
        Changed();
        return S_OK;
    }
    // Measures the font made from this object's own handle, which may create that handle. Weight,
    // styles and charset come from the properties, not from the measured font, and every field not
    // set is zero.
    HRESULT QueryTextMetrics(TEXTMETRICW* metrics) override
    {
        if (!metrics)
            return E_POINTER;
        HFONT font = 0;
        if (const HRESULT hr = get_hFont(&font); FAILED(hr))
            return hr;
        const QFontMetrics m(uilib::FontFromHandle(font));
        *metrics = TEXTMETRICW{};
        metrics->tmHeight = m.height();
        metrics->tmAscent = m.ascent();
        metrics->tmDescent = m.descent();
        metrics->tmExternalLeading = m.leading();
        metrics->tmAveCharWidth = m.averageCharWidth();
        metrics->tmMaxCharWidth = m.maxWidth();
        metrics->tmWeight = weight_;
        metrics->tmFirstChar = u' ';
        metrics->tmLastChar = 0xFFFC;
        metrics->tmDefaultChar = u'?';
        metrics->tmBreakChar = u' ';
        metrics->tmItalic = italic_;
        metrics->tmUnderlined = underline_;
        metrics->tmStruckOut = strikethrough_;
        metrics->tmCharSet = BYTE(charset_);
        return S_OK;
    }
    // Accepts any registered handle, including one made by another font object, and counts one
    // more borrower.
    HRESULT AddRefHfont(HFONT font) override
    {
        auto found = Handles().find(font);
        if (!font || found == Handles().end())
            return E_INVALIDARG;
        ++found->second.borrowers;
        return S_OK;
    }
    HRESULT ReleaseHfont(HFONT font) override
    {
        auto found = Handles().find(font);
        // A release with no matching AddRefHfont is refused, so the count never goes below zero.
        if (!font || found == Handles().end() || found->second.borrowers == 0)
            return E_INVALIDARG;
        --found->second.borrowers;
        // Releasing the last borrow of a handle that is no longer current deletes it.
        DropIfUnused(font);
        return S_OK;
    }
    HRESULT SetHdc(HDC dc) override
    {
        // The context is stored, not owned. Changed is not called, so an existing handle keeps the
        // height worked out before until the next change.
        dc_ = dc;
        return S_OK;
    }

    // Late-bound forms of the properties (VARIANT_BOOL for the flags).
    static OleFont* Of(void* self) { return static_cast<OleFont*>(static_cast<IFontDisp*>(self)); }

  private:
    template <class T, class V> static HRESULT Get(T* out, V value)
    {
        if (!out)
            return E_POINTER;
        *out = T(value);
        return S_OK;
    }
    // Compares after converting to the field's type, so putting an equal value keeps the handle
    // and leaves dirty_ as it is.
    template <class T, class V> HRESULT Put(T& field, V value)
    {
        if (field != T(value)) {
            field = T(value);
            Changed();
        }
        return S_OK;
    }

    // The handle of the old properties goes unless a borrower still holds it.
    void Changed()
    {
        // The object is marked dirty even when no handle has been made.
        dirty_ = true;
        if (!handle_)
            return;
        Handles()[handle_].current = false;
        // handle_ is cleared before the drop, so the next get_hFont builds a handle from the new
        // properties.
        DropIfUnused(std::exchange(handle_, 0));
    }

    uilib::LOGFONTW LogFont() const
    {
        uilib::LOGFONTW log{};
        // Points to device pixels: by the ratio of logical units to HIMETRIC when one is set,
        // else by the resolution of the device context given, or the screen's.
        if (ratioHimetric_ != 0) {
            // Example: 12 pt is 120000 / 10000 × 2540 / 72 ≈ 423.3 HIMETRIC. With a ratio of 96 to
            // 2540, that is 16 pixels, so lfHeight is −16.
            const double himetric = double(size_) / kCurrencyScale * 2540.0 / 72.0;
            log.lfHeight = -HeightInRange(himetric * ratioLogical_ / ratioHimetric_);
        } else {
            HDC dc = dc_;
            // The screen's context is used, then released, when no context was given or the given
            // one reports 0 pixels per inch.
            const bool own = !dc || uilib::GetDeviceCaps(dc, uilib::LOGPIXELSY) == 0;
            if (own)
                dc = uilib::GetDC(nullptr);
            const int dpi = uilib::GetDeviceCaps(dc, uilib::LOGPIXELSY);
            if (own)
                uilib::ReleaseDC(nullptr, dc);
            // Example: 120000 × 96 / (72 × 10000) = 16, so lfHeight is −16. A negative height asks
            // for the character height rather than the cell height.
            log.lfHeight = -HeightInRange(double(size_) * dpi / (72.0 * kCurrencyScale));
        }
        log.lfWeight = weight_;
        log.lfItalic = italic_;
        log.lfUnderline = underline_;
        log.lfStrikeOut = strikethrough_;
        log.lfCharSet = BYTE(charset_);
        // The face is cut to LF_FACESIZE−1 units; the zeroed struct supplies the terminator.
        const qsizetype n = std::min<qsizetype>(name_.size(), uilib::LF_FACESIZE - 1);
        std::copy_n(reinterpret_cast<const OLECHAR*>(name_.utf16()), n, log.lfFaceName);
        return log;
    }

    // size_ is in ten-thousandths of a point. A ratio of 0 means none is set. dc_ is not owned.
    // handle_ is 0 whenever no handle has been made since the last change.
    QString name_;
    LONGLONG size_ = 0;
    SHORT weight_ = FW_NORMAL;
    SHORT charset_ = DEFAULT_CHARSET;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethrough_ = false;
    LONG ratioLogical_ = 0;
    LONG ratioHimetric_ = 0;
    HDC dc_ = 0;
    HFONT handle_ = 0;
    bool dirty_ = false;
};

// Holds its own reference across QueryInterface and gives it up afterwards, so the caller keeps
// only the reference QueryInterface handed out.
HRESULT Make(const FONTDESC& description, REFIID iid, void** object)
{
    com::Object<OleFont>* font = nullptr;
    if (const HRESULT hr = com::Object<OleFont>::Make(&font); FAILED(hr))
        return hr;
    font->Init(description);
    font->AddRef();
    const HRESULT hr = font->QueryInterface(iid, object);
    font->Release();
    return hr;
}

// Copies the properties through a FONTDESC, then the ratio and device context, which FONTDESC
// cannot carry. The clone makes its own handle and starts not dirty.
HRESULT OleFont::Clone(IFont** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    const FONTDESC description{
        sizeof(FONTDESC), const_cast<LPOLESTR>(reinterpret_cast<LPCOLESTR>(name_.utf16())),
        CY{size_},        weight_,
        charset_,         italic_,
        underline_,       strikethrough_};
    IFont* font = nullptr;
    if (const HRESULT hr = Make(description, IFont::iid, reinterpret_cast<void**>(&font)); FAILED(hr))
        return hr;
    // The cast holds because Make answered IFont from a new OleFont.
    auto* clone = static_cast<OleFont*>(font);
    clone->ratioLogical_ = ratioLogical_;
    clone->ratioHimetric_ = ratioHimetric_;
    clone->dc_ = dc_;
    *copy = font;
    return S_OK;
}

// Thunks of the late-bound properties: the retval points at storage of the declared type.
HRESULT GetName(void* self, VARIANT* a)
{
    // Each property has one parameter, a[0]. Getters receive a pointer to the result, and setters
    // receive the value itself.
    return OleFont::Of(self)->get_Name(static_cast<BSTR*>(a[0].byref));
}
HRESULT PutName(void* self, VARIANT* a)
{
    return OleFont::Of(self)->put_Name(a[0].bstrVal);
}
HRESULT GetSize(void* self, VARIANT* a)
{
    return OleFont::Of(self)->get_Size(static_cast<CY*>(a[0].byref));
}
HRESULT PutSize(void* self, VARIANT* a)
{
    return OleFont::Of(self)->put_Size(a[0].cyVal);
}
HRESULT GetWeight(void* self, VARIANT* a)
{
    return OleFont::Of(self)->get_Weight(static_cast<SHORT*>(a[0].byref));
}
HRESULT PutWeight(void* self, VARIANT* a)
{
    return OleFont::Of(self)->put_Weight(a[0].iVal);
}
HRESULT GetCharset(void* self, VARIANT* a)
{
    return OleFont::Of(self)->get_Charset(static_cast<SHORT*>(a[0].byref));
}
HRESULT PutCharset(void* self, VARIANT* a)
{
    return OleFont::Of(self)->put_Charset(a[0].iVal);
}

// Converts the BOOL to VARIANT_BOOL and writes the result only when the getter succeeds.
template <HRESULT (IFont::*Getter)(BOOL*)> HRESULT GetFlag(void* self, VARIANT* a)
{
    BOOL value = FALSE;
    const HRESULT hr = (static_cast<IFont*>(OleFont::Of(self))->*Getter)(&value);
    if (SUCCEEDED(hr))
        *static_cast<VARIANT_BOOL*>(a[0].byref) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}
template <HRESULT (IFont::*Setter)(BOOL)> HRESULT PutFlag(void* self, VARIANT* a)
{
    // Any VARIANT_BOOL other than VARIANT_FALSE counts as true.
    return (static_cast<IFont*>(OleFont::Of(self))->*Setter)(a[0].boolVal != VARIANT_FALSE);
}

using namespace com::dispatch;
constexpr Param bstrGet[] = {{u"value", VT_BSTR, Out | Retval}};
constexpr Param bstrPut[] = {{u"value", VT_BSTR, In}};
constexpr Param cyGet[] = {{u"value", VT_CY, Out | Retval}};
constexpr Param cyPut[] = {{u"value", VT_CY, In}};
constexpr Param boolGet[] = {{u"value", VT_BOOL, Out | Retval}};
constexpr Param boolPut[] = {{u"value", VT_BOOL, In}};
constexpr Param shortGet[] = {{u"value", VT_I2, Out | Retval}};
constexpr Param shortPut[] = {{u"value", VT_I2, In}};

// Each property appears twice, once as a get and once as a put, with the same dispatch id.
constexpr Member fontDispMembers[] = {
    {u"Name", DISPID_FONT_NAME, PropGet, bstrGet, GetName},
    {u"Name", DISPID_FONT_NAME, PropPut, bstrPut, PutName},
    {u"Size", DISPID_FONT_SIZE, PropGet, cyGet, GetSize},
    {u"Size", DISPID_FONT_SIZE, PropPut, cyPut, PutSize},
    {u"Bold", DISPID_FONT_BOLD, PropGet, boolGet, GetFlag<&IFont::get_Bold>},
    {u"Bold", DISPID_FONT_BOLD, PropPut, boolPut, PutFlag<&IFont::put_Bold>},
    {u"Italic", DISPID_FONT_ITALIC, PropGet, boolGet, GetFlag<&IFont::get_Italic>},
    {u"Italic", DISPID_FONT_ITALIC, PropPut, boolPut, PutFlag<&IFont::put_Italic>},
    {u"Underline", DISPID_FONT_UNDER, PropGet, boolGet, GetFlag<&IFont::get_Underline>},
    {u"Underline", DISPID_FONT_UNDER, PropPut, boolPut, PutFlag<&IFont::put_Underline>},
    {u"Strikethrough", DISPID_FONT_STRIKE, PropGet, boolGet, GetFlag<&IFont::get_Strikethrough>},
    {u"Strikethrough", DISPID_FONT_STRIKE, PropPut, boolPut, PutFlag<&IFont::put_Strikethrough>},
    {u"Weight", DISPID_FONT_WEIGHT, PropGet, shortGet, GetWeight},
    {u"Weight", DISPID_FONT_WEIGHT, PropPut, shortPut, PutWeight},
    {u"Charset", DISPID_FONT_CHARSET, PropGet, shortGet, GetCharset},
    {u"Charset", DISPID_FONT_CHARSET, PropPut, shortPut, PutCharset},
};
constexpr InterfaceTable fontDispTable{IFontDisp::iid, u"IFontDisp", fontDispMembers};

} // namespace

// *object is cleared before the other checks, so the caller sees null on every failure. Exceptions
// from creation become E_OUTOFMEMORY.
HRESULT OleCreateFontIndirect(const FONTDESC* description, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!description)
        return E_POINTER;
    if (description->cbSizeofstruct != sizeof(FONTDESC) || description->cySize.int64 < 0)
        return E_INVALIDARG;
    try {
        return Make(*description, iid, object);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The handle is only borrowed, with no AddRefHfont, and is turned into a QFont at once, before any
// later change can delete it.
QFont FontOfDisp(const uilib::CallOut&, IFontDisp* font)
{
    CComPtr<IFont> face;
    HFONT handle = 0;
    if (font && SUCCEEDED(com::QueryClient(font, face)) && SUCCEEDED(face->get_hFont(&handle)) && handle)
        return uilib::FontFromHandle(handle);
    return QFont();
}
