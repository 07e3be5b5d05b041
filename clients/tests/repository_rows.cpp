// Rows of the repository server's objects: a list of new objects given a client's plug-in,
// on a repository the repository tool makes for the case.
#include "module_rows.h"

#include "repository/repository_interfaces.h"
#include "tests/server/repository_test_support.h"

#include "com/ptr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace modulerows
{
namespace
{

// A plug-in of a client's own that names a kind the repository knows.
class PluginClient : public clienttable::DispatchClient<IPluginInfo, IDispatch>
{
  public:
    using DispatchClient::DispatchClient;
    HRESULT get_ProgId(BSTR* progId) override
    {
        script_.Inside("get_ProgId");
        *progId = SysAllocString(u"QuarzelEnterprise.Report");
        return S_OK;
    }
};

IDispatch* Plugin(Clients& clients)
{
    return clients.Make<PluginClient>("plug-in");
}

IInfoObjectList* AsList(IUnknown* object)
{
    return As<IInfoObjectList>(object);
}

// A list of new objects of a session on a fresh repository (in the test's registry folder).
CComPtr<IUnknown> NewObjects(Clients&)
{
    const std::filesystem::path repository =
        std::filesystem::path(std::getenv("TESMOCAD_REGISTRY_DIR")) / "repository";
    if (!std::filesystem::exists(repository)) {
        EXPECT_EQ(repotest::repotool("init " + repository.string() + " --name Rows"), 0);
        EXPECT_EQ(repotest::repotool("user Rows alice", "s3cret\n"), 0);
    }
    CComPtr<ISessionManager> manager = Made<ISessionManager>(CLSID_SessionManager);
    CComPtr<IEnterpriseSession> session;
    CComPtr<IUnknown> service;
    CComPtr<IInfoStore> store;
    CComPtr<IInfoObjectList> list;
    if (!manager ||
        manager->Logon(CComBSTR(u"alice"), CComBSTR(u"s3cret"), CComBSTR(u"Rows"), CComBSTR(u""), &session) !=
            S_OK ||
        session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service) != S_OK ||
        service.QueryInterface(store) != S_OK || store->NewInfoObjects(&list) != S_OK) {
        ADD_FAILURE() << "no list of new objects";
        return nullptr;
    }
    return CComPtr<IUnknown>(list.get());
}

void AddAnother(IUnknown* object, Clients& clients)
{
    CComPtr<IInfoObject> made;
    AsList(object)->Add(Plugin(clients), &made);
}

} // namespace

std::vector<Row> RepositoryRows()
{
    return {
        {"Repository",
         {"repository::CInfoObjectList", "Add", NewObjects,
          [](IUnknown* o, Clients& c, Kept& kept) {
              IInfoObject* made = nullptr;
              const HRESULT hr = AsList(o)->Add(Plugin(c), &made);
              kept.Take(made);
              return hr;
          },
          AddAnother,
          [](IUnknown* o, Clients&, Act) {
              LONG count = 0;
              EXPECT_EQ(AsList(o)->get_Count(&count), S_OK);
              EXPECT_GE(count, 1);
          }}},
    };
}

} // namespace modulerows
