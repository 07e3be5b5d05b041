// Painting a grid (fixed corner, row and column headers of every pane, the body panes),
// merged cells and hit information from a client point.
#pragma once

#include "grid_manager.h"
#include "merge_table.h"

#include <memory>

namespace gridengine
{

class CMergableGridManager;

struct CellHitInfo {
    int row = -1; // after merge adjustment; -1 when no cell is hit
    int column = -1;
    int columnPane = 0;
    int rowPane = 0;
    int rawRow = -1; // before merge adjustment
    int rawColumn = -1;
    CMergableGridManager* grid = nullptr;
};

class CMergableGridManager : public CGridManager
{
  public:
    CMergableGridManager();
    ~CMergableGridManager() override;

    void Reset() override;
    CMergeTable* GetMergeTable() override { return mergeTable_.get(); }
    // The owner's table (none removes it).
    void SetMergeTable(std::unique_ptr<CMergeTable> table)
    {
        ShapeChanged();
        mergeTable_ = std::move(table);
    }

    // Paints the client rectangle (pixels) on the context (mapped to twips here), or on the
    // window's when none is given; origin: where the client's top-left lands, in pixels.
    void PaintGrid(HDC dc, const RECT& rect, const POINT* origin);
    // On a context mapped to twips; the rectangle and origin in twips. A paint whose events
    // (deferred values, custom drawing) come back with the grid's shape changed stops there
    // and asks the window for a new one.
    void PaintAll(HDC dc, const RECT& rect, const POINT& origin);
    bool PaintBlock(HDC dc, int firstRow, int firstColumn, int rowCount, int columnCount, const RECT& clip,
                    int paneId);

    // The merged range of a cell (cut to the fixed or scrolling part it lies in and to
    // visible rows and columns), or the cell itself; true when it spans more than one cell.
    bool GetMergedRange(int row, int column, CellRange& range);
    RECT GetCellRectMerged(int row, int column, bool contentOnly, int columnPane, int rowPane);
    // Kinds as for HitTestRow; false when no cell is hit.
    bool CellFromPoint(POINT point, int& row, int& column, int kindX, int kindY, int* columnPane,
                       int* rowPane, int* rawRow, int* rawColumn);
    bool FillHitInfo(POINT point, CellHitInfo& hit);
    // The point relative to the hit cell's merged rectangle, and that rectangle's size, in twips.
    void PointToCellOffset(const CellHitInfo& hit, POINT point, POINT& offset, SIZE& size);

  private:
    void PaintCorner(HDC dc, const RECT& clip);
    void FillRemainder(HDC dc, const RECT& area, uilib::HBRUSH brush);

    // True (and a new paint asked for) when the grid's shape changed since the paint began.
    bool PaintOutdated();

    std::unique_ptr<CMergeTable> mergeTable_;
    uint64_t paintGeneration_ = 0;
};

} // namespace gridengine
