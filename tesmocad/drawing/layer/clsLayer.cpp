// The layer model: slots, adding and updating units and networks, moving a unit, selection.
#include "drawing/layer/clsLayer.h"

#include "core/AppPaths.h"
#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "dao/dao.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/LayerMessages.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

namespace
{

// The building's own translations come first; the global traduzioni is the fallback when there is
// no adapter or the adapter carries none.
clsTraduzioni* translationsOf(const clsGRAVIK* cad)
{
    if (cad && cad->Traduzioni)
        return cad->Traduzioni;
    return traduzioni.get();
}

// With no translations object at hand the code itself is returned, so the message line shows the
// bare code rather than nothing.
QString messageText(const clsGRAVIK* cad, const QString& code)
{
    clsTraduzioni* t = translationsOf(cad);
    return t ? t->GetMessage(code) : code;
}

// Without an adapter or its Text line the message is dropped silently; callers need not check
// either.
void writeMessageLine(const clsGRAVIK* cad, const QString& text)
{
    if (cad && cad->Text)
        cad->Text->setText(text);
}

// Ids are numbered per drawing layer (the first room and the first unit are both "1"): an
// entity of `array` is the selection only when it was picked on the layer `array` is drawn on.
template <class Slots> int16_t indexOfSelected(const Slots& array, const clsGRAVIK* cad, int16_t drawingLayer)
{
    // The 0 returned here is also find's "none", and SlotArray::get(0) gives nullptr, so the
    // setXxGr members clear their current item whenever nothing on their drawing layer is
    // selected.
    if (!cad || cad->layerSelected != drawingLayer)
        return 0;
    const QString& id = cad->IDSelected;
    return static_cast<int16_t>(array.find([&](const auto& item) { return item.IDGrafico == id; }));
}

} // namespace

// appFolder_ is declared before dbPath_ and db_, so it is already set when the path is built and
// the database opened from it; reordering those members would break this initialiser list.
clsLayer::clsLayer(const QString& applicationFolder)
    : appFolder_(applicationFolder.isEmpty() ? percorsoApp : applicationFolder),
      dbPath_(AppPath(appFolder_, QStringLiteral("Progetti\\Progetti.mdb"))), db_(dao::OpenDatabase(dbPath_))
{
}

clsLayer::~clsLayer() = default;

QString clsLayer::dbPath() const
{
    return dbPath_;
}

clsLocale& clsLayer::locale(int k) const
{
    if (k < 1 || k > nLocali())
        throw std::out_of_range("room " + std::to_string(k) + " does not exist");
    return *vLocali_[static_cast<size_t>(k - 1)];
}

clsLocale* clsLayer::localeByKey(const QString& idGrafico) const
{
    for (const auto& room : vLocali_)
        if (room->IDGrafico == idGrafico)
            return room.get();
    return nullptr;
}

std::unique_ptr<clsIndoorUnit> clsLayer::newUnit() const
{
    auto unit = std::make_unique<clsIndoorUnit>();
    unit->CAD = CAD;
    return unit;
}

std::unique_ptr<clsReti> clsLayer::newNetwork(const QString& iden, const QString& tipo) const
{
    auto network = std::make_unique<clsReti>();
    network->CAD = CAD;
    network->IDGrafico = iden;
    network->Tipo = tipo;
    network->DBPath = dbPath();
    return network;
}

// The write callback keeps a raw pointer to this layer, so every write of the room's row goes
// through salvaLocale; the room has to be gone before the layer is.
std::unique_ptr<clsLocale> clsLayer::newRoom() const
{
    auto room = std::make_unique<clsLocale>();
    room->dbProgetti = db_.get();
    room->CAD = CAD;
    room->codProgetto = codProgetto;
    room->codLayer = NomeLayer;
    room->scrittura = [this](clsLocale& r) { salvaLocale(r); };
    return room;
}

void clsLayer::clearCurrentItems()
{
    curLocale = nullptr;
    curUE = nullptr;
    curui = nullptr;
    curMaster = nullptr;
    curReteCB = nullptr;
    curReteTL = nullptr;
}

// The slot is taken before the block is drawn. A refused block is undone with dropLast, which
// frees the right slot because add always appends: with 3 units, the new one takes slot 4, a
// refusal frees slot 4 and the count is 3 again.
bool clsLayer::addUI(double& x, double& y, const clsBuffer& buffer, const QString& /*operazione*/,
                     int16_t bulk)
{
    clsIndoorUnit* unit = vUI_.add(newUnit());
    if (!unit) {
        curui = nullptr;
        LayerMessages::slotsFull(LayerMessages::Slots::Units);
        return false;
    }
    curui = unit;
    const bool inserted = buffer.SuperMaster > -1 ? unit->inserisciBloccoSuperMaster(x, y, buffer)
                                                  : unit->inserisciBlocco(x, y, buffer, bulk);
    if (!inserted) {
        vUI_.dropLast();
        curui = nullptr;
    }
    return inserted;
}

