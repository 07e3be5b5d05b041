// What the wiring diagram reads of the project database: the layers of a project, the
// networks of a layer and the units on them (the stored queries qrCB and qrTL). Every code
// reaches SQL as a bound parameter.
//
// The units of one layer are read in two queries, grouped by network id in memory: one
// query per network and per node would read the layer's units thousands of times over.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace dao
{
class Database;
}

// One row of RetiCB or RetiTL.
struct WiringNetworkRow {
    QString IDGrafico;
    QString Name;
    QString Tipo;
    QString KindOfCable;
    bool Full_CB = false;
    bool Full_TL = false;
    int16_t NTerminali = 0;
    float LungRete = 0;
};

// One row of qrCB or qrTL: the fields of a unit the diagram draws. Null numbers read 0,
// Null texts "".
struct WiringUnitRow {
    QString IDComponente;
    QString Bit;
    QString CodProdotto;
    QString IDCanBus;
    QString IDT_Lan;
    int16_t Tipologia = 0;
    int16_t CTB = 0;
    int16_t RE = 0;
    int16_t SV = 0;
    int16_t MyAddress = 0;
    int16_t MyFatherAddress = 0;
    int16_t Interface = 0;
    int16_t SuperMaster = 0;
    int16_t SerialCard = 0;
    int16_t posTL = 0;
};

// Units by network id (compared without case, as the database compares codes), each list in
// the network's order.
class WiringUnitsByNetwork
{
  public:
    void add(const QString& networkId, WiringUnitRow row);
    // The units of that network; empty when it has none.
    const std::vector<WiringUnitRow>& of(const QString& networkId) const;

  private:
    QHash<QString, std::vector<WiringUnitRow>> byId_;
};

class WiringRows
{
  public:
    explicit WiringRows(dao::Database& db) : db_(db) {}

    // Codes of the project's layers, in code order.
    QStringList layers(const QString& codProgetto) const;
    // Networks of a layer in the order they were saved: C-Bus and RS485 (RetiCB) or t-LAN
    // (RetiTL).
    std::vector<WiringNetworkRow> networksCB(const QString& codProgetto, const QString& codLayer) const;
    std::vector<WiringNetworkRow> networksTL(const QString& codProgetto, const QString& codLayer) const;
    // Units of the layer by C-Bus/RS485 network (qrCB, by posCB) and by t-LAN (qrTL, by posTL).
    WiringUnitsByNetwork unitsByCanBus(const QString& codProgetto, const QString& codLayer) const;
    WiringUnitsByNetwork unitsByTLan(const QString& codProgetto, const QString& codLayer) const;

  private:
    std::vector<WiringNetworkRow> networks(const char* table, const QString& codProgetto,
                                           const QString& codLayer) const;
    WiringUnitsByNetwork units(const char* query, const char* networkColumn, const char* order,
                               const QString& codProgetto, const QString& codLayer) const;

    dao::Database& db_;
};
