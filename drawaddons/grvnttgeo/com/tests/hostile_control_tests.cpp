// The members that take the drawing control as a dispatch object, given a client's control whose
// calls let go of the geometry object or set the thread's error while they succeed.
#include "grvnttgeo/com/grvnttgeo_com.h"

#include <com/error_info.h>
#include <com/tests/counted_client.h>
#include <grvocx/com/grvocx_dispatch.h>
#include <grvocx/com/tests/com_shell_fixture.h>
#include <grvocx/tests/test_support.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// The engine's control, reached through a client's object that runs its hook from inside each
// call, after it passed the call on.
class HookedControl final : public comtest::FreeingClient<IDispatch>
{
  public:
    HookedControl(CComPtr<IDispatch> inner, std::function<void()> hook)
        : inner_(std::move(inner)), hook_(std::move(hook))
    {
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return inner_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override
    {
        const HRESULT hr =
            inner_->Invoke(member, iid, locale, flags, params, result, exception, argumentError);
        if (hook_)
            hook_();
        return hr;
    }

  private:
    CComPtr<IDispatch> inner_;
    std::function<void()> hook_;
};

class GrvNttGeoHostileControl : public grvocx::test::EngineTest
{
  protected:
    void SetUp() override
    {
        server.start(GRVNTTGEO_SERVER);
        CComPtr<IDispatch> made = server.create(kGrvNttGeoProgId);
        ASSERT_TRUE(made);
        ASSERT_EQ(made->QueryInterface(IgrvNttGeo::iid, reinterpret_cast<void**>(&geo)), S_OK);
        openBlocksLayer(20);
        engine.InsertBlock("U7", "TI", 10, 20, 1, 1, 0, "");
        ASSERT_EQ(grvocx::CreateGrvocxDispatch(engine, &control), S_OK);
    }
    void TearDown() override
    {
        control.Release();
        if (geo)
            geo->Release();
        SetErrorInfo(0, nullptr);
        server.stop();
    }
    // MoveNTTid of `target` over the engine's control behind `hook`.
    HRESULT moveThrough(IgrvNttGeo* target, std::function<void()> hook, LONG* result)
    {
        auto* hooked = new HookedControl(control, std::move(hook));
        const HRESULT hr = target->MoveNTTid(hooked, CComBSTR(u"U7"), 1.0, 1.0, result);
        hooked->Release();
        return hr;
    }

    grvocx::comtest::ServerFixture server;
    IgrvNttGeo* geo = nullptr;
    CComPtr<IDispatch> control;
};

} // namespace

// The control's code lets go of the geometry object (the script that made it ended): the member
// ends on an object that is still whole.
TEST_F(GrvNttGeoHostileControl, TheControlMayDropTheObjectsLastReferenceInsideItsCall)
{
    IgrvNttGeo* target = std::exchange(geo, nullptr);
    LONG result = -1;
    IgrvNttGeo* held = target;
    EXPECT_EQ(moveThrough(
                  target,
                  [&held] {
                      if (held)
                          std::exchange(held, nullptr)->Release();
                  },
                  &result),
              S_OK);
}

// What the control's code set as the thread's error describes no failure of a member that
// succeeded.
TEST_F(GrvNttGeoHostileControl, ASuccessLeavesNoErrorTheControlSet)
{
    LONG result = -1;
    ASSERT_EQ(moveThrough(
                  geo,
                  [] {
                      CComPtr<ICreateErrorInfo> created;
                      ASSERT_EQ(CreateErrorInfo(&created), S_OK);
                      created->SetDescription(const_cast<OLECHAR*>(u"the control's own trouble"));
                      CComPtr<IErrorInfo> error;
                      ASSERT_EQ(created.QueryInterface(error), S_OK);
                      SetErrorInfo(0, error);
                  },
                  &result),
              S_OK);
    CComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
}
