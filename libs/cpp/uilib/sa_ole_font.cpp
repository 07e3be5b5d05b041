/*
 * Manages a font object and the HFONT it lends. Each way of getting a font releases the old one
 * first. RefreshHandle then borrows a handle with AddRefHfont, which Release gives back before
 * dropping the font.
 */
#include "uilib/sa_ole_font.h"

#include "ruzo_zedu/lib/error_layer.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_font.h"

void CSAOleFont::CreateIndirect(const FONTDESC& description)
{
    Release();
    if (const HRESULT hr = OleCreateFontIndirect(&description, IFont::iid, font_.out()); FAILED(hr)) {
        font_.Release();
        throw _com_error(hr);
    }
    RefreshHandle();
}

void CSAOleFont::CreateDefault()
{
    using namespace uilib;
    LOGFONTW log{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof log, &log);
    const HDC screen = GetDC(nullptr);
    // Converts the stock font's negative pixel height to points, e.g. -11 pixels at 96 dpi gives
    // 8. The description stores points times 10000 as CY.
    const int points = -MulDiv(log.lfHeight, 72, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    const CComBSTR face(std::u16string_view(log.lfFaceName));
    FONTDESC description{sizeof(FONTDESC),    face.get(),           CY{LONGLONG(points) * 10000},
                         SHORT(log.lfWeight), SHORT(log.lfCharSet), log.lfItalic,
                         log.lfUnderline,     log.lfStrikeOut};
    CreateIndirect(description);
}

void CSAOleFont::Attach(IUnknown* object)
{
    Release();
    if (!object || FAILED(object->QueryInterface(IFont::iid, font_.out())))
        return font_.Release();
    RefreshHandle();
}

void CSAOleFont::RefreshHandle()
{
    // Returns the old handle before fetching the current one, so refreshing after the font changed
    // leaves no lock held.
    if (font_ && handle_)
        font_->ReleaseHfont(std::exchange(handle_, 0));
    if (!font_)
        return;
    HFONT handle = 0;
    HRESULT hr = font_->get_hFont(&handle);
    if (SUCCEEDED(hr))
        hr = font_->AddRefHfont(handle);
    if (FAILED(hr)) {
        Release();
        throw _com_error(hr);
    }
    handle_ = handle;
}

void CSAOleFont::Release()
{
    if (font_ && handle_)
        font_->ReleaseHfont(handle_);
    handle_ = 0;
    font_.Release();
}
