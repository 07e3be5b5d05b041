/*
 * Wraps an icon or bitmap handle as a picture object that answers IPicture and a read-only
 * IPictureDisp table. OleCreatePictureIndirect checks the description, picks the handle for its
 * type and builds the object. Init measures the handle's image once and stores the width and
 * height in HIMETRIC, so later size queries do not touch the handle. Render draws icons directly
 * and bitmaps through a temporary memory context. FinalRelease destroys the handle only when the
 * object was made owning it. Palette, selection, saving and original-format members give fixed
 * answers or E_NOTIMPL.
 */
#include "uilib/ole_picture.h"

#include "com/dispatch.h"
#include "com/object.h"
#include "uilib/control/control_base.h"
#include "uilib/gdi/device.h"

#include <QImage>

namespace
{

// Sizes are kept in HIMETRIC at the screen's resolution of 96 dots per inch, the one a
// handle's pixels are counted in.
constexpr int kPixelsPerInch = 96;

class OlePicture;
extern const com::dispatch::InterfaceTable pictureDispTable;

class OlePicture : public com::ObjectRoot,
                   public IPicture,
                   public com::DispatchImpl<IPictureDisp, pictureDispTable>
{
  public:
    void* FindInterface(REFIID iid)
    {
        return com::FindIn<OlePicture, IPicture, IPictureDisp, com::Via<IDispatch, IPictureDisp>>(this, iid);
    }
    static OlePicture* Of(void* self) { return static_cast<OlePicture*>(static_cast<IPictureDisp*>(self)); }

    void Init(SHORT type, OLE_HANDLE handle, bool own)
    {
        type_ = type;
        handle_ = handle;
        own_ = own;
        // Every type other than an icon is measured as a bitmap. A 32-pixel side becomes 32 × 2540
        // / 96 ≈ 847 HIMETRIC.
        const QImage image = type == PICTYPE_ICON ? uilib::IconImage(handle) : uilib::BitmapImage(handle);
        width_ = uilib::PixelsToHimetric(image.width(), kPixelsPerInch);
        height_ = uilib::PixelsToHimetric(image.height(), kPixelsPerInch);
    }
    void FinalRelease()
    {
        // Without ownership, the handle stays the caller's to destroy.
        if (!own_)
            return;
        if (type_ == PICTYPE_ICON)
            uilib::DestroyIcon(handle_);
        else if (type_ == PICTYPE_BITMAP)
            uilib::DeleteObject(handle_);
    }

    HRESULT get_Handle(OLE_HANDLE* handle) override { return Put(handle, handle_); }
    HRESULT get_hPal(OLE_HANDLE* palette) override { return Put(palette, OLE_HANDLE(0)); }
    HRESULT get_Type(SHORT* type) override { return Put(type, type_); }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) override { return Put(width, width_); }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) override { return Put(height, height_); }
    HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC,
                   OLE_XSIZE_HIMETRIC, OLE_YSIZE_HIMETRIC, const RECTL*) override
    {
        // An empty picture draws nothing and still succeeds.
        if (type_ == PICTYPE_NONE)
            return S_OK;
        if (type_ == PICTYPE_ICON)
            return uilib::DrawIconEx(dc, x, y, handle_, cx, cy) ? S_OK : E_INVALIDARG;
        // A bitmap goes through a memory context of its own.
        const HDC source = uilib::CreateCompatibleDC(dc);
        // A null previous object means the selection failed; then nothing is drawn and the call
        // returns E_INVALIDARG.
        const uilib::HGDIOBJ previous = uilib::SelectObject(source, handle_);
        // The source rectangle is always the whole bitmap, stretched to cx × cy; the HIMETRIC
        // source arguments and bounds are not read.
        const QImage image = uilib::BitmapImage(handle_);
        const BOOL drawn = previous && uilib::StretchBlt(dc, x, y, cx, cy, source, 0, 0, image.width(),
                                                         image.height(), uilib::SRCCOPY);
        // The old object is restored before the context is deleted, so the bitmap is no longer
        // selected into it.
        if (previous)
            uilib::SelectObject(source, previous);
        uilib::DeleteDC(source);
        return drawn ? S_OK : E_INVALIDARG;
    }
    HRESULT set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT get_CurDC(HDC* dc) override { return Put(dc, HDC(0)); }
    HRESULT SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT get_KeepOriginalFormat(BOOL* keep) override { return Put(keep, BOOL(FALSE)); }
    // The value is accepted but not stored; the getter always answers FALSE.
    HRESULT put_KeepOriginalFormat(BOOL) override { return S_OK; }
    HRESULT PictureChanged() override { return S_OK; }
    HRESULT SaveAsFile(IUnknown*, BOOL, LONG*) override { return E_NOTIMPL; }
    // Icons are also reported transparent.
    HRESULT get_Attributes(DWORD* attributes) override
    {
        return Put(attributes,
                   type_ == PICTYPE_ICON ? PICTURE_SCALABLE | PICTURE_TRANSPARENT : PICTURE_SCALABLE);
    }

  private:
    // Writes the value converted to the out type, or returns E_POINTER for a null out.
    template <class T, class V> static HRESULT Put(T* out, V value)
    {
        if (!out)
            return E_POINTER;
        *out = T(value);
        return S_OK;
    }

    // The sizes are in HIMETRIC, fixed by Init.
    SHORT type_ = PICTYPE_NONE;
    OLE_HANDLE handle_ = 0;
    bool own_ = false;
    LONG width_ = 0;
    LONG height_ = 0;
};

