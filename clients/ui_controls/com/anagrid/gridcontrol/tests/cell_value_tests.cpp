// Cell members over a grid of the engine: values converted in and back out by type and by
// the column's date format, cells outside the grid, deferred cells, optional arguments.
#include "gridcontrol/cell_value_conversion.h"
#include "gridcontrol/optional_arguments.h"

#include "com/ptr.h"

#include <gtest/gtest.h>

namespace
{
using namespace gridcontrol;
using namespace gridengine;

// Tests the conversion of cell values between VARIANTs and a CMergableGridManager:
// SetGridCellValue stores a VARIANT as a cell type chosen by its VARTYPE and the column's format,
// GetGridCellValue reads it back as a VARIANT, and refused types or cells outside the grid return
// E_INVALIDARG and change nothing. A grid overriding ResolveDeferredValue shows that a deferred
// cell reads as VT_ERROR until its resolver supplies a value, which is then stored by the column's
// format. OptionalBool and OptionalLong are checked to take left-out, empty and null arguments as
// their defaults and to refuse the other kind. Of and Real build the VARIANTs, Of by raw bits in
// llVal.
VARIANT Of(VARTYPE type, LONGLONG bits)
{
    VARIANT v{};
    v.vt = type;
    v.llVal = bits;
    return v;
}
// VT_R4 goes into fltVal as a float and every other type into dblVal; 1.5 is exact as a float, so
// the VT_R4 case can be compared as 1.5 after it comes back as VT_R8.
VARIANT Real(VARTYPE type, double value)
{
    VARIANT v{};
    v.vt = type;
    if (type == VT_R4)
        v.fltVal = float(value);
    else
        v.dblVal = value;
    return v;
}

class CellValues : public ::testing::Test
{
  protected:
    // Every test of the fixture starts from 10 rows and 3 columns, so rows 0 to 9 and columns 0 to
    // 2 are inside, as the out-of-grid cases rely on.
    void SetUp() override { ASSERT_TRUE(grid.SetGridSize(10, 3, 1, 0, false)); }
    CMergableGridManager grid;
};

TEST_F(CellValues, ValuesGoInByTypeAndComeBackAsTheirVariant)
{
    CComBSTR text(u"Room 12");
    CComBSTR empty(u"");
    // The BSTR pointers are set after Of because Of writes llVal over the same union; the strings
    // stay owned by the CComBSTRs, so these VARIANTs are never cleared.
    VARIANT textValue = Of(VT_BSTR, 0), emptyText = Of(VT_BSTR, 0);
    textValue.bstrVal = text;
    emptyText.bstrVal = empty;
    const DATE afternoon = 45000.625; // a date and 15:00
    struct Case {
        const char* what;
        VARIANT in;
        LONG columnFormat;
        char stored;
        VARTYPE out;
        // For example a VT_I2 of -5 is built from uint16_t(-5), 0xFFFB, and widened to VT_I4 it
        // must read back as uint32_t(-5), 0xFFFFFFFB; cases whose value is checked another way
        // leave 0 here.
        LONGLONG bits; // of the value that comes back, compared at the out type's size
    } cases[] = {
        {"short widened", Of(VT_I2, uint16_t(-5)), qgcfo_Default, kCellInt, VT_I4, uint32_t(-5)},
        {"signed byte", Of(VT_I1, uint8_t(-3)), qgcfo_Default, kCellInt, VT_I4, uint32_t(-3)},
        {"byte", Of(VT_UI1, 200), qgcfo_Default, kCellInt, VT_I4, 200},
        {"unsigned short", Of(VT_UI2, 65535), qgcfo_Default, kCellInt, VT_I4, 65535},
        {"unsigned long", Of(VT_UI4, 0xFFFFFFFFu), qgcfo_Default, kCellUInt, VT_UI4, 0xFFFFFFFFu},
        {"currency", Of(VT_CY, 123456789012LL), qgcfo_Default, kCellCurrency, VT_CY, 123456789012LL},
        {"true", Of(VT_BOOL, uint16_t(VARIANT_TRUE)), qgcfo_Default, kCellBool, VT_BOOL,
         uint16_t(VARIANT_TRUE)},
        {"any nonzero is true", Of(VT_BOOL, 1), qgcfo_Default, kCellBool, VT_BOOL, uint16_t(VARIANT_TRUE)},
        {"false", Of(VT_BOOL, 0), qgcfo_Default, kCellBool, VT_BOOL, 0},
        {"null", Of(VT_NULL, 0), qgcfo_Default, kCellNull, VT_NULL, 0},
        {"empty", Of(VT_EMPTY, 0), qgcfo_Default, kCellNull, VT_NULL, 0},
        {"date in a time column", Real(VT_DATE, afternoon), qgcfo_TimeOnly, kCellTime, VT_DATE, 0},
        {"date in a date column", Real(VT_DATE, afternoon), qgcfo_DateOnly, kCellDate, VT_DATE, 0},
        {"date in a plain column", Real(VT_DATE, afternoon), qgcfo_Default, kCellDateTime, VT_DATE, 0},
        {"date in a currency column", Real(VT_DATE, afternoon), qgcfo_Currency, kCellDateTime, VT_DATE, 0},
        {"single", Real(VT_R4, 1.5), qgcfo_Default, kCellDouble, VT_R8, 0},
        {"text", textValue, qgcfo_Default, kCellString, VT_BSTR, 0},
        {"empty text", emptyText, qgcfo_Default, kCellString, VT_BSTR, 0},
    };
    // All cases write the same cell, 4,2, each overwriting the one before, so the stored type is
    // checked right after each write.
    for (const Case& c : cases) {
        ASSERT_EQ(SetGridCellValue(grid, 4, 2, c.in, c.columnFormat), S_OK) << c.what;
        EXPECT_EQ(grid.GetCell(4, 2, false)->Type(), c.stored) << c.what;
        CComVariant out;
        ASSERT_EQ(GetGridCellValue(grid, 4, 2, &out), S_OK) << c.what;
        ASSERT_EQ(out.vt, c.out) << c.what;
        switch (c.out) {
        case VT_R8:
            EXPECT_EQ(out.dblVal, 1.5) << c.what;
            break;
        case VT_DATE:
            EXPECT_EQ(out.date, afternoon) << c.what;
            break;
        case VT_BSTR:
            EXPECT_EQ(std::u16string_view(out.bstrVal), std::u16string_view(c.in.bstrVal)) << c.what;
            break;
        case VT_BOOL:
            EXPECT_EQ(uint16_t(out.boolVal), c.bits) << c.what;
            break;
        case VT_I4:
        case VT_UI4:
            // VT_I4 and VT_UI4 are both compared through ulVal, the same 32 bits, so a signed -5
            // matches uint32_t(-5).
            EXPECT_EQ(out.ulVal, uint32_t(c.bits)) << c.what;
            break;
        case VT_CY:
            EXPECT_EQ(out.cyVal.int64, c.bits) << c.what;
            break;
        }
    }
}

TEST_F(CellValues, RefusedValuesAndCellsOutsideTheGridChangeNothing)
{
    // The 7 is set first so the cell can be checked unchanged after all the refused writes to it.
    ASSERT_EQ(SetGridCellValue(grid, 2, 1, Of(VT_I4, 7), qgcfo_Default), S_OK);
    IUnknown* noObject = nullptr;
    VARIANT object = Of(VT_UNKNOWN, 0);
    object.punkVal = noObject;
    struct Case {
        const char* what;
        LONG row, col;
        VARIANT value;
    } cases[] = {
        {"an error value", 2, 1, Of(VT_ERROR, 0)},
        {"a 64-bit integer", 2, 1, Of(VT_I8, 5)},
        {"an object", 2, 1, object},
        {"a value by reference", 2, 1, Of(VT_BYREF | VT_I4, 0)},
        {"row past the end", 10, 0, Of(VT_I4, 1)},
        {"negative row", -1, 0, Of(VT_I4, 1)},
        {"column past the end", 0, 3, Of(VT_I4, 1)},
        {"negative column", 0, -1, Of(VT_I4, 1)},
    };
    // Row 10 and column 3 are each one past the last index; negative indices are refused the same
    // way.
    for (const Case& c : cases)
        EXPECT_EQ(SetGridCellValue(grid, c.row, c.col, c.value, qgcfo_Default), E_INVALIDARG) << c.what;
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(grid.ColCount(), 3);
    CComVariant kept;
    ASSERT_EQ(GetGridCellValue(grid, 2, 1, &kept), S_OK);
    EXPECT_EQ(kept.vt, VT_I4);
    EXPECT_EQ(kept.lVal, 7);
    // Reading outside the grid gives the grid's default cell.
    CComVariant outside;
    ASSERT_EQ(GetGridCellValue(grid, 99, 99, &outside), S_OK);
    EXPECT_EQ(outside.vt, VT_NULL);
}

// A grid that asks its owner for deferred values, as the control's window does.
class ResolvingGrid : public CMergableGridManager
{
  public:
    // asked counts every call; with supply still VT_EMPTY it returns false and the cell stays
    // deferred; column 1 converts as time-only and the others by the default format.
    bool ResolveDeferredValue(int, int column, CCellData& cell) override
    {
        ++asked;
        if (supply.vt == VT_EMPTY)
            return false;
        VariantToCellValue(supply, column == 1 ? qgcfo_TimeOnly : qgcfo_Default, cell);
        return true;
    }
    VARIANT supply{};
    int asked = 0;
};

TEST(DeferredCells, ADeferredCellReadsAsAnErrorUntilItsValueComes)
{
    ResolvingGrid grid;
    ASSERT_TRUE(grid.SetGridSize(4, 2, 0, 0, false));
    // The whole 4 by 2 grid is made deferred, so cell 3,1 starts deferred.
    ASSERT_TRUE(grid.SetBlockDeferred(0, 0, 4, 2));
    CComVariant pending;
    ASSERT_EQ(GetGridCellValue(grid, 3, 1, &pending), S_OK);
    EXPECT_EQ(pending.vt, VT_ERROR);
    // One read asks the resolver once; with no value supplied it reads as VT_ERROR.
    EXPECT_EQ(grid.asked, 1);
    EXPECT_EQ(grid.GetCell(3, 1, false)->Type(), kCellDeferred) << "still deferred: asked again next time";

    // Date 0.5 in column 1 is converted by the time-only format, so the cell is stored as
    // kCellTime and reads back as VT_DATE 0.5.
    grid.supply.vt = VT_DATE;
    grid.supply.date = 0.5;
    CComVariant resolved;
    ASSERT_EQ(GetGridCellValue(grid, 3, 1, &resolved), S_OK);
    EXPECT_EQ(grid.asked, 2);
    EXPECT_EQ(resolved.vt, VT_DATE);
    EXPECT_EQ(resolved.date, 0.5);
    EXPECT_EQ(grid.GetCell(3, 1, false)->Type(), kCellTime) << "stored by the column's format";
}

TEST(OptionalArguments, BooleansTakeOnlyBooleansAndIntegersOnlyIntegers)
{
    struct Case {
        const char* what;
        VARIANT value;
        HRESULT asBool;
        bool boolValue;
        HRESULT asLong;
        LONG longValue;
    } cases[] = {
        {"left out", Of(VT_ERROR, DISP_E_PARAMNOTFOUND), S_OK, true, S_OK, 1440},
        {"empty", Of(VT_EMPTY, 0), S_OK, true, S_OK, 1440},
        {"null", Of(VT_NULL, 0), S_OK, true, S_OK, 1440},
        {"false", Of(VT_BOOL, 0), S_OK, false, E_INVALIDARG, 0},
        {"true", Of(VT_BOOL, uint16_t(VARIANT_TRUE)), S_OK, true, E_INVALIDARG, 0},
        {"long", Of(VT_I4, 0), E_INVALIDARG, false, S_OK, 0},
        {"short", Of(VT_I2, uint16_t(-2)), E_INVALIDARG, false, S_OK, -2},
        {"double", Real(VT_R8, 2.0), E_INVALIDARG, false, E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        bool b = false;
        LONG n = 0;
        // Defaults are true and 1440; a left-out argument (VT_ERROR with DISP_E_PARAMNOTFOUND),
        // empty and null all take them, and the value is checked only where the expected HRESULT
        // succeeds.
        EXPECT_EQ(OptionalBool(c.value, true, &b), c.asBool) << c.what;
        if (SUCCEEDED(c.asBool)) {
            EXPECT_EQ(b, c.boolValue) << c.what;
        }
        EXPECT_EQ(OptionalLong(c.value, 1440, &n), c.asLong) << c.what;
        if (SUCCEEDED(c.asLong)) {
            EXPECT_EQ(n, c.longValue) << c.what;
        }
    }
}

} // namespace
