// A container's site is a client's object too: while the control activates in place it asks
// the site whether it may, for its window and context, and tells it that it is active. A site
// that answers by taking its place back (SetClientSite(nullptr)), closing the control or
// deactivating it must leave the activation stopped or finished, never running on over a
// site or window that went.
#include "com/tests/hostile_client.h"
#include "forwarding_site.h"
#include "hosted_grid_fixture.h"

#include "com/ole.h"
#include "uilib/control/window_handle.h"

#include <functional>
#include <string>
#include <tuple>

namespace gridtest
{
namespace
{

enum SiteAction { TakeSiteBack, CloseControl, Deactivate };

class SiteActivation : public HostedGrid,
                       public ::testing::WithParamInterface<std::tuple<const char*, SiteAction>>
{
  public:
    void SetUp() override { HostedGrid::SetUp(); }
};

TEST_P(SiteActivation, SiteAnsweringWithItsOwnEndLeavesTheActivationWhole)
{
    const auto [hookAt, action] = GetParam();
    const hostile::Watchdog watchdog;
    CComPtr<IOleObject> object;
    ASSERT_EQ(control.QueryInterface(object), S_OK);
    CComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control.QueryInterface(inPlace), S_OK);
    CComPtr<IOleClientSite> hostSite;
    ASSERT_EQ(object->GetClientSite(&hostSite), S_OK);
    ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);

    IOleObject* rawObject = object.get();
    IOleInPlaceObject* rawInPlace = inPlace.get();
    CComPtr<IOleClientSite> site(new sitetest::ForwardingSite(hostSite, hookAt, [=, action = action] {
        switch (action) {
        case TakeSiteBack:
            rawObject->SetClientSite(nullptr);
            break;
        case CloseControl:
            rawObject->Close(OLECLOSE_NOSAVE);
            break;
        case Deactivate:
            rawInPlace->InPlaceDeactivate();
            break;
        }
    }));
    ASSERT_EQ(object->SetClientSite(site), S_OK);
    const RECTL all{0, 0, 200, 100};
    const HRESULT activated =
        object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, uilib::HandleOfWindow(host.get()), &all);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing or deactivating a control not yet active changes nothing, and the activation
    // goes on; else it stops, leaving no window (none without the site that asked for it).
    const bool windowMade =
        std::string(hookAt) == "OnInPlaceActivate" || std::string(hookAt) == "OnUIActivate";
    const bool stops = action == TakeSiteBack || windowMade;
    EXPECT_EQ(FAILED(activated), stops);
    HWND window = 0;
    EXPECT_EQ(inPlace->GetWindow(&window), stops ? E_FAIL : S_OK);

    // Whatever the activation ended as, the control still answers and hosts again.
    LONG rows = 0;
    EXPECT_EQ(control->get_Rows(&rows), S_OK);
    EXPECT_EQ(rows, 20);
    ASSERT_EQ(object->SetClientSite(hostSite), S_OK);
    EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, hostSite, 0,
                             uilib::HandleOfWindow(host.get()), &all),
              S_OK);
    QApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(EverySiteCall, SiteActivation,
                         ::testing::Combine(::testing::Values("CanInPlaceActivate", "GetWindow",
                                                              "GetWindowContext", "OnInPlaceActivate",
                                                              "OnUIActivate"),
                                            ::testing::Values(TakeSiteBack, CloseControl, Deactivate)));

} // namespace
} // namespace gridtest
