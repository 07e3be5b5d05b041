// The rows, columns and cells of one grid. Rows and columns are reached by logical index
// through a map to their physical slot, so inserting, deleting and moving them rewrites the
// maps and never moves cells; a row gets its cells on the first write into it. Until then
// its cells read as its fill: the default cell, or one of a few shared rows of cells that a
// block operation gave it, so that styling or resetting a million rows costs no cell per row.
// Operations that fail for lack of memory leave the matrix as it was and return false; no
// exception leaves the engine.
#pragma once

#include "cell.h"

#include <memory>
#include <vector>

namespace gridengine
{

class CCellDataManager;

// Plain data: a million rows should cost little more than their sizes.
class CRowColAttri
{
  public:
    int32_t visible = 1; // 0: takes no space and is skipped
    int32_t size = 0;    // height or width in twips without grid line and margins
};
class CRowAttri : public CRowColAttri
{
};
class CColAttri : public CRowColAttri
{
};

class CRowData
{
  public:
    explicit CRowData(int height) { attri.size = height; }
    ~CRowData();
    CRowData(const CRowData&) = delete;
    CRowData& operator=(const CRowData&) = delete;
    // Rows live by value in the manager's array, which moves them as it grows and shrinks.
    CRowData(CRowData&& other) noexcept;
    CRowData& operator=(CRowData&& other) noexcept;

    // The cell at a physical column, or none before the row has cells there.
    CCellData* CellAt(int physicalColumn) const
    {
        return physicalColumn >= 0 && physicalColumn < count_ ? &cells_[physicalColumn] : nullptr;
    }
    // Allocates cells up to `columns` as copies of the fill's cells (`fillCount` of them),
    // past them of the default cell; false on failure.
    bool EnsureCells(int columns, const CCellData* fill, int fillCount, const CCellData& defaultCell);
    // Drops the cells of the sorted physical columns.
    void DropCells(const std::vector<int>& sortedColumns);
    // Back to no cells, reading as the fill again.
    void ReleaseCells();
    int CellCount() const { return count_; }
    // Which shared row of cells the row reads as while it has none (0: the default cell).
    int Fill() const { return fill_; }
    void SetFill(int fill) { fill_ = fill; }

    CRowAttri attri;

  private:
    CCellData* cells_ = nullptr; // count_ constructed cells in raw storage
    int count_ = 0;
    int fill_ = 0;
};

class CColData
{
  public:
    explicit CColData(int width) { attri.size = width; }
    CColAttri attri;
};

// A pass over a block of cells, from the last row and column back to the first.
class CCellOnePassIterator
{
  public:
    virtual ~CCellOnePassIterator() = default;
    virtual bool Begin(CCellDataManager&, int /*row*/, int /*column*/, int /*rows*/, int /*columns*/)
    {
        return true;
    }
    virtual bool End() { return true; }
    virtual bool Visit(CCellData& cell) = 0;
};

class CCellOnePassIteratorWF : public CCellOnePassIterator
{
  public:
    using Function = bool (*)(CCellData&, void*);
    CCellOnePassIteratorWF(Function function, void* data) : function_(function), data_(data) {}
    bool Visit(CCellData& cell) override { return function_(cell, data_); }

  protected:
    Function function_;
    void* data_;
};

class CSetCellNullValueIterator : public CCellOnePassIteratorWF
{
  public:
    CSetCellNullValueIterator();
};

class CSetCellDeferredValueIterator : public CCellOnePassIteratorWF
{
  public:
    CSetCellDeferredValueIterator();
};

// Gives every cell the source cell's format handle.
class CCopyCellFormatIterator : public CCellOnePassIteratorWF
{
  public:
    explicit CCopyCellFormatIterator(const CCellData& source);
    ~CCopyCellFormatIterator() override;

  private:
    DescriptorHandle handle_;
};

// Applies the masked fields of a descriptor to every cell, one cell behind: a run of cells
// that shared one look shares the new one without further pool searches.
class CSetCellFormatIterator : public CCellOnePassIterator
{
  public:
    CSetCellFormatIterator(const CFormatDescriptor& source, uint32_t mask) : source_(source), mask_(mask) {}
    bool Visit(CCellData& cell) override;
    bool End() override;

  private:
    bool Finish();

    const CFormatDescriptor& source_;
    uint32_t mask_;
    CCellData* pending_ = nullptr;
    DescriptorHandle pendingOld_ = 0;
    CCellData* template_ = nullptr;
    DescriptorHandle templateOld_ = 0;
};

class CCellDataManager
{
  public:
    CCellDataManager();
    virtual ~CCellDataManager();
    CCellDataManager(const CCellDataManager&) = delete;
    CCellDataManager& operator=(const CCellDataManager&) = delete;

    // Asked to give a deferred cell its value; true when it did. `cell` is a copy of the
    // deferred cell: the owner may change the grid while it answers (a client's event), and
    // the value is stored only if the grid kept its shape meanwhile.
    virtual bool ResolveDeferredValue(int /*row*/, int /*column*/, CCellData& /*cell*/) { return false; }
    // False when nobody could answer ResolveDeferredValue now: a long pass over deferred cells
    // then need not ask each of them.
    virtual bool AnswersDeferredValues() const { return true; }
    virtual void OnRowsChanged(int /*first*/, int /*last*/) {}
    virtual void OnColsChanged(int /*first*/, int /*last*/) {}

