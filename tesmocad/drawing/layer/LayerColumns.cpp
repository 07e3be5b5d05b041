/*
 * Holds the column lists of units, networks and rooms and three ways of using them: binding an
 * item's values to a statement, reading a row into an item, and appending an item's values as
 * bytes for comparison. Each list pairs a column name with a pointer to member, and std::visit
 * over the member's type picks how each value is bound, read or written. A reader resolves its
 * column indexes once, then converts each cell by its storage class, checking that integers and
 * singles fit the member. Other files can use only the instantiations at the end.
 */
#include "drawing/layer/LayerColumns.h"

#include "dao/dao.h"
#include "dao/query.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

#include <cmath>
#include <limits>

namespace
{

using U = clsIndoorUnit;
using N = clsReti;
using R = clsLocale;

// UInterne in table order. The first eighteen are also the columns of UEsterne.
const LayerColumn<U> kUnit[] = {
    {"IDComponente", &U::IDGrafico},
    {"IDLocale", &U::IDLocale},
    {"Gruppo", &U::Gruppo},
    {"Ordine", &U::Ordine},
    {"NomeBloccoW", &U::NomeBloccoW},
    {"codUE", &U::codUE},
    {"Bit", &U::Bit},
    {"X", &U::X},
    {"Y", &U::Y},
    {"CodProdotto", &U::CodProdotto},
    {"Tipologia", &U::TipoTerminale},
    {"IDCanBus", &U::IDCanBus},
    {"IDT_Lan", &U::IDT_Lan},
    {"CTB", &U::CTB},
    {"RE", &U::RE},
    {"SV", &U::SV},
    {"MyAddress", &U::MyAddress},
    {"MyFatherAddress", &U::MyFatherAddress},
    // From here on UInterne only.
    {"NomeBloccoP", &U::NomeBloccoP},
    {"SuperMaster", &U::SuperMaster},
    {"Interface", &U::Interface},
    {"posTL", &U::posTL},
    {"posCB", &U::posCB},
    {"SerialCard", &U::SerialCard},
    {"Modello", &U::Modello},
    {"Pf", &U::Pf},
    {"Ps", &U::Ps},
    {"Pt", &U::Pt},
    {"DescFc", &U::DescFc},
    {"C1", &U::C1},
    {"C2", &U::C2},
    {"C3", &U::C3},
    {"C4", &U::C4},
    {"Prezzo", &U::Prezzo},
    {"nSlave", &U::nSlave},
    {"NumeroSonde", &U::NumeroSonde},
};
// The UEsterne columns are the prefix of kUnit up to MyFatherAddress, so moving an entry across
// that point changes what UEsterne stores.
constexpr size_t kOutdoorColumns = 18;

const LayerColumn<N> kNetwork[] = {
    {"IDGrafico", &N::IDGrafico},   {"Name", &N::Name},
    {"Full_CB", &N::Full_CB},       {"Full_TL", &N::Full_TL},
    {"NTerminali", &N::NTerminali}, {"Tipo", &N::Tipo},
    {"LungRete", &N::LungRete},     {"KindOfCable", &N::KindOfCable},
    {"nMaster", &N::nMaster},       {"nSuperMaster", &N::nSuperMaster},
    {"Protocollo", &N::Protocollo},
};

// Some column names differ from the member names here: Pf holds PfRichiesta, Altezza holds
// AltezzaMedia and UR holds UREstate.
const LayerColumn<R> kRoom[] = {
    {"ID", &R::IDLocale},
    {"IDComponente", &R::IDGrafico},
    {"codLocale", &R::codLocale},
    {"Descrizione", &R::Descrizione},
    {"Pf", &R::PfRichiesta},
    {"Ps", &R::PsRichiesta},
    {"Pt", &R::PtRichiesta},
    {"hMaxEstate", &R::hMaxEstate},
    {"meseMaxEstate", &R::meseMaxEstate},
    {"hMaxInverno", &R::hMaxInverno},
    {"meseMaxInverno", &R::meseMaxInverno},
    {"TaEstate", &R::TaEstate},
    {"TaInverno", &R::TaInverno},
    {"sup", &R::sup},
    {"Altezza", &R::AltezzaMedia},
    {"UR", &R::UREstate},
};

[[noreturn]] void badValue(const char* column, const QVariant& value)
{
    throw dao::Error(QStringLiteral("Column %1: the value \"%2\" does not fit")
                         .arg(QLatin1String(column), value.toString()));
}

// Null reads as 0. A text that is no integer, or a number outside Int's range, throws: for
// int16_t, 40000 fails while 32767 passes.
template <class Int> Int toInteger(const char* column, const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max())
        badValue(column, value);
    return static_cast<Int>(n);
}

// Null reads as 0; a text that is no number throws, naming the column.
float toSingle(const char* column, const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        badValue(column, value);
    return static_cast<float>(d);
}

} // namespace

std::span<const LayerColumn<clsIndoorUnit>> unitColumns()
{
    return kUnit;
}

std::span<const LayerColumn<clsIndoorUnit>> outdoorUnitColumns()
{
    // A view of the first 18 entries of kUnit, so outdoor units share the order and conversions of
    // indoor ones.
    return std::span<const LayerColumn<clsIndoorUnit>>(kUnit).first(kOutdoorColumns);
}

