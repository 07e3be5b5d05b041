// Network drawing: C-Bus, RS485 and t-LAN networks drawn unit by unit from a start unit, with
// addresses, positions and the cable check of every hop; slaves attached to masters; colouring
// of the bus roles.
//
// A network comes into being with its first line: until the first hop has passed its checks no
// network record exists and no unit has been touched, so a drawing that leads nowhere leaves
// the layer as it was. Lengths are measured like the stored network length (orthogonally,
// between insertion points) and compared with the cable table in metres.
#include "drawing/layer/clsLayer.h"

#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

namespace
{

const QString kCBus = QStringLiteral("C-Bus");
const QString kRS485 = QStringLiteral("RS485");
const QString kTLan = QStringLiteral("t-LAN");
const QString kNone = QStringLiteral("-");

constexpr int16_t kStartAddressRS485 = 1;
constexpr int16_t kStartAddressCBus = 21;
constexpr int16_t kSuperMasterAddress = 128;
constexpr int16_t kOutdoorTerminal = 5; // TipoTerminale of a super master drawn as outdoor unit

void showText(const clsGRAVIK* cad, const QString& text)
{
    if (cad && cad->Text)
        cad->Text->setText(text);
}

// The orthogonal length between two points, to the hundredth, as the network's length adds up.
double hopLength(double x1, double y1, double x2, double y2)
{
    return clsReti::GetLunghezza(x1, y1, x2, y2, true).toDouble();
}

bool accepted(const grvocx::Grvocx& engine)
{
    return engine.LastInputCode() == grvocx::kInputAccepted;
}

// Draws the hop from (x, y) to the unit on the network's drawing layer; the next hop starts at
// the unit.
void drawHop(grvocx::Grvocx& engine, int16_t drawingLayer, const QString& id, double& x, double& y,
             const clsIndoorUnit& to)
{
    engine.SetCurrentLayer(drawingLayer);
    engine.AddLine(id.trimmed().toStdString(), x, y, to.X, to.Y);
    engine.RedrawLayer();
    x = to.X;
    y = to.Y;
}

} // namespace

clsIndoorUnit* clsLayer::pickUnit(double x, double y)
{
    if (!CAD || !CAD->RicercaEntity(x, y, -1, -1))
        return nullptr;
    if (getTipoEntitySelezionata() != QLatin1String("UnitaInterna"))
        return nullptr;
    setUiGr();
    return curui;
}

clsIndoorUnit* clsLayer::pickNextUnit(double fromX, double fromY, double& px, double& py)
{
    grvocx::Grvocx& engine = *CAD->schema;
    engine.GetPointRubberBand("To:", px, py, fromX, fromY, 1);
    // Our engine hands back no point with a cancelled input: there is nothing to process then.
    return accepted(engine) ? pickUnit(px, py) : nullptr;
}

bool clsLayer::cableReaches(clsReti& network, int16_t drawingLayer, const QString& tipo, double x, double y,
                            const clsIndoorUnit& to)
{
    network.setLunghezza(drawingLayer);
    return cableFor(tipo, network.LungRete + metres(hopLength(x, y, to.X, to.Y))) != kNone;
}

double clsLayer::metres(double drawingUnits) const
{
    // ScX is the number of drawing units in a metre of the layer's unit.
    const double unitsPerMetre = CAD && CAD->ScX > 0 ? CAD->ScX : 1.0;
    return drawingUnits / unitsPerMetre;
}

QString clsLayer::cableFor(const QString& tipo, double lengthMetres) const
{
    const auto probe = newNetwork(QString(), tipo);
    return probe->GetKindOfCable(lengthMetres);
}

void clsLayer::CreaReteC_Bus(double& x, double& y, const QString& KindOfNet)
{
    if (!CAD || !CAD->schema)
        return;
    grvocx::Grvocx& engine = *CAD->schema;
    int16_t counter = KindOfNet == kRS485 ? kStartAddressRS485 : kStartAddressCBus;

    clsIndoorUnit* start = pickUnit(x, y);
    if (!start || !start->Compatibilita(KindOfNet))
        return;
    SetMSG(QStringLiteral("NET02"));
    const QString id = start->IDGrafico;
    const bool fromSuperMaster = KindOfNet == kCBus && start->TipoTerminale == kOutdoorTerminal;
    if (fromSuperMaster)
        --counter; // the super master keeps 128; the units after it count from 21

    double px = start->X, py = start->Y;
    x = start->X;
    y = start->Y;
    clsIndoorUnit* unit = pickNextUnit(x, y, px, py);
    if (!unit || unit == start || !unit->Compatibilita(KindOfNet))
        return;
    if (cableFor(KindOfNet, metres(hopLength(x, y, unit->X, unit->Y))) == kNone) {
        SetMSG(QStringLiteral("E05"));
        return;
    }
    if (!addReteC_Bus(id, KindOfNet))
        return; // every slot taken: the user was told, nothing was drawn
    clsReti* network = curReteCB;

    // First hop.
    network->addTerminale();
    ++counter;
    int16_t position = 2;
    unit->IDCanBus = id;
    unit->posCB = position;
    start->IDCanBus = id;
    start->MyAddress = fromSuperMaster ? kSuperMasterAddress : static_cast<int16_t>(counter - 1);
    unit->MyAddress = counter;
    start->posCB = 1;
    drawHop(engine, clsGRAVIK::oLayerC_Bas, id, x, y, *unit);

    while (accepted(engine) && !network->Full_CB) {
        unit = pickNextUnit(x, y, px, py);
        if (!unit)
            continue; // after a cancelled input the loop ends
        if (!cableReaches(*network, clsGRAVIK::oLayerC_Bas, KindOfNet, x, y, *unit)) {
            SetMSG(QStringLiteral("E05"));
            continue;
        }
        if (!unit->Compatibilita(KindOfNet))
            continue;
        ++counter;
        ++position;
        unit->IDCanBus = id;
        unit->MyAddress = counter;
        unit->posCB = position;
        network->addTerminale();
        drawHop(engine, clsGRAVIK::oLayerC_Bas, id, x, y, *unit);
    }

    network->setLunghezza(clsGRAVIK::oLayerC_Bas);
    if (network->Full_CB)
        SetMSG(QStringLiteral("E04"));
}

