// Deleting from a layer: the picked entity with the model item behind it, and the whole
// layer with its rows and drawing files. Also the small members kept beside the storage:
// binding to an adapter, the duplicate-code tests and showing a room and its units.
#include "drawing/layer/clsLayer.h"

#include "core/AppPaths.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerStore.h"
#include "drawing/layer/SalvataggioDisegno.h"
#include "grvocx/grvocx.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

void clsLayer::eliminaEntity()
{
    if (!CAD)
        return;
    const QString kind = getTipoEntitySelezionata();
    const QString id = CAD->IDSelected;
    if (kind == QLatin1String("UnitaInterna")) {
        delUI(id);
        curui = nullptr;
    } else if (kind == QLatin1String("ReteC_Bas")) {
        delReteCB(id);
        curReteCB = nullptr;
    } else if (kind == QLatin1String("ReteT_Lan")) {
        delReteTL(id);
        curReteTL = nullptr;
    } else if (kind == QLatin1String("UnitaEsterna")) {
        delUE(id);
        curUE = nullptr;
    } else if (kind == QLatin1String("LocaleDR")) {
        eliminaLocale(id);
        curLocale = nullptr;
        return;
    }
    QString selected;
    int16_t layer = -1;
    CAD->Cancella(selected, layer);
}

void clsLayer::delUI(const QString& id)
{
    const int k = vUI_.find([&](const clsIndoorUnit& u) { return u.IDGrafico == id; });
    if (k == 0)
        return;
    const clsIndoorUnit& unit = vUI_.at(k);
    // Copies: the detaching below rewrites the unit's own network fields.
    QString cBus = unit.IDCanBus;
    QString tLan = unit.IDT_Lan;
    if (cBus != QLatin1String("-")) {
        delReteCB(cBus);
        int16_t layer = clsGRAVIK::oLayerC_Bas;
        if (CAD)
            CAD->Cancella(cBus, layer);
    }
    if (tLan != QLatin1String("-")) {
        delReteTL(tLan);
        int16_t layer = clsGRAVIK::oLayerT_Lan;
        if (CAD)
            CAD->Cancella(tLan, layer);
    }
    clsIndoorUnit* removed = &vUI_.at(k);
    if (curui == removed)
        curui = nullptr;
    if (curMaster == removed)
        curMaster = nullptr;
    vUI_.removeAt(k);
}

void clsLayer::delReteCB(const QString& id)
{
    const int k = vRetiCB_.find([&](const clsReti& n) { return n.IDGrafico == id; });
    if (k == 0)
        return;
    sganciaReteCB(id);
    if (curReteCB == &vRetiCB_.at(k))
        curReteCB = nullptr;
    vRetiCB_.removeAt(k);
}

void clsLayer::delReteTL(const QString& id)
{
    const int k = vRetiTL_.find([&](const clsReti& n) { return n.IDGrafico == id; });
    if (k == 0)
        return;
    sganciaReteTL(id);
    if (curReteTL == &vRetiTL_.at(k))
        curReteTL = nullptr;
    vRetiTL_.removeAt(k);
}

void clsLayer::sganciaReteCB(const QString& id)
{
    for (const auto& unit : vUI_) {
        if (unit->IDCanBus != id)
            continue;
        unit->IDCanBus = QStringLiteral("-");
        unit->MyAddress = -1;
        unit->MyFatherAddress = -1;
        unit->nSlave = 0;
    }
}

void clsLayer::sganciaReteTL(const QString& id)
{
    for (const auto& unit : vUI_)
        if (unit->IDT_Lan == id)
            unit->IDT_Lan = QStringLiteral("-");
}

void clsLayer::delUE(const QString& id)
{
    const int k = vUE_.find([&](const clsIndoorUnit& u) { return u.IDGrafico == id; });
    if (k == 0)
        return;
    if (curUE == &vUE_.at(k))
        curUE = nullptr;
    vUE_.removeAt(k);
}

