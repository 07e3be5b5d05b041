/*
 * Keeps each row's cells in a raw array, reaches rows and columns through logical-to-physical
 * maps, and runs block operations through one-pass iterators. A row without cells reads as its
 * fill. IterateBlock turns each distinct old fill met in a block into one new shared fill rather
 * than giving every row cells. SetBlockFormat wraps such a pass with held handles and fills, so a
 * failure can put the block back. The generation counters are raised on changes that may
 * invalidate held cells or indexes, and AskValue checks the shape counter before storing an
 * answer.
 */
#include "cell_matrix.h"

#include "grid_limits.h"

#include <algorithm>
#include <new>

namespace gridengine
{

namespace
{

// Raw storage only: no CCellData is constructed here. Callers placement-new each cell and destroy
// it before Free. Returns null instead of throwing when memory runs out.
CCellData* Allocate(int count)
{
    return static_cast<CCellData*>(::operator new(sizeof(CCellData) * size_t(count), std::nothrow));
}

void Free(CCellData* cells)
{
    ::operator delete(cells);
}

bool SetNullFunction(CCellData& cell, void*)
{
    cell.SetNull();
    return true;
}

bool SetDeferredFunction(CCellData& cell, void*)
{
    cell.SetDeferred();
    return true;
}

// data points at the handle held by CCopyCellFormatIterator, so every visited cell is given that
// same handle.
bool CopyFormatFunction(CCellData& cell, void* data)
{
    if (!data)
        return false;
    cell.SetFormatHandle(*static_cast<DescriptorHandle*>(data));
    return true;
}

} // namespace

// Takes the other row's cell array and leaves that row empty, so its destructor destroys and frees
// nothing. attri is plain data and is copied.
CRowData::CRowData(CRowData&& other) noexcept
    : attri(other.attri), cells_(std::exchange(other.cells_, nullptr)),
      count_(std::exchange(other.count_, 0)), fill_(std::exchange(other.fill_, 0))
{
}

// Destroys this row, then move-constructs in place. The move constructor is noexcept, so this
// never ends up destroyed without a new value.
CRowData& CRowData::operator=(CRowData&& other) noexcept
{
    if (this != &other) {
        this->~CRowData();
        new (this) CRowData(std::move(other));
    }
    return *this;
}

// Only the first count_ slots hold constructed cells, so only they are destroyed before the raw
// block is freed.
CRowData::~CRowData()
{
    for (int i = 0; i < count_; ++i)
        cells_[i].~CCellData();
    Free(cells_);
}

// Never shrinks: asking for count_ columns or fewer does nothing. New cells go into a fresh block
// before the old ones are touched, so a failed copy leaves the row as it was. Example: count_ 2,
// columns 5, fillCount 3. Slot 2 gets fill[2], slots 3 and 4 get the default cell, then slots 0
// and 1 receive the existing cells.
bool CRowData::EnsureCells(int columns, const CCellData* fill, int fillCount, const CCellData& defaultCell)
{
    if (columns <= count_)
        return true;
    CCellData* cells = Allocate(columns);
    if (!cells)
        return false;
    // Starts at count_ because the first count_ slots take the existing cells afterwards, not
    // copies from the fill.
    int made = count_;
    try {
        for (; made < columns; ++made)
            new (&cells[made]) CCellData(made < fillCount ? fill[made] : defaultCell);
    } catch (const std::bad_alloc&) {
        // Destroys only the copies made so far. The slots below count_ are still unconstructed raw
        // memory at this point.
        for (int i = count_; i < made; ++i)
            cells[i].~CCellData();
        Free(cells);
        return false;
    }
    // The existing cells move over only after every copy has succeeded, so no failure path has to
    // move them back.
    for (int i = 0; i < count_; ++i) {
        new (&cells[i]) CCellData(std::move(cells_[i]));
        cells_[i].~CCellData();
    }
    Free(std::exchange(cells_, cells));
    count_ = columns;
    return true;
}

// fill_ is left as it is, so the row reads as its fill again.
void CRowData::ReleaseCells()
{
    for (int i = 0; i < count_; ++i)
        cells_[i].~CCellData();
    Free(std::exchange(cells_, nullptr));
    count_ = 0;
}

// Compacts in one forward pass and never allocates. sortedColumns must be ascending. Example:
// count_ 5, drop {1,3}: cells 0, 2 and 4 end up in slots 0, 1 and 2, and count_ becomes 3. Listed
// columns at or past count_ are never reached.
void CRowData::DropCells(const std::vector<int>& sortedColumns)
{
    int write = 0;
    size_t next = 0;
    for (int read = 0; read < count_; ++read) {
        // Skips listed columns below read, which also steps over repeated entries.
        while (next < sortedColumns.size() && sortedColumns[next] < read)
            ++next;
        if (next < sortedColumns.size() && sortedColumns[next] == read) {
            cells_[read].~CCellData();
            continue;
        }
        // The target slot's cell was already destroyed or moved out, so it is placement-new rather
        // than assignment.
        if (write != read) {
            new (&cells_[write]) CCellData(std::move(cells_[read]));
            cells_[read].~CCellData();
        }
        ++write;
    }
    count_ = write;
}

CSetCellNullValueIterator::CSetCellNullValueIterator() : CCellOnePassIteratorWF(SetNullFunction, nullptr) {}
CSetCellDeferredValueIterator::CSetCellDeferredValueIterator()
    : CCellOnePassIteratorWF(SetDeferredFunction, nullptr)
{
}

// Holds its own pool reference on the source's handle for the whole pass. The base is constructed
// before handle_, so data_ is pointed at it only here in the body.
CCopyCellFormatIterator::CCopyCellFormatIterator(const CCellData& source)
    : CCellOnePassIteratorWF(CopyFormatFunction, nullptr), handle_(FormatPool().AddRef(source.FormatHandle()))
{
    data_ = &handle_;
}

CCopyCellFormatIterator::~CCopyCellFormatIterator()
{
    FormatPool().Release(handle_);
}

// Each cell is finished only when the next one arrives, or at End. This lets Finish compare the
// cell's handle from before the change with that of the previously finished cell.
bool CSetCellFormatIterator::Visit(CCellData& cell)
{
    if (pending_ && !Finish())
        return false;
    pending_ = &cell;
    pendingOld_ = cell.FormatHandle();
    return true;
}

bool CSetCellFormatIterator::End()
{
    return !pending_ || Finish();
}

// If the previously finished cell started with the same handle, this cell takes that cell's new
// handle directly, with no new descriptor or pool search. Example: three cells all on handle 7.
// The first builds a new look and gets, for instance, handle 9. The next two find templateOld_
// equal to 7 and just take 9.
bool CSetCellFormatIterator::Finish()
{
    CCellData& cell = *std::exchange(pending_, nullptr);
    if (template_ && templateOld_ == pendingOld_) {
        cell.SetFormatHandle(template_->FormatHandle());
        return true;
    }
    try {
        // The new look is the cell's current format with only the masked fields taken from
        // source_.
        CFormatDescriptor look(cell.Format());
        look.ApplyMasked(source_, mask_);
        const DescriptorHandle handle = FormatPool().ReplaceValue(cell.FormatHandle(), look, false);
        // A zero handle means the pool gave none, and the pass fails at this cell.
        if (!handle)
            return false;
        cell.AdoptFormatHandle(handle);
    } catch (const std::bad_alloc&) {
        return false;
    }
    template_ = &cell;
    templateOld_ = pendingOld_;
    return true;
}

CCellDataManager::CCellDataManager() = default;

CCellDataManager::~CCellDataManager() = default;

// Both counts are validated first. With no defaultSize, new columns are 1440 twips wide and new
// rows take the absolute height of the default format's font.
bool CCellDataManager::ResizeCells(int rows, int columns, const SIZE* defaultSize)
{
    if (!RowCountInRange(rows) || !ColCountInRange(columns))
        return false;
    const int width = defaultSize ? defaultSize->cx : 1440;
    const int height =
        defaultSize ? defaultSize->cy
                    : std::abs(FontPool()
                                   .GetFont(FormatPool().GetFormat(FormatPool().DefaultHandle()).Font())
                                   .LogFont.lfHeight);
    const int oldRows = rows_.count;
    try {
        // Growth first, where memory can run out; rows and cells are dropped only once
        // nothing can fail any more, so a refused size leaves every cell.
        if (rows > oldRows && !ResizeRows(rows, height))
            return false;
        if (!ResizeCols(columns, width)) {
            if (rows > oldRows)
                ResizeRows(oldRows, height); // shrinking back needs no new memory for rows
            return false;
        }
        if (rows < oldRows)
            ResizeRows(rows, height);
    } catch (const std::exception&) {
        // Only rows added by this call are undone; rows_.count shows whether that growth had
        // happened before the throw.
        if (rows > oldRows && rows_.count > oldRows)
            ResizeRows(oldRows, height);
        return false;
    }
    return true;
}

namespace
{

// The objects at the sorted physical indexes go; the others close up in order. Nothing is
// allocated, so nothing can fail half-way.
template <class T> void RemovePhysical(std::vector<T>& objects, const std::vector<int>& removed)
{
    size_t write = 0;
    for (size_t read = 0, next = 0; read < objects.size(); ++read) {
        // removed must be ascending and free of repeats for next to keep pace with read. The
        // entries come from part of a permutation map, so they are.
        if (next < removed.size() && removed[next] == int(read)) {
            ++next;
            continue;
        }
        if (write != read)
            objects[write] = std::move(objects[read]);
        ++write;
    }
    objects.erase(objects.begin() + std::ptrdiff_t(write), objects.end());
}

// Every remaining map entry renumbered past the removed physical indexes.
void Renumber(std::vector<int>& map, int count, const std::vector<int>& removed)
{
    for (int i = 0; i < count; ++i) {
        int& physical = map[size_t(i)];
        // Each kept physical index drops by the number of removed indexes below it. Example:
        // removed {1,4}: physical 5 becomes 3 and physical 2 becomes 1.
        physical -= int(std::lower_bound(removed.begin(), removed.end(), physical) - removed.begin());
    }
    // The kept logical entries are exactly the first count, so truncating the map drops the
    // removed ones.
    map.resize(size_t(count));
}

// A pass makes one fill per fill it meets and a grid rarely holds more than a few; past
// this many, rows get cells of their own as before.
constexpr size_t kMostFills = 64;
// What VisitFill answers when the iterator refused a cell: the whole pass fails.
constexpr int kVisitFailed = -2;

} // namespace

// Growing appends rows at physical slots n and up, mapped in order. Shrinking drops the last
// logical rows, wherever their physical slots lie.
bool CCellDataManager::ResizeRows(int rows, int height)
{
    rows = std::max(rows, 0);
    const int n = rows_.count;
    if (rows == n)
        return true;
    // Only shrinking is counted. Appending may move CRowData objects, but their moved cell arrays
    // keep their addresses.
    if (rows < n) {
        ++generation_;
        ++shapeGeneration_;
    }
    if (rows > n) {
        if (rowObjects_.capacity() < size_t(rows)) {
            // Rows are moved when the array grows, so it grows by half at least: inserting a
            // few rows into a large grid again and again must not move them all each time.
            const size_t capacity = std::max(size_t(rows) + 50, rowObjects_.capacity() * 3 / 2);
            rowObjects_.reserve(capacity);
            rows_.map.reserve(capacity);
        }
        for (int i = n; i < rows; ++i) {
            rowObjects_.emplace_back(height);
            rows_.map.push_back(i);
        }
        rows_.count = rows;
        return true;
    }
    // Every row's fill use is released before the rows go, and the axis is reset to empty.
    if (rows == 0) {
        for (CRowData& row : rowObjects_)
            AssignFill(row, 0);
        std::vector<CRowData>().swap(rowObjects_);
        rows_ = Axis{};
        return true;
    }
    // The logical rows past the new count are removed. Their physical slots are sorted for
    // RemovePhysical and Renumber.
    std::vector<int> removed(rows_.map.begin() + rows, rows_.map.end());
    std::sort(removed.begin(), removed.end());
    // Each removed row gives up its use of its fill before the row object goes.
    for (int physical : removed)
        AssignFill(rowObjects_[size_t(physical)], 0);
    RemovePhysical(rowObjects_, removed);
    Renumber(rows_.map, rows, removed);
    rows_.count = rows;
    return true;
}

bool CCellDataManager::ResizeCols(int columns, int width)
{
    columns = std::max(columns, 0);
    const int n = cols_.count;
    if (columns == n)
        return true;
    // Rows get the new columns' cells by moving theirs elsewhere.
    ++generation_;
    if (columns < n)
        ++shapeGeneration_;
    if (columns > n) {
        if (colObjects_.capacity() < size_t(columns)) {
            // Columns reserve only 50 spare slots, unlike the rows' growth by half.
            colObjects_.reserve(size_t(columns) + 50);
            cols_.map.reserve(size_t(columns) + 50);
        }
        for (int i = n; i < columns; ++i) {
            colObjects_.emplace_back(width);
            cols_.map.push_back(i);
        }
        cols_.count = columns;
        return true;
    }
    std::vector<int> removed(cols_.map.begin() + columns, cols_.map.end());
    std::sort(removed.begin(), removed.end());
    // The fills' remaining cells are copied before any row changes: a copy can fail.
    std::vector<std::vector<CCellData>> keptFills(fills_.size());
    for (size_t f = 0; f < fills_.size(); ++f) {
        if (!fills_[f])
            continue;
        const std::vector<CCellData>& cells = fills_[f]->cells;
        keptFills[f].reserve(cells.size());
        // Fill cells are indexed by physical column, so the kept cells stay in ascending physical
        // order, matching Renumber.
        for (size_t c = 0; c < cells.size(); ++c)
            if (!std::binary_search(removed.begin(), removed.end(), int(c)))
                keptFills[f].emplace_back(cells[c]);
    }
    for (size_t f = 0; f < fills_.size(); ++f)
        if (fills_[f])
            fills_[f]->cells.swap(keptFills[f]);
    // From here nothing allocates: DropCells, RemovePhysical and Renumber only move, destroy and
    // shrink.
    for (CRowData& row : rowObjects_)
        row.DropCells(removed);
    RemovePhysical(colObjects_, removed);
    Renumber(cols_.map, columns, removed);
    cols_.count = columns;
    return true;
}

// Fill 0, a freed or unknown slot, or a column past the fill's cells all read as the default cell.
// A fill made before columns were added is shorter than the column count.
const CCellData& CCellDataManager::FillCell(int fill, int physicalColumn) const
{
    if (fill > 0 && size_t(fill) < fills_.size() && fills_[size_t(fill)]) {
        const std::vector<CCellData>& cells = fills_[size_t(fill)]->cells;
        if (physicalColumn >= 0 && size_t(physicalColumn) < cells.size())
            return cells[size_t(physicalColumn)];
    }
    return defaultCell_;
}

// Copies from the row's fill when that fill exists, so a row's first write starts from what it
// read before.
bool CCellDataManager::EnsureRowCells(CRowData& row)
{
    const int fill = row.Fill();
    if (fill > 0 && size_t(fill) < fills_.size() && fills_[size_t(fill)]) {
        const std::vector<CCellData>& cells = fills_[size_t(fill)]->cells;
        return row.EnsureCells(cols_.count, cells.data(), int(cells.size()), defaultCell_);
    }
    return row.EnsureCells(cols_.count, nullptr, 0, defaultCell_);
}

void CCellDataManager::MapToPhysical(int& row, int& column) const
{
    row = row >= 0 && row < rows_.count ? rows_.map[size_t(row)] : -1;
    column = column >= 0 && column < cols_.count ? cols_.map[size_t(column)] : -1;
}

int CCellDataManager::SharedFillOfRow(int row) const
{
    if (row < 0 || row >= rows_.count)
        return -1;
    const CRowData& data = rowObjects_[size_t(rows_.map[size_t(row)])];
    return data.CellCount() == 0 ? data.Fill() : -1;
}

const CCellData& CCellDataManager::SharedFillCell(int fill, int column) const
{
    if (column < 0 || column >= cols_.count)
        return defaultCell_;
    return FillCell(fill, cols_.map[size_t(column)]);
}

// Reads the row's own cell when it has one at pc, else its fill's cell, so reading never
// allocates. A resolved deferred cell is asked once. The second lookup passes false so it cannot
// ask again, and it maps the indexes afresh.
const CCellData* CCellDataManager::GetCell(int row, int column, bool resolve)
{
    int pr = row, pc = column;
    MapToPhysical(pr, pc);
    if (pr < 0 || pc < 0)
        return &defaultCell_;
    const CRowData& data = rowObjects_[size_t(pr)];
    const CCellData* cell = data.CellAt(pc);
    if (!cell)
        cell = &FillCell(data.Fill(), pc);
    if (!resolve || cell->Type() != kCellDeferred)
        return cell;
    AskValue(row, column, *cell);
    return GetCell(row, column, false); // the grid may have changed meanwhile
}

// The row gets all its cells from its fill before the cell is returned. The result is null outside
// the grid or when that allocation fails.
CCellData* CCellDataManager::GetCellForWrite(int row, int column, bool resolve)
{
    int pr = row, pc = column;
    MapToPhysical(pr, pc);
    if (pr < 0 || pc < 0)
        return nullptr;
    CRowData& data = rowObjects_[size_t(pr)];
    if (!EnsureRowCells(data))
        return nullptr;
    CCellData* cell = data.CellAt(pc);
    if (!resolve || cell->Type() != kCellDeferred)
        return cell;
    AskValue(row, column, *cell);
    return GetCellForWrite(row, column, false); // the grid may have changed meanwhile
}

void CCellDataManager::AskValue(int row, int column, const CCellData& deferred)
{
    // Only a change of shape drops the answer: a value or format written meanwhile (a client
    // colouring the cell it answers) leaves the cell where it was.
    const uint64_t before = shapeGeneration_;
    try {
        // The owner answers into a copy: the cell read may be gone once it has answered.
        CCellData answer(deferred);
        // Nothing is stored when the owner declined or the shape changed while it answered.
        if (!ResolveDeferredValue(row, column, answer) || shapeGeneration_ != before)
            return;
        // A value written meanwhile (by the one who answered) is kept.
        CCellData* cell = GetCellForWrite(row, column, false);
        if (cell && cell->Type() == kCellDeferred)
            cell->CopyValue(answer, true);
    } catch (const std::bad_alloc&) {
        // The cell stays deferred and is asked again next time.
    }
}

// Indexed by physical slot, unlike GetRowByLogical; null out of range.
CRowAttri* CCellDataManager::GetRowAttri(int physicalRow)
{
    return physicalRow >= 0 && size_t(physicalRow) < rowObjects_.size()
               ? &rowObjects_[size_t(physicalRow)].attri
               : nullptr;
}

CColAttri* CCellDataManager::GetColAttri(int physicalColumn)
{
    return physicalColumn >= 0 && size_t(physicalColumn) < colObjects_.size()
               ? &colObjects_[size_t(physicalColumn)].attri
               : nullptr;
}

CRowData* CCellDataManager::GetRowByLogical(int row)
{
    return row >= 0 && row < rows_.count ? &rowObjects_[size_t(rows_.map[size_t(row)])] : nullptr;
}

CColData* CCellDataManager::GetColByLogical(int column)
{
    return column >= 0 && column < cols_.count ? &colObjects_[size_t(cols_.map[size_t(column)])] : nullptr;
}

// Reuses the non-const lookup; nothing is written through it.
const CRowData* CCellDataManager::GetRowByLogical(int row) const
{
    return const_cast<CCellDataManager*>(this)->GetRowByLogical(row);
}

const CColData* CCellDataManager::GetColByLogical(int column) const
{
    return const_cast<CCellDataManager*>(this)->GetColByLogical(column);
}

bool CCellDataManager::ClipBlock(int& row, int& column, int& rows, int& columns) const
{
    // In 64 bits: a count "to the end" from a negative start must not wrap.
    const auto clip = [](int& first, int& count, int total) {
        // Example: first -3, count 10, total 5. n becomes 7 and from becomes 0, then n = min(7, 5)
        // = 5, giving first 0 and count 5. With first 8 instead, first is cut to 5, count to 0,
        // and the result is false.
        int64_t from = first, n = count;
        if (from < 0) {
            n += from;
            from = 0;
        }
        n = std::min<int64_t>(n, int64_t(total) - from);
        first = int(std::min<int64_t>(from, total));
        count = int(std::max<int64_t>(n, 0));
        return n > 0;
    };
    const bool rowsLeft = clip(row, rows, rows_.count);
    const bool colsLeft = clip(column, columns, cols_.count);
    return rowsLeft && colsLeft;
}

bool CCellDataManager::PrepareBlock(int row, int, int rows, int)
{
    // Rows that have cells get the rest of them; rows without stay on their fills.
    for (int r = row; r < row + rows; ++r) {
        // Indexes the map directly, so the block must already be clipped.
        CRowData& data = rowObjects_[size_t(rows_.map[size_t(r)])];
        if (data.CellCount() > 0 && !EnsureRowCells(data))
            return false;
    }
    return true;
}

void CCellDataManager::UseFill(int fill)
{
    // Fill 0 is never counted; a positive fill must exist in fills_.
    if (fill > 0)
        ++fills_[size_t(fill)]->users;
}

void CCellDataManager::UnuseFill(int fill)
{
    // Resetting frees the fill's cells and leaves the slot empty for VisitFill to reuse.
    if (fill > 0 && --fills_[size_t(fill)]->users == 0)
        fills_[size_t(fill)].reset();
}

// Rows with cells keep theirs too: their cells past a column added later read as it.
void CCellDataManager::AssignFill(CRowData& row, int fill)
{
    // The new fill is counted before the old one is released, so giving a row the fill it already
    // has never frees that fill in between.
    ++generation_;
    UseFill(fill);
    UnuseFill(row.Fill());
    row.SetFill(fill);
}

// The fills a pass made, each from an old one; both are held until the pass is over, so
// that no slot is freed and taken again half-way.
class CCellDataManager::FillPass
{
  public:
    explicit FillPass(CCellDataManager& grid) : grid_(grid) {}
    ~FillPass()
    {
        // VisitFill took one use of the old fill and one of the new for each pair. Releasing them
        // frees old fills no row reads any more and new fills no row took.
        for (const auto& [from, to] : made) {
            grid_.UnuseFill(from);
            grid_.UnuseFill(to);
        }
    }
    FillPass(const FillPass&) = delete;
    FillPass& operator=(const FillPass&) = delete;

