/*
 * Exercises OLE picture objects made from an icon with OleCreatePictureIndirect. Handle, type and
 * size are read early-bound through IPicture and late-bound through IPictureDisp, with sizes in
 * HIMETRIC (hundredths of a millimetre). The own flag decides whether releasing the picture
 * destroys the icon. Render is checked by drawing scaled into a memory DC, and bad descriptions
 * are checked for refusal. RedIcon and IconPicture build the inputs for each test.
 */
#include "com/ptr.h"
#include "com/variant.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_picture.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace uilib;

namespace
{

// The ARGB image is filled with opaque red. The caller owns the returned icon unless it passes it
// to an owning picture.
HICON RedIcon(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    return CreateIconFromImage(image);
}

// With own TRUE the picture takes over the icon and destroys it when the picture is released; with
// FALSE the caller must destroy it.
CComPtr<IPicture> IconPicture(HICON icon, BOOL own)
{
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(PICTDESC);
    description.picType = PICTYPE_ICON;
    description.icon.hicon = icon;
    CComPtr<IPicture> picture;
    EXPECT_EQ(
        OleCreatePictureIndirect(&description, IPicture::iid, own, reinterpret_cast<void**>(picture.out())),
        S_OK);
    return picture;
}

} // namespace

TEST(uilibPicture, AnIconPictureLendsItsHandleAndSize)
{
    const HICON icon = RedIcon(32, 16);
    CComPtr<IPicture> picture = IconPicture(icon, TRUE);
    ASSERT_TRUE(picture);
    OLE_HANDLE handle = 0;
    SHORT type = 0;
    LONG width = 0, height = 0;
    EXPECT_EQ(picture->get_Handle(&handle), S_OK);
    EXPECT_EQ(handle, icon);
    EXPECT_EQ(picture->get_Type(&type), S_OK);
    EXPECT_EQ(type, PICTYPE_ICON);
    // 32 pixels at 96 dots per inch are a third of an inch: 847 hundredths of a millimetre.
    EXPECT_EQ(picture->get_Width(&width), S_OK);
    EXPECT_EQ(width, 847);
    EXPECT_EQ(picture->get_Height(&height), S_OK);
    // 16 pixels at 96 dpi are 16/96 inch, about 4.233 mm, which is 423 hundredths.
    EXPECT_EQ(height, 423);
    EXPECT_EQ(picture->get_Handle(nullptr), E_POINTER);

    // The same by late binding.
    CComPtr<IPictureDisp> disp;
    ASSERT_EQ(picture->QueryInterface(IPictureDisp::iid, reinterpret_cast<void**>(disp.out())), S_OK);
    struct Case {
        const char16_t* name;
        DISPID id;
        LONG value;
    } cases[] = {{u"Handle", DISPID_PICT_HANDLE, LONG(icon)},
                 {u"Type", DISPID_PICT_TYPE, PICTYPE_ICON},
                 {u"Width", DISPID_PICT_WIDTH, 847}};
    for (const Case& c : cases) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        DISPID id = -1;
        ASSERT_EQ(disp->GetIDsOfNames(IID{}, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        CComVariant value;
        ASSERT_EQ(disp->Invoke(id, IID{}, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr), S_OK);
        // Converting to VT_I4 lets handle, type and width compare as LONG whatever variant type
        // Invoke returned.
        ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
        EXPECT_EQ(value.lVal, c.value) << c.id;
    }
}

// Both pictures are temporaries released at the end of their statements. The owned icon is
// expected to be destroyed by then; the lent one stays valid and the test destroys it itself.
TEST(uilibPicture, AnOwningPictureDestroysItsIconOthersLeaveIt)
{
    const HICON owned = RedIcon(2, 2);
    const HICON lent = RedIcon(2, 2);
    IconPicture(owned, TRUE);
    IconPicture(lent, FALSE);
    EXPECT_TRUE(IconImage(owned).isNull());
    EXPECT_FALSE(IconImage(lent).isNull());
    DestroyIcon(lent);
}

// The source starts at y = height and runs -height, which turns the HIMETRIC y axis upright so the
// whole icon is drawn. It lands at (2, 2) sized 4x4, covering pixels 2 to 5. So (1, 1) and (6, 6)
// are expected to stay black and (5, 5) to be red.
TEST(uilibPicture, RenderDrawsTheIconScaled)
{
    const HICON icon = RedIcon(2, 2);
    CComPtr<IPicture> picture = IconPicture(icon, TRUE);
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    LONG width = 0, height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
    EXPECT_EQ(picture->Render(dc, 2, 2, 4, 4, 0, height, width, -height, nullptr), S_OK);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(0, 0, 0));
    // The old bitmap is selected back first because GDI cannot delete a bitmap while a DC still
    // has it selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// object is preset to a non-null value to prove that a refused call clears it. Metafile
// descriptions are refused, and a null out pointer gives E_POINTER. With no description at all, an
// empty picture is made, and the type and handle presets of -5 and 7 prove both get overwritten.
TEST(uilibPicture, DescriptionsThatCannotBeMadeAreRefused)
{
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(PICTDESC) - 1;
    description.picType = PICTYPE_ICON;
    void* object = &description;
    EXPECT_EQ(OleCreatePictureIndirect(&description, IPicture::iid, FALSE, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);
    description.cbSizeofstruct = sizeof(PICTDESC);
    description.picType = PICTYPE_METAFILE;
    EXPECT_EQ(OleCreatePictureIndirect(&description, IPicture::iid, FALSE, &object), E_INVALIDARG);
    EXPECT_EQ(OleCreatePictureIndirect(&description, IPicture::iid, FALSE, nullptr), E_POINTER);

    // No description: an empty picture with no handle.
    CComPtr<IPicture> empty;
    ASSERT_EQ(OleCreatePictureIndirect(nullptr, IPicture::iid, FALSE, reinterpret_cast<void**>(empty.out())),
              S_OK);
    SHORT type = -5;
    OLE_HANDLE handle = 7;
    empty->get_Type(&type);
    empty->get_Handle(&handle);
    EXPECT_EQ(type, PICTYPE_NONE);
    EXPECT_EQ(handle, 0u);
}