void clsLayer::CreaReteT_Lan(double& x, double& y)
{
    if (!CAD || !CAD->schema)
        return;
    grvocx::Grvocx& engine = *CAD->schema;
    showText(CAD, QString());

    clsIndoorUnit* start = pickUnit(x, y);
    if (!start)
        return;
    const QString room = start->IDLocale;
    if (start->Interface <= 0 || !start->CompatibilitaT_Lan(room)) {
        SetMSG(QStringLiteral("E11"));
        return;
    }
    const QString id = start->IDGrafico;
    // Only units without a user interface of their own, free and in the start unit's room.
    auto mayJoin = [&](clsIndoorUnit& u) { return u.CompatibilitaT_Lan(room) && u.Interface == -1; };
    auto interfaceWarning = [&](const clsIndoorUnit* u) {
        if (u && u->Interface > 0)
            SetMSG(QStringLiteral("E03"));
    };

    double px = start->X, py = start->Y;
    x = start->X;
    y = start->Y;
    clsIndoorUnit* unit = pickNextUnit(x, y, px, py);
    if (!unit)
        return;
    if (!mayJoin(*unit)) {
        interfaceWarning(unit);
        return;
    }
    if (cableFor(kTLan, metres(hopLength(x, y, unit->X, unit->Y))) == kNone) {
        SetMSG(QStringLiteral("E02"));
        return;
    }
    if (!addReteT_Lan(id))
        return;
    clsReti* network = curReteTL;

    // First hop.
    network->addTerminale();
    int16_t position = 2;
    unit->IDT_Lan = id;
    unit->posTL = position;
    start->posTL = 1;
    start->IDT_Lan = id;
    drawHop(engine, clsGRAVIK::oLayerT_Lan, id, x, y, *unit);

    while (accepted(engine) && !network->Full_TL) {
        unit = pickNextUnit(x, y, px, py);
        if (!unit)
            continue; // after a cancelled input the loop ends
        if (!cableReaches(*network, clsGRAVIK::oLayerT_Lan, kTLan, x, y, *unit)) {
            SetMSG(QStringLiteral("E02"));
            continue;
        }
        if (mayJoin(*unit)) {
            unit->IDT_Lan = id;
            unit->posTL = ++position;
            drawHop(engine, clsGRAVIK::oLayerT_Lan, id, x, y, *unit);
            network->addTerminale();
        }
        interfaceWarning(unit);
    }

    network->setLunghezza(clsGRAVIK::oLayerT_Lan);
    if (network->Full_TL)
        SetMSG(QStringLiteral("E01"));
    interfaceWarning(curui);
}

void clsLayer::addSlave()
{
    if (!curui || !curMaster || !curReteCB)
        return;
    if (curui->IDCanBus != curReteCB->IDGrafico || curui->MyFatherAddress != -1)
        return;
    curui->MyFatherAddress = curMaster->MyAddress;
    ++curMaster->nSlave;
}

void clsLayer::VisMasterCB(const QString& id)
{
    if (!CAD)
        return;
    for (const auto& unit : vUI_)
        if (unit->IDCanBus == id && unit->isMaster())
            CAD->ColoraOggetto(clsGRAVIK::oLayerBlocchi, unit->IDGrafico, clsGRAVIK::oColSelected);
}

void clsLayer::VisMasterSon(const QString& /*id*/)
{
    if (!CAD || !curReteCB || !curMaster)
        return;
    constexpr int32_t kSlaveColour = 23;
    constexpr int32_t kOtherColour = 21;
    for (const auto& unit : vUI_) {
        if (unit->IDCanBus != curReteCB->IDGrafico)
            continue;
        if (unit->MyFatherAddress == curMaster->MyAddress && unit->MyAddress != curMaster->MyAddress)
            CAD->ColoraOggetto(clsGRAVIK::oLayerBlocchi, unit->IDGrafico, kSlaveColour);
        else if (unit->IDGrafico != curMaster->IDGrafico)
            CAD->ColoraOggetto(clsGRAVIK::oLayerBlocchi, unit->IDGrafico,
                               unit->isMaster() ? clsGRAVIK::oColSelected : kOtherColour);
    }
}

void clsLayer::Vis_UE()
{
    if (!CAD)
        return;
    for (const auto& unit : vUE_)
        CAD->ColoraOggetto(clsGRAVIK::oLayerBlocchi, unit->IDGrafico, clsGRAVIK::oColSelected);
}
