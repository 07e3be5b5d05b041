// Array descriptors as a hostile client writes them by hand: any element size, dimension
// count, bounds and data pointer, over a buffer that holds exactly the elements at the size
// of their type (so a reader that trusts the stated size runs past it).
#pragma once

#include "com/safearray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace comtest
{

struct ArrayShape {
    const char* what;
    VARTYPE variantType; // element type named by the VARIANT
    VARTYPE arrayType;   // element type the descriptor names
    USHORT dims;
    ULONG elementSize;
    LONG lowerBound;
    ULONG count;
    bool withData;    // a data pointer is given (to at most 1 MiB)
    HRESULT expected; // what the check, and every copy, answers
};

// Descriptors that must be refused, and the sound ones beside them.
inline const ArrayShape kArrayShapes[] = {
    {"a stated element size sixteen times its type's", VT_I4, VT_I4, 1, 64, 0, 4096, true, E_INVALIDARG},
    {"a stated element size smaller than its type's", VT_R8, VT_R8, 1, 4, 0, 16, true, E_INVALIDARG},
    {"no dimension", VT_UI1, VT_UI1, 0, 1, 0, 8, true, E_INVALIDARG},
    {"two dimensions", VT_UI1, VT_UI1, 2, 1, 0, 8, true, E_INVALIDARG},
    {"elements without data", VT_I2, VT_I2, 1, 2, 0, 5, false, E_INVALIDARG},
    {"an upper bound past 32 bits", VT_UI1, VT_UI1, 1, 1, 0x7FFFFFFF, 2, true, E_INVALIDARG},
    {"more bytes than an address space holds", VT_R8, VT_R8, 1, 8, 0, 0x10000000, true, E_INVALIDARG},
    {"a descriptor of bytes named as numbers", VT_I4, VT_UI1, 1, 1, 0, 64, true, E_INVALIDARG},
    {"elements of a type no array here holds", VT_BSTR, VT_BSTR, 1, 8, 0, 2, true, DISP_E_BADVARTYPE},
    {"an empty array without data", VT_I4, VT_I4, 1, 4, 0, 0, false, S_OK},
    {"an empty array from the lowest bound", VT_UI1, VT_UI1, 1, 1, -0x7FFFFFFF, 0, false, S_OK},
    {"numbers from bound -1", VT_I4, VT_I4, 1, 4, -1, 3, true, S_OK},
};

class ForgedArray
{
  public:
    explicit ForgedArray(const ArrayShape& shape)
    {
        array_.cDims = shape.dims;
        array_.cbElements = shape.elementSize;
        array_.rgsabound[0] = {shape.count, shape.lowerBound};
        array_.vt = shape.arrayType;
        const ULONG typeSize =
            com::PlainElementSize(shape.arrayType) ? com::PlainElementSize(shape.arrayType) : 8;
        if (shape.withData) {
            data_.resize(std::min<size_t>(size_t(shape.count) * typeSize, size_t(1) << 20));
            for (size_t i = 0; i < data_.size(); ++i)
                data_[i] = uint8_t(i * 7 + 1);
            array_.pvData = data_.data();
        }
        VariantInit(&value_);
        value_.vt = VARTYPE(VT_ARRAY | shape.variantType);
        value_.parray = &array_;
        VariantInit(&reference_);
        reference_.vt = VARTYPE(VT_BYREF | VT_ARRAY | shape.variantType);
        reference_.byref = &value_.parray;
        VariantInit(&variantReference_);
        variantReference_.vt = VT_BYREF | VT_VARIANT;
        variantReference_.pvarVal = &value_;
    }
    ForgedArray(const ForgedArray&) = delete;
    ForgedArray& operator=(const ForgedArray&) = delete;

    SAFEARRAY* Array() { return &array_; }
    const std::vector<uint8_t>& Data() const { return data_; }
    // The array by value, through a reference to it, through a reference to its VARIANT.
    VARIANT& Value() { return value_; }
    VARIANT& Reference() { return reference_; }
    VARIANT& VariantReference() { return variantReference_; }

  private:
    SAFEARRAY array_{};
    std::vector<uint8_t> data_;
    VARIANT value_;
    VARIANT reference_;
    VARIANT variantReference_;
};

} // namespace comtest