    std::vector<std::pair<int, int>> made; // old fill -> new fill

  private:
    CCellDataManager& grid_;
};

int CCellDataManager::VisitFill(FillPass& pass, CCellOnePassIterator& iterator, int oldFill, int column,
                                int columns)
{
    // A later row of the same old fill in this pass shares the fill already made from it.
    for (const auto& [from, to] : pass.made)
        if (from == oldFill)
            return to;
    // Takes the first free slot from 1 on; slot 0 stands for the default cell.
    size_t slot = 1;
    while (slot < fills_.size() && fills_[slot])
        ++slot;
    // Once kMostFills slots are in use, -1 makes the caller give the row cells of its own.
    if (slot >= kMostFills)
        return -1;
    try {
        auto fill = std::make_unique<RowFill>();
        fill->cells.reserve(colObjects_.size());
        // The new fill copies the old fill over every physical column, with default cells past a
        // shorter old fill.
        for (size_t c = 0; c < colObjects_.size(); ++c)
            fill->cells.emplace_back(FillCell(oldFill, int(c)));
        // The empty slot 0 is created the first time, so real fills start at 1.
        if (fills_.empty())
            fills_.emplace_back();
        if (slot == fills_.size())
            fills_.emplace_back();
        for (int c = column + columns - 1; c >= column; --c)
            if (!iterator.Visit(fill->cells[size_t(cols_.map[size_t(c)])]))
                return kVisitFailed;
        // Reserving before storing makes the emplace_back below unable to throw, so a stored fill
        // is always recorded and counted.
        pass.made.reserve(pass.made.size() + 1);
        fills_[slot] = std::move(fill);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    pass.made.emplace_back(oldFill, int(slot));
    UseFill(oldFill);
    UseFill(int(slot));
    return int(slot);
}

// Rows without cells are visited once per distinct old fill and moved onto the new fill. Rows with
// cells, and rows for which no fill can be made, are visited cell by cell. Rows and columns run
// from last to first.
bool CCellDataManager::IterateBlock(CCellOnePassIterator& iterator, int row, int column, int rows,
                                    int columns)
{
    if (!iterator.Begin(*this, row, column, rows, columns))
        return false;
    // Raised before anything is visited, because a pass that fails half-way may already have
    // changed cells.
    ++generation_;
    if (ClipBlock(row, column, rows, columns)) {
        if (!PrepareBlock(row, column, rows, columns))
            return false;
        // The pass's destructor also runs on every early return, dropping the holds VisitFill
        // took.
        FillPass pass(*this);
        for (int r = row + rows - 1; r >= row; --r) {
            CRowData& data = rowObjects_[size_t(rows_.map[size_t(r)])];
            if (data.CellCount() == 0) {
                const int fill = VisitFill(pass, iterator, data.Fill(), column, columns);
                if (fill == kVisitFailed)
                    return false;
                if (fill >= 0) {
                    AssignFill(data, fill);
                    continue;
                }
                if (!EnsureRowCells(data))
                    return false;
            }
            for (int c = column + columns - 1; c >= column; --c)
                if (!iterator.Visit(*data.CellAt(cols_.map[size_t(c)])))
                    return false;
        }
    }
    // End is called even when the block clipped to nothing.
    return iterator.End();
}

bool CCellDataManager::SetBlockNull(int row, int column, int rows, int columns)
{
    CSetCellNullValueIterator iterator;
    return IterateBlock(iterator, row, column, rows, columns);
}

bool CCellDataManager::SetBlockDeferred(int row, int column, int rows, int columns)
{
    CSetCellDeferredValueIterator iterator;
    return IterateBlock(iterator, row, column, rows, columns);
}

bool CCellDataManager::SetBlockFormat(int row, int column, int rows, int columns,
                                      const CFormatDescriptor& source, uint32_t mask)
{
    // A block that clips to nothing succeeds with nothing done.
    if (!ClipBlock(row, column, rows, columns))
        return true;
    try {
        // Writing the first cell gives its row cells; that cell's look is the base of the block's
        // new one.
        if (!PrepareBlock(row, column, rows, columns) || !GetCellForWrite(row, column, false))
            return false;
        // The old looks are kept, and held, until the whole block has its new one, so that a
        // failure half-way puts every cell back: the handles of rows with cells, the fills of
        // rows without (-1 for a row with cells).
        std::vector<int> fillsBefore;
        fillsBefore.reserve(size_t(rows));
        std::vector<DescriptorHandle> before;
        std::vector<DescriptorHandle> held;
        std::vector<int> heldFills;
        // Takes one pool reference per distinct handle. The back check spares the search during
        // runs of one handle.
        const auto hold = [&](DescriptorHandle h) {
            if ((held.empty() || held.back() != h) && std::find(held.begin(), held.end(), h) == held.end())
                held.push_back(FormatPool().AddRef(h));
        };
        for (int r = row; r < row + rows; ++r) {
            const CRowData& data = *GetRowByLogical(r);
            fillsBefore.push_back(data.CellCount() == 0 ? data.Fill() : -1);
            if (data.CellCount() == 0) {
                if (std::find(heldFills.begin(), heldFills.end(), data.Fill()) == heldFills.end())
                    heldFills.push_back(data.Fill());
                continue;
            }
            for (int c = column; c < column + columns; ++c) {
                const DescriptorHandle h = GetCell(r, c, false)->FormatHandle();
                before.push_back(h);
                hold(h);
            }
        }
        // The old fills are held so that restore can put rows back on fills the pass would
        // otherwise free.
        for (int fill : heldFills)
            UseFill(fill);
        const auto releaseHeld = [&] {
            for (DescriptorHandle h : held)
                FormatPool().Release(h);
            for (int fill : heldFills)
                UnuseFill(fill);
        };
        // Rows that had no cells drop whatever cells the pass gave them and return to their old
        // fill. Rows with cells get their old handles back in the order they were recorded.
        const auto restore = [&] {
            size_t i = 0;
            for (int r = row; r < row + rows; ++r) {
                CRowData& data = *GetRowByLogical(r);
                if (const int fill = fillsBefore[size_t(r - row)]; fill >= 0) {
                    data.ReleaseCells();
                    AssignFill(data, fill);
                    continue;
                }
                for (int c = column; c < column + columns; ++c)
                    data.CellAt(cols_.map[size_t(c)])->SetFormatHandle(before[i++]);
            }
            releaseHeld();
            return false;
        };

        // The look is built once, from the first cell; the iterators spread it over the rest of
        // the block.
        CCellData& first = *GetCellForWrite(row, column, false);
        CFormatDescriptor look(first.Format());
        look.ApplyMasked(source, mask);
        const DescriptorHandle handle = FormatPool().ReplaceValue(first.FormatHandle(), look, false);
        if (!handle)
            return restore();
        first.AdoptFormatHandle(handle);

        bool done;
        // With mask 0x30F every cell takes the first cell's handle unchanged. Any other mask
        // reapplies only the masked fields to each cell's own look.
        if (mask == 0x30F) {
            CCopyCellFormatIterator iterator(first);
            done = IterateBlock(iterator, row, column, rows, columns);
        } else {
            // A copy, because the iterator keeps a reference and the first cell is itself in the
            // block, so its format changes during the pass.
            const CFormatDescriptor firstLook(first.Format());
            CSetCellFormatIterator iterator(firstLook, mask);
            done = IterateBlock(iterator, row, column, rows, columns);
        }
        if (!done)
            return restore();
        releaseHeld();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Moves only toward the front: to must lie in [0, from], and count is cut at the end of the axis.
// Example: map [a,b,c,d,e], from 3, count 2, to 1. The rotate gives [a,d,e,b,c].
bool CCellDataManager::Move(Axis& axis, int from, int count, int to)
{
    if (from == to || count <= 0)
        return true;
    if (to < 0 || to > from || from >= axis.count)
        return false;
    count = std::min(count, axis.count - from);
    ++generation_;
    ++shapeGeneration_;
    // Only the map changes; row and column objects and their cells stay in their physical slots.
    std::rotate(axis.map.begin() + to, axis.map.begin() + from, axis.map.begin() + from + count);
    return true;
}

bool CCellDataManager::MoveRows(int from, int count, int to)
{
    if (from == to)
        return true;
    if (!Move(rows_, from, count, to))
        return false;
    OnRowsChanged(to, from + std::min(count, rows_.count - from) - to - 1);
    return true;
}

bool CCellDataManager::MoveCols(int from, int count, int to)
{
    if (from == to)
        return true;
    if (!Move(cols_, from, count, to))
        return false;
    OnColsChanged(to, from + std::min(count, cols_.count - from) - to - 1);
    return true;
}

} // namespace gridengine
