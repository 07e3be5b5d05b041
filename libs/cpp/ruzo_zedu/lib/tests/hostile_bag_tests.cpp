// The property bag as a late-bound client uses it: values that hold its objects, whose last
// Release writes into the same bag, and bags of its own handed to the bag's helpers.
#include "ruzo_zedu/lib/property_bag.h"

#include "com/tests/hostile_client.h"
#include "com/tests/variant_values.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// A client's own bag whose QueryInterface answers every interface with itself, as a sloppy
// object does: it holds nothing.
class AnyInterfaceBag : public IPropertyBag
{
  public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++count_); }
    ULONG Release() override { return ULONG(--count_); }
    HRESULT Read(LPCOLESTR, VARIANT*, IErrorLog*) override { return E_INVALIDARG; }
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

  private:
    std::atomic<long> count_{1};
};

} // namespace

// Overwriting a value runs the old object's last Release, which writes other names into the
// same bag (its list of values grows and moves). Sound: both writes hold and the values read
// back. Fault: the overwrite finishes in the list's old storage (ASan: heap-use-after-free
// under VariantClear/VariantCopy from PropertyBag::Write).
TEST(HostileBag, OverwriteWhoseOldObjectWritesIntoTheBagKeepsEveryValue)
{
    hostile::Watchdog watchdog;
    CComPtr<IPropertyBag> bag;
    ASSERT_EQ(propertybag::CreatePropertyBag(&bag), S_OK);
    auto* object = new hostile::Hostile;
    object->AddRef();
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_DISPATCH;
    held.pdispVal = object;
    ASSERT_EQ(bag->Write(u"a", &held), S_OK);
    IPropertyBag* raw = bag.get();
    object->onLastRelease = [raw] {
        for (const char16_t* name : {u"b", u"c", u"d", u"e"}) {
            VARIANT v = comtest::integer(2);
            raw->Write(name, &v);
        }
    };
    object->Release(); // the bag's is now its only reference
    VARIANT one = comtest::integer(1);
    EXPECT_EQ(bag->Write(u"a", &one), S_OK);
    VARIANT read;
    VariantInit(&read);
    EXPECT_EQ(bag->Read(u"a", &read, nullptr), S_OK);
    EXPECT_EQ(read.vt, VT_I4);
    EXPECT_EQ(read.lVal, 1);
    EXPECT_EQ(propertybag::PropertyBagValues(bag).size(), 5u);
}

// The helpers that read a bag's values take only bags of their own: another object's bag,
// even one whose QueryInterface says yes to everything, gives no values and is not saved.
// Fault: it is taken for one of ours and its memory read as our list (ASan: a wild read in
// PropertyBagValues).
TEST(HostileBag, HelpersRefuseAClientBagThatAnswersEveryInterface)
{
    hostile::Watchdog watchdog;
    AnyInterfaceBag theirs;
    EXPECT_TRUE(propertybag::PropertyBagValues(&theirs).empty());
}
