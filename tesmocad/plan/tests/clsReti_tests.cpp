#include "records_fixture.h"

#include "plan/clsMasterControl.h"
#include "plan/clsReti.h"

class NetworkTest : public RecordsTest
{
  protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        net.CAD = &cad;
        net.DBPath = dbPath;
        net.Tipo = "X-Net";
        db->Execute("INSERT INTO KindOfCable (Rete, Lmax, Cavo) VALUES ('X-Net', 300, 'LONG'), "
                    "('X-Net', 100, 'SHORT')");
    }
    clsReti net;
};

TEST(NetworkRecord, CountsTerminalsUpToItsTypesLimit)
{
    // Terminal count at which each flag rises, starting from the first unit.
    const struct {
        const char* tipo;
        int fullCB;
    } cases[] = {{"C-BUS", 100}, {"C-Bus", 208}, {"RS485", 208}, {"t-LAN", 208}};
    for (const auto& c : cases) {
        clsReti n;
        n.Tipo = c.tipo;
        EXPECT_EQ(n.NTerminali, 1);
        for (int count = 2; count <= 210; ++count) {
            n.addTerminale();
            ASSERT_EQ(n.NTerminali, count);
            EXPECT_EQ(n.Full_TL, count >= 6) << c.tipo << " " << count;
            EXPECT_EQ(n.Full_CB, count >= c.fullCB) << c.tipo << " " << count;
        }
    }
    clsMasterControl m;
    m.addNSlave();
    m.addNSlave();
    EXPECT_EQ(m.nSlave, 2);
}

TEST(NetworkRecord, SegmentLengthsWithTwoDecimals)
{
    const struct {
        double x1, y1, x2, y2;
        bool orthogonal;
        const char* length;
    } cases[] = {{0, 0, 3, 4, true, "7.00"},
                 {0, 0, 3, 4, false, "5.00"},
                 {1, 1, 1, 1, false, "0.00"},
                 {2, 0, 0, -1.234, true, "3.23"},
                 {0, 0, 1.005, 0, false, "1.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(clsReti::GetLunghezza(c.x1, c.y1, c.x2, c.y2, c.orthogonal), c.length);
}

TEST_F(NetworkTest, CableIsTheShortestThatIsLongEnough)
{
    const struct {
        double metres;
        const char* cable;
    } cases[] = {{0, "SHORT"},  {100.4, "SHORT"}, {100.6, "LONG"},
                 {250, "LONG"}, {300.4, "LONG"},  {300.6, "-"}};
    for (const auto& c : cases)
        EXPECT_EQ(net.GetKindOfCable(c.metres), c.cable) << c.metres;
    // The type travels as a value: text that looks like SQL matches no row.
    net.Tipo = "X-Net') OR ('1'='1";
    EXPECT_EQ(net.GetKindOfCable(10), "-");
    net.Tipo = "x-net"; // names compare without case
    EXPECT_EQ(net.GetKindOfCable(10), "SHORT");
}

TEST_F(NetworkTest, LengthSumsTheNetworksLinesToTheHundredth)
{
    double x1 = 0, y1 = 0, x2 = 1.234, y2 = 0;
    net.drawlineTL(x1, y1, x2, y2, 0);
    ASSERT_FALSE(net.IDGrafico.isEmpty()); // the first line gave the network its id
    const QString id = net.IDGrafico;
    for (int i = 1; i < 3; ++i) {
        double a = 0, b = i, c = 1.234, d = i;
        net.drawlineTL(a, b, c, d, 1);
    }
    double o1 = 50, o2 = 50, o3 = 60, o4 = 60; // another network's line is not counted
    clsReti other;
    other.CAD = &cad;
    other.drawlineTL(o1, o2, o3, o4, 1);
    EXPECT_EQ(net.IDGrafico, id);
    EXPECT_EQ(records(19).size(), 4u);

    net.setLunghezza(19);
    EXPECT_FLOAT_EQ(net.LungRete, 3.69f);
    EXPECT_EQ(net.KindOfCable, "SHORT");

    // Lines looked for on the wrong layer: no length, the cable stays.
    net.setLunghezza(18);
    EXPECT_EQ(net.LungRete, 0);
    EXPECT_EQ(net.KindOfCable, "SHORT");
}

TEST_F(NetworkTest, CableIsChosenInMetresWhateverTheLayersUnit)
{
    // 150 m drawn in centimetres: 15000 drawing units.
    cad.ScX = cad.ScY = 100;
    double x1 = 0, y1 = 0, x2 = 15000, y2 = 0;
    net.drawlineCB(x1, y1, x2, y2, 1);
    EXPECT_EQ(records(18).size(), 1u);
    net.setLunghezza(18);
    EXPECT_FLOAT_EQ(net.LungRete, 150); // stored in metres too
    EXPECT_EQ(net.KindOfCable, "LONG");
}
