// The floors of the value-grid control's benchmarks: a plain QTableView of the control's
// size over a Qt model of the same values, doing what the user asks of the control (a model
// handed over and its first screen painted, Page Down, Ctrl+End, a copy of every cell).
//  - ProductCells: the placeholder grid's values, row x column, the first column as text;
//  - FetchingRows: the SQLite table read as the view needs it through Qt's own lazy fetch,
//    100 rows at a time as the value grid reads them, every cell the VARIANT the grid holds
//    (sqlite_rows_fixture.h), shown as its text.
#pragma once

#include "sqlite_rows_fixture.h"

#include "com/ptr.h"
#include "com/variant.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTableView>

#include <memory>
#include <string>

namespace bench
{

class ProductCells final : public QAbstractTableModel
{
  public:
    ProductCells(int rows, int columns) : rows_(rows), columns_(columns) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const int value = int(uint32_t(int64_t(index.row()) * index.column()));
        return index.column() == 0 ? QVariant(QString::number(value)) : QVariant(value);
    }
    // The placeholder grid's column names.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        return section == 0 ? QStringLiteral("ColumnStr") : QStringLiteral("Column%1").arg(section);
    }

  private:
    int rows_;
    int columns_;
};

// The text a VARIANT is shown as.
inline QString TextOfValue(const VARIANT& value)
{
    if (value.vt == VT_BSTR)
        return QString::fromUtf16(value.bstrVal, int(SysStringLen(value.bstrVal)));
    CComVariant text;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return {};
    return QString::fromUtf16(text.bstrVal, int(SysStringLen(text.bstrVal)));
}

class FetchingRows final : public QAbstractTableModel
{
  public:
    static constexpr int kBatch = 100;
    FetchingRows(const std::string& database, int columns) : reader_(database, columns), columns_(columns) {}
    ~FetchingRows() override { ClearFloorRows(rows_); }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return TextOfValue(rows_[size_t(index.row())][size_t(index.column())]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromStdString(reader_.Name(section));
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && more_; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || !more_)
            return;
        FloorRows read;
        more_ = reader_.Read(read, kBatch);
        if (read.empty())
            return;
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + read.size()) - 1);
        for (auto& row : read)
            rows_.push_back(std::move(row));
        endInsertRows();
    }

  private:
    FloorReader reader_;
    int columns_;
    FloorRows rows_;
    bool more_ = true;
};

// The text of a copy: a line of the column names and a line per row, each name and each
// cell's text in quotes followed by a tab.
inline QString CopyText(const QAbstractItemModel& model)
{
    QString text;
    const int rows = model.rowCount({}), columns = model.columnCount({});
    const auto add = [&text](const QString& cell) {
        text += QLatin1Char('"');
        text += cell;
        text += QLatin1String("\"\t");
    };
    for (int c = 0; c < columns; ++c)
        add(model.headerData(c, Qt::Horizontal).toString());
    text += QLatin1Char('\n');
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            add(model.index(r, c).data().toString());
        text += QLatin1Char('\n');
    }
    return text;
}

// The copy of every cell put on the clipboard.
inline void CopyModelText(const QAbstractItemModel& model)
{
    QApplication::clipboard()->setText(CopyText(model));
}

// The view of the control's size; a model handed over is shown from its first row.
class ValueTableFloor
{
  public:
    explicit ValueTableFloor(QSize size)
    {
        view_.resize(size);
        view_.show();
        QApplication::processEvents();
    }
    ~ValueTableFloor() { view_.setModel(nullptr); }

    // Hands the model over (null for none), reads the first rows it has to fetch and
    // paints the first screen.
    void Put(std::unique_ptr<QAbstractTableModel> model)
    {
        view_.setModel(model.get());
        model_ = std::move(model);
        if (model_ && model_->canFetchMore({}))
            model_->fetchMore({});
        view_.viewport()->repaint();
    }
    // A key to the view (it fetches what it moves to) and the repaint that follows.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&view_, &release);
        QApplication::processEvents();
        view_.viewport()->repaint();
    }
    QAbstractTableModel* Model() const { return model_.get(); }

  private:
    QTableView view_;
    std::unique_ptr<QAbstractTableModel> model_;
};

} // namespace bench
