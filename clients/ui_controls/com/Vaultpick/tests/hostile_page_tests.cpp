// The file dialog control given pages by a client whose QueryInterface answers success with no
// page, lets go of the control from inside, or sets the thread's error while it succeeds.
#include "com/tests/module_copy.h"
#include "vaultpick_pages.h"

#include "com/error_info.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/tests/counted_client.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using vaultpick_test::MakePage;
using vaultpick_test::PageScript;

// The client's object handed to AddPage: it answers for the page it wraps, after its hook.
class WrappedPage final : public comtest::FreeingClient<IUnknown>
{
  public:
    WrappedPage(CComPtr<ISVaultpickUserPageInfo> page, std::function<void()> hook, bool answerNull)
        : page_(std::move(page)), hook_(std::move(hook)), answerNull_(answerNull)
    {
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object || iid == IUnknown::iid)
            return FreeingClient::QueryInterface(iid, object);
        *object = nullptr;
        if (std::function<void()> hook = std::exchange(hook_, nullptr))
            hook();
        if (answerNull_)
            return S_OK;
        return page_->QueryInterface(iid, object);
    }

  private:
    CComPtr<ISVaultpickUserPageInfo> page_;
    std::function<void()> hook_;
    bool answerNull_;
};

class hostilePage : public ModuleCopyTest
{
  protected:
    void SetUp() override
    {
        ModuleCopyTest::SetUp();
        installCopy(VAULTPICK_MODULE, "module", {});
        ASSERT_EQ(CoCreateInstance(CLSID_Vaultpick, nullptr, CLSCTX_INPROC_SERVER, ISVaultpickEx::iid,
                                   reinterpret_cast<void**>(&control_)),
                  S_OK);
    }
    void TearDown() override
    {
        if (control_)
            control_->Release();
        SetErrorInfo(0, nullptr);
        ModuleCopyTest::TearDown();
    }
    HRESULT addPage(ISVaultpickEx* control, std::function<void()> hook, bool answerNull = false)
    {
        auto* wrapped = new WrappedPage(MakePage(script_), std::move(hook), answerNull);
        LONG id = 0;
        const HRESULT hr = control->AddPage(wrapped, &id);
        wrapped->Release();
        return hr;
    }

    PageScript script_;
    ISVaultpickEx* control_ = nullptr;
};

} // namespace

// A success with no page is no page: AddPage refuses it, and the control lets go of its pages
// without touching one that is not there.
TEST_F(hostilePage, APageAnsweredWithNoPointerIsRefused)
{
    EXPECT_TRUE(FAILED(addPage(control_, nullptr, true)));
    std::exchange(control_, nullptr)->Release();
}

// The client's QueryInterface lets go of the control (its form closed meanwhile): AddPage ends
// on a control that is still whole.
TEST_F(hostilePage, TheClientMayDropTheControlsLastReferenceInsideAddPage)
{
    ISVaultpickEx* control = std::exchange(control_, nullptr);
    EXPECT_EQ(addPage(control, [control] { control->Release(); }), S_OK);
}

// What the client's QueryInterface set as the thread's error describes no failure of AddPage.
TEST_F(hostilePage, ASuccessfulAddPageLeavesNoErrorTheClientSet)
{
    ASSERT_EQ(addPage(control_,
                      [] {
                          CComPtr<ICreateErrorInfo> created;
                          ASSERT_EQ(CreateErrorInfo(&created), S_OK);
                          created->SetDescription(const_cast<OLECHAR*>(u"the page's own trouble"));
                          CComPtr<IErrorInfo> error;
                          ASSERT_EQ(created.QueryInterface(error), S_OK);
                          SetErrorInfo(0, error);
                      }),
              S_OK);
    CComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
}
