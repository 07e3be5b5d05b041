// Rows of Vaultpick's objects that are no windows: the repository page, which keeps a client's
// logon session and the dialog's listeners, and the repository transfer utility, which keeps a
// session.
#include "module_rows.h"

#include "download_util_interfaces.h"
#include "enterprise/logon_interfaces.h"

#include "enterprise_page_interfaces.h"
#include "repository/repository_interfaces.h"
#include "user_page_interfaces.h"

#include "uilib/ole_picture.h"

#include "com/picture.h"
#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

namespace modulerows
{
namespace
{

// A listener that only logs each notification in the script and answers S_OK.
class ListenerClient : public clienttable::Client<ISVaultpickUserPageListener>
{
  public:
    using Client::Client;
    HRESULT OnSelectionChanged(ISVaultpickUserPageInfo*, VARIANT_BOOL) override
    {
        script_.Inside("OnSelectionChanged");
        return S_OK;
    }
    HRESULT OnDoubleClicked(ISVaultpickUserPageInfo*) override
    {
        script_.Inside("OnDoubleClicked");
        return S_OK;
    }
};

// A session of a client's own: the page only keeps it until it is asked for the store.
class SessionClient : public clienttable::DispatchClient<IEnterpriseSession, IDispatch>
{
  public:
    using DispatchClient::DispatchClient;
    // Every session member is refused through Refused, which logs the member's name.
    HRESULT GetService(BSTR, BSTR, IUnknown** object) override { return Refused("GetService", object); }
    HRESULT GetLocale(LONG* locale) override { return Refused("GetLocale", locale); }
    HRESULT GetPluginCatalog(IPluginCatalog** catalog) override
    {
        return Refused("GetPluginCatalog", catalog);
    }
    HRESULT GetVersion(LONG* version) override { return Refused("GetVersion", version); }

  private:
    // Logs `what`, zeroes the out value when one is given (T{}: null for a pointer, 0 for a LONG)
    // and returns E_NOTIMPL. The defaults allow a call with a name only.
    template <class T = int> HRESULT Refused(const char* what, T* out = nullptr)
    {
        script_.Inside(what);
        if (out)
            *out = T{};
        return E_NOTIMPL;
    }
};

ISVaultpickUserPageListener* Listener(Clients& clients)
{
    // Each call makes a new client, so two calls give two distinct listeners.
    return clients.Make<ListenerClient>("page listener");
}

IEnterpriseSession* Session(Clients& clients)
{
    // Each call makes a new session client.
    return clients.Make<SessionClient>("logon session");
}

ISEnterprisePageInfo* AsPage(IUnknown* object)
{
    return As<ISEnterprisePageInfo>(object);
}

CComPtr<ISVaultpickUserPageInfo> UserPage(IUnknown* object)
{
    CComPtr<ISVaultpickUserPageInfo> page;
    // A failed query is recorded as a test failure.
    EXPECT_EQ(object->QueryInterface(ISVaultpickUserPageInfo::iid, page.out()), S_OK);
    return page;
}

// A page with a session and two listeners of the case.
CComPtr<IUnknown> Page(Clients& clients)
{
    CComPtr<ISEnterprisePageInfo> page = Made<ISEnterprisePageInfo>(CLSID_EnterprisePageInfo);
    // If the page can't be made, nothing is set up and null is returned.
    if (!page)
        return nullptr;
    EXPECT_EQ(page->put_EnterpriseSession(Session(clients)), S_OK);
    // Each pass adds a separate new listener, so the page holds two listeners of the case.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(UserPage(page)->AddListener(Listener(clients)), S_OK);
    return CComPtr<IUnknown>(page.get());
}

// Another session, a listener more and the first one less.
void ReshapePage(IUnknown* object, Clients& clients)
{
    // The results of these reshaping calls are not checked.
    AsPage(object)->put_EnterpriseSession(Session(clients));
    const CComPtr<ISVaultpickUserPageInfo> page = UserPage(object);
    page->AddListener(Listener(clients));
    page->RemoveListener(Listener(clients));
}

// The page answers a session of the case, or none after one was taken away.
void SessionIsWhole(IUnknown* object, Clients&, Act)
{
    CComPtr<IUnknown> session;
    // Checks only that the page answers S_OK. What the session is gets no check.
    EXPECT_EQ(AsPage(object)->get_EnterpriseSession(&session), S_OK);
}

// The repository transfer utility's class, as its registration names it.
constexpr CLSID CLSID_EnterpriseDownloadUtil = com::Guid("{D446BE98-9D92-48CB-877D-E11CE52B2AC7}");

ISEnterpriseDownloadUtil* AsUtility(IUnknown* object)
{
    return As<ISEnterpriseDownloadUtil>(object);
}

CComPtr<IUnknown> Utility(Clients& clients)
{
    // Made from the class id above. The session is put only when the utility was made, and a null
    // utility is passed back as it is.
    CComPtr<ISEnterpriseDownloadUtil> utility = Made<ISEnterpriseDownloadUtil>(CLSID_EnterpriseDownloadUtil);
    if (utility)
        EXPECT_EQ(utility->put_EnterpriseSession(Session(clients)), S_OK);
    return CComPtr<IUnknown>(utility.get());
}

void ReshapeUtility(IUnknown* object, Clients& clients)
{
    // Replaces the utility's session. The result is not checked.
    AsUtility(object)->put_EnterpriseSession(Session(clients));
}

void UtilityIsWhole(IUnknown* object, Clients&, Act)
{
    CComPtr<IUnknown> session;
    EXPECT_EQ(AsUtility(object)->get_EnterpriseSession(&session), S_OK);
}

// A client's object that answers as a picture with an empty picture of the runtime's.
class PictureClient : public clienttable::ObjectClient
{
  public:
    explicit PictureClient(clienttable::Script& script) : ObjectClient(script)
    {
        // OleCreatePictureIndirect requires cbSizeofstruct to be set. PICTYPE_NONE gives a picture
        // with no image, and TRUE lets the picture own its handle.
        PICTDESC empty{};
        empty.cbSizeofstruct = sizeof empty;
        empty.picType = PICTYPE_NONE;
        EXPECT_EQ(OleCreatePictureIndirect(&empty, IPicture::iid, TRUE, picture_.out()), S_OK);
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // Only IPicture is answered by the held runtime picture, and only that query is logged.
        // Every other interface goes to ObjectClient.
        if (iid != IPicture::iid)
            return ObjectClient::QueryInterface(iid, object);
        script_.Inside("QueryInterface");
        return picture_->QueryInterface(iid, object);
    }

