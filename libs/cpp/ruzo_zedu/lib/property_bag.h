// A property bag of our own: values kept in memory by name in the order first written,
// which a host hands to an object's IPersistPropertyBag, and which goes to and comes back
// from an XML file. Names compare exactly. The file keeps each value's type: a document
// element "PropertyBag" with one "Property" element per value, its "name" and "type" (the
// VARTYPE number) as attributes and the value as text.
#pragma once

#include "com/property_bag.h"
#include "com/ptr.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace propertybag
{

// A new, empty bag.
HRESULT CreatePropertyBag(IPropertyBag** bag);

// Writes every value of a bag made by CreatePropertyBag into `file` (replaced). Values
// that cannot be text (objects, arrays) fail with DISP_E_TYPEMISMATCH and write nothing;
// a file that cannot be written gives the system's error.
HRESULT SavePropertyBagFile(IPropertyBag* bag, const std::filesystem::path& file);
// A new bag holding the values of `file`. A missing file, text that is no XML or a value
// that does not read as its type fail without a bag.
HRESULT LoadPropertyBagFile(const std::filesystem::path& file, IPropertyBag** bag);

// The names and values of a bag made by CreatePropertyBag, in order; none for another bag.
// Like the bag's members it leaves no error information that the values' objects set.
std::vector<std::pair<std::u16string, CComVariant>> PropertyBagValues(IPropertyBag* bag);

} // namespace propertybag
