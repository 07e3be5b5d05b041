// The OLE picture contract: IPicture (the image's handle, kind and size, and drawing it on
// a device context) and IPictureDisp (the same by late binding), with the description a
// picture is made from. The picture object itself is made by OleCreatePictureIndirect of
// the window layer, which owns the icon and bitmap handles.
#pragma once

#include "com/ole.h"

using OLE_HANDLE = UINT;
using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

// Kinds of picture (PICTDESC::picType, IPicture::get_Type).
constexpr SHORT PICTYPE_UNINITIALIZED = -1;
constexpr SHORT PICTYPE_NONE = 0;
constexpr SHORT PICTYPE_BITMAP = 1;
constexpr SHORT PICTYPE_METAFILE = 2;
constexpr SHORT PICTYPE_ICON = 3;
constexpr SHORT PICTYPE_ENHMETAFILE = 4;

// Which image a new picture holds: a bitmap or an icon handle of the device layer.
struct PICTDESC {
    UINT cbSizeofstruct;
    UINT picType;
    union {
        struct {
            UINT hbitmap;
            UINT hpal;
        } bmp;
        struct {
            UINT hicon;
        } icon;
    };
};

struct IPicture : IUnknown {
    static constexpr IID iid = com::Guid("7BF80980-BF32-101A-8BBB-00AA00300CAB");
    // The picture's handle, owned by the picture when it was made with fOwn.
    virtual HRESULT get_Handle(OLE_HANDLE* handle) = 0;
    virtual HRESULT get_hPal(OLE_HANDLE* palette) = 0;
    virtual HRESULT get_Type(SHORT* type) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
    // The source rectangle (HIMETRIC, y going up from ySrc) scaled into the destination
    // rectangle (the context's logical units); `bounds` is for metafiles and not used.
    virtual HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                           OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                           const RECTL* bounds) = 0;
    virtual HRESULT set_hPal(OLE_HANDLE palette) = 0;
    virtual HRESULT get_CurDC(HDC* dc) = 0;
    virtual HRESULT SelectPicture(HDC dcIn, HDC* dcOut, OLE_HANDLE* bitmapOut) = 0;
    virtual HRESULT get_KeepOriginalFormat(BOOL* keep) = 0;
    virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
    virtual HRESULT PictureChanged() = 0;
    virtual HRESULT SaveAsFile(IUnknown* stream, BOOL saveMemCopy, LONG* size) = 0;
    virtual HRESULT get_Attributes(DWORD* attributes) = 0;
};

struct IPictureDisp : IDispatch {
    static constexpr IID iid = com::Guid("7BF80981-BF32-101A-8BBB-00AA00300CAB");
};

// Member ids of IPictureDisp.
constexpr DISPID DISPID_PICT_HANDLE = 0;
constexpr DISPID DISPID_PICT_HPAL = 2;
constexpr DISPID DISPID_PICT_TYPE = 3;
constexpr DISPID DISPID_PICT_WIDTH = 4;
constexpr DISPID DISPID_PICT_HEIGHT = 5;
constexpr DISPID DISPID_PICT_RENDER = 6;

// Attributes: the picture can be drawn scaled; it has transparent parts.
constexpr DWORD PICTURE_SCALABLE = 0x1;
constexpr DWORD PICTURE_TRANSPARENT = 0x2;
