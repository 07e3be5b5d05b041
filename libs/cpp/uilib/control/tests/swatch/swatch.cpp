/*
 * Builds a sample control that exposes colour, caption, font, user mode and a Click method through
 * a dispatch table, and saves three of those properties. Calls come into the ISwatch methods
 * through the table's thunks. Each setter checks its input, stores it, and then fires a property
 * change and a view change so the container redraws through OnDraw. In user mode, mouse releases
 * and key presses from the window go through OnWindowEvent, and Click calls RaiseClicked, which
 * fires the Clicked event. CreateSwatch is the factory that builds one instance, with or without
 * an outer object.
 */
#include "swatch.h"

#include "com/dispatch.h"
#include "com/object.h"
#include "com/ptr.h"
#include "uilib/control/control_base.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_font.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <string>

namespace
{

using namespace com::dispatch;

constexpr Param colorOut[] = {{u"color", VT_I4, Out | Retval}};
constexpr Param colorIn[] = {{u"color", VT_I4, In}};
constexpr Param captionOut[] = {{u"caption", VT_BSTR, Out | Retval}};
constexpr Param captionIn[] = {{u"caption", VT_BSTR, In}};
constexpr Param fontOut[] = {{u"font", VT_DISPATCH, Out | Retval}};
constexpr Param fontIn[] = {{u"font", VT_DISPATCH, In}};
constexpr Param modeOut[] = {{u"userMode", VT_BOOL, Out | Retval}};
constexpr Param clickIn[] = {{u"x", VT_I4, In}, {u"y", VT_I4, In}};
// Maps each name and dispid to a thunk; Color, Caption and Font appear twice because the get and
// the put share one dispid.
constexpr Member swatchMembers[] = {
    {u"Color", 1, PropGet, colorOut, ThunkOf<&ISwatch::get_Color>},
    {u"Color", 1, PropPut, colorIn, ThunkOf<&ISwatch::put_Color>},
    {u"Caption", 2, PropGet, captionOut, ThunkOf<&ISwatch::get_Caption>},
    {u"Caption", 2, PropPut, captionIn, ThunkOf<&ISwatch::put_Caption>},
    {u"Font", DISPID_FONT, PropGet, fontOut, ThunkOf<&ISwatch::get_Font>},
    {u"Font", DISPID_FONT, PropPutRef, fontIn, ThunkOf<&ISwatch::putref_Font>},
    {u"UserMode", 3, PropGet, modeOut, ThunkOf<&ISwatch::get_UserMode>},
    {u"Click", 4, Method, clickIn, ThunkOf<&ISwatch::Click>},
};
constexpr InterfaceTable swatchTable{ISwatch::iid, u"ISwatch", swatchMembers};

constexpr CLSID fontPage = com::Guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");
// Color, Caption and Font are saved; Font also names the property page fontPage.
constexpr uilib::PersistedProperty swatchProperties[] = {
    {u"Color", 1, VT_I4}, {u"Caption", 2, VT_BSTR}, {u"Font", DISPID_FONT, VT_DISPATCH, &fontPage}};
const uilib::ControlClass swatchClass{CLSID_Swatch, DIID_SwatchEvents, swatchProperties, SIZEL{2540, 1270}};

class Swatch : public com::ObjectRoot,
               public com::DispatchImpl<ISwatch, swatchTable>,
               public uilib::ControlBase
{
  public:
    Swatch() : ControlBase(swatchClass) {}

    // Runs after construction; if the default font cannot be made, that failure is returned and
    // font_ stays empty.
    HRESULT FinalConstruct()
    {
        FONTDESC description{sizeof(FONTDESC),
                             const_cast<LPOLESTR>(u"Sans"),
                             CY{100000},
                             FW_NORMAL,
                             DEFAULT_CHARSET,
                             FALSE,
                             FALSE,
                             FALSE};
        return OleCreateFontIndirect(&description, IFontDisp::iid, font_.out());
    }

    void* FindInterface(REFIID iid)
    {
        // The control's own interfaces are searched first, and IDispatch comes from ISwatch;
        // anything else falls to the control base.
        if (void* own = com::FindIn<Swatch, ISwatch, com::Via<IDispatch, ISwatch>>(this, iid))
            return own;
        return FindControlInterface(iid);
    }

    HRESULT get_Color(LONG* color) override { return color ? (*color = color_, S_OK) : E_POINTER; }
    HRESULT put_Color(LONG color) override
    {
        // Only values from 0 to 0xFFFFFF are taken: 0x1000000 or -1 gives E_INVALIDARG, and color_
        // and the events stay unchanged.
        if (color < 0 || color > 0xFFFFFF)
            return E_INVALIDARG;
        color_ = color;
        FireOnChanged(1);
        FireViewChange();
        return S_OK;
    }
    HRESULT get_Caption(BSTR* caption) override
    {
        // The caller gets a copy of its own, and caption_ keeps its string.
        return caption ? (*caption = caption_.Copy(), S_OK) : E_POINTER;
    }
    HRESULT put_Caption(BSTR caption) override
    {
        caption_ = CComBSTR(caption);
        FireOnChanged(2);
        FireViewChange();
        return S_OK;
    }
    HRESULT get_Font(IDispatch** font) override { return font_.CopyTo(font); }
    HRESULT putref_Font(IDispatch* font) override
    {
        CComPtr<IFont> probe;
        // A null pointer or an object without IFont is refused before font_ changes.
        if (!font || FAILED(font->QueryInterface(IFont::iid, probe.out())))
            return E_INVALIDARG;
        font_ = font;
        FireOnChanged(DISPID_FONT);
        FireViewChange();
        return S_OK;
    }
    HRESULT get_UserMode(VARIANT_BOOL* mode) override
    {
        return mode ? (*mode = UserMode() ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : E_POINTER;
    }
    HRESULT Click(LONG x, LONG y) override { return RaiseClicked(x, y, 1); }

  protected:
    HRESULT OnDraw(HDC dc, const RECTL& bounds) override
    {
        using namespace uilib;
        // A metafile gets only an outline and the notice, with no fill, and the old pen and brush
        // are put back.
        if (GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) {
            const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            SetBkMode(dc, TRANSPARENT);
            Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
            const std::u16string notice(kSwatchMetafileNotice);
            TextOutW(dc, bounds.left, (bounds.top + bounds.bottom) / 2, notice.c_str(), int(notice.size()));
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            return S_OK;
        }
        // color_ is used directly as a COLORREF, so 255 fills red.
        const HBRUSH fill = CreateSolidBrush(COLORREF(color_));
        const HGDIOBJ oldBrush = SelectObject(dc, fill);
        const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
        HFONT font = 0;
        CComPtr<IFont> ifont;
        if (font_ && SUCCEEDED(font_.QueryInterface(ifont)))
            ifont->get_hFont(&font);
        // The font is selected only if get_hFont gave one; otherwise the DC's own font draws the
        // caption.
        const HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
        SetBkMode(dc, TRANSPARENT);
        // The text colour is the fill XOR white, so 0x0000FF gives 0xFFFF00 and the text stays
        // readable.
        SetTextColor(dc, RGB(255, 255, 255) ^ COLORREF(color_));
        TextOutW(dc, bounds.left + 4, bounds.top + 4, caption_.view().data(), int(caption_.Length()));
        if (oldFont)
            SelectObject(dc, oldFont);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        // The brush is deleted only after the old brush is selected back, so it is no longer in
        // use by the DC.
        DeleteObject(fill);
        return S_OK;
    }

    bool OnWindowEvent(QEvent* event) override
    {
        // Out of user mode the event is not taken and no event is raised.
        if (!UserMode())
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Left maps to 1, right to 2 and any other button to 4.
            const LONG button = mouse->button() == Qt::LeftButton    ? 1
                                : mouse->button() == Qt::RightButton ? 2
                                                                     : 4;
            RaiseClicked(LONG(mouse->position().x()), LONG(mouse->position().y()), button);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const CComVariant key(LONG(static_cast<QKeyEvent*>(event)->key()));
            VARIANT raw[] = {key};
            FireEvent(DISPID_SWATCH_KEYPRESSED, raw);
            return true;
        }
        return false;
    }

  private:
    HRESULT RaiseClicked(LONG x, LONG y, LONG button)
    {
        // The CComVariants hold the values, and `raw` holds plain copies of them that FireEvent
        // reads while `arguments` is still alive.
        CComVariant arguments[] = {CComVariant(x), CComVariant(y), CComVariant(button)};
        VARIANT raw[] = {arguments[0], arguments[1], arguments[2]};
        return FireEvent(DISPID_SWATCH_CLICKED, raw);
    }

    // The fill used until Color is set.
    LONG color_ = 0x00C08040;
    CComBSTR caption_{u"Swatch"};
    CComPtr<IDispatch> font_;
};

} // namespace

HRESULT CreateSwatch(IUnknown* outer, REFIID iid, void** object)
{
    return com::Create<Swatch>(outer, iid, object);
}
