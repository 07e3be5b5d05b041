// A VARIANT that holds a client's object, kept in storage the object's own last Release frees
// (an item of a list the object takes itself out of): clearing or overwriting the value must
// not touch it after that Release.
#include "hostile_client.h"

#include "com/data_transfer.h"
#include "com/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

struct Case {
    const char* name;
    // Drops the object `held` holds, as a container does when a value is cleared or replaced.
    std::function<void(VARIANT* held)> drop;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const Case cases[] = {
    {"VariantClear", [](VARIANT* held) { EXPECT_EQ(VariantClear(held), S_OK); }},
    {"VariantCopyOverIt",
     [](VARIANT* held) {
         VARIANT number;
         VariantInit(&number);
         number.vt = VT_I4;
         number.lVal = 7;
         EXPECT_EQ(VariantCopy(held, &number), S_OK);
     }},
};

class HostileVariantStorage : public testing::TestWithParam<Case>
{
};

} // namespace

// Sound: the value is taken out of the VARIANT (left empty) before the object's Release runs,
// so the container may free the VARIANT from inside it. Fault: the runtime writes the emptied
// value after the Release (ASan: heap-use-after-free in VariantClear).
TEST_P(HostileVariantStorage, DropsTheObjectWithoutTouchingTheValueAfterItsRelease)
{
    hostile::Watchdog watchdog;
    auto* storage = new VARIANT;
    VariantInit(storage);
    auto* object = new hostile::Hostile;
    object->AddRef(); // the value's reference, its only one
    storage->vt = VT_DISPATCH;
    storage->pdispVal = object;
    object->onLastRelease = [storage] { delete storage; };
    GetParam().drop(storage);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileVariantStorage, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The same for a medium whose owner (pUnkForRelease) frees the medium's storage in its last
// Release. Fault: ReleaseStgMedium empties the medium after that Release (ASan:
// heap-use-after-free in ReleaseStgMedium).
TEST(HostileMediumStorage, ReleaseStgMediumDropsTheOwnerWithoutTouchingTheMediumAfterIt)
{
    hostile::Watchdog watchdog;
    auto* medium = new STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    auto* owner = new hostile::Hostile;
    owner->AddRef(); // the medium's reference, its only one
    medium->pUnkForRelease = owner;
    owner->onLastRelease = [medium] { delete medium; };
    ReleaseStgMedium(medium);
}
