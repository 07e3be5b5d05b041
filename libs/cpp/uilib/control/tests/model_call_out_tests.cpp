// A call out to a control's model while the client puts a model from inside it: the call
// learns of every put, the very model it was reading put again included, and keeps the
// model it called until it returns.
#include "uilib/control/call_out.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// A model whose references are counted and never freed, so a test can read them.
class CountedModel final : public IUnknown
{
  public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = iid == IUnknown::iid ? this : nullptr;
        return *object ? (AddRef(), S_OK) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    ULONG references = 0;
};

struct PutCase {
    const char* what;
    std::function<void(uilib::HeldModel<IUnknown>&, CountedModel& same, CountedModel& other)> put;
    bool moved;
};

TEST(ModelCallOut, TheCallKnowsOfEveryPutMadeWhileItRan)
{
    const PutCase cases[] = {
        {"nothing put", [](auto&, auto&, auto&) {}, false},
        {"the same model again", [](auto& held, auto& same, auto&) { held.Put(&same); }, true},
        {"none", [](auto& held, auto&, auto&) { held.Release(); }, true},
        {"another model", [](auto& held, auto&, auto& other) { held.Put(&other); }, true},
        {"none, then the same model again",
         [](auto& held, auto& same, auto&) {
             held.Release();
             held.Put(&same);
         },
         true},
    };
    const QWidget window;
    for (const PutCase& c : cases) {
        CountedModel same, other;
        {
            uilib::HeldModel<IUnknown> held;
            held.Put(&same);
            {
                const uilib::ModelCallOut<IUnknown> call(window, held);
                c.put(held, same, other);
                EXPECT_EQ(call.Moved(), c.moved) << c.what;
                EXPECT_EQ(call.Current(), !c.moved) << c.what;
                // The model called stays for the call's life, whatever the control holds now.
                EXPECT_EQ(call.get(), &same) << c.what;
                EXPECT_GE(same.references, 1u) << c.what;
                // A call opened after the put reads what the client left.
                const uilib::ModelCallOut<IUnknown> next(window, held);
                EXPECT_FALSE(next.Moved()) << c.what;
                EXPECT_EQ(next.Current(), bool(held)) << c.what;
            }
        }
        EXPECT_EQ(same.references, 0u) << c.what;
        EXPECT_EQ(other.references, 0u) << c.what;
    }
}

// Without a model a call has nothing to read, but still learns of a put.
TEST(ModelCallOut, ACallWithoutAModelLearnsOfAPut)
{
    const QWidget window;
    CountedModel model;
    {
        uilib::HeldModel<IUnknown> held;
        const uilib::ModelCallOut<IUnknown> call(window, held);
        EXPECT_FALSE(call);
        EXPECT_FALSE(call.Current());
        EXPECT_FALSE(call.Moved());
        held.Put(&model);
        EXPECT_TRUE(call.Moved());
        EXPECT_FALSE(call.Current());
    }
    EXPECT_EQ(model.references, 0u);
}

} // namespace
