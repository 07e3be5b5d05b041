// Resizing, inserting, deleting and resetting cells over a grid of the engine, with the
// side effects on the values of new and old cells.
#include "gridcontrol/cell_value_conversion.h"
#include "gridcontrol/grid_persistence.h"
#include "gridcontrol/grid_shape_members.h"

#include "dispatch_calls.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace gridcontrol;
using namespace gridengine;

// The value kinds of the grid's cells, row by row ("I" a value, "0" Null, "?" deferred).
std::string Kinds(CMergableGridManager& grid)
{
    // Each row becomes a run of the cells' Type() characters, rows joined by spaces, so a filled 2
    // x 2 grid reads "II II".
    std::string kinds;
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (row)
            kinds += ' ';
        for (int col = 0; col < grid.ColCount(); ++col)
            kinds += grid.GetCell(row, col, false)->Type();
    }
    return kinds;
}

// A 2 x 2 grid whose cells all hold a value.
void Fill(CMergableGridManager& grid)
{
    // An ASSERT here returns only from Fill, not from the test, so a failure shows up again in the
    // kinds the cases expect.
    ASSERT_TRUE(grid.SetGridSize(2, 2, 0, 0, false));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            ASSERT_EQ(SetGridCellValue(grid, row, col, Long(1), qgcfo_Default), S_OK);
}

TEST(GridShape, ResizeGridSizesAndItsSideEffects)
{
    // One resize: whether the deferred default is set first, the four counts (-1 keeps that
    // count), the side effect, and the shape and kinds expected after.
    struct Case {
        const char* what;
        bool defaultDeferred;
        LONG rows, cols, fixedRows, fixedCols;
        LONG effect;
        GridShape shape;
        const char* kinds;
    } cases[] = {
        {"counts kept, one fixed row", false, -1, -1, 1, 0, qgse_SetNone, {2, 2, 1, 0}, "II II"},
        {"new block set Null", true, 3, 3, -1, -1, qgse_SetNewNull, {3, 3, 0, 0}, "II? II? ??0"},
        {"only rows grew: no block", true, 3, -1, -1, -1, qgse_SetNewNull, {3, 2, 0, 0}, "II II ??"},
        {"new block deferred", false, 3, 3, -1, -1, qgse_SetNewDeferred, {3, 3, 0, 0}, "II0 II0 00?"},
        {"all Null", false, 3, -1, -1, -1, qgse_SetAllNull, {3, 2, 0, 0}, "00 00 00"},
        {"all deferred after shrinking", false, 1, -1, -1, -1, qgse_SetAllDeferred, {1, 2, 0, 0}, "??"},
        {"an effect no grid knows", false, 3, -1, -1, -1, 99, {3, 2, 0, 0}, "II II 00"},
    };
    // Cells that no effect touches take the grid's default: Null ("0"), or deferred ("?") under
    // qgo_DefaultDeferred. SetNewNull and SetNewDeferred reach only the block new in both row and
    // column, so 2 x 2 to 3 x 3 sets only cell (2,2), and growing rows alone has no such block.
    // Effect 99 keeps the old cells and gives the new row the default.
    for (const Case& c : cases) {
        CMergableGridManager grid;
        Fill(grid);
        // The option is set after Fill, and the old values still read "I" except where the effect
        // resets all cells.
        SetGridOptions(grid, c.defaultDeferred ? qgo_DefaultDeferred : 0);
        ASSERT_EQ(ResizeGridShape(grid, c.rows, c.cols, c.fixedRows, c.fixedCols, true, c.effect), S_OK)
            << c.what;
        const GridShape shape = ShapeOfGrid(grid);
        EXPECT_EQ(shape.rows, c.shape.rows) << c.what;
        EXPECT_EQ(shape.cols, c.shape.cols) << c.what;
        EXPECT_EQ(shape.fixedRows, c.shape.fixedRows) << c.what;
        EXPECT_EQ(shape.fixedCols, c.shape.fixedCols) << c.what;
        EXPECT_EQ(Kinds(grid), c.kinds) << c.what;
    }
}

TEST(GridShape, InsertingDeletingAndResettingCells)
{
    struct Case {
        const char* what;
        // Each case's change is a lambda without captures, which converts to this function
        // pointer.
        HRESULT (*change)(CMergableGridManager&);
        HRESULT result;
        const char* kinds;
    } cases[] = {
        {"rows inserted deferred",
         [](CMergableGridManager& g) { return InsertGridRows(g, 1, 1, Bool(true)); }, S_OK, "II ?? II"},
        {"rows inserted with the default",
         [](CMergableGridManager& g) { return InsertGridRows(g, 0, 1, VARIANT{}); }, S_OK, "00 II II"},
        {"rows appended past the end",
         [](CMergableGridManager& g) { return InsertGridRows(g, 9, 1, Bool(true)); }, S_OK, "II II ??"},
        {"an integer where a boolean belongs",
         [](CMergableGridManager& g) { return InsertGridRows(g, 1, 1, Long(1)); }, E_INVALIDARG, "II II"},
        {"columns inserted deferred",
         [](CMergableGridManager& g) { return InsertGridCols(g, 0, 1, Bool(true)); }, S_OK, "?II ?II"},
        {"columns: an integer", [](CMergableGridManager& g) { return InsertGridCols(g, 0, 1, Long(0)); },
         E_INVALIDARG, "II II"},
        {"a row deleted", [](CMergableGridManager& g) { return DeleteGridRows(g, 0, 1); }, S_OK, "II"},
        {"a row that is not there", [](CMergableGridManager& g) { return DeleteGridRows(g, 5, 1); }, E_FAIL,
         "II II"},
        {"a column that is not there", [](CMergableGridManager& g) { return DeleteGridCols(g, -1, 1); },
         E_FAIL, "II II"},
    };
    for (const Case& c : cases) {
        CMergableGridManager grid;
        Fill(grid);
        // Bool(true) inserts deferred cells and an empty VARIANT inserts with the default (Null
        // here); position 9, past both rows, appends. Every failing call, E_INVALIDARG or E_FAIL,
        // must leave the grid "II II".
        EXPECT_EQ(c.change(grid), c.result) << c.what;
        EXPECT_EQ(Kinds(grid), c.kinds) << c.what;
    }

    struct Action {
        LONG action;
        bool redraw;
        const char* kinds;
    } actions[] = {
        {qgia_RedrawOnly, true, "II II"},
        {qgia_SetNull, true, "II I0"},
        {qgia_SetDeferred, true, "II I?"},
        {qgia_SetDeferredNoRedraw, false, "II I?"},
        {42, true, "II II"},
    };
    // The block starts at (1,1) and reaches past the 2 x 2 grid, so only cell (1,1), the last
    // character, can change; action 42 changes no cell but still asks for a redraw.
    for (const Action& a : actions) {
        CMergableGridManager grid;
        Fill(grid);
        // redraw starts opposite to the expected value, so a match shows the call wrote it.
        bool redraw = !a.redraw;
        EXPECT_EQ(ApplyInvalidateAction(grid, 1, 1, 5, 5, a.action, &redraw), S_OK) << a.action;
        EXPECT_EQ(redraw, a.redraw) << a.action;
        EXPECT_EQ(Kinds(grid), a.kinds) << a.action;
    }
}

} // namespace