  private:
    CComPtr<IPicture> picture_;
};

ISEnterpriseLogonDialog* AsDialog(IUnknown* object)
{
    return As<ISEnterpriseLogonDialog>(object);
}

IUnknown* Picture(Clients& clients)
{
    // Each call makes a new picture client.
    return clients.Make<PictureClient>("picture");
}

CComPtr<IUnknown> Dialog(Clients& clients)
{
    CComPtr<ISEnterpriseLogonDialog> dialog = Made<ISEnterpriseLogonDialog>(CLSID_EnterpriseLogonDialog);
    // The icon is put only when the dialog was made.
    if (dialog)
        EXPECT_EQ(dialog->put_Icon(Picture(clients)), S_OK);
    return CComPtr<IUnknown>(dialog.get());
}

void ReshapeDialog(IUnknown* object, Clients& clients)
{
    // Replaces the dialog's icon with a new picture client. The result is not checked.
    AsDialog(object)->put_Icon(Picture(clients));
}

} // namespace

std::vector<Row> VaultpickRows()
{
    // Each row names the class, the case, the maker, the act and the reshape. Page and utility
    // rows also give a check, while the dialog row has none.
    const char* const page = "CSEnterprisePageInfo";
    return {
        {"Vaultpick",
         {page, "put_EnterpriseSession", Page,
          [](IUnknown* o, Clients& c, Kept&) { return AsPage(o)->put_EnterpriseSession(Session(c)); },
          ReshapePage, SessionIsWhole}},
        {"Vaultpick",
         {page, "put_EnterpriseSession to none", Page,
          [](IUnknown* o, Clients&, Kept&) { return AsPage(o)->put_EnterpriseSession(nullptr); }, ReshapePage,
          SessionIsWhole}},
        {"Vaultpick",
         {page, "get_EnterpriseSession", Page,
          [](IUnknown* o, Clients&, Kept& kept) {
              // The returned session is handed to `kept` rather than released inside the act.
              IUnknown* session = nullptr;
              const HRESULT hr = AsPage(o)->get_EnterpriseSession(&session);
              kept.Take(session);
              return hr;
          },
          ReshapePage, SessionIsWhole}},
        {"Vaultpick",
         {page, "AddListener", Page,
          [](IUnknown* o, Clients& c, Kept&) { return UserPage(o)->AddListener(Listener(c)); }, ReshapePage,
          SessionIsWhole}},
        {"Vaultpick",
         {page, "RemoveListener", Page,
          [](IUnknown* o, Clients& c, Kept&) {
              // The listener is added first, so the removal targets one the page holds. The add's
              // result is not checked.
              ISVaultpickUserPageListener* listener = Listener(c);
              const CComPtr<ISVaultpickUserPageInfo> user = UserPage(o);
              user->AddListener(listener);
              return user->RemoveListener(listener);
          },
          ReshapePage, SessionIsWhole}},
        {"Vaultpick",
         {page, "Dispose", Page, [](IUnknown* o, Clients&, Kept&) { return UserPage(o)->Dispose(); },
          ReshapePage, SessionIsWhole}},
        {"Vaultpick",
         {"CSEnterpriseDownloadUtil", "put_EnterpriseSession", Utility,
          [](IUnknown* o, Clients& c, Kept&) { return AsUtility(o)->put_EnterpriseSession(Session(c)); },
          ReshapeUtility, UtilityIsWhole}},
        {"Vaultpick",
         {"CSEnterpriseDownloadUtil", "get_EnterpriseSession", Utility,
          [](IUnknown* o, Clients&, Kept& kept) {
              // As for the page: the session the utility returns goes to `kept`.
              IUnknown* session = nullptr;
              const HRESULT hr = AsUtility(o)->get_EnterpriseSession(&session);
              kept.Take(session);
              return hr;
          },
          ReshapeUtility, UtilityIsWhole}},
        {"Vaultpick",
         {"CSEnterpriseLogonDialog", "put_Icon", Dialog,
          [](IUnknown* o, Clients& c, Kept&) { return AsDialog(o)->put_Icon(Picture(c)); }, ReshapeDialog}},
    };
}

} // namespace modulerows
