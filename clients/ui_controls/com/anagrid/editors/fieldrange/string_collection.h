// The texts of a model's string collection, in enumeration order: taken through the
// collection's enumerator (IEnumString) one at a time, each freed as it is read. A
// collection that cannot be enumerated gives no texts.
#pragma once

#include "field_range_contract.h"

#include <QStringList>

namespace fieldrange
{
QStringList CollectionTexts(IFREStringCollection* collection);
}
