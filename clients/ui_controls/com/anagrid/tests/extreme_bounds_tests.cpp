// Every control of the module drawn, placed and sized by a container at the ends of the
// range of its coordinates: each value is refused or taken, never computed over.
#include "anagrid_fixture.h"
#include "com/tests/hostile_client.h"

#include "uilib/control/control_host.h"
#include "uilib/gdi/device.h"

#include <QImage>

#include <climits>
#include <string>
#include <tuple>

namespace
{

// Only the middle of each ProgID is listed; Host adds "QuarzelReports10.CommonControl." before it
// and ".1" after it, so index 0 becomes QuarzelReports10.CommonControl.QuarzelGridControl.1.
const char16_t* const kEveryControl[] = {
    u"QuarzelGridControl",    u"ValueGridControl", u"FieldRangeEditor",
    u"MultiFieldRangeEditor", u"ItemEdit",         u"LinkEditor",
};
// RECTL is left, top, right, bottom: the first row's width, INT_MAX minus INT_MIN, does not fit in
// 32 bits, the fourth lies at the far corner, and the last has right and bottom before left and
// top.
const RECTL kExtremeBounds[] = {
    {INT_MIN, 0, INT_MAX, 10},
    {0, INT_MIN, 10, INT_MAX},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX},
    {0, 0, 1000000, 1000000},
    {10, 10, -10, -10},
};

// One control and one rectangle a case: the first value computed over ends the program.
class ExtremeBounds : public AnagridFixture, public ::testing::WithParamInterface<std::tuple<int, int>>
{
  protected:
    // The parameter is a pair of indices, one control and one rectangle; Combine yields all 6 × 6
    // = 36 pairs for each of the three tests.
    const char16_t* Name() const { return kEveryControl[std::get<0>(GetParam())]; }
    const RECTL& Bounds() const { return kExtremeBounds[std::get<1>(GetParam())]; }
    // A fatal assertion in this void helper returns only from Host; each test then asserts the
    // interface it asks the host for before using it.
    void Host(uilib::ControlHost& host)
    {
        host.resize(120, 80);
        host.show();
        ASSERT_EQ(host.CreateControl(u"QuarzelReports10.CommonControl." + std::u16string(Name()) + u".1"),
                  S_OK);
    }
};

TEST_P(ExtremeBounds, TheControlDrawsAtTheEndsOfTheRangeOrRefuses)
{
    const hostile::Watchdog watchdog;
    uilib::ControlHost host;
    Host(host);
    CComPtr<IViewObject> view = host.Control<IViewObject>();
    ASSERT_TRUE(view);
    // A 64 × 32 white bitmap in a memory DC gives Draw a real surface, far smaller than the bounds
    // it is told to fill.
    QImage white(QSize(64, 32), QImage::Format_RGB32);
    white.fill(Qt::white);
    const uilib::HBITMAP bitmap = uilib::CreateBitmapFromImage(white);
    const HDC dc = uilib::CreateCompatibleDC(0);
    const uilib::HGDIOBJ old = uilib::SelectObject(dc, bitmap);
    // lindex -1 asks for the whole content; no target device, window bounds or continue callback
    // is given.
    const HRESULT hr =
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &Bounds(), nullptr, nullptr, 0);
    EXPECT_TRUE(SUCCEEDED(hr) || hr == E_INVALIDARG) << std::hex << hr;
    // The old object is selected back before the DC and bitmap are deleted, so the bitmap is not
    // deleted while selected.
    uilib::SelectObject(dc, old);
    uilib::DeleteDC(dc);
    uilib::DeleteObject(bitmap);
}

TEST_P(ExtremeBounds, TheControlPlacedAtTheEndsOfTheRangeRefusesOrTakesThePlace)
{
    const hostile::Watchdog watchdog;
    uilib::ControlHost host;
    Host(host);
    CComPtr<IOleInPlaceObject> inPlace = host.Control<IOleInPlaceObject>();
    ASSERT_TRUE(inPlace);
    // The same extreme rectangle serves as both position and clip.
    const HRESULT hr = inPlace->SetObjectRects(&Bounds(), &Bounds());
    EXPECT_TRUE(hr == S_OK || hr == OLE_E_INVALIDRECT) << std::hex << hr;
    CComPtr<IOleObject> object = host.Control<IOleObject>();
    // INT_MAX in both directions, a separate extreme from the parameterised rectangle.
    SIZEL huge{INT_MAX, INT_MAX};
    const HRESULT sized = object->SetExtent(DVASPECT_CONTENT, &huge);
    EXPECT_TRUE(sized == S_OK || sized == E_INVALIDARG) << std::hex << sized;
    host.resize(121, 81);
}

TEST_P(ExtremeBounds, TheControlActivatedAtTheEndsOfTheRangeRefusesOrTakesThePlace)
{
    const hostile::Watchdog watchdog;
    uilib::ControlHost host;
    Host(host);
    CComPtr<IOleInPlaceObject> inPlace = host.Control<IOleInPlaceObject>();
    CComPtr<IOleObject> object = host.Control<IOleObject>();
    ASSERT_TRUE(inPlace && object);
    // Deactivating first makes DoVerb activate in place anew with the extreme rectangle.
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    const HRESULT hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, 0, &Bounds());
    EXPECT_TRUE(SUCCEEDED(hr) || hr == OLE_E_INVALIDRECT) << std::hex << hr;
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ExtremeBounds,
                         ::testing::Combine(::testing::Range(0, int(std::size(kEveryControl))),
                                            ::testing::Range(0, int(std::size(kExtremeBounds)))));

} // namespace
