// The browser control given a logon session of a client's own: a session, store, list and
// objects that answer success with no pointer, drop the browser's last reference from inside
// their calls, set the thread's error while succeeding, or come back into the browser from
// their last Release.
#include "com/tests/registered_module.h"
#include "com/tests/registry_fixture.h"
#include "repository/repository_interfaces.h"

#include "com/error_info.h"
#include "com/runtime.h"
#include "com/tests/counted_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// What the client's objects do wrong.
struct Misdeeds {
    bool sessionAnswersNoPointer = false; // QueryInterface for the session: S_OK, null
    bool serviceIsNull = false;           // GetService: S_OK, null
    bool queryGivesNoList = false;        // Query: S_OK, null
    bool itemIsNull = false;              // Item: S_OK, null
    std::function<void()> insideGetService;
    std::function<void()> onObjectsLastRelease; // the first listed object's last Release
};

template <class I> class Fake : public comtest::FreeingClient<I>
{
  public:
    explicit Fake(const Misdeeds& misdeeds) : misdeeds_(misdeeds) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && answersNoPointer() && Find(iid)) {
            *object = nullptr;
            return S_OK;
        }
        return comtest::FreeingClient<I>::QueryInterface(iid, object);
    }
    // The hook runs once the object is gone, as a client's code after its own delete would.
    ULONG Release() override
    {
        std::function<void()> hook = onLastRelease;
        const ULONG left = comtest::FreeingClient<I>::Release();
        if (left == 0 && hook)
            hook();
        return left;
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    std::function<void()> onLastRelease;

  protected:
    void* Find(REFIID iid) override { return com::FindIn<Fake, I, com::Via<IDispatch, I>>(this, iid); }
    virtual bool answersNoPointer() const { return false; }
    const Misdeeds& misdeeds_;
};

// An object of the repository: the root folder (id 0) or a document under it.
class FakeObject final : public Fake<IInfoObject>
{
  public:
    FakeObject(const Misdeeds& misdeeds, LONG id, std::u16string kind, std::u16string title)
        : Fake(misdeeds), id_(id), kind_(std::move(kind)), title_(std::move(title))
    {
    }
    HRESULT GetProperty(BSTR, VARIANT* value) override
    {
        VariantInit(value);
        return S_OK;
    }
    HRESULT SetProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetId(LONG* id) override { return *id = id_, S_OK; }
    HRESULT GetParentId(LONG* id) override { return *id = 0, S_OK; }
    HRESULT GetTitle(BSTR* title) override { return *title = SysAllocString(title_.c_str()), S_OK; }
    HRESULT SetTitle(BSTR) override { return E_NOTIMPL; }
    HRESULT GetCuid(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetProgId(BSTR* kind) override { return *kind = SysAllocString(kind_.c_str()), S_OK; }
    HRESULT GetPluginObject(LONG, IDispatch**) override { return E_NOTIMPL; }
    HRESULT GetOwnerList(IInfoObjectList**) override { return E_NOTIMPL; }
    HRESULT SetParent(LONG, LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetFiles(IInfoObjectFiles**) override { return E_NOTIMPL; }
    HRESULT GetRights(IInfoObjectRights**) override { return E_NOTIMPL; }

  private:
    LONG id_;
    std::u16string kind_, title_;
};

constexpr char16_t folderKind[] = u"QuarzelEnterprise.Folder";

// The answer to a query: the root folder when asked for it by id, else two documents made
// anew for each Item, so that the browser holds their only references.
class FakeList final : public Fake<IInfoObjectList>
{
  public:
    FakeList(const Misdeeds& misdeeds, bool root) : Fake(misdeeds), root_(root) {}
    HRESULT get_Count(LONG* count) override { return *count = root_ ? 1 : 2, S_OK; }
    HRESULT Item(VARIANT index, IInfoObject** object) override
    {
        *object = nullptr;
        if (misdeeds_.itemIsNull && !root_)
            return S_OK;
        if (root_) {
            *object = new FakeObject(misdeeds_, 0, folderKind, u"Root");
            return S_OK;
        }
        const bool first = index.lVal == 1;
        auto* made = new FakeObject(misdeeds_, 10 + index.lVal, u"Document", first ? u"a" : u"b");
        if (first)
            made->onLastRelease = misdeeds_.onObjectsLastRelease;
        *object = made;
        return S_OK;
    }
    HRESULT Next(ULONG, IInfoObject**, ULONG*) override { return E_NOTIMPL; }
    HRESULT Add(IDispatch*, IInfoObject**) override { return E_NOTIMPL; }

  private:
    bool root_;
};

class FakeStore final : public Fake<IInfoStore>
{
  public:
    using Fake::Fake;
    HRESULT Query(BSTR query, IInfoObjectList** list) override
    {
        *list = nullptr;
        if (misdeeds_.queryGivesNoList)
            return S_OK;
        *list = new FakeList(misdeeds_, std::u16string(query).find(u"SI_ID = 0") != std::u16string::npos);
        return S_OK;
    }
    HRESULT Commit(IDispatch*) override { return E_NOTIMPL; }
    HRESULT NewInfoObjects(IInfoObjectList**) override { return E_NOTIMPL; }
};

class FakeSession final : public Fake<IEnterpriseSession>
{
  public:
    using Fake::Fake;
    HRESULT GetService(BSTR, BSTR, IUnknown** object) override
    {
        *object = nullptr;
        if (misdeeds_.insideGetService)
            misdeeds_.insideGetService();
        if (!misdeeds_.serviceIsNull)
            *object = static_cast<IInfoStore*>(new FakeStore(misdeeds_));
        return S_OK;
    }
    HRESULT GetLocale(LONG*) override { return E_NOTIMPL; }
    HRESULT GetPluginCatalog(IPluginCatalog**) override { return E_NOTIMPL; }
    HRESULT GetVersion(LONG*) override { return E_NOTIMPL; }

  protected:
    bool answersNoPointer() const override { return misdeeds_.sessionAnswersNoPointer; }
};

class hostileSession : public FreshRegistry
{
  protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(LoadRegisteredModule(REPOSITORY_MODULE));
        ASSERT_EQ(CoCreateInstance(CLSID_RepositoryBrowser1000, nullptr, CLSCTX_ALL, IRepositoryBrowser::iid,
                                   reinterpret_cast<void**>(&browser_)),
                  S_OK);
    }
    void TearDown() override
    {
        if (browser_)
            browser_->Release();
        SetErrorInfo(0, nullptr);
        CoUninitialize();
        FreshRegistry::TearDown();
    }
    HRESULT setSession()
    {
        auto* session = new FakeSession(misdeeds_);
        const HRESULT hr = browser_->SetSession(static_cast<IEnterpriseSession*>(session));
        session->Release();
        return hr;
    }

    Misdeeds misdeeds_;
    IRepositoryBrowser* browser_ = nullptr;
};

} // namespace