    // Default sizes in twips: the given ones, else 1,440 wide and the default font's height.
    bool ResizeCells(int rows, int columns, const SIZE* defaultSize = nullptr);
    int RowCount() const { return rows_.count; }
    int ColCount() const { return cols_.count; }

    // Physical indexes, -1 outside the grid.
    void MapToPhysical(int& row, int& column) const;
    // For reading: never null; the default cell outside the written cells. With resolve, a
    // deferred cell asks for its value; a row gets cells of its own only when a value
    // arrives, so rows whose values never come stay lazy.
    const CCellData* GetCell(int row, int column, bool resolve);
    // For writing: allocated when needed; none for a row or column outside the grid or
    // when memory runs out.
    CCellData* GetCellForWrite(int row, int column, bool resolve);
    // Counts the changes after which a cell, row or column held before may be gone or have
    // moved: removing, moving or adding columns, removing or moving rows, block operations.
    // Rows added at the end leave what exists in place and are not counted. A caller that
    // raised an event compares it before and after: changed, it holds nothing any more.
    uint64_t Generation() const { return generation_; }
    // Counts the changes of shape alone: rows or columns taken away, moved or merged, after
    // which a row and column index may name another cell. A value or format written, which
    // may move cells in memory (Generation), leaves it.
    uint64_t ShapeGeneration() const { return shapeGeneration_; }
    CCellData& DefaultCell() { return defaultCell_; }
    // The shared row of cells a row reads as while it has no cells of its own (0: the
    // default cell), or -1 when it has cells or is outside the grid. Every row of the same
    // fill reads the same cells.
    int SharedFillOfRow(int row) const;
    // The cell that rows of a fill read at a column: the default cell for fill 0, for a fill
    // that does not exist and for a column outside the grid.
    const CCellData& SharedFillCell(int fill, int column) const;

    // Valid until the shape of the grid changes.
    CRowAttri* GetRowAttri(int physicalRow);
    CColAttri* GetColAttri(int physicalColumn);
    CRowData* GetRowByLogical(int row);
    CColData* GetColByLogical(int column);
    const CRowData* GetRowByLogical(int row) const;
    const CColData* GetColByLogical(int column) const;

    // Blocks are clipped to the grid.
    bool SetBlockFormat(int row, int column, int rows, int columns, const CFormatDescriptor& source,
                        uint32_t mask);
    bool SetBlockNull(int row, int column, int rows, int columns);
    bool SetBlockDeferred(int row, int column, int rows, int columns);
    bool IterateBlock(CCellOnePassIterator& iterator, int row, int column, int rows, int columns);

    // Moves `count` rows at `from` to `to` (to < from); the rows between move down.
    bool MoveRows(int from, int count, int to);
    bool MoveCols(int from, int count, int to);

  protected:
    // Something a caller may hold changed outside the cells (the merged ranges).
    void ShapeChanged()
    {
        ++generation_;
        ++shapeGeneration_;
    }

  private:
    struct Axis {
        int count = 0;
        std::vector<int> map; // logical -> physical
    };
    // A shared row of cells by physical column, for rows that have no cells of their own.
    struct RowFill {
        std::vector<CCellData> cells;
        int users = 0; // rows that read as it, and passes that hold it
    };
    // The cells a block operation visits on a row without cells of its own, when the rows of
    // the block share them: each old fill is visited once and becomes a new one.
    class FillPass;

    bool ResizeRows(int rows, int height);
    // The cell at a physical column of a row that has none there yet.
    const CCellData& FillCell(int fill, int physicalColumn) const;
    bool EnsureRowCells(CRowData& row);
    // Counted uses of a fill (none for fill 0); the last one gone frees it.
    void UseFill(int fill);
    void UnuseFill(int fill);
    void AssignFill(CRowData& row, int fill);
    // The fill of the row with the block's columns visited, shared by every row of the
    // same old fill in this pass; -1 when no fill can be made (the row then gets cells),
    // below that when the iterator refused a cell.
    int VisitFill(FillPass& pass, CCellOnePassIterator& iterator, int oldFill, int column, int columns);
    bool ResizeCols(int columns, int width);
    bool Move(Axis& axis, int from, int count, int to);
    // Cells of every row of the block allocated; false (nothing changed) on failure.
    bool PrepareBlock(int row, int column, int rows, int columns);
    // The block cut to the grid; false when nothing is left.
    bool ClipBlock(int& row, int& column, int& rows, int& columns) const;

    // Asks the owner for the value of the deferred cell at (row, column), read as `deferred`,
    // and stores it there when the grid kept its shape while the owner answered.
    void AskValue(int row, int column, const CCellData& deferred);

    CCellData defaultCell_;
    uint64_t generation_ = 0;
    uint64_t shapeGeneration_ = 0;
    Axis rows_;
    Axis cols_;
    // By physical index, held by value: a million rows are one allocation, not a million.
    std::vector<CRowData> rowObjects_;
    std::vector<CColData> colObjects_;
    // fills_[0] stays empty: fill 0 is the default cell, whatever it is at the time.
    std::vector<std::unique_ptr<RowFill>> fills_;
};

} // namespace gridengine
