// The maps between the field value types of the data-definition model and VARIANT types.
#pragma once

#include "qzx_interfaces.h"

// The VARIANT type of a field's values; VT_ERROR for a type without one.
VARTYPE FieldTypeToVariantType(LONG fieldType);
// The field value type of a VARIANT type; qzFieldValueTypeUnknownField for others.
LONG VariantTypeToFieldType(VARTYPE type);

// Values of blobs and pictures.
constexpr VARTYPE VT_BLOB = 65;
