// The bill of materials over small layers: what List, Cavi and Lingua hold afterwards.
#include "bom_fixture.h"

#include <QRegularExpression>

namespace
{

using bom_test::ListRow;
using bom_test::Network;
using bom_test::Unit;

// One layer's units and the List rows expected after runBom, in the order the bill writes them.
struct Case {
    const char* name;
    std::vector<Unit> units;
    std::vector<ListRow> expected;
};

// The sample price list: every ordinary unit has controller CTRFC01; super master type 2 is
// made of SMC0001 and SMC0002; serial card 2 is SCCB01; interface 1 is TA01; valve board 2 is
// SV02; the probes are SN01.
const Case kCases[] = {
    {"an empty layer lists nothing", {}, {}},
    {"ordinary units take the controller's list price and description",
     {{}, {}, {}},
     {{"CTRFC01", 86.0, "Controllore elettronico per ventilconvettore", 3}}},
    {"a super master's own price and description win for itself, its kit is billed at the list's",
     {{.superMaster = 2, .price = 12.5f, .c1 = "Unità esterna XY"}},
     {{"SMC0001", 12.5, "Unità esterna XY", 1},
      {"SMC0002", 240.0, "Kit di montaggio per super master tipo C", 1}}},
    {"super masters of one type at different prices are each billed at their own",
     {{.superMaster = 0, .price = 480, .c1 = "Master A"},
      {.superMaster = 0, .price = 650, .c1 = "Master A"},
      {.superMaster = 0, .price = 650, .c1 = "Master A"}},
     {{"SMA0001", 480.0, "Master A", 1}, {"SMA0001", 650.0, "Master A", 2}}},
    {"a super master without price or description takes the price list's",
     {{.superMaster = 0}, {.superMaster = 0}},
     {{"SMA0001", 1250.0, "Super master tipo A", 2}}},
    {"cards, interfaces and valve boards are counted per kind, after the controllers",
     {{.serialCard = 2, .interface = 1, .sv = 2}, {.serialCard = 2, .sv = 2}},
     {{"CTRFC01", 86.0, "Controllore elettronico per ventilconvettore", 2},
      {"SCCB01", 38.5, "Scheda seriale C-Bus per unità interna", 2},
      {"TA01", 64.0, "Terminale ambiente da incasso", 1},
      {"SV02", 31.0, "Scheda comando due valvole", 2}}},
    {"probes are listed with their sum when it is positive",
     {{.probes = 2}, {.probes = 1}},
     {{"CTRFC01", 86.0, "Controllore elettronico per ventilconvettore", 2},
      {"SN01", 12.4, "Sonda di temperatura acqua", 3}}},
    {"a kind without codes adds nothing", {{.superMaster = 7, .sv = 5}}, {}},
};

class CreaStampaTest : public bom_test::BomTest
{
};

// The cases share one database, so each first empties UInterne. Seeing exactly the expected rows,
// and exactly one Lingua row holding "0", after every run shows that List and Lingua are replaced,
// not appended to.
TEST_F(CreaStampaTest, ListRowsFollowTheKindsOfTheLayer)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Only units are cleared: the bill here needs no Layers row, and no case adds networks.
        database("Progetti/Progetti.mdb")->Execute(QStringLiteral("DELETE FROM UInterne"));
        for (const Unit& u : c.units)
            addUnit(u);
        // For example, the three type-0 super masters at 480, 650 and 650 give two rows of
        // SMA0001: 480 with quantity 1 and 650 with quantity 2.
        runBom();
        EXPECT_EQ(list(), c.expected);
        EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT Lingua FROM Lingua")),
                  QStringList{"0"});
    }
}

// Serial card kind 9 is given the codes ABCDEF (six characters) and XY (two). ABCDEF has a price
// but no text, so its description is its code. XY has neither, so it gets price 0 and description
// XY. Super master kind 7 has no codes, and this unit is not ordinary, so no controller row
// appears either.
TEST_F(CreaStampaTest, ShortCodesAndCodesWithoutPriceOrDescriptionAreListedToo)
{
    auto listino = database("Archivi/Listino.mdb");
    // Two rows with the same ID give card kind 9 both codes.
    listino->Execute(
        QStringLiteral("INSERT INTO Comunicazione (ID, Codice) VALUES (9, 'ABCDEF'), (9, 'XY')"));
    listino->Execute(QStringLiteral("INSERT INTO Listino (CodiceProdotto, Prezzo) VALUES ('ABCDEF', 5)"));
    addUnit({.superMaster = 7, .serialCard = 9});
    runBom();
    EXPECT_EQ(list(), (std::vector<ListRow>{{"ABCDEF", 5.0, "ABCDEF", 1}, {"XY", 0.0, "XY", 1}}));
}

TEST_F(CreaStampaTest, OnlyTheGivenProjectAndLayerCount)
{
    addUnit({}, QStringLiteral("P1"), QStringLiteral("L1"));
    addUnit({}, QStringLiteral("P1"), QStringLiteral("L2"));
    addUnit({}, QStringLiteral("O'P"), QStringLiteral("L1"));
    addUnit({}, QStringLiteral("O'P"), QStringLiteral("L1"));
    // Two units of O'P/L1 give one controller row with quantity 2, so the apostrophe in the
    // project code is matched as it is. The units of L2 and of P1 are left out.
    runBom(QStringLiteral("O'P"), QStringLiteral("L1"));
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0].quantity, 2);
    // A layer name carrying quotes and an OR clause matches no layer, so nothing is listed. The
    // name is compared as a value.
    runBom(QStringLiteral("P1"), QStringLiteral("L1' OR '1'='1"));
    EXPECT_TRUE(list().empty());
}

