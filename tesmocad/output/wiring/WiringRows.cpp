/*
 * Reads what the wiring diagram needs from the project database through dao recordsets, with the
 * project and layer codes bound as parameters. layers returns plain codes. networks fills one
 * WiringNetworkRow per row of RetiCB or RetiTL, reading columns by fixed position. units reads a
 * stored query with SELECT *, finds its columns by name once through Columns, and files each row
 * under its network id in a WiringUnitsByNetwork. The helpers text and integer turn Null texts
 * into empty strings and narrow numbers to int16_t.
 */
#include "output/wiring/WiringRows.h"

#include "dao/dao.h"

namespace
{

// Column positions of a recordset, found once per query.
class Columns
{
  public:
    // Looks the names up in the order given, so c[k] is the index of the k-th name. A missing
    // column throws dao::Error before any row is read, instead of silently reading the wrong
    // field.
    Columns(const dao::Recordset& rs, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const int i = rs.FieldIndex(QLatin1String(name));
            if (i < 0)
                throw dao::Error(
                    QStringLiteral("The wiring query has no column %1").arg(QLatin1String(name)));
            index_.push_back(i);
        }
    }
    // There is no bounds check, so k must be below the number of names passed to the constructor.
    int operator[](size_t k) const { return index_[k]; }

  private:
    std::vector<int> index_;
};

QString text(const dao::Recordset& rs, int column)
{
    const QVariant v = rs.Value(column);
    // A Null value gives an empty QString rather than whatever toString makes of a null variant.
    return v.isNull() ? QString() : v.toString();
}

int16_t integer(const dao::Recordset& rs, int column)
{
    // toInt gives 0 for Null or non-numeric values. The cast keeps only the low 16 bits, so 70000
    // comes out as 4464.
    return static_cast<int16_t>(rs.Value(column).toInt());
}

} // namespace

void WiringUnitsByNetwork::add(const QString& networkId, WiringUnitRow row)
{
    // Keys are upper-cased, so "ab" and "AB" fill the same list. Rows keep their insertion order
    // within a list.
    byId_[networkId.toUpper()].push_back(std::move(row));
}

const std::vector<WiringUnitRow>& WiringUnitsByNetwork::of(const QString& networkId) const
{
    // A shared empty vector lets of return a reference for an unknown id without inserting a key.
    static const std::vector<WiringUnitRow> none;
    const auto it = byId_.constFind(networkId.toUpper());
    return it == byId_.cend() ? none : *it;
}

QStringList WiringRows::layers(const QString& codProgetto) const
{
    // ID breaks ties, so layers with the same code come out in a stable order.
    auto rs = db_.OpenRecordset(
        QStringLiteral("SELECT codLayer FROM Layers WHERE codProgetto = ? ORDER BY codLayer, ID"),
        {codProgetto});
    QStringList codes;
    for (; !rs->EOF_(); rs->MoveNext())
        codes << text(*rs, 0);
    return codes;
}

std::vector<WiringNetworkRow> WiringRows::networksCB(const QString& codProgetto,
                                                     const QString& codLayer) const
{
    return networks("RetiCB", codProgetto, codLayer);
}

std::vector<WiringNetworkRow> WiringRows::networksTL(const QString& codProgetto,
                                                     const QString& codLayer) const
{
    return networks("RetiTL", codProgetto, codLayer);
}

std::vector<WiringNetworkRow> WiringRows::networks(const char* table, const QString& codProgetto,
                                                   const QString& codLayer) const
{
    // Only the table name is spliced into the SQL, and only from the two literals in networksCB
    // and networksTL. Columns are read by position, so the SELECT list must stay in step with the
    // indices below.
    auto rs = db_.OpenRecordset(QStringLiteral("SELECT IDGrafico, Name, Full_CB, Full_TL, NTerminali, Tipo, "
                                               "LungRete, KindOfCable FROM %1 "
                                               "WHERE codProgetto = ? AND codLayer = ? ORDER BY ID")
                                    .arg(QLatin1String(table)),
                                {codProgetto, codLayer});
    std::vector<WiringNetworkRow> rows;
    for (; !rs->EOF_(); rs->MoveNext()) {
        WiringNetworkRow r;
        r.IDGrafico = text(*rs, 0);
        r.Name = text(*rs, 1);
        // QVariant conversion reads Null booleans as false and a Null LungRete as 0.
        r.Full_CB = rs->Value(2).toBool();
        r.Full_TL = rs->Value(3).toBool();
        r.NTerminali = integer(*rs, 4);
        r.Tipo = text(*rs, 5);
        r.LungRete = rs->Value(6).toFloat();
        r.KindOfCable = text(*rs, 7);
        rows.push_back(std::move(r));
    }
    return rows;
}

WiringUnitsByNetwork WiringRows::unitsByCanBus(const QString& codProgetto, const QString& codLayer) const
{
    // C-Bus and RS485 units are grouped by IDCanBus and ordered by posCB.
    return units("qrCB", "IDCanBus", "posCB", codProgetto, codLayer);
}

WiringUnitsByNetwork WiringRows::unitsByTLan(const QString& codProgetto, const QString& codLayer) const
{
    // t-LAN units are grouped by IDT_Lan and ordered by posTL.
    return units("qrTL", "IDT_Lan", "posTL", codProgetto, codLayer);
}

WiringUnitsByNetwork WiringRows::units(const char* query, const char* networkColumn, const char* order,
                                       const QString& codProgetto, const QString& codLayer) const
{
    // Units of one network keep their saved order where two share a position.
    auto rs = db_.OpenRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE codProgetto = ? AND codLayer = ? ORDER BY %2, ID")
            .arg(QLatin1String(query), QLatin1String(order)),
        {codProgetto, codLayer});
    // Every stored query must have all sixteen columns, posTL included even in qrCB. For qrTL the
    // network column is IDT_Lan, which is then found both at c[4] and at c[15].
    const Columns c(*rs, {"IDComponente", "Bit", "CodProdotto", "IDCanBus", "IDT_Lan", "Tipologia", "CTB",
                          "RE", "SV", "MyAddress", "MyFatherAddress", "Interface", "SuperMaster",
                          "SerialCard", "posTL", networkColumn});
    WiringUnitsByNetwork units;
    for (; !rs->EOF_(); rs->MoveNext()) {
        WiringUnitRow r;
        r.IDComponente = text(*rs, c[0]);
        r.Bit = text(*rs, c[1]);
        r.CodProdotto = text(*rs, c[2]);
        r.IDCanBus = text(*rs, c[3]);
        r.IDT_Lan = text(*rs, c[4]);
        r.Tipologia = integer(*rs, c[5]);
        r.CTB = integer(*rs, c[6]);
        r.RE = integer(*rs, c[7]);
        r.SV = integer(*rs, c[8]);
        r.MyAddress = integer(*rs, c[9]);
        r.MyFatherAddress = integer(*rs, c[10]);
        r.Interface = integer(*rs, c[11]);
        r.SuperMaster = integer(*rs, c[12]);
        r.SerialCard = integer(*rs, c[13]);
        r.posTL = integer(*rs, c[14]);
        // Each unit goes under its network's id, so a single pass groups the whole layer.
        units.add(text(*rs, c[15]), std::move(r));
    }
    return units;
}
