// Automatic plant creation: the plant wizard's answers become units placed zone by zone in a
// grid (zone z in the column x = 5 z, its units 5 drawing units apart downwards), with their
// networks. A zone of up to 6 units shares one t-LAN; a larger zone puts every unit on the
// C-Bus, in groups of one master and up to 10 slaves. A centralised plant has a super master
// at (0, 0) heading one C-Bus (or RS485) network that joins every zone; otherwise each C-Bus
// zone has a network of its own.
//
// The answers of the unit and super-master dialogs are taken only when the user confirmed
// them: a cancelled dialog stops the run (the buffer would hold stale data), and the caller
// discards the half-made layer.
#include "drawing/layer/clsLayer.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"
#include "drawing/MessageLine.h"
#include "drawing/clsGRAVIK.h"
#include "drawing/layer/PlantRun.h"
#include "forms/dialogs.h"
#include "grvocx/grvocx.h"
#include "plan/clsBuffer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsReti.h"

#include <cmath>

namespace
{

constexpr double kStep = 5;     // drawing units between zones and between units of a zone
constexpr int kMaxTLanZone = 6; // a zone of more units is a C-Bus zone
constexpr int kSlavesPerMaster = 10;
constexpr int16_t kRedrawNot = 1; // the no-redraw flag of the unit and network calls

void tell(const QString& italian, const QString& english)
{
    const bool inEnglish = traduzioni && traduzioni->linguaVideo != 0;
    forms::MsgBox(inEnglish ? english : italian, forms::msg::Exclamation, clsTraduzioni::ApplicationTitle());
}

void tellCancelled()
{
    tell(QStringLiteral("Creazione dell'impianto annullata: il layer non viene creato."),
         QStringLiteral("Plant creation cancelled: the layer is not created."));
}

void tellTooLarge(int units, int capacity)
{
    tell(QStringLiteral("Un layer contiene al massimo %1 unità: un impianto di %2 unità non si può creare.")
             .arg(capacity)
             .arg(units),
         QStringLiteral("A layer holds at most %1 units: a plant of %2 units cannot be created.")
             .arg(capacity)
             .arg(units));
}

// The bus a centralised plant's super master heads, by super-master type.
struct Bus {
    QString tipo;              // network type; empty for a type that heads no bus
    int16_t schedaSeriale = 0; // serial card of the units on it
    int16_t indirizzoSuperMaster = 0;
    int16_t primoIndirizzo = 1;
};

Bus busOf(int16_t superMaster)
{
    if (superMaster == 0 || superMaster == 1)
        return {QStringLiteral("C-BUS"), 2, 128, 21};
    if (superMaster == 2 || superMaster == 3)
        return {QStringLiteral("RS485"), 3, 0, 1};
    return {};
}

struct Point {
    double x = 0, y = 0;
};

class PlantBuilder
{
  public:
    PlantBuilder(clsLayer& layer, clsBuffer& buffer, PlantDialogs& dialogs)
        : layer_(layer), buffer_(buffer), dialogs_(dialogs), interfaccia_(buffer.W_Interface),
          stessiAccessori_(buffer.W_ACC)
    {
    }

    void startProgress(int units)
    {
        if (layer_.PB) {
            layer_.PB->setRange(1, units + 1);
            layer_.PB->setValue(1);
        }
    }

    // Both return false when the run stopped.
    bool centralised(const std::vector<int>& zones);
    bool independent(const std::vector<int>& zones);

