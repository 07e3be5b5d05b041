// What a node of a network row and a t-LAN sub-node have in common on the wiring diagram: the
// fields of the unit's row and the parts drawn around its block (DIP switches, serial card,
// interface, valve card, the t-LAN bracket). Everything is drawn into the diagram's batch of
// records, which the diagram hands to the wiring layer of the adapter's engine at once.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class clsGRAVIK;
struct WiringUnitRow;
namespace grvocx
{
class RecordBatch;
}

class WiringUnit
{
  public:
    WiringUnit() = default;
    WiringUnit(const WiringUnitRow& row, clsGRAVIK* cad);
    virtual ~WiringUnit() = default;

    // --- fields, as the unit's row holds them -------------------------------------------------
    QString IDGrafico = QStringLiteral("-"); // the unit's entity id on its plan (IDComponente)
    QString Bit;                             // the six DIP-switch characters
    clsGRAVIK* CAD = nullptr;
    QString IDCanBus = QStringLiteral("-");
    QString IDT_Lan = QStringLiteral("-");
    int16_t MyAddress = -1;
    int16_t MyFatherAddress = -1;
    int16_t TipoTerminale = 1; // Tipologia
    int16_t Interface = -1;
    int16_t SerialCard = 0;
    int16_t SuperMaster = -1;
    int16_t SV = 0;
    int16_t RE = 0;
    int16_t CTB = 0;
    // Where the unit is drawn: the diagram's records, set by the network before it draws the
    // unit; not owned.
    grvocx::RecordBatch* Batch = nullptr;

    // The t-LAN bracket above the block at (x, y), back to the position 2.5 to the left.
    void LineTLan(double& x, double& y);
    // Serial card 2 "SchedaSerialeCB", 3 "SchedaSerialeRS485", else nothing.
    void setSchedaSeriale(double& x, double& y);
    // Interface 1 "Interfaccia", 2 "InterfacciaT", 3 "InterfacciaM", else nothing.
    void setInterfaccia(double& x, double& y);
    // The valve card when SV is above 0.
    void setSV(double& x, double& y);
    // Writes Bit into the DIP-switch placeholder ("000000") of the block, as insertBlock
    // numbered it in the batch.
    void PutSwitch(size_t block);

  protected:
    grvocx::RecordBatch& batch() const;
    // A block at (x, y) at the adapter's scale, numbered by the engine when the batch is added;
    // returns its number in the batch.
    size_t insertBlock(const char* block, double x, double y, double scale = 1.0);
    // An accessory at (x, y) at the adapter's scale, under the unit's own id.
    void insertAccessory(const char* block, double x, double y);
};
