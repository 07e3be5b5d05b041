// The floor of the grid window and grid control benchmarks: a QTableView of the same size
// over a model of the same rows and columns, which gives a cell its value only when the view
// asks for it ("R<row>C<column>", row * 100 + column where the grid's model answers numbers,
// nothing where the grid's client has no values yet, or the number set into it), doing the
// same operation as the grid: a mouse move, a new screen, an auto-scroll step of a selection,
// a step of a column resize, cells set, a cell read, heights and widths fitted to the cells.
// What a plain Qt table costs for the work is what the grid is held against.
#pragma once

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

#include "heap_in_use.h"

#include <vector>

namespace bench
{

class LazyCells final : public QAbstractTableModel
{
  public:
    LazyCells(int rows, int columns) : rows_(rows), columns_(columns) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (!set_.empty())
            return set_[size_t(index.row()) * size_t(columns_) + size_t(index.column())];
        if (answers_ == Answers::Numbers)
            return index.row() * 100 + index.column();
        if (answers_ == Answers::Nothing)
            return {};
        return QStringLiteral("R%1C%2").arg(index.row()).arg(index.column());
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        if (set_.empty())
            set_.resize(size_t(rows_) * size_t(columns_));
        set_[size_t(index.row()) * size_t(columns_) + size_t(index.column())] = value.toInt();
        emit dataChanged(index, index, {role});
        return true;
    }
    // Each cell answers the number row * 100 + column, as a value model of numbers does.
    void AnswerNumbers() { answers_ = Answers::Numbers; }
    // No cell has a value, as a client's cells that it has not answered yet.
    void AnswerNothing() { answers_ = Answers::Nothing; }
    // The values set are forgotten: the next setData starts a table as new.
    void Forget()
    {
        beginResetModel();
        set_ = {};
        endResetModel();
    }

  private:
    int rows_;
    int columns_;
    enum class Answers { Text, Numbers, Nothing } answers_ = Answers::Text;
    std::vector<int> set_;
};

class TableViewFloor
{
  public:
    TableViewFloor(int rows, int columns, QSize size, int rowHeight, int columnWidth) : model_(rows, columns)
    {
        view_.setModel(&model_);
        view_.verticalHeader()->setDefaultSectionSize(rowHeight);
        view_.horizontalHeader()->setDefaultSectionSize(columnWidth);
        view_.setMouseTracking(true);
        view_.setSelectionMode(QAbstractItemView::ContiguousSelection);
        view_.resize(size);
        view_.show();
        QApplication::processEvents();
    }

    QTableView& View() { return view_; }
    LazyCells& Model() { return model_; }

    // The mouse moved to a point of the cells, no button down.
    void MouseMove(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, view_.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view_.viewport(), &move);
    }
    // The screen from a row, painted now.
    void ScreenFrom(int row)
    {
        view_.verticalScrollBar()->setValue(row);
        view_.viewport()->repaint();
    }
    // One row further down, the selection from the anchor to the new bottom row, painted now.
    void AutoScrollStep(int anchorRow, int column)
    {
        QScrollBar& bar = *view_.verticalScrollBar();
        bar.setValue(bar.value() + 1);
        const int bottom = view_.rowAt(view_.viewport()->height() - 2);
        view_.selectionModel()->select(
            QItemSelection(model_.index(anchorRow, column), model_.index(bottom, column)),
            QItemSelectionModel::ClearAndSelect);
        view_.viewport()->repaint();
    }
    // A cell read through the view's model, as the view asks for a value to show.
    QVariant Read(int row, int column) const
    {
        return model_.data(model_.index(row, column), Qt::DisplayRole);
    }
    // The heights of all rows fitted to the contents of all their cells.
    void FitRows()
    {
        view_.verticalHeader()->setResizeContentsPrecision(-1);
        view_.resizeRowsToContents();
    }
    // The width of a column fitted to the contents of all its rows.
    void FitColumn(int column)
    {
        view_.horizontalHeader()->setResizeContentsPrecision(-1);
        view_.resizeColumnToContents(column);
    }
    // A column one pixel wider, and what that repaints.
    void ColumnResizeStep(int column, int width)
    {
        view_.horizontalHeader()->resizeSection(column, width);
        QApplication::processEvents();
    }

  private:
    LazyCells model_;
    QTableView view_;
};

} // namespace bench