void clsLayer::delLocale(const QString& id)
{
    const auto it = vLocali_.find(id);
    if (it == vLocali_.end())
        return;
    // The room wrote its own row when it was drawn; it goes with the room, or the next load
    // would bring the room back without its polygon.
    eliminaRigaLocale((*it)->IDLocale);
    if (curLocale == it->get())
        curLocale = nullptr;
    vLocali_.erase(it);
}

void clsLayer::eliminaLocale(const QString& id)
{
    const auto it = vLocali_.find(id);
    {
        Salvataggio salvataggio(*this, {clsGRAVIK::oLayerLoc});
        if (it != vLocali_.end())
            eliminaRigaLocale((*it)->IDLocale);
        QString polygon = id;
        int16_t layer = -1;
        CAD->Cancella(polygon, layer);
        salvataggio.concludi();
    }
    // The room found above leaves the list (its row went with the outline): no second search
    // through the layer's rooms.
    if (it != vLocali_.end()) {
        if (curLocale == it->get())
            curLocale = nullptr;
        vLocali_.erase(it);
    }
}

QStringList clsLayer::eliminaLayer()
{
    dao::Transaction transaction(*db_);
    LayerStore::deleteLayerRows(*db_, codProgetto, NomeLayer, IDLayer);
    transaction.Commit();
    return eliminaProgetto(AppPath(appFolder_, QStringLiteral("Progetti\\") + NomeFileLayer()));
}

QStringList clsLayer::eliminaProgetto(const QString& base)
{
    return LayerStore::deleteFileSet(base, CAD ? CAD->schema : nullptr);
}

QString clsLayer::nomeFileLayer(int32_t id)
{
    if (id < 0)
        return QStringLiteral("L-%1").arg(-static_cast<qint64>(id), 7, 10, QLatin1Char('0'));
    return QStringLiteral("L%1").arg(id, 7, 10, QLatin1Char('0'));
}

void clsLayer::setCAD(clsGRAVIK* cad)
{
    CAD = cad;
    if (cad)
        cad->Traduzioni = traduzioni.get();
    // The objects already held draw through the new adapter too: the old one may go away.
    for (const auto& unit : vUI_)
        unit->CAD = cad;
    for (const auto& unit : vUE_)
        unit->CAD = cad;
    for (const auto& network : vRetiCB_)
        network->CAD = cad;
    for (const auto& network : vRetiTL_)
        network->CAD = cad;
    for (const auto& room : vLocali_)
        room->CAD = cad;
}

bool clsLayer::esisteUE_MEM(const QString& code) const
{
    // Super masters are kept among the indoor units; their codes count as well.
    auto sameCode = [&](const clsIndoorUnit& u) { return u.codUE == code; };
    return vUE_.find(sameCode) > 0 ||
           vUI_.find([&](const clsIndoorUnit& u) { return u.isSupermaster() && sameCode(u); }) > 0;
}

bool clsLayer::esisteLocale_MEM(const QString& code) const
{
    for (const auto& room : vLocali_)
        if (room->codLocale == code)
            return true;
    return false;
}

QString clsLayer::getCodLocaleGr(const QString& id) const
{
    const auto room = vLocali_.find(id);
    return room == vLocali_.end() ? QString() : (*room)->codLocale;
}

void clsLayer::setUILocale(const QString& idLocale, int16_t select)
{
    if (!CAD || !CAD->schema)
        return;
    const QString code = getCodLocaleGr(idLocale).trimmed();
    CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    const int color = select != 0 ? clsGRAVIK::oColSelected : clsGRAVIK::oColBlocchi;
    for (const auto& unit : vUI_)
        if (unit->IDLocale.trimmed() == code)
            CAD->schema->ColorEntity(unit->IDGrafico.toStdString(), color);
}

void clsLayer::setLocaleID(const QString& id)
{
    curLocale = nullptr;
    clsLocale* found = nullptr;
    for (const auto& room : vLocali_)
        if (room->IDGrafico.trimmed() == id) {
            found = room.get();
            break;
        }
    if (!found)
        return;
    if (CAD && CAD->schema) {
        CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerLoc);
        CAD->schema->RedrawLayer();
        CAD->schema->ColorEntity(id.toStdString(), clsGRAVIK::oColSelected);
    }
    curLocale = found;
}
