// The counts a grid control saves, through the control framework's stream form: a control
// that keeps only its grid's counts (the grid control's property map and puts) is saved
// and loaded; damaged streams fail and leave the grid as it was.
#include "gridcontrol/cell_value_conversion.h"
#include "gridcontrol/grid_persistence.h"
#include "gridcontrol/grid_shape_members.h"

#include "grid_test_control.h"

#include "com/stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace gridtest;

// Saves through IPersistStreamInit into a memory stream, then rewinds before reading, because Save
// leaves the position after what it wrote; the buffer is sized from the byte count that Stat
// reports.
std::vector<BYTE> Saved(IGridCounts* control)
{
    CComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IPersistStreamInit::iid, persist.out()), S_OK);
    CComPtr<IStream> stream;
    EXPECT_EQ(com::CreateMemoryStream(&stream), S_OK);
    EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    return bytes;
}

// Returns Load's result without checking it, so tests can expect either success or failure; the
// stream starts at the first of the given bytes.
HRESULT Load(IGridCounts* control, const std::vector<BYTE>& bytes)
{
    CComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IPersistStreamInit::iid, persist.out()), S_OK);
    CComPtr<IStream> stream;
    EXPECT_EQ(com::CreateMemoryStream(&stream, bytes), S_OK);
    return persist->Load(stream);
}

// Reads the shape from the control's grid itself rather than through its properties; `what` labels
// every failed expectation.
void ExpectShape(IGridCounts* control, LONG rows, LONG cols, LONG fixedRows, LONG fixedCols, const char* what)
{
    const GridShape shape = ShapeOfGrid(Of(control).grid);
    EXPECT_EQ(shape.rows, rows) << what;
    EXPECT_EQ(shape.cols, cols) << what;
    EXPECT_EQ(shape.fixedRows, fixedRows) << what;
    EXPECT_EQ(shape.fixedCols, fixedCols) << what;
}

// A plain VT_I4 variant, so nothing needs to be freed once it has been copied into a cell.
VARIANT Number(LONG n)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

TEST(GridPersistence, TenByThreeWithAFixedRowComesBackWithDefaultCells)
{
    auto saved = NewControl();
    ASSERT_EQ(saved->put_Rows(10), S_OK);
    ASSERT_EQ(saved->put_Cols(3), S_OK);
    ASSERT_EQ(saved->put_FixedRows(1), S_OK);
    ASSERT_EQ(SetGridCellValue(Of(saved).grid, 5, 2, Number(42), qgcfo_Default), S_OK);
    const std::vector<BYTE> bytes = Saved(saved);
    // 12 bytes of version and extent, plus four counts of 6 bytes each, makes 36; no cell data
    // fits, so the 42 at (5,2) is not saved and every loaded cell reads null.
    ASSERT_EQ(bytes.size(), 12u + 4 * 6) << "version, extent, four VT_I4 values";

    auto loaded = NewControl();
    ASSERT_EQ(Load(loaded, bytes), S_OK);
    ExpectShape(loaded, 10, 3, 1, 0, "loaded");
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(Of(loaded).grid.GetCell(row, col, false)->Type(), gridengine::kCellNull)
                << row << "," << col;
    // Saving the loaded control again gives the same bytes, so save and load are exact inverses
    // for the counts.
    EXPECT_EQ(Saved(loaded), bytes);
}

TEST(GridPersistence, ADamagedStreamFailsAndTheGridStaysAsItWas)
{
    auto source = NewControl();
    source->put_Rows(10);
    source->put_Cols(3);
    source->put_FixedRows(1);
    const std::vector<BYTE> good = Saved(source);
    // Copies the good stream and overwrites bytes starting at `at`; the patch must fit inside it.
    auto with = [&](size_t at, std::vector<BYTE> replace) {
        std::vector<BYTE> bytes = good;
        std::copy(replace.begin(), replace.end(), bytes.begin() + long(at));
        return bytes;
    };
    // Offsets: version 0, extent 4 and 8, then a 2-byte type and a 4-byte value per count
    // (Rows at 12, Cols at 18, FixedRows at 24, FixedCols at 30).
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the extent", std::vector<BYTE>(good.begin(), good.begin() + 6)},
        {"cut before the last count", std::vector<BYTE>(good.begin(), good.begin() + 30)},
        {"cut inside the last count", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"other version", with(0, {0x00, 0x02})},
        {"rows as text", with(12, {VT_BSTR, 0})},
        {"columns as a short", with(18, {VT_I2, 0})},
        {"negative rows", with(14, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"negative fixed columns", with(32, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"more fixed rows than rows", with(26, {11, 0, 0, 0})},
        {"more fixed columns than columns", with(32, {4, 0, 0, 0})},
    };
    // The target has a shape and a cell value different from the saved one, so any partial load
    // would show in the shape or in cell (3,1).
    auto control = NewControl();
    control->put_Rows(4);
    control->put_Cols(2);
    control->put_FixedCols(1);
    ASSERT_EQ(SetGridCellValue(Of(control).grid, 3, 1, Number(7), qgcfo_Default), S_OK);
    for (const Case& c : cases) {
        EXPECT_TRUE(FAILED(Load(control, c.bytes))) << c.what;
        ExpectShape(control, 4, 2, 0, 1, c.what);
        // The cell keeps its 7, so a failed load touches cells as well as counts not at all.
        EXPECT_EQ(Of(control).grid.GetCell(3, 1, false)->Int(), 7) << c.what;
    }
    // After every failure the good stream still loads, so a failed load leaves nothing that blocks
    // the next one.
    EXPECT_EQ(Load(control, good), S_OK) << "the undamaged stream still loads";
    ExpectShape(control, 10, 3, 1, 0, "undamaged");
}

} // namespace
