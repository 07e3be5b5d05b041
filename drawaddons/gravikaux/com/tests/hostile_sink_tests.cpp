// The split control's events heard by a client's sink that lets go of the control, or sets the
// thread's error, from inside the event, while the split it reports goes on and succeeds.
#include "gravikaux/com/gravikaux_com.h"
#include "gravikaux/tests/test_support.h"

#include "gravikaux/window_menus.h"

#include <grvocx/com/tests/com_shell_fixture.h>

#include <com/connection_point.h>
#include <com/error_info.h>

#include <functional>
#include <memory>

namespace gravikaux
{
namespace
{

using grvocx::comtest::invoke;
using testing::rect;

// A sink that runs its hook once, from inside the first event it hears.
class HookedSink final : public IDispatch
{
  public:
    explicit HookedSink(std::function<void()> hook) : hook_(std::move(hook)) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object =
            iid == IUnknown::iid || iid == IDispatch::iid || iid == DIID_DgravikauxEvents ? this : nullptr;
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (std::function<void()> hook = std::exchange(hook_, nullptr))
            hook();
        return S_OK;
    }

  private:
    ULONG refs_ = 1;
    std::function<void()> hook_;
};

class GravikauxHostileSink : public testing::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        server.start(GRAVIKAUX_SERVER);
        CComPtr<IDispatch> made = server.create(kGravikauxProgId);
        ASSERT_TRUE(made);
        control = made.Detach();
        window = AttachMenuWindow(popups);
        addPolygon(101, "12", {rect(0, 0, 10, 6)});
        for (const auto& [id, value] : {std::pair{dispid::DevHandle, CComVariant(LONG(handle))},
                                        {dispid::MainHwnd, CComVariant(LONG(window))},
                                        {dispid::ParentLayer, CComVariant(u"0")},
                                        {dispid::ChildLayer, CComVariant(u"0")}})
            EXPECT_EQ(invoke(control, id, {value}, nullptr, DISPATCH_PROPERTYPUT), S_OK) << id;
    }
    void TearDown() override
    {
        DetachMenuWindow(window);
        if (control)
            control->Release();
        SetErrorInfo(0, nullptr);
        server.stop();
        EngineFixture::TearDown();
    }
    // Connects `sink` to `target` and runs a split whose point input is cancelled.
    HRESULT split(IDispatch* target, HookedSink& sink)
    {
        CComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(target->QueryInterface(IConnectionPointContainer::iid, container.out()), S_OK);
        CComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(DIID_DgravikauxEvents, &point), S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(&sink, &cookie), S_OK);
        container.Release();
        point.Release();
        input.cancel();
        popups.answer(kCmdCancelSplit);
        VARIANT i2;
        VariantInit(&i2);
        i2.vt = VT_I2;
        LONG reduced = -1;
        VARIANT byRef;
        VariantInit(&byRef);
        byRef.vt = VT_I4 | VT_BYREF;
        byRef.plVal = &reduced;
        CComVariant result;
        CComPtr<_Dgravikaux> typed;
        EXPECT_EQ(target->QueryInterface(_Dgravikaux::iid, reinterpret_cast<void**>(typed.out())), S_OK);
        _Dgravikaux* raw = typed.Detach();
        raw->Release(); // the caller's own reference stays the only one besides the sink's doing
        LONG outcome = 0;
        return raw->LLScomponiPadre(101, CComBSTR(u"12"), 102, CComBSTR(u"7"), 2.0, 3.0, 0, &reduced, 0.0,
                                    &outcome);
    }

    grvocx::comtest::ServerFixture server;
    IDispatch* control = nullptr;
    int32_t window = 0;
    // Outlives the control, which lets go of its sinks when it goes.
    std::unique_ptr<HookedSink> sink;
};

} // namespace

// The sink's code lets go of the control (its form closed meanwhile): the split ends on a
// control that is still whole.
TEST_F(GravikauxHostileSink, ASinkMayDropTheControlsLastReferenceInsideAnEvent)
{
    IDispatch* target = std::exchange(control, nullptr);
    sink = std::make_unique<HookedSink>([target] { target->Release(); });
    EXPECT_EQ(split(target, *sink), S_OK);
}

// What the sink's code set as the thread's error describes no failure of the split.
TEST_F(GravikauxHostileSink, ASuccessfulSplitLeavesNoErrorASinkSet)
{
    sink = std::make_unique<HookedSink>([] {
        CComPtr<ICreateErrorInfo> created;
        ASSERT_EQ(CreateErrorInfo(&created), S_OK);
        created->SetDescription(const_cast<OLECHAR*>(u"the sink's own trouble"));
        CComPtr<IErrorInfo> error;
        ASSERT_EQ(created.QueryInterface(error), S_OK);
        SetErrorInfo(0, error);
    });
    ASSERT_EQ(split(control, *sink), S_OK);
    CComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
}

} // namespace gravikaux