  private:
    // The unit dialog opens on a new unit, not on the unit (or super master) placed last.
    bool askUnit()
    {
        layer_.curui = nullptr;
        return dialogs_.unit(buffer_);
    }
    // Inserts a unit at the point from the buffer; nullptr when the layer refused it.
    clsIndoorUnit* insert(Point p)
    {
        if (!layer_.addUI(p.x, p.y, buffer_, QStringLiteral("add"), kRedrawNot))
            return nullptr;
        if (layer_.PB)
            layer_.PB->setValue(progress_);
        ++progress_;
        return layer_.curui;
    }
    void giveInterface(clsIndoorUnit& unit) const
    {
        switch (interfaccia_) {
        case 1:
            unit.setInterfaccia(kRedrawNot);
            break;
        case 2:
            unit.setInterfacciaT(kRedrawNot);
            break;
        case 3:
            unit.setInterfacciaM(kRedrawNot);
            break;
        default:
            break;
        }
    }
    void blocksLayerCurrent() const
    {
        if (layer_.CAD && layer_.CAD->schema)
            layer_.CAD->schema->SetCurrentLayer(clsGRAVIK::oLayerBlocchi);
    }
    static void line(clsReti& network, bool cBus, Point from, Point to)
    {
        if (cBus)
            network.drawlineCB(from.x, from.y, to.x, to.y, kRedrawNot);
        else
            network.drawlineTL(from.x, from.y, to.x, to.y, kRedrawNot);
    }

    clsLayer& layer_;
    clsBuffer& buffer_;
    PlantDialogs& dialogs_;
    const int16_t interfaccia_;
    const bool stessiAccessori_;
    int progress_ = 1;
};

bool PlantBuilder::centralised(const std::vector<int>& zones)
{
    buffer_.resetBuffer();
    if (!dialogs_.superMaster(buffer_))
        return false;
    const Bus bus = busOf(buffer_.SuperMaster);

    clsIndoorUnit* superMaster = insert({0, 0});
    if (!superMaster)
        return false;
    buffer_.resetBuffer();
    if (!layer_.addReteC_Bus(superMaster->IDGrafico, bus.tipo))
        return false;
    clsReti& cBus = *layer_.curReteCB;
    superMaster->posCB = 0;
    superMaster->IDCanBus = cBus.IDGrafico;
    superMaster->MyAddress = superMaster->MyFatherAddress = bus.indirizzoSuperMaster;
    Point lastOnBus{0, 0};
    int16_t next = bus.primoIndirizzo;
    int16_t master = 0;

    if (stessiAccessori_ && !askUnit())
        return false;
    for (size_t z = 1; z < zones.size(); ++z) {
        const int size = zones[z];
        const double x = kStep * static_cast<double>(z);
        Point last;
        clsReti* tLan = nullptr;
        int counter = -1;
        for (int k = 1; k <= size; ++k) {
            const Point here{x, -kStep * (k - 1)};
            ++counter;
            if (!stessiAccessori_ && !askUnit())
                return false;
            clsIndoorUnit* unit = insert(here);
            if (!unit)
                return false;
            if (size <= kMaxTLanZone) {
                if (k == 1) {
                    if (size > 1) {
                        if (!layer_.addReteT_Lan(unit->IDGrafico))
                            return false;
                        tLan = layer_.curReteTL;
                    }
                    // The first unit of the zone is its master on the bus.
                    unit->IDCanBus = cBus.IDGrafico;
                    unit->MyAddress = unit->MyFatherAddress = next;
                    unit->setSchedaSeriale(bus.schedaSeriale, kRedrawNot);
                    unit->posCB = unit->MyAddress;
                    cBus.addTerminale();
                    line(cBus, true, lastOnBus, here);
                    lastOnBus = here;
                    ++next;
                } else {
                    tLan->addTerminale();
                    line(*tLan, false, last, here);
                    if (k == size)
                        tLan->setLunghezza(clsGRAVIK::oLayerT_Lan);
                }
                if (tLan)
                    unit->IDT_Lan = tLan->IDGrafico;
                unit->posTL = static_cast<int16_t>(k);
                blocksLayerCurrent();
            } else {
                if (k == 1 || counter == kSlavesPerMaster + 1)
                    master = next;
                unit->IDCanBus = cBus.IDGrafico;
                unit->MyAddress = next;
                unit->MyFatherAddress = master;
                unit->setSchedaSeriale(bus.schedaSeriale, kRedrawNot);
                unit->posCB = unit->MyAddress;
                cBus.addTerminale();
                line(cBus, true, lastOnBus, here);
                lastOnBus = here;
                blocksLayerCurrent();
                ++next;
                if (counter == kSlavesPerMaster + 1) {
                    giveInterface(*unit);
                    counter = 0;
                } else if (bus.schedaSeriale == 3) {
                    giveInterface(*unit);
                }
            }
            if (k == 1)
                giveInterface(*unit);
            last = here;
        }
    }
    cBus.setLunghezza(clsGRAVIK::oLayerC_Bas);
    return true;
}

bool PlantBuilder::independent(const std::vector<int>& zones)
{
    if (stessiAccessori_ && !askUnit())
        return false;
    int16_t next = 0;
    int16_t master = 0;
    int c = 0; // kept over the whole run
    for (size_t z = 1; z < zones.size(); ++z) {
        const int size = zones[z];
        const double x = kStep * static_cast<double>(z);
        Point last;
        clsReti* network = nullptr;
        for (int k = 1; k <= size; ++k) {
            const Point here{x, -kStep * (k - 1)};
            if (!stessiAccessori_ && !askUnit())
                return false;
            clsIndoorUnit* unit = insert(here);
            if (!unit)
                return false;
            if (size <= kMaxTLanZone) {
                if (k == 1) {
                    if (!layer_.addReteT_Lan(unit->IDGrafico))
                        return false;
                    network = layer_.curReteTL;
                } else {
                    network->addTerminale();
                    line(*network, false, last, here);
                }
                unit->IDT_Lan = network->IDGrafico;
                unit->posTL = static_cast<int16_t>(k);
                if (k == size)
                    network->setLunghezza(clsGRAVIK::oLayerT_Lan);
                blocksLayerCurrent();
            } else {
                if (c == kSlavesPerMaster + 1)
                    master = next;
                if (k == 1) {
                    if (!layer_.addReteC_Bus(unit->IDGrafico, QStringLiteral("C-BUS")))
                        return false;
                    network = layer_.curReteCB;
                    next = master = 21;
                } else {
                    network->addTerminale();
                    line(*network, true, last, here);
                }
                if (k == size)
                    network->setLunghezza(clsGRAVIK::oLayerC_Bas);
                blocksLayerCurrent();
                unit->setSchedaSeriale(2, kRedrawNot);
                unit->MyAddress = next;
                unit->MyFatherAddress = master;
                int b = k == 1 ? 0 : c;
                if (b == kSlavesPerMaster + 1) {
                    giveInterface(*unit);
                    master = next;
                    b = 0;
                }
                c = b + 1;
                unit->IDCanBus = network->IDGrafico;
                unit->posCB = static_cast<int16_t>(k);
                ++next;
            }
            if (k == 1)
                giveInterface(*unit);
            last = here;
        }
    }
    return true;
}

} // namespace

