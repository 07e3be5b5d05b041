// Which column of a layer table holds which member of a unit, network or room. The savers
// write and the loaders read through the same lists, so a member that is saved is always
// loaded back and the reverse: no field can be forgotten on one side only.
//
// The project and layer codes (codProgetto, codLayer) are not in the lists: they are the
// filter of every statement and come from the layer.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace dao
{
class Query;
}
class clsIndoorUnit;
class clsLocale;
class clsReti;

template <class Item> struct LayerColumn {
    const char* name;
    std::variant<QString Item::*, int16_t Item::*, int32_t Item::*, float Item::*, bool Item::*> member;
};

// UInterne: every stored member of an indoor unit or super master.
std::span<const LayerColumn<clsIndoorUnit>> unitColumns();
// UEsterne: the outdoor-unit columns (the first columns of UInterne).
std::span<const LayerColumn<clsIndoorUnit>> outdoorUnitColumns();
// RetiCB and RetiTL.
std::span<const LayerColumn<clsReti>> networkColumns();
// Locali, as the layer reads it (the room writes its own row); ID is the row's key.
std::span<const LayerColumn<clsLocale>> roomColumns();

// Binds the listed members of item, in list order, to the parameters of a statement from
// number `first` on: texts as text, integers and Booleans as integers, singles as the double
// of the float. Returns the number of the next parameter.
template <class Item>
int bindValues(dao::Query& query, int first, std::span<const LayerColumn<Item>> columns, const Item& item);

// Appends the listed members of item, in list order, to `out` as the bytes they are stored
// from: two items give the same bytes exactly when their rows would hold the same values.
template <class Item>
void appendValues(QByteArray& out, std::span<const LayerColumn<Item>> columns, const Item& item);

// Reads the listed columns of a statement's current row straight into an item. The columns
// are looked up once, when the reader is made: a column the statement lacks is a dao::Error
// naming it (the table does not have the layout the program stores). Null reads as 0, false
// or the empty text; a value that does not fit the member is a dao::Error naming the column.
template <class Item> class ColumnReader
{
  public:
    ColumnReader(const dao::Query& query, std::span<const LayerColumn<Item>> columns);
    void read(Item& item) const;

  private:
    const dao::Query& query_;
    std::span<const LayerColumn<Item>> columns_;
    std::vector<int> indexes_;
};
