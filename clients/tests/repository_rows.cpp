// Rows of the repository server's objects, on a repository the repository tool makes for the
// case: a list of new objects given a client's plug-in, the store given a client's object as
// the list to commit, and an object, its files and a stored file given a client's object
// where a value is asked for.
#include "module_rows.h"

#include "repository/repository_interfaces.h"
#include "tests/server/repository_test_support.h"

#include "com/ptr.h"
#include "com/safearray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

} // namespace

CComPtr<IEnterpriseSession> RepositorySession()
{
    const std::filesystem::path repository =
        std::filesystem::path(std::getenv("TESMOCAD_REGISTRY_DIR")) / "repository";
    if (!std::filesystem::exists(repository)) {
        EXPECT_EQ(repotest::repotool("init " + repository.string() + " --name Rows"), 0);
        EXPECT_EQ(repotest::repotool("user Rows alice", "s3cret\n"), 0);
        const std::filesystem::path document = repository.parent_path() / "rows.txt";
        std::ofstream(document) << "a stored file";
        EXPECT_EQ(repotest::repotool("put Rows " + document.string() + " Reports/rows.txt"), 0);
    }
    CComPtr<ISessionManager> manager = Made<ISessionManager>(CLSID_SessionManager);
    CComPtr<IEnterpriseSession> session;
    if (!manager || manager->Logon(CComBSTR(u"alice"), CComBSTR(u"s3cret"), CComBSTR(u"Rows"), CComBSTR(u""),
                                   &session) != S_OK)
        ADD_FAILURE() << "no session";
    return session;
}

namespace
{

// The object store of a session on the repository.
CComPtr<IInfoStore> Store()
{
    CComPtr<IEnterpriseSession> session = RepositorySession();
    CComPtr<IUnknown> service;
    CComPtr<IInfoStore> store;
    if (!session || session->GetService(CComBSTR(u""), CComBSTR(u"InfoStore"), &service) != S_OK ||
        service.QueryInterface(store) != S_OK) {
        ADD_FAILURE() << "no object store";
        return nullptr;
    }
    return store;
}

// A list of new objects of the store.
CComPtr<IUnknown> NewObjects(Clients&)
{
    CComPtr<IInfoStore> store = Store();
    CComPtr<IInfoObjectList> list;
    if (!store || store->NewInfoObjects(&list) != S_OK) {
        ADD_FAILURE() << "no list of new objects";
        return nullptr;
    }
    return CComPtr<IUnknown>(list.get());
}

// A new object of a list of the store, made with a client's plug-in (the list's only use of
// it), and the store itself, for the object's own rows.
struct NewObject {
    CComPtr<IInfoStore> store;
    CComPtr<IInfoObjectList> list;
    CComPtr<IInfoObject> object;
};

NewObject MakeNewObject(Clients& clients)
{
    NewObject made{Store()};
    if (!made.store || made.store->NewInfoObjects(&made.list) != S_OK ||
        made.list->Add(Plugin(clients), &made.object) != S_OK)
        ADD_FAILURE() << "no new object";
    return made;
}

// A client's object where the member asks for a value.
VARIANT ClientObjectValue(Clients& clients)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = clients.Object();
    return value;
}

// The bytes of a small file.
CComVariant FileBytes()
{
    CComVariant bytes;
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    return bytes;
}

// The object's title changes: what a client changes beside the member.
void Retitle(IUnknown* object, Clients&)
{
    CComPtr<IInfoObject> info;
    if (SUCCEEDED(object->QueryInterface(IInfoObject::iid, reinterpret_cast<void**>(info.out()))))
        info->SetTitle(CComBSTR(u"Retitled"));
}

// The file the member works on is still the object's.
void StillStored(IUnknown* object, Clients&)
{
    As<IInfoObjectFile>(object)->Replace(FileBytes(), CComVariant());
}

void AddAnother(IUnknown* object, Clients& clients)
{
    CComPtr<IInfoObject> made;
    AsList(object)->Add(Plugin(clients), &made);
}

// The stored file of the document the tool put in.
CComPtr<IUnknown> StoredFile(Clients&)
{
    CComPtr<IInfoStore> store = Store();
    CComPtr<IInfoObjectList> found;
    CComPtr<IInfoObject> document;
    CComPtr<IInfoObjectFiles> files;
    CComPtr<IInfoObjectFile> file;
    if (!store ||
        store->Query(CComBSTR(u"SELECT * FROM CI_INFOOBJECTS WHERE SI_NAME = 'rows.txt'"), &found) != S_OK ||
        found->Item(CComVariant(LONG(1)), &document) != S_OK || document->GetFiles(&files) != S_OK ||
        files->Item(CComVariant(LONG(1)), &file) != S_OK) {
        ADD_FAILURE() << "no stored file";
        return nullptr;
    }
    return CComPtr<IUnknown>(file.get());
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
        {"Repository",
         {"repository::CInfoStore", "Commit a client's object",
          [](Clients&) { return CComPtr<IUnknown>(Store().get()); },
          [](IUnknown* o, Clients& c, Kept&) { return As<IInfoStore>(o)->Commit(c.Object()); },
          [](IUnknown*, Clients&) {}}},
        {"Repository",
         {"repository::CInfoObject", "SetProperty to a client's object",
          [](Clients& c) { return CComPtr<IUnknown>(MakeNewObject(c).object.get()); },
          [](IUnknown* o, Clients& c, Kept&) {
              return As<IInfoObject>(o)->SetProperty(CComBSTR(u"SI_SIZE"), ClientObjectValue(c));
          },
          Retitle}},
        {"Repository",
         {"repository::CInfoObject", "SetParent to a client's object",
          [](Clients& c) { return CComPtr<IUnknown>(MakeNewObject(c).object.get()); },
          [](IUnknown* o, Clients& c, Kept&) {
              return As<IInfoObject>(o)->SetParent(0, 0, ClientObjectValue(c));
          },
          Retitle}},
        {"Repository",
         {"repository::CInfoObjectFiles", "Add a client's object",
          [](Clients& c) {
              CComPtr<IInfoObjectFiles> files;
              if (CComPtr<IInfoObject> object = MakeNewObject(c).object)
                  object->GetFiles(&files);
              return CComPtr<IUnknown>(files.get());
          },
          [](IUnknown* o, Clients& c, Kept&) {
              return As<IInfoObjectFiles>(o)->Add(ClientObjectValue(c), 0, CComVariant());
          },
          [](IUnknown* o, Clients&) { As<IInfoObjectFiles>(o)->Add(FileBytes(), 0, CComVariant()); }}},
        {"Repository",
         {"repository::CInfoObjectFile", "CopyTo a client's object", StoredFile,
          [](IUnknown* o, Clients& c, Kept&) { return As<IInfoObjectFile>(o)->CopyTo(ClientObjectValue(c)); },
          StillStored}},
        {"Repository",
         {"repository::CInfoObjectFile", "Replace with a client's object", StoredFile,
          [](IUnknown* o, Clients& c, Kept&) {
              return As<IInfoObjectFile>(o)->Replace(ClientObjectValue(c), CComVariant());
          },
          StillStored}},
    };
}

} // namespace modulerows
