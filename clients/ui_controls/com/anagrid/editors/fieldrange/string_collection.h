// The texts of a model's string collection, in enumeration order: taken through the
// collection's enumerator (IEnumString) one at a time, each freed as it is read. A
// collection that cannot be enumerated gives no texts. The collection is the model's: it is
// read only inside a call out, which the caller hands in.
#pragma once

#include "field_range_contract.h"

#include "uilib/control/call_out.h"

#include <QStringList>

namespace fieldrange
{
QStringList CollectionTexts(const uilib::CallOut& callOut, IFREStringCollection* collection);
}
