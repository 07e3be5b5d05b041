#include "output/wiring/WiringUnit.h"

#include "drawing/EntityFields.h"
#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "output/wiring/WiringRows.h"

WiringUnit::WiringUnit(const WiringUnitRow& row, clsGRAVIK* cad)
    : IDGrafico(row.IDComponente), Bit(row.Bit), CAD(cad), IDCanBus(row.IDCanBus), IDT_Lan(row.IDT_Lan),
      MyAddress(row.MyAddress), MyFatherAddress(row.MyFatherAddress), TipoTerminale(row.Tipologia),
      Interface(row.Interface), SerialCard(row.SerialCard), SuperMaster(row.SuperMaster), SV(row.SV), RE(row.RE),
      CTB(row.CTB)
{
}

grvocx::Grvocx& WiringUnit::engine() const
{
    return *CAD->schema;
}

QString WiringUnit::insertBlock(const char* block, double x, double y, double scale)
{
    grvocx::Grvocx& e = engine();
    e.InsertBlock("", block, x, y, scale * CAD->ScX, scale * CAD->ScY, 0, "");
    return QString::fromStdString(e.GetEntityId());
}

void WiringUnit::insertAccessory(const char* block, double x, double y)
{
    engine().InsertBlock(IDGrafico.toStdString(), block, x, y, CAD->ScX, CAD->ScY, 0, "");
}

void WiringUnit::LineTLan(double& x, double& y)
{
    grvocx::Grvocx& e = engine();
    e.AddLine("", x - 0.25, y + 0.3, x - 0.5, y + 0.5);
    e.AddLine("", x - 0.5, y + 0.5, x - 2, y + 0.5);
    e.AddLine("", x - 2, y + 0.5, x - 2.25, y + 0.3);
}

void WiringUnit::setSchedaSeriale(double& x, double& y)
{
    if (SerialCard == 2)
        insertAccessory("SchedaSerialeCB", x, y);
    else if (SerialCard == 3)
        insertAccessory("SchedaSerialeRS485", x, y);
}

void WiringUnit::setInterfaccia(double& x, double& y)
{
    switch (Interface) {
    case 1:
        insertAccessory("Interfaccia", x, y);
        break;
    case 2:
        insertAccessory("InterfacciaT", x, y);
        break;
    case 3:
        insertAccessory("InterfacciaM", x, y);
        break;
    default:
        break;
    }
}

void WiringUnit::setSV(double& x, double& y)
{
    if (SV > 0)
        insertAccessory("SchedaValvole", x, y);
}

void WiringUnit::PutSwitch(const QString& id)
{
    grvocx::Grvocx& e = engine();
    e.SeekEntity(entity_fields::key("E", id));
    if (!e.Found())
        return;
    e.SetDisplayMode(0);
    e.NextRecord(1);
    // The placeholder is the attribute right after the block's INSERT record.
    if (!e.EndOfRecords() && e.GetEntityId() == id.trimmed().toStdString() &&
        QString::fromStdString(entity_fields::text(e, "DESCR")).toUpper() == QLatin1String("000000"))
        e.SetField("TEXT", Bit.toStdString());
}