void clsLayer::aggiornaUI(const clsBuffer& buffer)
{
    if (!curui || !CAD || !CAD->schema)
        return;
    double x = curui->X;
    double y = curui->Y;
    // A block still found at the unit's stored point is updated in place and recoloured (colour
    // 15); the switch is put only for a plain indoor unit, never for a super master.
    if (CAD->RicercaEntity(x, y, 1, -1)) {
        CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
        curui->aggiornaBuffer(buffer);
        CAD->ColoraOggetto(clsGRAVIK::oLayerBlocchi, curui->IDGrafico, 15);
        if (buffer.SuperMaster == -1)
            curui->PutSwitch();
    } else {
        // The block is gone from the unit's place: draw it again for this same unit and under
        // its id, so that no second unit object appears beside the one being edited and its
        // networks still point at it.
        x = curui->X;
        // The snapped point is written back into the unit's X and Y before the block is drawn
        // again, so the model and the drawing agree on where the unit is.
        y = curui->Y;
        CAD->Snappa(x, y);
        curui->Y = static_cast<float>(y);
        curui->X = static_cast<float>(x);
        const bool inserted = curui->reinserisciBlocco(x, y, buffer);
        (void)inserted; // a refusal ("022") leaves the unit as it was; the user was told
    }
    CAD->schema->RedrawLayer();
}

void clsLayer::aggiornaUE(const clsBuffer& buffer)
{
    if (curUE)
        curUE->aggiornaBuffer(buffer);
}

bool clsLayer::addUE(double& x, double& y, const clsBuffer& buffer)
{
    clsIndoorUnit* unit = vUE_.add(newUnit());
    if (!unit) {
        curUE = nullptr;
        LayerMessages::slotsFull(LayerMessages::Slots::OutdoorUnits);
        return false;
    }
    // The terminal type is set before the block is drawn; bulk 0 makes the insertion snap and
    // refuse a taken spot, as for indoor units.
    unit->TipoTerminale = 5;
    curUE = unit;
    if (!unit->inserisciBlocco(x, y, buffer, 0)) {
        vUE_.dropLast();
        curUE = nullptr;
        return false;
    }
    return true;
}

void clsLayer::assignUE(const QString& idUnita, const QString& codUE)
{
    const int k = vUI_.find([&](const clsIndoorUnit& u) { return u.IDGrafico == idUnita; });
    if (k > 0)
        vUI_.at(k).codUE = codUE;
}

bool clsLayer::addReteC_Bus(const QString& iden, const QString& KindOfNet)
{
    // curReteCB takes the result even when the array is full, so after a refusal the current
    // network is none rather than the previous one.
    clsReti* network = vRetiCB_.add(newNetwork(iden, KindOfNet));
    curReteCB = network;
    if (!network)
        LayerMessages::slotsFull(LayerMessages::Slots::CBusNetworks);
    return network != nullptr;
}

bool clsLayer::addReteT_Lan(const QString& iden)
{
    clsReti* network = vRetiTL_.add(newNetwork(iden, QStringLiteral("t-LAN")));
    curReteTL = network;
    if (!network)
        LayerMessages::slotsFull(LayerMessages::Slots::TLanNetworks);
    return network != nullptr;
}

bool clsLayer::spostaUnita()
{
    if (!curui || !CAD)
        return false;
    double x1 = curui->X;
    double y1 = curui->Y;
    // The move's output point starts at the unit's own place; if it comes back unchanged the input
    // was cancelled and nothing in the model changes.
    double xMove = x1;
    double yMove = y1;
    CAD->spostaOggetto(x1, y1, QString::number(clsGRAVIK::oLayerBlocchi), curui->IDGrafico, xMove, yMove);
    if (xMove == curui->X && yMove == curui->Y)
        return false;
    clsIndoorUnit* unit = curui;
    unit->X = static_cast<float>(xMove);
    unit->Y = static_cast<float>(yMove);
    // Looking the networks up again measures their length once more with the unit's new end; both
    // calls reset curReteCB and curReteTL to the unit's networks, or to none.
    setReteCBID(unit->IDCanBus);
    setReteTLID(unit->IDT_Lan);
    curui = unit;
    return true;
}

bool clsLayer::spostaUnitaArrow(double dx, double dy)
{
    if (!curui || !CAD)
        return false;
    // X and Y change only when the adapter moved the block, so a refused arrow move leaves model
    // and drawing as they were.
    if (!CAD->spostaOggettoArrow(dx, dy, QString::number(clsGRAVIK::oLayerBlocchi), curui->IDGrafico))
        return false;
    clsIndoorUnit* unit = curui;
    unit->X = static_cast<float>(unit->X + dx);
    unit->Y = static_cast<float>(unit->Y + dy);
    setReteCBID(unit->IDCanBus);
    setReteTLID(unit->IDT_Lan);
    curui = unit;
    return true;
}

void clsLayer::setUiGr()
{
    curui = vUI_.get(indexOfSelected(vUI_, CAD, clsGRAVIK::oLayerBlocchi));
}

void clsLayer::setUeGr()
{
    curUE = vUE_.get(indexOfSelected(vUE_, CAD, clsGRAVIK::oLayerBlocchi));
}

