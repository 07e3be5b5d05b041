// Every control of the module activates in place through the same framework, each with its
// own window made and ended around it: a container's site that answers the activation by
// taking its place back, closing or deactivating the control leaves each one stopped or
// finished, never half active, and able to be hosted again.
#include "anagrid_fixture.h"
#include "com/tests/hostile_client.h"
#include "gridcontrol/tests/forwarding_site.h"

#include "uilib/control/control_host.h"
#include "uilib/control/window_handle.h"

#include <QApplication>

#include <memory>
#include <string>

namespace
{

const char16_t* const kControls[] = {
    u"QuarzelGridControl",    u"ValueGridControl", u"FieldRangeEditor",
    u"MultiFieldRangeEditor", u"ItemEdit",         u"LinkEditor",
};
const char* const kSiteCalls[] = {"CanInPlaceActivate", "GetWindow", "GetWindowContext", "OnInPlaceActivate",
                                  "OnUIActivate"};
enum SiteAction { TakeSiteBack, CloseControl, Deactivate };

using SiteActivation = AnagridFixture;

TEST_F(SiteActivation, EveryControlStopsOrFinishesWholeWhateverItsSiteDoesInItsAnswers)
{
    const hostile::Watchdog watchdog;
    for (const char16_t* name : kControls)
        for (const char* hookAt : kSiteCalls)
            for (const SiteAction action : {TakeSiteBack, CloseControl, Deactivate}) {
                SCOPED_TRACE(com::ToUtf8(name) + " " + hookAt + " " + std::to_string(action));
                uilib::ControlHost host;
                host.resize(300, 200);
                host.show();
                ASSERT_EQ(
                    host.CreateControl(u"QuarzelReports10.CommonControl." + std::u16string(name) + u".1"),
                    S_OK);
                CComPtr<IOleObject> object = host.Control<IOleObject>();
                CComPtr<IOleInPlaceObject> inPlace = host.Control<IOleInPlaceObject>();
                ASSERT_TRUE(object && inPlace);
                CComPtr<IOleClientSite> hostSite;
                ASSERT_EQ(object->GetClientSite(&hostSite), S_OK);
                ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);

                IOleObject* rawObject = object.get();
                IOleInPlaceObject* rawInPlace = inPlace.get();
                CComPtr<IOleClientSite> site(new sitetest::ForwardingSite(hostSite, hookAt, [=] {
                    if (action == TakeSiteBack)
                        rawObject->SetClientSite(nullptr);
                    else if (action == CloseControl)
                        rawObject->Close(OLECLOSE_NOSAVE);
                    else
                        rawInPlace->InPlaceDeactivate();
                }));
                ASSERT_EQ(object->SetClientSite(site), S_OK);
                const RECTL all{0, 0, 300, 200};
                const HRESULT activated =
                    object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, uilib::HandleOfWindow(&host), &all);
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Closing or deactivating a control not yet active changes nothing; else the
                // activation stops and leaves no window.
                const std::string call = hookAt;
                const bool stops =
                    action == TakeSiteBack || call == "OnInPlaceActivate" || call == "OnUIActivate";
                EXPECT_EQ(FAILED(activated), stops);
                HWND window = 0;
                EXPECT_EQ(inPlace->GetWindow(&window), stops ? E_FAIL : S_OK);

                ASSERT_EQ(object->SetClientSite(hostSite), S_OK);
                EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, hostSite, 0,
                                         uilib::HandleOfWindow(&host), &all),
                          S_OK);
                EXPECT_NE(host.ControlWindow(), nullptr);
                QApplication::processEvents();
            }
}

} // namespace
