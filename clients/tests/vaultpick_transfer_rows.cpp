// Rows of Vaultpick's transfer utilities whose members write the address of what they made
// into the caller's value: the client's object that value held is let go there. The Web folder
// utility uploads to a WebDAV server the rows start; the repository utility uploads through a
// session on the repository of the repository rows.
#include "module_rows.h"

#include "download_util_interfaces.h"
#include "webdav/tests/dav_server.h"

#include "com/ptr.h"
#include "com/utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace modulerows
{
namespace
{

constexpr CLSID webTransferClass = com::Guid("{A6D46348-33C8-409F-A1C5-18FCCB93713E}");
constexpr CLSID repositoryTransferClass = com::Guid("{D446BE98-9D92-48CB-877D-E11CE52B2AC7}");

// The WebDAV server of the rows: started on the main thread when a row first needs it, and
// stopped with its folder once every test has run.
class TransferServer : public ::testing::Environment
{
  public:
    webdav_test::DavServer& Get()
    {
        if (!started_) {
            server_.Start("module-rows-webdav");
            started_ = true;
        }
        return *server_.operator->();
    }
    void TearDown() override
    {
        if (started_)
            server_.Stop();
        started_ = false;
    }

  private:
    webdav_test::SuiteServer server_;
    bool started_ = false;
};

TransferServer& transferServer =
    *static_cast<TransferServer*>(::testing::AddGlobalTestEnvironment(new TransferServer));

// A small file in the test's registry folder, to upload.
std::u16string LocalFile()
{
    const std::filesystem::path file = std::filesystem::path(std::getenv("TESMOCAD_REGISTRY_DIR")) / "up.rpt";
    if (!std::filesystem::exists(file))
        std::ofstream(file) << "report";
    return file.u16string();
}

// The caller's value before the call: a client's object, whose reference is the value's.
VARIANT ClientsValue(Clients& clients)
{
    clienttable::ObjectClient* object = clients.Object();
    ++object->refs;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    return value;
}

ISDownloadUtil* AsTransfer(IUnknown* object)
{
    return As<ISDownloadUtil>(object);
}

CComPtr<IUnknown> WebTransfer(Clients&)
{
    EXPECT_TRUE(transferServer.Get().Running()) << transferServer.Get().Failure();
    return CComPtr<IUnknown>(Made<ISDownloadUtil>(webTransferClass).get());
}

CComPtr<IUnknown> RepositoryTransfer(Clients&)
{
    CComPtr<ISEnterpriseDownloadUtil> utility = Made<ISEnterpriseDownloadUtil>(repositoryTransferClass);
    CComPtr<ISDownloadUtil> transfer;
    if (!utility || utility->put_EnterpriseSession(RepositorySession()) != S_OK ||
        utility.QueryInterface(transfer) != S_OK)
        ADD_FAILURE() << "no repository transfer";
    return CComPtr<IUnknown>(transfer.get());
}

// What the member made is named in the caller's value, which it took over.
HRESULT CreateInto(IUnknown* object, Clients& clients, Kept& kept, const VARIANT& folder)
{
    VARIANT made = ClientsValue(clients);
    const HRESULT hr = AsTransfer(object)->CreateAndUploadFile(
        CComBSTR(LocalFile()), folder, CComBSTR(u"rows"), CComBSTR(u".rpt"), VARIANT_TRUE, &made);
    EXPECT_TRUE(FAILED(hr) || made.vt == VT_BSTR);
    kept.Take(made);
    return hr;
}

} // namespace

std::vector<Row> VaultpickTransferRows()
{
    const auto nothingToReshape = [](IUnknown*, Clients&) {};
    return {
        {"Vaultpick",
         {"CSDAVUtil", "CreateAndUploadFile over a client's object", WebTransfer,
          [](IUnknown* o, Clients& c, Kept& kept) {
              const CComVariant folder{std::u16string_view(com::ToUtf16(transferServer.Get().Url("/rw/")))};
              return CreateInto(o, c, kept, folder);
          },
          nothingToReshape}},
        {"Vaultpick",
         {"CSEnterpriseDownloadUtil", "CreateAndUploadFile over a client's object", RepositoryTransfer,
          [](IUnknown* o, Clients& c, Kept& kept) { return CreateInto(o, c, kept, CComVariant(LONG(0))); },
          nothingToReshape}},
    };
}

} // namespace modulerows
