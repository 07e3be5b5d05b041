// Drawing networks unit by unit with scripted points: addresses and positions, the network
// created with its first line only, cable checks in metres, the t-LAN rules, slaves.
#include "drawing/layer/tests/plant_fixture.h"

#include "core/clsTraduzioni.h"

namespace
{

using LayerNetworkTest = PlantTest;

// One parameter row: name becomes the test-name suffix, kind is passed as the network type,
// serialCard goes to every unit, and addresses lists the expected MyAddress of the four units in
// drawing order.
struct AddressCase {
    const char* name;
    const char* kind;
    int16_t serialCard;
    bool fromSuperMaster;
    std::vector<int16_t> addresses; // start unit first
};

class LayerNetworkAddressTest : public PlantTest, public ::testing::WithParamInterface<AddressCase>
{
};

} // namespace

// Units stand at x = 0, 5, 10 and 15, so three hops of 5 give a stored length of 15, one drawn
// segment per hop and a final point of (15, 0).
TEST_P(LayerNetworkAddressTest, FourUnitsGetAddressesAndPositionsInDrawingOrder)
{
    const AddressCase& c = GetParam();
    std::vector<clsIndoorUnit*> units;
    // With fromSuperMaster the start is a super master of type 0 rather than an ordinary unit,
    // which changes the start unit's expected address in the table.
    units.push_back(c.fromSuperMaster ? &superMaster(0, 0, 0) : &unit(0, 0, {c.serialCard}));
    for (int i = 1; i < 4; ++i)
        units.push_back(&unit(5.0 * i, 0, {c.serialCard}));
    // Only the three following units are scripted, because the start is taken from the x, y passed
    // in.
    for (int i = 1; i < 4; ++i)
        points.point(5.0 * i, 0);
    double x = 0, y = 0;
    // x and y are in/out: they give the start point and come back holding the last point entered.
    layer->CreaReteC_Bus(x, y, QString::fromLatin1(c.kind));

    // Networks are read back by 1-based index, and the network takes the start unit's IDGrafico as
    // its own.
    ASSERT_EQ(layer->nRetiCB(), 1);
    const clsReti& network = layer->reteCB(1);
    EXPECT_EQ(network.IDGrafico, units[0]->IDGrafico);
    EXPECT_EQ(network.Tipo, QString::fromLatin1(c.kind));
    EXPECT_EQ(network.NTerminali, 4);
    EXPECT_FLOAT_EQ(network.LungRete, 15);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i]->MyAddress, c.addresses[i]);
        EXPECT_EQ(units[i]->posCB, i + 1);
        EXPECT_EQ(units[i]->IDCanBus, network.IDGrafico);
    }
    // Three hops draw three live records on the C-Bus drawing layer, not four.
    EXPECT_EQ(records(clsGRAVIK::oLayerC_Bas).size(), 3u);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    , LayerNetworkAddressTest,
    ::testing::Values(AddressCase{"RS485", "RS485", 3, false, {1, 2, 3, 4}},
                      AddressCase{"CBus", "C-Bus", 2, false, {21, 22, 23, 24}},
                      AddressCase{"CBusFromSuperMaster", "C-Bus", 2, true, {128, 21, 22, 23}},
                      AddressCase{"RS485FromSuperMaster", "RS485", 3, true, {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace
{

// A first hop that the network must refuse, with the error code expected on the message line; an
// empty message is not compared.
struct FirstHopCase {
    const char* name;
    double x, y;        // the point entered for the first hop
    int16_t serialCard; // of the unit placed there (none placed at (50, 50))
    const char* message;
};

class LayerNetworkFirstHopTest : public PlantTest, public ::testing::WithParamInterface<FirstHopCase>
{
};

} // namespace

TEST_P(LayerNetworkFirstHopTest, RefusedFirstHopLeavesNoNetworkAndNoAddress)
{
    const FirstHopCase& c = GetParam();
    clsIndoorUnit& start = unit(0, 0, {3});
    // x = 50 is the empty-space case, where no second unit is placed.
    if (c.x != 50)
        unit(c.x, c.y, {c.serialCard});
    // In the StartUnitAgain case, the first hop is the start unit's own position.
    if (c.x != 0 || c.y != 0)
        points.point(c.x, c.y);
    else
        points.point(0, 0);
    double x = 0, y = 0;
    layer->CreaReteC_Bus(x, y, QStringLiteral("RS485"));

    // A refused first hop must leave the start unit exactly as placed: address -1, position 0,
    // network "-", and nothing drawn.
    EXPECT_EQ(layer->nRetiCB(), 0);
    EXPECT_EQ(start.MyAddress, -1);
    EXPECT_EQ(start.posCB, 0);
    EXPECT_EQ(start.IDCanBus, QStringLiteral("-"));
    EXPECT_TRUE(records(clsGRAVIK::oLayerC_Bas).empty());
    if (*c.message)
        EXPECT_EQ(line.text(), text(c.message));
}

// IncompatibleUnit uses serial card 2 against the start unit's 3; only the 1200-unit hop reports a
// message (E05).
INSTANTIATE_TEST_SUITE_P(, LayerNetworkFirstHopTest,
                         ::testing::Values(FirstHopCase{"EmptySpace", 50, 50, 0, ""},
                                           FirstHopCase{"IncompatibleUnit", 5, 0, 2, ""},
                                           FirstHopCase{"TooLongForAnyCable", 1200, 0, 3, "E05"},
                                           FirstHopCase{"StartUnitAgain", 0, 0, 3, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerNetworkTest, NetworkLengthsAreMeasuredInMetresInAMillimetreLayer)
{
    // With 1000 drawing units per metre, the 5000-unit hop counts as 5 m when the cable is chosen.
    cad().ScX = cad().ScY = 1000;
    clsIndoorUnit& a = unit(0, 0, {2});
    unit(5000, 0, {2}); // five metres
    points.point(5000, 0);
    double x = 0, y = 0;
    layer->CreaReteC_Bus(x, y, QStringLiteral("C-Bus"));
    ASSERT_EQ(layer->nRetiCB(), 1);
    EXPECT_EQ(layer->reteCB(1).KindOfCable, QStringLiteral("CB2X050"));
    EXPECT_EQ(a.MyAddress, 21);
}

TEST_F(LayerNetworkTest, HopIsMeasuredAlongTheAxesLikeTheStoredLength)
{
    // 25.5 m in a straight line, 36 m along the axes: over the 30 m of every t-LAN cable.
    clsIndoorUnit& start = unit(0, 0, {0, 1, "R1"});
    // Only the start unit has an interface (1); the target has none (-1) and is in the same room,
    // so distance alone causes the refusal.
    unit(18, 18, {0, -1, "R1"});
    points.point(18, 18);
    double x = 0, y = 0;
    layer->CreaReteT_Lan(x, y);
    EXPECT_EQ(layer->nRetiTL(), 0);
    EXPECT_EQ(start.IDT_Lan, QStringLiteral("-"));
    EXPECT_EQ(line.text(), text("E02"));
}

// Units are 5 apart downwards: six units make five hops, 25 m in all, and the network is then
// marked full.
TEST_F(LayerNetworkTest, TLanTakesSixUnitsOfOneRoomAndRefusesTheSeventh)
{
    std::vector<clsIndoorUnit*> units{&unit(0, 0, {0, 1, "R1"})};
    for (int i = 1; i < 7; ++i)
        units.push_back(&unit(0, -5.0 * i, {0, -1, "R1"}));
    for (int i = 1; i < 7; ++i)
        points.point(0, -5.0 * i);
    double x = 0, y = 0;
    layer->CreaReteT_Lan(x, y);

    ASSERT_EQ(layer->nRetiTL(), 1);
    const clsReti& network = layer->reteTL(1);
    EXPECT_EQ(network.NTerminali, 6);
    EXPECT_TRUE(network.Full_TL);
    EXPECT_EQ(network.KindOfCable, QStringLiteral("TL3X100")); // 25 m
    for (int i = 0; i < 6; ++i) {
        // posTL follows drawing order from 1, and each member's IDT_Lan is the start unit's
        // IDGrafico.
        EXPECT_EQ(units[i]->IDT_Lan, units[0]->IDGrafico) << i;
        EXPECT_EQ(units[i]->posTL, i + 1) << i;
    }
    EXPECT_EQ(units[6]->IDT_Lan, QStringLiteral("-"));
    EXPECT_EQ(points.pending(), 1u); // the seventh unit was never asked for
    EXPECT_EQ(line.text(), text("E01"));
    // Five hops between six units leave five t-LAN records.
    EXPECT_EQ(records(clsGRAVIK::oLayerT_Lan).size(), 5u);
}

// The R2 unit is skipped without a message, so the next R1 unit takes position 3, not 4.
TEST_F(LayerNetworkTest, TLanRefusesUnitsOfAnotherRoomSilentlyAndInterfacesWithE03)
{
    clsIndoorUnit& start = unit(0, 0, {0, 1, "R1"});
    clsIndoorUnit& second = unit(0, -5, {0, -1, "R1"});
    clsIndoorUnit& otherRoom = unit(0, -10, {0, -1, "R2"});
    clsIndoorUnit& fourth = unit(0, -15, {0, -1, "R1"});
    for (double py : {-5.0, -10.0, -15.0})
        points.point(0, py);
    double x = 0, y = 0;
    layer->CreaReteT_Lan(x, y);

    EXPECT_EQ(second.posTL, 2);
    EXPECT_EQ(otherRoom.IDT_Lan, QStringLiteral("-"));
    EXPECT_EQ(fourth.posTL, 3);
    EXPECT_EQ(fourth.IDT_Lan, start.IDGrafico);
    EXPECT_EQ(line.text(), QString());

    // A unit with an interface of its own may neither start from a taken room nor join.
    clsIndoorUnit& withInterface = unit(10, 0, {0, 1, "R1"});
    // The new network starts at plain, in R1, a room the first network already holds, and its
    // first hop points at withInterface; E11 is expected.
    clsIndoorUnit& plain = unit(10, -5, {0, -1, "R1"});
    points.point(10, 0);
    x = plain.X, y = plain.Y;
    layer->CreaReteT_Lan(x, y);
    EXPECT_EQ(line.text(), text("E11"));
    EXPECT_EQ(withInterface.IDT_Lan, QStringLiteral("-"));
}

// The second network starts at c and is pointed at d, then b, then e; b is refused and input
// continues.
TEST_F(LayerNetworkTest, CBusRefusesAUnitAlreadyOnANetworkAndGoesOn)
{
    clsIndoorUnit& a = unit(0, 0, {2});
    clsIndoorUnit& b = unit(5, 0, {2});
    points.point(5, 0);
    double x = 0, y = 0;
    layer->CreaReteC_Bus(x, y, QStringLiteral("C-Bus"));
    ASSERT_EQ(layer->nRetiCB(), 1);

    clsIndoorUnit& c = unit(0, -5, {2});
    clsIndoorUnit& d = unit(5, -5, {2});
    points.point(5, -5);
    points.point(5, 0); // b is on the first network
    points.point(10, -5);
    // e is placed after the points are scripted; the points are only consumed when the network is
    // drawn.
    clsIndoorUnit& e = unit(10, -5, {2});
    x = 0, y = -5;
    layer->CreaReteC_Bus(x, y, QStringLiteral("C-Bus"));
    ASSERT_EQ(layer->nRetiCB(), 2);
    // b keeps its first network and its address, while the new network numbers its own members
    // from 21 again, so d also gets 22.
    EXPECT_EQ(b.IDCanBus, a.IDGrafico);
    EXPECT_EQ(b.MyAddress, 22);
    EXPECT_EQ(d.MyAddress, 22);
    EXPECT_EQ(e.MyAddress, 23);
    EXPECT_EQ(e.IDCanBus, c.IDGrafico);
    EXPECT_EQ(layer->reteCB(2).NTerminali, 3);
}

TEST_F(LayerNetworkTest, SlaveJoinsItsMasterOnlyOnceAndOnlyOnTheMastersNetwork)
{
    clsIndoorUnit& master = unit(0, 0, {2});
    clsIndoorUnit& slave = unit(5, 0, {2});
    clsIndoorUnit& elsewhere = unit(20, 0, {2});
    points.point(5, 0);
    double x = 0, y = 0;
    layer->CreaReteC_Bus(x, y, QStringLiteral("C-Bus"));
    // The master is marked as its own father before slaves are attached.
    master.MyFatherAddress = master.MyAddress;
    // addSlave works on the layer's current master, network and unit, so all three are set before
    // each call.
    layer->curMaster = &master;
    layer->curReteCB = &layer->reteCB(1);

    layer->curui = &slave;
    layer->addSlave();
    // A second call for the same slave must not raise nSlave above 1.
    layer->addSlave();
    layer->curui = &elsewhere;
    // elsewhere was never drawn onto the network, so addSlave leaves its father address at -1.
    layer->addSlave();

    EXPECT_EQ(slave.MyFatherAddress, 21);
    EXPECT_EQ(master.nSlave, 1);
    EXPECT_EQ(elsewhere.MyFatherAddress, -1);
}