void clsLayer::setReteCBGr()
{
    curReteCB = vRetiCB_.get(indexOfSelected(vRetiCB_, CAD, clsGRAVIK::oLayerC_Bas));
}

void clsLayer::setReteTLGr()
{
    curReteTL = vRetiTL_.get(indexOfSelected(vRetiTL_, CAD, clsGRAVIK::oLayerT_Lan));
}

void clsLayer::setLocaleGr()
{
    const int k = getIdxLocaleGr();
    // getIdxLocaleGr is 1-based with 0 for none, hence the k - 1 into the room list.
    curLocale = k > 0 ? vLocali_[static_cast<size_t>(k - 1)].get() : nullptr;
}

void clsLayer::setUiIdx(int16_t i)
{
    curui = vUI_.get(i);
}

void clsLayer::setUEIdx(int16_t i)
{
    curUE = vUE_.get(i);
}

void clsLayer::setUeGrIdx(int16_t i)
{
    curUE = vUE_.get(i);
}

int16_t clsLayer::getIdxUiGr() const
{
    return indexOfSelected(vUI_, CAD, clsGRAVIK::oLayerBlocchi);
}

int16_t clsLayer::getIdxUeGr() const
{
    return indexOfSelected(vUE_, CAD, clsGRAVIK::oLayerBlocchi);
}

int clsLayer::getIdxLocaleGr() const
{
    if (!CAD)
        return 0;
    // Found by its id; one whose id differs from the selection by blanks is looked for in order.
    if (const auto found = vLocali_.find(CAD->IDSelected);
        found != vLocali_.end() && (*found)->IDGrafico == CAD->IDSelected)
        return static_cast<int>(found - vLocali_.begin()) + 1;
    for (size_t i = 0; i < vLocali_.size(); ++i)
        if (vLocali_[i]->IDGrafico == CAD->IDSelected)
            return static_cast<int>(i + 1);
    return 0;
}

void clsLayer::checkNetworkCable(clsReti* network, int16_t drawingLayer, const char* warning)
{
    if (CAD && CAD->schema)
        CAD->schema->SetCurrentLayer(drawingLayer);
    network->setLunghezza(drawingLayer);
    // A cable kind of "-" means no cable fits the measured length; the warning is "ATT", a space,
    // then the translated code.
    if (network->KindOfCable == QLatin1String("-"))
        writeMessageLine(CAD, messageText(CAD, QStringLiteral("ATT")) + QLatin1Char(' ') +
                                  messageText(CAD, QLatin1String(warning)));
}

void clsLayer::setReteCBID(const QString& id)
{
    // Clearing the message line first means a warning left by an earlier network never stays shown
    // once a network without one becomes current.
    curReteCB = nullptr;
    writeMessageLine(CAD, QString());
    const int k = vRetiCB_.find([&](const clsReti& n) { return n.IDGrafico == id; });
    if (k == 0)
        return;
    curReteCB = &vRetiCB_.at(k);
    checkNetworkCable(curReteCB, clsGRAVIK::oLayerC_Bas, "E05");
}

void clsLayer::setReteTLID(const QString& id)
{
    // Unlike the C-Bus lookup, this one leaves the message line as it is, so in spostaUnita a
    // warning from the C-Bus check stays unless the t-LAN check writes its own.
    curReteTL = nullptr;
    const int k = vRetiTL_.find([&](const clsReti& n) { return n.IDGrafico == id; });
    if (k == 0)
        return;
    curReteTL = &vRetiTL_.at(k);
    checkNetworkCable(curReteTL, clsGRAVIK::oLayerT_Lan, "E02");
}

QString clsLayer::getTipoEntitySelezionata() const
{
    if (!CAD)
        return QStringLiteral("Nothing");
    // The selected layer's name is compared in upper case, so a difference of case in the
    // adapter's name does not matter.
    const QString layer = CAD->getNomeLayerSelezionato().toUpper();
    if (layer == QLatin1String("LAYERBASE"))
        return QStringLiteral("Tubazione");
    if (layer == QLatin1String("LAYERLOC"))
        return QStringLiteral("LocaleDR");
    if (layer == QLatin1String("LAYERC_BAS"))
        return QStringLiteral("ReteC_Bas");
    if (layer == QLatin1String("LAYERT_LAN"))
        return QStringLiteral("ReteT_Lan");
    if (layer == QLatin1String("LAYERBLOCCHI")) {
        // Units and outdoor units share the blocks layer, so the order of these tests decides. An
        // id matching an indoor unit is reported as UnitaInterna even if an outdoor unit has it
        // too; a room is considered only when neither matches.
        if (getIdxUiGr() > 0)
            return QStringLiteral("UnitaInterna");
        if (getIdxUeGr() > 0)
            return QStringLiteral("UnitaEsterna");
        if (getIdxLocaleGr() > 0)
            return QStringLiteral("Locale");
    }
    return QStringLiteral("Nothing");
}

void clsLayer::SetMSG(const QString& code)
{
    writeMessageLine(CAD, messageText(CAD, code));
}