std::span<const LayerColumn<clsReti>> networkColumns()
{
    return kNetwork;
}

std::span<const LayerColumn<clsLocale>> roomColumns()
{
    return kRoom;
}

template <class Item>
int bindValues(dao::Query& query, int first, std::span<const LayerColumn<Item>> columns, const Item& item)
{
    // Parameters are numbered from first in list order, and the returned index lets the caller
    // bind more parameters after them.
    int index = first;
    for (const auto& column : columns) {
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(item.*member)>;
                // Booleans fall through to the last branch and bind as 0 or 1.
                if constexpr (std::is_same_v<Value, QString>)
                    query.bind(index, item.*member);
                else if constexpr (std::is_same_v<Value, float>)
                    query.bind(index, static_cast<double>(item.*member));
                else
                    query.bind(index, static_cast<qint64>(item.*member));
            },
            column.member);
        ++index;
    }
    return index;
}

template <class Item>
ColumnReader<Item>::ColumnReader(const dao::Query& query, std::span<const LayerColumn<Item>> columns)
    : query_(query), columns_(columns)
{
    // A missing column throws here, before any row is read, not on each read.
    indexes_.reserve(columns.size());
    for (const auto& column : columns) {
        const int index = query.columnIndex(QLatin1String(column.name));
        if (index < 0)
            throw dao::Error(QStringLiteral("The table has no column %1").arg(QLatin1String(column.name)));
        indexes_.push_back(index);
    }
}

// Values stored as the program writes them are read directly; anything else (a number kept
// as text, say) goes through the typed value, which converts it or names what does not fit.
template <class Item> void ColumnReader<Item>::read(Item& item) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        const char* name = columns_[i].name;
        const int c = indexes_[i];
        const dao::Query::Cell cell = query_.cell(c);
        const dao::Storage storage = cell.storage();
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(item.*member)>;
                // The Null check comes before the type branches, so a Null cell gives the member's
                // default whatever its type: empty text, 0 or false.
                if (storage == dao::Storage::Null) {
                    item.*member = Value{};
                } else if constexpr (std::is_same_v<Value, QString>) {
                    // Text cells are taken directly; a cell of any other storage goes through
                    // QVariant's conversion to text.
                    item.*member = storage == dao::Storage::Text ? cell.text() : query_.value(c).toString();
                } else if constexpr (std::is_same_v<Value, bool>) {
                    item.*member =
                        storage == dao::Storage::Integer ? cell.integer() != 0 : query_.value(c).toBool();
                } else if constexpr (std::is_same_v<Value, float>) {
                    // Real and integer cells are checked against the float range by magnitude:
                    // 1e39 throws, while 1e38 is stored rounded to float.
                    if (storage == dao::Storage::Real || storage == dao::Storage::Integer) {
                        const double d = storage == dao::Storage::Real ? cell.real() : double(cell.integer());
                        if (std::fabs(d) > std::numeric_limits<float>::max())
                            badValue(name, QVariant(d));
                        item.*member = static_cast<float>(d);
                    } else {
                        item.*member = toSingle(name, query_.value(c));
                    }
                } else if (storage == dao::Storage::Integer) {
                    const qint64 n = cell.integer();
                    if (n < std::numeric_limits<Value>::min() || n > std::numeric_limits<Value>::max())
                        badValue(name, QVariant(n));
                    item.*member = static_cast<Value>(n);
                } else {
                    // Text or real cells go through toInteger, which converts the value and checks
                    // its range.
                    item.*member = toInteger<Value>(name, query_.value(c));
                }
            },
            columns_[i].member);
    }
}

template <class Item>
void appendValues(QByteArray& out, std::span<const LayerColumn<Item>> columns, const Item& item)
{
    // A marker byte opens each item, so the values of consecutive items stay apart.
    out += '\x1e';
    for (const auto& column : columns)
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(item.*member)>;
                if constexpr (std::is_same_v<Value, QString>) {
                    const QByteArray text = (item.*member).toUtf8();
                    // A null text is written with size -1 and an empty one with size 0, so the two
                    // compare unequal. The size comes first, which keeps a text's end unambiguous.
                    const qint64 size = (item.*member).isNull() ? -1 : text.size();
                    out.append(reinterpret_cast<const char*>(&size), sizeof size);
                    out += text;
                } else {
                    const Value value = item.*member;
                    // Numbers go in as their bytes in memory, float bits included, so 0.0f and
                    // -0.0f give different bytes.
                    out.append(reinterpret_cast<const char*>(&value), sizeof value);
                }
            },
            column.member);
}

// The templates are defined only in this file, so only these combinations link: rooms get a reader
// but no binder or byte form.
template void appendValues(QByteArray&, std::span<const LayerColumn<clsIndoorUnit>>, const clsIndoorUnit&);
template void appendValues(QByteArray&, std::span<const LayerColumn<clsReti>>, const clsReti&);
template int bindValues(dao::Query&, int, std::span<const LayerColumn<clsIndoorUnit>>, const clsIndoorUnit&);
template int bindValues(dao::Query&, int, std::span<const LayerColumn<clsReti>>, const clsReti&);
template class ColumnReader<clsIndoorUnit>;
template class ColumnReader<clsReti>;
template class ColumnReader<clsLocale>;