// Worked example for millimetres. CB2X050 is 12+3 plus 8+1, giving 24. CB2X075 is 150+4, giving
// 154. TL3X050 is 5+2, giving 7. C-Bus totals come before t-LAN totals. In the metres case, the
// same code in both tables gives two rows, 40+2=42 and 3+1=4.
TEST_F(CreaStampaTest, CablesAreInMetresPerKindCBusFirstThenTLan)
{
    struct CableCase {
        const char* name;
        int unit; // of the layer: 0 mm, 1 cm, 2 m
        std::vector<Network> networks;
        std::vector<std::pair<QString, double>> expected;
    };
    // Each network adds one metre per terminal for the connections at the units. Networks
    // store their lengths in metres whatever the layer's drawing unit.
    const CableCase cases[] = {
        {"millimetres",
         0,
         {{"RetiTL", "TL3X050", 5, 2},
          {"RetiCB", "CB2X050", 12, 3},
          {"RetiCB", "CB2X050", 8, 1},
          {"RetiCB", "CB2X075", 150, 4}},
         {{"CB2X050", 24.0}, {"CB2X075", 154.0}, {"TL3X050", 7.0}}},
        {"centimetres", 1, {{"RetiCB", "CB2X050", 25, 0}}, {{"CB2X050", 25.0}}},
        {"metres",
         2,
         {{"RetiCB", "CB2X050", 40, 2}, {"RetiTL", "CB2X050", 3, 1}},
         {{"CB2X050", 42.0}, {"CB2X050", 4.0}}},
        {"a network without cable is left out", 2, {{"RetiCB", "-", 40, 2}}, {}},
        // A single unit on a t-LAN is a network never drawn: no length and no code.
        {"a network of no length is left out, its allowance too",
         2,
         {{"RetiTL", "", 0, 1}, {"RetiTL", "TL3X050", 0, 1}, {"RetiTL", "TL3X050", 5, 2}},
         {{"TL3X050", 7.0}}},
        {"a cable with no code is left out", 2, {{"RetiCB", "", 40, 2}, {"RetiTL", " ", 6, 2}}, {}},
    };
    // Each case gets its own layer C1, C2…, so the networks of earlier cases are not counted
    // again.
    int n = 0;
    for (const CableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString layer = QStringLiteral("C%1").arg(++n);
        // The layer's unit goes into UMSelected. The expected metres do not change with it, since
        // the lengths are already in metres.
        addLayer(QStringLiteral("P1"), layer, c.unit);
        for (const Network& net : c.networks)
            addNetwork(net, QStringLiteral("P1"), layer);
        runBom(QStringLiteral("P1"), layer);
        EXPECT_EQ(cables(), c.expected);
    }
}

// With screen language 1, the Lingua row holds 1 and descriptions come in that language. Serial
// card kind 3 lists SC48501.
TEST_F(CreaStampaTest, TheScreenLanguageGivesTheLanguageRowAndTheDescriptions)
{
    addUnit({.serialCard = 3});
    traduzioni->linguaVideo = 1;
    runBom();
    EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT Lingua FROM Lingua")), QStringList{"1"});
    EXPECT_EQ(list(), (std::vector<ListRow>{{"CTRFC01", 86.0, "Electronic fan-coil controller", 1},
                                            {"SC48501", 42.0, "RS485 serial card for indoor unit", 1}}));
    // A second run in the other language still leaves exactly one Lingua row.
    traduzioni->linguaVideo = 0;
    runBom();
    EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT COUNT(*) FROM Lingua")), QStringList{"1"});
}

// The first run stores the controller and probe rows and one 10+1 m cable row. A unit with
// SuperMaster 'X' then makes the run throw. List, Cavi and Lingua must all still hold the first
// run's content.
TEST_F(CreaStampaTest, AFailureLeavesThePreviousReportTablesWhole)
{
    addLayer(QStringLiteral("P1"), QStringLiteral("L1"), 2);
    addUnit({.probes = 1});
    addNetwork({"RetiCB", "CB2X050", 10, 1});
    runBom();
    const auto previousList = list();
    const auto previousCables = cables();
    // CTRFC01 and SN01.
    ASSERT_EQ(previousList.size(), 2u);

    // A unit whose controller kind is not a whole number: the controllers fail after the
    // old rows are gone.
    database("Progetti/Progetti.mdb")
        ->Execute(QStringLiteral("INSERT INTO UInterne (codProgetto, codLayer, IDComponente, SuperMaster) "
                                 "VALUES ('P1', 'L1', 'BAD', 'X')"));
    // Had the failing run written Lingua, it would now hold 1 instead of 0.
    traduzioni->linguaVideo = 1;
    EXPECT_THROW(runBom(), std::exception);
    EXPECT_EQ(list(), previousList);
    EXPECT_EQ(cables(), previousCables);
    EXPECT_EQ(column("Archivi/Offerte.mdb", QStringLiteral("SELECT Lingua FROM Lingua")), QStringList{"0"});
}

// "-" and "" give no codes. Each code ends with ';', and codes of one, two, five or six characters
// are all kept.
TEST(SplitCodici, EveryCodeOfTheListWhateverItsLength)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"-", {}},
        {"", {}},
        {"ABCDE;", {"ABCDE"}},
        {"ABCDEF;XY;", {"ABCDEF", "XY"}},
        {"A;", {"A"}},
        {"CODE1;CODE2;", {"CODE1", "CODE2"}},
    };
    for (const auto& [codes, expected] : cases)
        EXPECT_EQ(SplitCodici(QLatin1String(codes)), expected) << codes;
}

} // namespace
