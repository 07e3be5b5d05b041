/*
 * Maps the model's field value types to VARIANT types and back. The two maps are not inverses:
 * several field types share one VARIANT type, and the reverse map picks one of them. For example,
 * Currency goes to VT_R8 but VT_R8 comes back as Number.
 */
#include "field_value_types.h"

VARTYPE FieldTypeToVariantType(LONG fieldType)
{
    switch (fieldType) {
    case qzFieldValueTypeInt8sField:
        return VT_I1;
    case qzFieldValueTypeInt8uField:
        return VT_UI1;
    case qzFieldValueTypeInt16sField:
        return VT_I2;
    case qzFieldValueTypeInt16uField:
        return VT_UI2;
    case qzFieldValueTypeInt32sField:
        return VT_I4;
    case qzFieldValueTypeInt32uField:
        return VT_UI4;
    // Number and Currency both travel as VT_R8 doubles.
    case qzFieldValueTypeNumberField:
    case qzFieldValueTypeCurrencyField:
        return VT_R8;
    case qzFieldValueTypeBooleanField:
        return VT_BOOL;
    // Date, Time and DateTime all become VT_DATE. On the way back, VT_DATE always gives DateTime.
    case qzFieldValueTypeDateField:
    case qzFieldValueTypeTimeField:
    case qzFieldValueTypeDateTimeField:
        return VT_DATE;
    case qzFieldValueTypeStringField:
    case qzFieldValueTypeTransientMemoField:
    case qzFieldValueTypePersistentMemoField:
        return VT_BSTR;
    case qzFieldValueTypeBlobField:
    case qzFieldValueTypeBitmapField:
    case qzFieldValueTypeIconField:
    case qzFieldValueTypePictureField:
        return VT_BLOB;
    // Decimal and both 64-bit integer types share VT_DECIMAL. The reverse map returns Decimal for
    // it.
    case qzFieldValueTypeDecimalField:
    case qzFieldValueTypeInt64sField:
    case qzFieldValueTypeInt64uField:
        return VT_DECIMAL;
    default:
        // Any field type not listed, including an unknown one, has no VARIANT type.
        return VT_ERROR;
    }
}

LONG VariantTypeToFieldType(VARTYPE type)
{
    switch (type) {
    case VT_I1:
        return qzFieldValueTypeInt8sField;
    case VT_UI1:
        return qzFieldValueTypeInt8uField;
    case VT_I2:
        return qzFieldValueTypeInt16sField;
    case VT_UI2:
        return qzFieldValueTypeInt16uField;
    case VT_I4:
        return qzFieldValueTypeInt32sField;
    case VT_UI4:
        return qzFieldValueTypeInt32uField;
    // Both float widths map to Number, while Number maps forward only to VT_R8.
    case VT_R4:
    case VT_R8:
        return qzFieldValueTypeNumberField;
    // VT_CY is the only way back to Currency, because Currency goes forward as VT_R8.
    case VT_CY:
        return qzFieldValueTypeCurrencyField;
    case VT_BOOL:
        return qzFieldValueTypeBooleanField;
    case VT_DATE:
        return qzFieldValueTypeDateTimeField;
    case VT_BSTR:
        return qzFieldValueTypeStringField;
    case VT_DECIMAL:
        return qzFieldValueTypeDecimalField;
    case VT_BLOB:
        return qzFieldValueTypeBlobField;
    default:
        return qzFieldValueTypeUnknownField;
    }
}
