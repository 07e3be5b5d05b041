// The runtime's own calls that take a client's object by one of its interfaces, as a sloppy
// object answers them: S_OK and no pointer.
#include "com/dispatch.h"
#include "com/drag_drop.h"
#include "com/error_info.h"
#include "com/ptr.h"
#include "com/variant.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// Says S_OK to every interface and hands back nothing.
struct Hollow : IUnknown {
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override { return ULONG(--count_); }

  private:
    std::atomic<long> count_{1};
};

} // namespace

// Sound: each call fails with its own error and holds nothing of the object. Faults: the
// external lock keys a null identity and calls AddRef through it (SEGV); the conversion hands
// back a VT_DISPATCH holding no object for one that was given; a member's parameter of an
// interface type takes the object as no object at all.
TEST(HostileQuery, AnObjectGivingNoPointerForSuccessIsRefused)
{
    Hollow hollow;
    EXPECT_EQ(CoLockObjectExternal(&hollow, TRUE, TRUE), E_INVALIDARG);
    EXPECT_EQ(CoLockObjectExternal(&hollow, FALSE, TRUE), E_INVALIDARG);

    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = &hollow;
    VARIANT converted;
    VariantInit(&converted);
    EXPECT_EQ(VariantChangeType(&converted, &source, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(converted.vt, VT_EMPTY);

    com::dispatch::detail::Argument<IErrorInfo*> parameter;
    EXPECT_EQ(parameter.take(source), DISP_E_TYPEMISMATCH);

    // A holder asked for another interface, and two such objects compared by identity.
    const CComPtr<IUnknown> held(&hollow);
    CComPtr<IErrorInfo> asked;
    EXPECT_EQ(held.QueryInterface(asked), E_NOINTERFACE);
    Hollow other;
    EXPECT_FALSE(com::SameObject(&hollow, &other));
}
