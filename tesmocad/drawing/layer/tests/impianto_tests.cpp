// Automatic plant creation over the wizard's answers: where the units go, which networks they
// form, their addresses, masters, serial cards and interfaces, what the engine draws, and how a
// cancelled dialog or an answer beyond the layer stops the run.
#include "drawing/layer/PlantRun.h"
#include "drawing/layer/tests/plant_fixture.h"
#include "forms/testing.h"

#include <QPointF>

#include <functional>
#include <set>

namespace
{

// Plays the user of the dialogs: a super master of the given type, units with the given serial
// card and valves; the call numbered `cancelAt` (1-based, over both dialogs) is cancelled.
class ScriptedPlantDialogs : public PlantDialogs
{
  public:
    // Answers the super master dialog writes into the buffer; 0 by default, set per case before
    // `run`.
    int16_t superMasterType = 0;
    // Valve count each unit dialog writes to `SV`; 1 in the valve test makes every unit carry a
    // valve card block.
    int16_t valves = 0;
    // 1-based number of the dialog call, over both dialogs, to cancel; 0 never matches, because
    // `calls_` is already 1 at the first call.
    int cancelAt = 0;
    // Calls seen per dialog and report count, read by the tests to check how often the plant run
    // asked.
    int superMasterCalls = 0, unitCalls = 0, reports = 0;

    // Fills the buffer as the super master form would: the chosen type, terminal type 5 and a
    // fixed component code; returns false when this call is the one to cancel.
    bool superMaster(clsBuffer& b) override
    {
        ++superMasterCalls;
        // The buffer is left untouched on cancel, as a closed form would leave it.
        if (cancelled())
            return false;
        b.SuperMaster = superMasterType;
        b.TipoTerminale = 5;
        b.CodComponente = QStringLiteral("SM1");
        return true;
    }
    // Fills the buffer for ordinary units: `SuperMaster` -1, terminal type 0, a fixed model and
    // the scripted valves.
    bool unit(clsBuffer& b) override
    {
        ++unitCalls;
        if (cancelled())
            return false;
        b.SuperMaster = -1;
        b.TipoTerminale = 0;
        b.Modello = QStringLiteral("FC-200");
        b.SV = valves;
        return true;
    }
    // Only counted: the tests check that the report comes once after a finished run and never
    // after a cancelled one.
    void report(const clsLayer&) override { ++reports; }

  private:
    // One counter for both dialogs, so with a super master first, `cancelAt` 2 hits the first unit
    // dialog.
    bool cancelled() { return ++calls_ == cancelAt; }
    int calls_ = 0;
};

// Keeps the range and every value the plant run reports, so tests can check the whole progress
// sequence.
class RecordingProgress : public ProgressBar
{
  public:
    void setRange(int lo, int hi) override { minimum = lo, maximum = hi; }
    void setValue(int v) override { values.push_back(v); }
    int minimum = 0, maximum = 0;
    std::vector<int> values;
};

// Wizard answers: n units, m zones, interface type, centralised or not, and whether one unit
// dialog serves all units.
struct Answers {
    int16_t n = 0, m = 0, interface = 1;
    bool central = false, sameAccessories = true;
};

class CreaImpiantoTest : public PlantTest
{
  protected:
    // Writes the answers into a freshly reset buffer, lends the layer the recording progress bar
    // and message line for the run, and takes them back afterwards so the layer keeps no pointer
    // to fixture members.
    bool run(const Answers& a)
    {
        buffer->resetBuffer();
        buffer->W_NFanCoil = a.n;
        buffer->W_NZone = a.m;
        buffer->W_Interface = a.interface;
        buffer->W_Centralizzare = a.central;
        buffer->W_ACC = a.sameAccessories;
        // Marks the wizard as finished before `CreaImpianto` reads the buffer.
        buffer->W_Fine = true;
        layer->PB = &progress;
        layer->txtWizard = &progressText;
        const bool ok = layer->CreaImpianto(*buffer, dialogs);
        layer->PB = nullptr;
        layer->txtWizard = nullptr;
        return ok;
    }