// A client's success that hands over no object is no object: the browser says the session
// cannot serve it, and goes on without one.
struct NoObject {
    const char* what;
    bool Misdeeds::*misdeed;
};
const NoObject noObjectCases[] = {
    {"SessionQueryInterface", &Misdeeds::sessionAnswersNoPointer},
    {"SessionGetService", &Misdeeds::serviceIsNull},
    {"StoreQuery", &Misdeeds::queryGivesNoList},
    {"ListItem", &Misdeeds::itemIsNull},
};

class hostileSessionNoObject : public hostileSession, public ::testing::WithParamInterface<NoObject>
{
};

TEST_P(hostileSessionNoObject, ASuccessWithNoObjectFailsTheSessionInsteadOfCrashing)
{
    misdeeds_.*GetParam().misdeed = true;
    EXPECT_TRUE(FAILED(setSession()));
    CComPtr<IUnknown> current;
    EXPECT_EQ(browser_->GetCurrentObject(&current), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Each, hostileSessionNoObject, ::testing::ValuesIn(noObjectCases),
                         [](const ::testing::TestParamInfo<NoObject>& info) { return info.param.what; });

// The session's code lets go of the browser (its container closed the form meanwhile): the
// member ends on a browser that is still whole, then the browser goes.
TEST_F(hostileSession, TheSessionMayDropTheBrowsersLastReferenceInsideItsCall)
{
    IRepositoryBrowser* browser = std::exchange(browser_, nullptr);
    IRepositoryBrowser* held = browser;
    misdeeds_.insideGetService = [&] {
        if (held)
            std::exchange(held, nullptr)->Release();
    };
    auto* session = new FakeSession(misdeeds_);
    EXPECT_EQ(browser->SetSession(static_cast<IEnterpriseSession*>(session)), S_OK);
    session->Release();
}

// What the session's code set as the thread's error while it served the browser describes
// no failure of SetSession, which succeeded.
TEST_F(hostileSession, ASuccessLeavesNoErrorTheSessionSet)
{
    misdeeds_.insideGetService = [] {
        CComPtr<ICreateErrorInfo> created;
        ASSERT_EQ(CreateErrorInfo(&created), S_OK);
        created->SetDescription(const_cast<OLECHAR*>(u"the session's own trouble"));
        CComPtr<IErrorInfo> error;
        ASSERT_EQ(created.QueryInterface(error), S_OK);
        SetErrorInfo(0, error);
    };
    ASSERT_EQ(setSession(), S_OK);
    CComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
}

// A listed object whose last Release comes back into the browser, as a client's object that
// owns a form with the browser may: the browser lets go of its rows while they are whole.
TEST_F(hostileSession, AListedObjectsLastReleaseMayComeBackIntoTheBrowser)
{
    IRepositoryBrowser* browser = browser_;
    misdeeds_.onObjectsLastRelease = [browser] { browser->SetSession(nullptr); };
    ASSERT_EQ(setSession(), S_OK);
    EXPECT_EQ(browser_->SetSession(nullptr), S_OK);
}
