// The utility library's repository helpers given a client's session and store that answer
// success with no object: the helpers fail as with any other failure of the client's.
#include "repository/repository_interfaces.h"
#include "ruzo_zedu/lib/enterpriseutil.h"
#include "ruzo_zedu/lib/error_layer.h"

#include <gtest/gtest.h>

namespace
{

template <class I> class NoObjectClient : public I
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IUnknown::iid && iid != IDispatch::iid && iid != I::iid)
            return E_NOINTERFACE;
        *object = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

  private:
    ULONG refs_ = 1;
};

// Answers every query with success and no list.
class StoreWithoutLists final : public NoObjectClient<IInfoStore>
{
  public:
    HRESULT Query(BSTR, IInfoObjectList** list) override { return *list = nullptr, S_OK; }
    HRESULT Commit(IDispatch*) override { return E_NOTIMPL; }
    HRESULT NewInfoObjects(IInfoObjectList** list) override { return *list = nullptr, S_OK; }
};

// Hands over no store and no catalog, with success.
class SessionWithoutServices final : public NoObjectClient<IEnterpriseSession>
{
  public:
    HRESULT GetService(BSTR, BSTR, IUnknown** object) override { return *object = nullptr, S_OK; }
    HRESULT GetLocale(LONG*) override { return E_NOTIMPL; }
    HRESULT GetPluginCatalog(IPluginCatalog** catalog) override { return *catalog = nullptr, S_OK; }
    HRESULT GetVersion(LONG*) override { return E_NOTIMPL; }
};

// Whether `helper` ended as a failure the caller can catch (or answered "none"), rather than
// reaching through a null object.
template <class Helper> void EndsAsAFailure(Helper&& helper)
{
    try {
        helper();
    } catch (const _com_error&) {
    }
}

} // namespace

TEST(repositoryHelpersOnClients, AStoreQueryWithNoListIsAFailure)
{
    StoreWithoutLists store;
    CComPtr<IInfoObject> found;
    EndsAsAFailure([&] { EXPECT_FALSE(FindInfoObjectById(&store, 7, &found)); });
}

TEST(repositoryHelpersOnClients, ASessionWithNoStoreIsAFailure)
{
    SessionWithoutServices session;
    CComPtr<IInfoObject> found;
    EndsAsAFailure([&] { EXPECT_FALSE(FindInfoObjectByCuid(&session, u"vkcuid:///AbC.1", &found)); });
}

TEST(repositoryHelpersOnClients, ASessionWithNoPluginCatalogIsAFailure)
{
    SessionWithoutServices session;
    VARIANT kind;
    VariantInit(&kind);
    CComPtr<IDispatch> plugin;
    EndsAsAFailure([&] { EnsurePlugin(&session, kind, &plugin); });
}
