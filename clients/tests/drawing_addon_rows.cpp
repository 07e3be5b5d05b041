// Rows of the drawing add-ons' objects: the entity transforms, which work through the
// drawing control a client hands them.
#include "module_rows.h"

#include "grvnttgeo/com/grvnttgeo_com.h"

#include "com/ptr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

namespace modulerows
{
namespace
{

CComPtr<IUnknown> Transforms(Clients&)
{
    return CComPtr<IUnknown>(Made<IgrvNttGeo>(CLSID_grvNttGeo).get());
}

IgrvNttGeo* AsTransforms(IUnknown* object)
{
    return As<IgrvNttGeo>(object);
}

// The transforms keep no list: another transform meanwhile is all a client can change.
void MoveAnother(IUnknown* object, Clients& clients)
{
    LONG result = 0;
    AsTransforms(object)->MoveNTTid(clients.Object(), CComBSTR(u"other"), 1, 1, &result);
}

} // namespace

std::vector<Row> DrawingAddonRows()
{
    const char* const transforms = "(anonymous namespace)::NttGeo";
    return {
        {"grvnttgeo_com",
         {transforms, "MoveNTTid", Transforms,
          [](IUnknown* o, Clients& c, Kept&) {
              LONG result = 0;
              return AsTransforms(o)->MoveNTTid(c.Object(), CComBSTR(u"room"), 2, 3, &result);
          },
          MoveAnother}},
        {"grvnttgeo_com",
         {transforms, "RotateNTTid", Transforms,
          [](IUnknown* o, Clients& c, Kept&) {
              LONG result = 0;
              return AsTransforms(o)->RotateNTTid(c.Object(), CComBSTR(u"room"), 0, 0, 1.5, &result);
          },
          MoveAnother}},
        {"grvnttgeo_com",
         {transforms, "ScaleNTTid", Transforms,
          [](IUnknown* o, Clients& c, Kept&) {
              LONG result = 0;
              return AsTransforms(o)->ScaleNTTid(c.Object(), CComBSTR(u"room"), 0, 0, 2, &result);
          },
          MoveAnother}},
    };
}

} // namespace modulerows