// Thunks of the late-bound properties: the retval points at storage of the declared type.
HRESULT GetHandle(void* self, VARIANT* a)
{
    return OlePicture::Of(self)->get_Handle(static_cast<OLE_HANDLE*>(a[0].byref));
}
HRESULT GetPalette(void* self, VARIANT* a)
{
    return OlePicture::Of(self)->get_hPal(static_cast<OLE_HANDLE*>(a[0].byref));
}
HRESULT GetType(void* self, VARIANT* a)
{
    return OlePicture::Of(self)->get_Type(static_cast<SHORT*>(a[0].byref));
}
HRESULT GetWidth(void* self, VARIANT* a)
{
    return OlePicture::Of(self)->get_Width(static_cast<LONG*>(a[0].byref));
}
HRESULT GetHeight(void* self, VARIANT* a)
{
    return OlePicture::Of(self)->get_Height(static_cast<LONG*>(a[0].byref));
}

using namespace com::dispatch;
// The handle, width and height all travel as VT_I4.
constexpr Param handleGet[] = {{u"value", VT_I4, Out | Retval}};
constexpr Param shortGet[] = {{u"value", VT_I2, Out | Retval}};

constexpr Member pictureDispMembers[] = {
    {u"Handle", DISPID_PICT_HANDLE, PropGet, handleGet, GetHandle},
    {u"hPal", DISPID_PICT_HPAL, PropGet, handleGet, GetPalette},
    {u"Type", DISPID_PICT_TYPE, PropGet, shortGet, GetType},
    {u"Width", DISPID_PICT_WIDTH, PropGet, handleGet, GetWidth},
    {u"Height", DISPID_PICT_HEIGHT, PropGet, handleGet, GetHeight},
};
constexpr InterfaceTable pictureDispTable{IPictureDisp::iid, u"IPictureDisp", pictureDispMembers};

} // namespace

// A null description makes an empty picture, and PICTYPE_UNINITIALIZED is treated as none. Any
// other type besides icon and bitmap is refused. Exceptions become E_OUTOFMEMORY.
HRESULT OleCreatePictureIndirect(const PICTDESC* description, REFIID iid, BOOL own, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (description) {
        if (description->cbSizeofstruct != sizeof(PICTDESC))
            return E_INVALIDARG;
        type = SHORT(description->picType);
        if (type == PICTYPE_ICON)
            handle = description->icon.hicon;
        else if (type == PICTYPE_BITMAP)
            handle = description->bmp.hbitmap;
        else if (type != PICTYPE_NONE && type != PICTYPE_UNINITIALIZED)
            return E_INVALIDARG; // metafiles are not drawn here
        if (type == PICTYPE_UNINITIALIZED)
            type = PICTYPE_NONE;
    }
    try {
        com::Object<OlePicture>* picture = nullptr;
        if (const HRESULT hr = com::Object<OlePicture>::Make(&picture); FAILED(hr))
            return hr;
        picture->Init(type, handle, own != FALSE);
        // Holds a reference across QueryInterface, so the caller keeps only the reference it
        // returns.
        picture->AddRef();
        const HRESULT hr = picture->QueryInterface(iid, object);
        picture->Release();
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