    // Ordinary units (super masters left out) in slot order.
    std::vector<clsIndoorUnit*> units() const
    {
        // `isSupermaster` filters the super master out, so indexes here match the expected
        // positions and addresses of the ordinary units only.
        std::vector<clsIndoorUnit*> out;
        for (int k = 1; k <= layer->nUI(); ++k)
            if (!layer->ui(k).isSupermaster())
                out.push_back(&layer->ui(k));
        return out;
    }
    // Units carrying a block of that name (a block may be drawn as several records).
    int blocksNamed(const char* name) const
    {
        // A set, since one block can be drawn as several records with one id; 20 serial cards give
        // 20 whatever their record count.
        std::set<std::string> ids;
        for (const grvocx::Record* r : records(clsGRAVIK::oLayerBlocchi))
            if (r->block == name)
                ids.insert(r->id.str());
        return static_cast<int>(ids.size());
    }
    // Counts records with that id on a drawing layer; a network of u units is expected to show u -
    // 1 of them.
    int linesOf(int drawingLayer, const QString& id) const
    {
        int count = 0;
        for (const grvocx::Record* r : records(drawingLayer))
            if (QString::fromStdString(r->id.str()) == id)
                ++count;
        return count;
    }

    // Tests reset it with `dialogs = {}`, which also zeroes the private call counter between
    // cases.
    ScriptedPlantDialogs dialogs;
    RecordingProgress progress;
    MemoryMessageLine progressText;
    // Catches message boxes instead of showing them; `Shown()` lists them with their prompts.
    forms::testing::ScriptedMessageBoxes boxes;
};

// Zone k gets n / m units and the last zone also takes the rest: 10 over 3 gives 3, 3, 4; 3 over 5
// gives 0 to the first four and 3 to the last; m = 0 gives only the unused entry.
TEST(ZoneSizes, WholePartEachLastTakesTheRest)
{
    using V = std::vector<int>;
    struct Case {
        int n, m;
        V sizes; // entry 0 unused
    } cases[] = {
        {10, 3, {0, 3, 3, 4}}, {20, 1, {0, 20}}, {3, 5, {0, 0, 0, 0, 0, 3}},
        {14, 2, {0, 7, 7}},    {5, 0, {0}},      {0, 2, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsLayer::dimensioniZone(c.n, c.m), c.sizes) << c.n << "/" << c.m;
}

// Where the units go and which networks the zones form, by the kind of plant.
TEST_F(CreaImpiantoTest, ZonesBecomeColumnsAndNetworks)
{
    // Each case runs on a layer of its own, so networks and units of earlier cases cannot leak in.
    struct Case {
        const char* name;
        Answers answers;
        int cBus, tLan;                 // networks
        // Zone z is column x = 5 z and the units of a zone go down in steps of 5 from y = 0, e.g.
        // n10 m3 puts the fourth unit, first of zone 2, at (10, 0).
        std::vector<QPointF> positions; // of the ordinary units, in order
    } cases[] = {
        {"n10 m3 independent",
         {10, 3},
         0,
         3,
         {{5, 0}, {5, -5}, {5, -10}, {10, 0}, {10, -5}, {10, -10}, {15, 0}, {15, -5}, {15, -10}, {15, -15}}},
        {"n3 m5: empty columns skipped", {3, 5}, 0, 1, {{25, 0}, {25, -5}, {25, -10}}},
        {"m0 independent: nothing", {4, 0}, 0, 0, {}},
        {"m0 centralised: the super master alone", {4, 0, 1, true}, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Layer code from the case name: its first 8 characters with spaces removed.
        layer = &openNewLayer(QString::fromLatin1(c.name).left(8).remove(' '));
        // Fresh dialog counters and cancel point for each case, since the report count is checked
        // per case.
        dialogs = {};
        run(c.answers);
        EXPECT_EQ(layer->nRetiCB(), c.cBus);
        EXPECT_EQ(layer->nRetiTL(), c.tLan);
        const auto placed = units();
        ASSERT_EQ(placed.size(), c.positions.size());
        for (size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(QPointF(placed[i]->X, placed[i]->Y), c.positions[i]) << i;
        // The check runs and its report is shown whatever was built.
        EXPECT_EQ(dialogs.reports, 1);
        EXPECT_EQ(progressText.text(), "Inizializing........");
    }
}

// Interface 2 makes each zone a t-LAN, one per zone, with zones of 3, 3 and 4 units from
// `dimensioniZone(10, 3)`.
TEST_F(CreaImpiantoTest, TLanZonesShareOneNetworkPerZone)
{
    run({10, 3, 2});
    ASSERT_EQ(layer->nRetiTL(), 3);
    const int members[] = {3, 3, 4};
    const auto placed = units();
    size_t u = 0;
    for (int z = 1; z <= 3; ++z) {
        const clsReti& net = layer->reteTL(z);
        EXPECT_EQ(net.NTerminali, members[z - 1]);
        EXPECT_EQ(net.IDGrafico, placed[u]->IDGrafico) << "named after its first unit";
        // One line record per pair of neighbouring units: 3 units give 2, 4 give 3.
        EXPECT_EQ(linesOf(clsGRAVIK::oLayerT_Lan, net.IDGrafico), members[z - 1] - 1);
        EXPECT_GT(net.LungRete, 0);
        for (int k = 1; k <= members[z - 1]; ++k, ++u) {
            EXPECT_EQ(placed[u]->IDT_Lan, net.IDGrafico);
            EXPECT_EQ(placed[u]->posTL, k);
            EXPECT_EQ(placed[u]->IDCanBus, "-");
            // The t-LAN interface type 2 goes only to position 1 of each zone; the others keep -1.
            EXPECT_EQ(placed[u]->Interface, k == 1 ? 2 : -1) << "only the zone's first unit";
        }
    }
    EXPECT_EQ(blocksNamed("InterfacciaT"), 3);
    EXPECT_EQ(layer->PB, nullptr);
    // Range 1 to 11 for 10 units, and the first value comes twice.
    EXPECT_EQ(progress.minimum, 1);
    EXPECT_EQ(progress.maximum, 11);
    EXPECT_EQ(progress.values, (std::vector<int>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Super master type 0 with interface 1 and one zone gives one C-bus network led by the super
// master at the origin.
TEST_F(CreaImpiantoTest, CentralisedCBusPlantNumbersMastersAndSlaves)
{
    dialogs.superMasterType = 0;
    run({20, 1, 1, true});
    ASSERT_EQ(layer->nUI(), 21);
    const clsIndoorUnit& sm = layer->ui(1);
    EXPECT_TRUE(sm.isSupermaster());
    EXPECT_EQ(QPointF(sm.X, sm.Y), QPointF(0, 0));
    // The type-0 super master takes address 128 and is its own father, at bus position 0.
    EXPECT_EQ(sm.MyAddress, 128);
    EXPECT_EQ(sm.MyFatherAddress, 128);
    EXPECT_EQ(sm.posCB, 0);
    ASSERT_EQ(layer->nRetiCB(), 1);
    const clsReti& bus = layer->reteCB(1);
    EXPECT_EQ(bus.IDGrafico, sm.IDGrafico);
    EXPECT_EQ(bus.Tipo, "C-BUS");
    EXPECT_EQ(sm.IDCanBus, bus.IDGrafico);
    // 20 units plus the super master make 21 terminals, joined by 20 line records.
    EXPECT_EQ(bus.NTerminali, 21);
    EXPECT_EQ(linesOf(clsGRAVIK::oLayerC_Bas, bus.IDGrafico), 20);
    EXPECT_EQ(layer->nRetiTL(), 0);

    const auto placed = units();
    for (int k = 1; k <= 20; ++k) {
        const clsIndoorUnit& u = *placed[static_cast<size_t>(k - 1)];
        SCOPED_TRACE(k);
        EXPECT_EQ(QPointF(u.X, u.Y), QPointF(5, -5.0 * (k - 1)));
        // Units take addresses and bus positions 21 to 40 in slot order; every unit from the 12th
        // on has father 32, earlier ones 21.
        EXPECT_EQ(u.MyAddress, 20 + k);
        EXPECT_EQ(u.posCB, 20 + k);
        EXPECT_EQ(u.MyFatherAddress, k < 12 ? 21 : 32);
        // Masters are units 1 and 12, the first of each run of 11 addresses, and only they get the
        // interface.
        EXPECT_EQ(u.isMaster(), k == 1 || k == 12);
        EXPECT_EQ(u.Interface, k == 1 || k == 12 ? 1 : -1);
        EXPECT_EQ(u.IDCanBus, bus.IDGrafico);
        EXPECT_EQ(u.SerialCard, 2);
        EXPECT_EQ(u.Modello, "FC-200");
    }
    EXPECT_EQ(blocksNamed("SchedaSerialeCB"), 20);
    EXPECT_EQ(blocksNamed("Interfaccia"), 2);
    EXPECT_EQ(blocksNamed("TE"), 1);
    EXPECT_EQ(dialogs.superMasterCalls, 1);
    // With `sameAccessories` on, one unit dialog serves all 20 units.
    EXPECT_EQ(dialogs.unitCalls, 1) << "same accessories: asked once";
}

TEST_F(CreaImpiantoTest, CentralisedRs485PlantGivesEveryBusUnitAnInterface)
{
    // Super master types 2 and 3 both turn the bus into RS485, with addresses counted from 0
    // instead of 21.
    for (int16_t type : {2, 3}) {
        SCOPED_TRACE(type);
        layer = &openNewLayer(QStringLiteral("R%1").arg(type));
        dialogs = {};
        dialogs.superMasterType = type;
        // Taken before the run so that only cards this run draws are counted.
        const int cardsBefore = blocksNamed("SchedaSerialeRS485");
        run({8, 1, 3, true});
        ASSERT_EQ(layer->nUI(), 9);
        EXPECT_EQ(layer->ui(1).MyAddress, 0);
        EXPECT_EQ(layer->reteCB(1).Tipo, "RS485");
        const auto placed = units();
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i]->MyAddress, static_cast<int>(i) + 1);
            EXPECT_EQ(placed[i]->SerialCard, 3);
            // On RS485 each unit gets serial card 3 and the chosen interface, not only masters.
            EXPECT_EQ(placed[i]->Interface, 3);
        }
        EXPECT_EQ(blocksNamed("SchedaSerialeRS485") - cardsBefore, 8);
    }
}

TEST_F(CreaImpiantoTest, OneUnitZone)
{
    // Centralised: a bus master of its own, on no t-LAN.
    run({1, 1, 1, true});
    ASSERT_EQ(units().size(), 1u);
    const clsIndoorUnit& alone = *units()[0];
    EXPECT_EQ(alone.IDT_Lan, "-");
    EXPECT_EQ(alone.posTL, 1);
    EXPECT_EQ(alone.MyAddress, 21);
    EXPECT_TRUE(alone.isMaster());
    EXPECT_EQ(layer->nRetiTL(), 0);
    EXPECT_EQ(layer->reteCB(1).NTerminali, 2);

    // Independent: a t-LAN of its own.
    layer = &openNewLayer(QStringLiteral("L2"));
    // Same answers without centralising give one t-LAN of one terminal and no C-bus.
    run({1, 1});
    ASSERT_EQ(layer->nRetiTL(), 1);
    EXPECT_EQ(units()[0]->IDT_Lan, layer->reteTL(1).IDGrafico);
    EXPECT_EQ(layer->reteTL(1).NTerminali, 1);
    EXPECT_EQ(layer->nRetiCB(), 0);
}

TEST_F(CreaImpiantoTest, IndependentCBusZonesEachNumberFrom21)
{
    // Interface 1 with zones of 13 units gives C-bus networks, whereas the 3- and 4-unit zones of
    // n10 m3 formed t-LANs.
    run({26, 2, 1});
    ASSERT_EQ(layer->nRetiCB(), 2);
    const auto placed = units();
    ASSERT_EQ(placed.size(), 26u);
    for (int z = 0; z < 2; ++z) {
        const clsReti& net = layer->reteCB(z + 1);
        EXPECT_EQ(net.NTerminali, 13);
        EXPECT_EQ(linesOf(clsGRAVIK::oLayerC_Bas, net.IDGrafico), 12);
        for (int k = 1; k <= 13; ++k) {
            const clsIndoorUnit& u = *placed[static_cast<size_t>(13 * z + k - 1)];
            SCOPED_TRACE(13 * z + k);
            EXPECT_EQ(u.IDCanBus, net.IDGrafico);
            // With no super master each zone's bus restarts at 21 and bus position 1, so zone 2's
            // first unit is again 21 with father 21.
            EXPECT_EQ(u.MyAddress, 20 + k);
            EXPECT_EQ(u.posCB, k);
            EXPECT_EQ(u.MyFatherAddress, k < 12 ? 21 : 32);
            EXPECT_EQ(u.Interface, k == 1 || k == 12 ? 1 : -1);
            EXPECT_EQ(u.SerialCard, 2);
        }
    }
}

TEST_F(CreaImpiantoTest, UnitDialogPerUnitAndItsValves)
{
    dialogs.valves = 1;
    // Interface 0 and a dialog per unit: 4 dialogs, 4 valve cards, and no interface block of any
    // of the three kinds.
    run({4, 2, 0, false, false});
    EXPECT_EQ(dialogs.unitCalls, 4);
    EXPECT_EQ(blocksNamed("SchedaValvole"), 4);
    EXPECT_EQ(blocksNamed("Interfaccia") + blocksNamed("InterfacciaT") + blocksNamed("InterfacciaM"), 0)
        << "no interface chosen";
}

// A cancelled dialog stops the run at once: no report, the user is told, the result is false.
TEST_F(CreaImpiantoTest, CancelledDialogStopsTheRun)
{
    struct Case {
        const char* name;
        Answers answers;
        int cancelAt;
        int unitsLeft; // what the caller then discards
    } cases[] = {
        {"super master", {5, 1, 1, true}, 1, 0},
        {"unit data asked once", {5, 1, 1, true}, 2, 1},
        {"third unit of an independent plant", {5, 1, 1, false, false}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer = &openNewLayer(QStringLiteral("C%1").arg(c.cancelAt));
        dialogs = {};
        dialogs.cancelAt = c.cancelAt;
        boxes.Clear();
        EXPECT_FALSE(run(c.answers));
        EXPECT_TRUE(layer->impiantoInterrotto());
        EXPECT_EQ(dialogs.reports, 0);
        EXPECT_EQ(layer->nUI(), c.unitsLeft);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(boxes.Shown()[0].prompt.contains("annullata"));
    }
}

TEST_F(CreaImpiantoTest, PlantBeyondTheLayerIsRefusedBeforeAnything)
{
    // 2000 units plus a super master are refused before any dialog opens, and the message names
    // the 2000.
    EXPECT_FALSE(run({2000, 4, 1, true}));
    EXPECT_TRUE(layer->impiantoInterrotto());
    EXPECT_EQ(layer->nUI(), 0);
    EXPECT_EQ(dialogs.superMasterCalls, 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].prompt.contains("2000"));

    // Without a super master the same number fits.
    layer = &openNewLayer(QStringLiteral("L2"));
    boxes.Clear();
    // The same 2000 units, not centralised, are all placed.
    run({2000, 10});
    EXPECT_FALSE(layer->impiantoInterrotto());
    EXPECT_EQ(layer->nUI(), 2000);
}

} // namespace
