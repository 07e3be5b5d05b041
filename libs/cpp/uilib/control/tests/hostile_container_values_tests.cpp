// A container hands the control rectangles at the ends of the range: each is refused or
// taken, never computed over.
#include "control_fixture.h"

#include "com/tests/hostile_client.h"

#include "uilib/gdi/device.h"
#include "uilib/ole_font.h"

#include <climits>
#include <cmath>

namespace
{

using HostileValues = ControlFixture;

const RECTL kExtremeRects[] = {
    {INT_MIN, 0, INT_MAX, 10},
    {0, INT_MIN, 10, INT_MAX},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {-1, 0, INT_MAX, 10},
};

TEST_F(HostileValues, ObjectRectsAtTheEndsOfTheRangeAreRefusedOrTaken)
{
    hostile::Watchdog watchdog;
    for (const RECTL& rect : kExtremeRects) {
        SCOPED_TRACE(std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                     std::to_string(rect.right) + "," + std::to_string(rect.bottom));
        uilib::ControlHost host;
        host.resize(100, 50);
        host.show();
        ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
        CComPtr<IOleInPlaceObject> inPlace = host.Control<IOleInPlaceObject>();
        ASSERT_TRUE(inPlace);
        const HRESULT hr = inPlace->SetObjectRects(&rect, &rect);
        EXPECT_TRUE(hr == S_OK || hr == OLE_E_INVALIDRECT) << std::hex << hr;
    }
}

TEST_F(HostileValues, AnActivationAtAnExtremePositionIsRefusedOrTaken)
{
    hostile::Watchdog watchdog;
    for (const RECTL& rect : kExtremeRects) {
        SCOPED_TRACE(std::to_string(rect.left) + "," + std::to_string(rect.right));
        uilib::ControlHost host;
        host.resize(100, 50);
        host.show();
        ASSERT_EQ(host.CreateControl(kSwatchProgId), S_OK);
        CComPtr<IOleInPlaceObject> inPlace = host.Control<IOleInPlaceObject>();
        CComPtr<IOleObject> object = host.Control<IOleObject>();
        ASSERT_TRUE(inPlace && object);
        ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
        const HRESULT hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, 0, &rect);
        EXPECT_TRUE(SUCCEEDED(hr) || hr == OLE_E_INVALIDRECT) << std::hex << hr;
    }
}

} // namespace

namespace
{

// A client's font sized at the ends of the range gives a face or refuses the size; the size
// that lands exactly one past the largest height is the edge a rounding reaches.
TEST(HostileFontSize, AFontSizedAtTheEndsOfTheRangeGivesAFaceOrRefuses)
{
    hostile::Watchdog watchdog;
    const HDC screen = uilib::GetDC(nullptr);
    const int dpi = uilib::GetDeviceCaps(screen, uilib::LOGPIXELSY);
    uilib::ReleaseDC(nullptr, screen);
    ASSERT_GT(dpi, 0);
    // Points (in ten-thousandths) whose height in pixels is 2^31.
    const LONGLONG edge = LONGLONG(std::llround(2147483648.0 * 72.0 * 10000.0 / dpi));
    for (const LONGLONG size : {edge - 1, edge, edge + 1, LONGLONG(INT64_MAX)}) {
        SCOPED_TRACE(std::to_string(size));
        FONTDESC description{
            sizeof(FONTDESC), const_cast<LPOLESTR>(u"Serif"), CY{100000}, 400, 0, FALSE, FALSE, FALSE};
        CComPtr<IFont> font;
        ASSERT_EQ(OleCreateFontIndirect(&description, IFont::iid, font.out()), S_OK);
        if (FAILED(font->put_Size(CY{size})))
            continue;
        HFONT handle = 0;
        const HRESULT hr = font->get_hFont(&handle);
        EXPECT_TRUE(FAILED(hr) || handle) << std::hex << hr;
    }
}

} // namespace
