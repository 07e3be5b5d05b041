// Following a VT_BYREF|VT_VARIANT, one level as the platform does.
#pragma once

#include "com/variant.h"

namespace com
{
// The VARIANT that a VT_BYREF|VT_VARIANT points at; the value itself when it is no such
// reference. Null for a reference to nothing, or to another VT_BYREF|VT_VARIANT: a chain of
// them may point back at itself, and following it would never end (VariantCopyInd refuses it
// with E_INVALIDARG).
const VARIANT* FollowVariantReference(const VARIANT* value);
} // namespace com
