/*
 * Exercises OLE font objects made by OleCreateFontIndirect, and the CSAOleFont holder built on
 * them. Each property is read and written both early-bound through IFont and late-bound through
 * IDispatch names and ids, the way a script would. The tests also check the GDI HFONT the font
 * derives from its properties, how handles lent with AddRefHfont outlive later changes, cloning
 * and equality, and which descriptions are refused. MakeFont, GetProperty and PutProperty set up
 * the font and drive IDispatch for the tests.
 */
#include "com/tests/counted_client.h"
#include "ruzo_zedu/lib/error_layer.h"
#include "uilib/gdi/device.h"
#include "uilib/ole_font.h"
#include "uilib/sa_ole_font.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace uilib;

namespace
{

// Size is a CY currency value, fixed point scaled by 10000, so 9.75 points becomes 97500.
// EXPECT_EQ is used rather than ASSERT_EQ because gtest's ASSERT macros only work in functions
// returning void.
CComPtr<IFont> MakeFont(const char16_t* name, double points, SHORT weight = FW_NORMAL)
{
    FONTDESC description{sizeof(FONTDESC),
                         const_cast<LPOLESTR>(name),
                         CY{LONGLONG(points * 10000)},
                         weight,
                         DEFAULT_CHARSET,
                         FALSE,
                         FALSE,
                         FALSE};
    CComPtr<IFont> font;
    EXPECT_EQ(OleCreateFontIndirect(&description, IFont::iid, font.out()), S_OK);
    return font;
}

// Late-bound property access as a script client does it.
HRESULT GetProperty(IDispatch* object, const char16_t* name, CComVariant& value)
{
    // The name is resolved to a DISPID first, and a failed lookup is returned before Invoke is
    // tried. value is emptied before Invoke because callers pass the same variant to several calls
    // in a row.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    if (const HRESULT hr = object->GetIDsOfNames(IID{}, names, 1, 0, &id); FAILED(hr))
        return hr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    value.Clear();
    return object->Invoke(id, IID{}, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
}

HRESULT PutProperty(IDispatch* object, DISPID id, CComVariant value)
{
    // Automation requires a property put to carry one argument named DISPID_PROPERTYPUT, so the
    // DISPPARAMS holds one argument and one named id.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &put, 1, 1};
    return object->Invoke(id, IID{}, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

} // namespace

TEST(uilibOleFont, PropertiesThroughIDispatch)
{
    CComPtr<IFont> font = MakeFont(u"DejaVu Sans", 9.75);
    CComPtr<IFontDisp> disp;
    ASSERT_EQ(font.QueryInterface(disp), S_OK);

    struct Name {
        const char16_t* name;
        DISPID id;
    } ids[] = {{u"Name", DISPID_FONT_NAME},       {u"size", DISPID_FONT_SIZE},
               {u"Bold", DISPID_FONT_BOLD},       {u"Italic", DISPID_FONT_ITALIC},
               {u"Underline", DISPID_FONT_UNDER}, {u"Strikethrough", DISPID_FONT_STRIKE},
               {u"Weight", DISPID_FONT_WEIGHT},   {u"Charset", DISPID_FONT_CHARSET}};
    for (const Name& n : ids) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(n.name)};
        DISPID id = -99;
        EXPECT_EQ(disp->GetIDsOfNames(IID{}, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, n.id);
    }

    CComVariant value;
    ASSERT_EQ(GetProperty(disp, u"Name", value), S_OK);
    EXPECT_EQ(std::u16string_view(value.bstrVal), u"DejaVu Sans");
    ASSERT_EQ(GetProperty(disp, u"Size", value), S_OK);
    EXPECT_EQ(value.vt, VT_CY);
    // 9.75 points times 10000 gives 97500.
    EXPECT_EQ(value.cyVal.int64, 97500);
    ASSERT_EQ(GetProperty(disp, u"Bold", value), S_OK);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_FALSE);

    // Bold by late binding is the weight by early binding, and back.
    EXPECT_EQ(PutProperty(disp, DISPID_FONT_BOLD, CComVariant(true)), S_OK);
    SHORT weight = 0;
    font->get_Weight(&weight);
    // FW_BOLD is weight 700.
    EXPECT_EQ(weight, FW_BOLD);
    ASSERT_EQ(GetProperty(disp, u"Bold", value), S_OK);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(PutProperty(disp, DISPID_FONT_SIZE, CComVariant(12.0)), S_OK); // coerced to currency
    CY size{};
    font->get_Size(&size);
    // 12.0 points times 10000 gives 120000.
    EXPECT_EQ(size.int64, 120000);
    EXPECT_EQ(PutProperty(disp, DISPID_FONT_ITALIC, CComVariant(true)), S_OK);
    BOOL italic = FALSE;
    font->get_Italic(&italic);
    EXPECT_TRUE(italic);

    // Wrong values are refused and change nothing.
    EXPECT_EQ(PutProperty(disp, DISPID_FONT_WEIGHT, CComVariant(LONG(40000))), DISP_E_OVERFLOW);
    EXPECT_EQ(PutProperty(disp, DISPID_FONT_WEIGHT, CComVariant(LONG(-1))), E_INVALIDARG);
    EXPECT_EQ(PutProperty(disp, DISPID_FONT_SIZE, CComVariant(-1.0)), E_INVALIDARG);
    // DISPID 1 is not one of the font's properties.
    EXPECT_EQ(PutProperty(disp, 1, CComVariant(true)), DISP_E_MEMBERNOTFOUND);
    font->get_Weight(&weight);
    EXPECT_EQ(weight, FW_BOLD);
}

// While the properties stay the same, get_hFont hands back the same cached handle. lfHeight is
// negative, meaning a character height in pixels: 12 points at 96 dpi gives -16. Changing a
// property builds a new handle. A handle lent with AddRefHfont survives until ReleaseHfont; a
// second release of it is refused. A handle that was never lent is gone after the next change.
TEST(uilibOleFont, HandleFollowsThePropertiesAndLentHandlesStay)
{
    CComPtr<IFont> font = MakeFont(u"DejaVu Sans", 12, FW_BOLD);
    HFONT first = 0;
    ASSERT_EQ(font->get_hFont(&first), S_OK);
    HFONT again = 0;
    font->get_hFont(&again);
    EXPECT_EQ(again, first);

    LOGFONTW log{};
    ASSERT_EQ(GetObjectW(first, sizeof log, &log), int(sizeof log));
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(log.lfHeight, -MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_EQ(std::u16string(log.lfFaceName), u"DejaVu Sans");

    // A borrowed handle outlives a change of the font; an unborrowed one does not.
    EXPECT_EQ(font->AddRefHfont(first), S_OK);
    font->put_Italic(TRUE);
    HFONT second = 0;
    font->get_hFont(&second);
    EXPECT_NE(second, first);
    EXPECT_EQ(GetObjectW(first, sizeof log, &log), int(sizeof log));
    EXPECT_EQ(font->ReleaseHfont(first), S_OK);
    EXPECT_EQ(GetObjectW(first, sizeof log, &log), 0);
    EXPECT_EQ(font->ReleaseHfont(first), E_INVALIDARG);
    font->put_Underline(TRUE);
    EXPECT_EQ(GetObjectW(second, sizeof log, &log), 0);

    // With a ratio, points go through HIMETRIC: 12 pt = 423 HIMETRIC, at 1:10 that is 42.
    EXPECT_EQ(font->SetRatio(0, 1), E_FAIL);
    EXPECT_EQ(font->SetRatio(1, 10), S_OK);
    HFONT scaled = 0;
    font->get_hFont(&scaled);
    GetObjectW(scaled, sizeof log, &log);
    EXPECT_EQ(log.lfHeight, -42);
}

// Clone gives a distinct object that compares equal. One changed property makes IsEqual answer
// S_FALSE, and comparing with null gives E_POINTER. The metrics check allows one pixel of rounding
// between ascent plus descent and the height.
TEST(uilibOleFont, CloneIsEqualUntilChanged)
{
    CComPtr<IFont> font = MakeFont(u"DejaVu Sans", 10);
    CComPtr<IFont> copy;
    ASSERT_EQ(font->Clone(&copy), S_OK);
    EXPECT_NE(copy.get(), font.get());
    EXPECT_EQ(font->IsEqual(copy), S_OK);
    copy->put_Strikethrough(TRUE);
    EXPECT_EQ(font->IsEqual(copy), S_FALSE);
    EXPECT_EQ(font->IsEqual(nullptr), E_POINTER);

    TEXTMETRICW metrics{};
    ASSERT_EQ(font->QueryTextMetrics(&metrics), S_OK);
    EXPECT_GT(metrics.tmHeight, 0);
    EXPECT_EQ(metrics.tmAscent + metrics.tmDescent <= metrics.tmHeight + 1, true);
}

// A null description gives E_POINTER. A wrong cbSizeofstruct gives E_INVALIDARG and leaves the out
// pointer null. Asking for an interface the font lacks gives E_NOINTERFACE.
TEST(uilibOleFont, CreationRefusesBadDescriptions)
{
    FONTDESC description{
        sizeof(FONTDESC), const_cast<LPOLESTR>(u"DejaVu Sans"), CY{100000}, FW_NORMAL, 0, 0, 0, 0};
    CComPtr<IFont> font;
    EXPECT_EQ(OleCreateFontIndirect(nullptr, IFont::iid, font.out()), E_POINTER);
    FONTDESC wrongSize = description;
    wrongSize.cbSizeofstruct = 12;
    EXPECT_EQ(OleCreateFontIndirect(&wrongSize, IFont::iid, font.out()), E_INVALIDARG);
    EXPECT_FALSE(font);
    EXPECT_EQ(OleCreateFontIndirect(&description, IClassFactory::iid, font.out()), E_NOINTERFACE);
}

// The default family is expected to match Qt's application font. The size is expected in whole
// points, derived from the stock DEFAULT_GUI_FONT height. For example, an lfHeight of -16 at 96
// dpi gives 16*72/96 = 12 points, or 120000 in CY.
TEST(uilibSAOleFont, DefaultFontIsTheSystemGuiFont)
{
    CSAOleFont holder;
    holder.CreateDefault();
    ASSERT_TRUE(holder.Font());
    ASSERT_NE(holder.Handle(), 0u);
    CComBSTR name;
    holder.Font()->get_Name(&name);
    EXPECT_EQ(QString::fromUtf16(name.get()), QApplication::font().family());
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    const HDC screen = GetDC(nullptr);
    const int points = -MulDiv(stock.lfHeight, 72, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    CY size{};
    holder.Font()->get_Size(&size);
    EXPECT_EQ(size.int64, LONGLONG(points) * 10000);

    // The holder's handle stays valid while the font changes under it.
    const HFONT handle = holder.Handle();
    holder.Font()->put_Bold(TRUE);
    LOGFONTW log{};
    EXPECT_EQ(GetObjectW(handle, sizeof log, &log), int(sizeof log));
    holder.Release();
    EXPECT_EQ(GetObjectW(handle, sizeof log, &log), 0);
    EXPECT_FALSE(holder.Font());
    EXPECT_EQ(holder.Handle(), 0u);
}

// Attaching a font fills the holder with it and a handle. Attaching an object with no IFont, or
// nullptr, empties the holder. A failing CreateIndirect throws _com_error with the HRESULT and
// leaves the holder empty, even though it held a font just before.
TEST(uilibSAOleFont, AttachAndFailuresLeaveTheHolderEmptyOrFilled)
{
    CComPtr<IFont> font = MakeFont(u"DejaVu Sans", 8);
    CSAOleFont holder;
    holder.Attach(font);
    EXPECT_EQ(holder.Font(), font.get());
    EXPECT_NE(holder.Handle(), 0u);

    // An object without a font empties the holder.
    comtest::CountedClient<IUnknown> notAFont;
    holder.Attach(&notAFont);
    EXPECT_FALSE(holder.Font());
    EXPECT_EQ(holder.Handle(), 0u);
    holder.Attach(nullptr);
    EXPECT_FALSE(holder.Font());

    FONTDESC bad{0, nullptr, CY{0}, 0, 0, 0, 0, 0};
    holder.Attach(font);
    try {
        holder.CreateIndirect(bad);
        FAIL() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_INVALIDARG);
    }
    EXPECT_FALSE(holder.Font());
    EXPECT_EQ(holder.Handle(), 0u);
}