std::vector<int> clsLayer::dimensioniZone(int n, int m)
{
    std::vector<int> sizes(1, 0);
    if (m < 1)
        return sizes;
    const int each = static_cast<int>(std::floor(static_cast<double>(n) / m));
    sizes.resize(static_cast<size_t>(m) + 1, each);
    sizes[static_cast<size_t>(m)] = n - each * (m - 1);
    return sizes;
}

bool clsLayer::CreaImpianto(clsBuffer& buffer, PlantDialogs& dialoghi)
{
    impiantoInterrotto_ = false;
    caricaLimitiReti();
    if (txtWizard)
        txtWizard->setText(QStringLiteral("Inizializing........"));
    const int n = buffer.W_NFanCoil;
    const int m = buffer.W_NZone;
    const bool central = buffer.W_Centralizzare;
    const std::vector<int> zones = dimensioniZone(n, m);

    int units = central ? 1 : 0;
    for (size_t z = 1; z < zones.size(); ++z)
        units += std::max(zones[z], 0);
    if (units > kMaxUI) {
        tellTooLarge(units, kMaxUI);
        impiantoInterrotto_ = true;
        return false;
    }

    PlantBuilder builder(*this, buffer, dialoghi);
    builder.startProgress(n);
    const bool built = central ? builder.centralised(zones) : builder.independent(zones);
    if (!built) {
        tellCancelled();
        impiantoInterrotto_ = true;
        return false;
    }

    ControlloWizard = true;
    ControlloReti();
    dialoghi.report(*this);
    return ControlloWizard;
}
