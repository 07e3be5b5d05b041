// The wiring diagram drawn from rows of the project database, read back from the engine's
// records of the wiring layer.
#include "output/wiring/tests/wiring_fixture.h"

#include "core/clsTraduzioni.h"
#include "core/modPrincipale.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

using Drawn = std::vector<std::string>;

// Three units with addresses 21 to 23 on one C-Bus, none with a serial card: the whole drawing,
// entity by entity.
TEST_F(WiringTest, ThreeUnitsOnACBusDrawHeaderBlocksAddressesAndConnections)
{
    layer("L1");
    cBus({.id = "N1", .length = 12.6});
    for (int k = 0; k < 3; ++k)
        unit({.id = QString::number(101 + k),
              .canBus = "N1",
              .posCB = k + 1,
              .address = 21 + k,
              .bit = QStringLiteral("10000%1").arg(k)});

    clsWiring& w = draw();

    ASSERT_EQ(w.nr(), 1);
    const Drawn expected = {
        "TEXT -3 0.25 Progetto: P1",
        "TEXT -3 0 Layer: L1",
        "TEXT -3 -0.25 ID rete: N1",
        "TEXT -3 -0.5 Lunghezza: 13",
        "TEXT -3 -0.75 Cavo: -",
        "TEXT -3 -1 Rete: C-Bus",
        "INSERT TI 0 0 1",
        "ATTRIB 100000",
        "TEXT 0.3 -0.9 ID: 21",
        "INSERT TI 2.5 0 1",
        "ATTRIB 100001",
        "TEXT 2.8 -0.9 ID: 22",
        "LINE 2.4 -0.3 2.4 -1",
        "LINE 2.4 -1 0.1 -1",
        "LINE 0.1 -1 0.1 -0.3",
        "INSERT TI 5 0 1",
        "ATTRIB 100002",
        "TEXT 5.3 -0.9 ID: 23",
        "LINE 4.9 -0.3 4.9 -1",
        "LINE 4.9 -1 2.6 -1",
        "LINE 2.6 -1 2.6 -0.3",
    };
    EXPECT_EQ(drawn(), expected);
}

// The kind of connection follows the network's Tipo: C-Bus lines for "C-Bus" in any case and
// for exactly "RS485", t-LAN brackets for "t-LAN", nothing for any other text.
TEST_F(WiringTest, ConnectionsFollowTheNetworkKind)
{
    layer("L1");
    struct Case {
        const char* table;
        const char* tipo;
        Drawn lines;
    };
    const Drawn cBusLines = {"LINE 2.4 -0.3 2.4 -1", "LINE 2.4 -1 0.1 -1", "LINE 0.1 -1 0.1 -0.3"};
    const Case cases[] = {
        {"RetiCB", "C-Bus", cBusLines},
        {"RetiCB", "C-BUS", cBusLines},
        {"RetiCB", "RS485", cBusLines},
        {"RetiCB", "rs485", {}},
        {"RetiTL", "t-LAN", {"LINE 2.25 0.3 2 0.5", "LINE 2 0.5 0.5 0.5", "LINE 0.5 0.5 0.25 0.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipo);
        db->Execute(QStringLiteral("DELETE FROM RetiCB"));
        db->Execute(QStringLiteral("DELETE FROM RetiTL"));
        db->Execute(QStringLiteral("DELETE FROM UInterne"));
        const bool tl = QLatin1String(c.table) == QLatin1String("RetiTL");
        network(c.table, {.id = "1", .tipo = QLatin1String(c.tipo)});
        for (int k = 1; k <= 2; ++k)
            unit(tl ? UnitRow{.id = QString::number(k), .tLan = "1", .posTL = k}
                    : UnitRow{.id = QString::number(k), .canBus = "1", .posCB = k});
        draw();
        EXPECT_EQ(drawn("LINE"), c.lines);
    }
}

// A C-Bus node heading a t-LAN of three units: the other two hang to its right with t-LAN
// brackets, the next C-Bus node follows at 7.5, and the t-LAN gets no row of its own.
TEST_F(WiringTest, ATLanStartingAtANodeHangsToItsRight)
{
    layer("L1");
    cBus({.id = "11"});
    tLan({.id = "11"});
    unit({.id = "11", .canBus = "11", .tLan = "11", .posCB = 1, .posTL = 1, .address = 1});
    unit({.id = "31", .tLan = "11", .posTL = 3, .sv = 1});
    unit({.id = "30", .tLan = "11", .posTL = 2});
    unit({.id = "12", .canBus = "11", .posCB = 2, .address = 2});

    clsWiring& w = draw();

    ASSERT_EQ(w.nr(), 1);
    ASSERT_EQ(w.rete(1).nCB(), 2);
    EXPECT_EQ(w.rete(1).cb(1).nTL(), 3);
    const Drawn inserts = {"INSERT TI 0 0 1", "INSERT TI 2.5 0 1", "INSERT TI 5 0 1",
                           "INSERT SchedaValvole 5 0 1", "INSERT TI 7.5 0 1"};
    EXPECT_EQ(drawn("INSERT"), inserts);
    const Drawn lines = {// brackets of the sub-nodes at 2.5 and 5
                         "LINE 2.25 0.3 2 0.5", "LINE 2 0.5 0.5 0.5", "LINE 0.5 0.5 0.25 0.3",
                         "LINE 4.75 0.3 4.5 0.5", "LINE 4.5 0.5 3 0.5", "LINE 3 0.5 2.75 0.3",
                         // the C-Bus from the node at 7.5 back to the node at 0
                         "LINE 7.4 -0.3 7.4 -1", "LINE 7.4 -1 0.1 -1", "LINE 0.1 -1 0.1 -0.3"};
    EXPECT_EQ(drawn("LINE"), lines);
    // The sub-nodes carry no addresses.
    const Drawn addresses = {"TEXT 0.3 -0.9 ID: 1", "TEXT 7.8 -0.9 ID: 2"};
    EXPECT_EQ(drawn("TEXT 0.3 -0.9"), Drawn{addresses[0]});
    EXPECT_EQ(drawn("TEXT 7.8"), Drawn{addresses[1]});
}

// The node block by super-master type; accessories stay at the node's point under the unit's
// own id, the serial card only below terminal type 5.
TEST_F(WiringTest, NodeBlocksAndAccessories)
{
    layer("L1");
    struct Case {
        int superMaster;
        int serialCard;
        int interface;
        int sv;
        int tipologia;
        Drawn inserts;
    };
    const Case cases[] = {
        {-1, 0, -1, 0, 0, {"INSERT TI 0 0 1"}},
        {0, 0, -1, 0, 0, {"INSERT TE 0 0 1"}},
        {1, 0, -1, 0, 0, {"INSERT TE 0 0 1"}},
        {3, 0, -1, 0, 0, {"INSERT TE 0 0 1"}},
        {2,
         2,
         1,
         1,
         0,
         {"INSERT PC 0.1 -0.2 0.6", "INSERT SchedaSerialeCB 0 0 1", "INSERT Interfaccia 0 0 1",
          "INSERT SchedaValvole 0 0 1"}},
        {-1, 3, 2, 0, 0, {"INSERT TI 0 0 1", "INSERT SchedaSerialeRS485 0 0 1", "INSERT InterfacciaT 0 0 1"}},
        {-1, 2, 3, 0, 5, {"INSERT TI 0 0 1", "INSERT InterfacciaM 0 0 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "super master " << c.superMaster << ", card " << c.serialCard
                                        << ", type " << c.tipologia);
        db->Execute(QStringLiteral("DELETE FROM RetiCB"));
        db->Execute(QStringLiteral("DELETE FROM UInterne"));
        cBus({.id = "77"});
        unit({.id = "77",
              .canBus = "77",
              .posCB = 1,
              .superMaster = c.superMaster,
              .serialCard = c.serialCard,
              .interface = c.interface,
              .sv = c.sv,
              .tipologia = c.tipologia});
        draw();
        EXPECT_EQ(drawn("INSERT"), c.inserts);
        // Accessories are known by the unit's id.
        for (const grvocx::Record& r : engine->layer(clsGRAVIK::oLayerWiring)->records())
            if (r.section == "E" && r.is(grvocx::kind::Insert) && r.block.view().starts_with("Scheda"))
                EXPECT_EQ(r.id, "77");
    }
}

// A node with a C-Bus serial card writes its own address as "S: " and its master's as "M: ";
// only positive addresses are written. Without the card the address is "ID: ".
TEST_F(WiringTest, AddressTexts)
{
    layer("L1");
    struct Case {
        int serialCard;
        int address;
        int father;
        Drawn texts;
    };
    const Case cases[] = {
        {2, 5, 0, {"TEXT 0.3 -0.9 S: 5"}},
        {2, 0, 3, {"TEXT -0.5 0.4 M: 3"}},
        {2, 5, 3, {"TEXT 0.3 -0.9 S: 5", "TEXT -0.5 0.4 M: 3"}},
        {2, 0, 0, {}},
        {0, 5, 3, {"TEXT 0.3 -0.9 ID: 5"}},
        {3, -1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "card " << c.serialCard << ", " << c.address << "/" << c.father);
        db->Execute(QStringLiteral("DELETE FROM RetiCB"));
        db->Execute(QStringLiteral("DELETE FROM UInterne"));
        cBus({.id = "5"});
        unit({.id = "5",
              .canBus = "5",
              .posCB = 1,
              .address = c.address,
              .father = c.father,
              .serialCard = c.serialCard});
        draw();
        Drawn texts = drawn("TEXT");
        texts.erase(texts.begin(), texts.begin() + 6); // the header
        EXPECT_EQ(texts, c.texts);
    }
}

// Every layer of a project, layers in code order: the rows go on through the layers, 3 apart.
TEST_F(WiringTest, EveryLayerOfAProjectInCodeOrder)
{
    layer("B2");
    layer("A1");
    layer("C3", "OTHER");
    cBus({.id = "1", .layer = "B2"});
    cBus({.id = "2", .layer = "A1"});
    tLan({.id = "3", .layer = "A1"});
    cBus({.id = "4", .layer = "C3"}, "OTHER");
    unit({.id = "3", .tLan = "3", .posTL = 1, .layer = "A1"});

    clsWiring& w = draw();

    ASSERT_EQ(w.nr(), 3);
    const Drawn layers = {"TEXT -3 0 Layer: A1", "TEXT -3 -3 Layer: A1", "TEXT -3 -6 Layer: B2"};
    Drawn rows;
    for (const std::string& e : drawn("TEXT"))
        if (e.find("Layer: ") != std::string::npos)
            rows.push_back(e);
    EXPECT_EQ(rows, layers);
    EXPECT_EQ(w.rete(2).Tipo, "t-LAN");
    EXPECT_EQ(w.rete(2).nCB(), 1);

    // One layer only, when one is named.
    clsWiring& one = draw("P1", "B2");
    ASSERT_EQ(one.nr(), 1);
    EXPECT_EQ(one.rete(1).IDGrafico, "1");
}

// The header: length and cable as whole numbers, the kind of network translated.
TEST_F(WiringTest, HeaderTexts)
{
    layer("L1");
    struct Case {
        double length;
        const char* cable;
        const char* tipo;
        Drawn rows;
    };
    const Case cases[] = {
        {12.6,
         "-",
         "C-Bus",
         {"TEXT -3 -0.5 Lunghezza: 13", "TEXT -3 -0.75 Cavo: -", "TEXT -3 -1 Rete: C-Bus"}},
        {12.4,
         "2.5",
         "C-BUS",
         {"TEXT -3 -0.5 Lunghezza: 12", "TEXT -3 -0.75 Cavo: 3", "TEXT -3 -1 Rete: C-Bus"}},
        {0,
         "FG7",
         "RS485",
         {"TEXT -3 -0.5 Lunghezza: 0", "TEXT -3 -0.75 Cavo: FG7", "TEXT -3 -1 Rete: RS485"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        db->Execute(QStringLiteral("DELETE FROM RetiCB"));
        cBus({.id = "9", .tipo = QLatin1String(c.tipo), .length = c.length, .cable = QLatin1String(c.cable)});
        draw();
        const Drawn texts = drawn("TEXT");
        ASSERT_EQ(texts.size(), 6u);
        EXPECT_EQ(Drawn(texts.begin() + 3, texts.end()), c.rows);
    }

    // The captions follow the language of the windows: English in an English one.
    traduzioni->linguaVideo = 1;
    draw();
    traduzioni->linguaVideo = 0;
    const Drawn english = {"TEXT -3 0.25 Project: P1", "TEXT -3 0 Layer: L1",      "TEXT -3 -0.25 Net ID: 9",
                           "TEXT -3 -0.5 Lenght: 0",   "TEXT -3 -0.75 Cable: FG7", "TEXT -3 -1 Net: RS485"};
    EXPECT_EQ(drawn("TEXT"), english);
}

// No bound of the original tables: more than 200 networks, more than 200 nodes in one network,
// more than 6 units on a t-LAN under one node; codes with quotes are only values.
TEST_F(WiringTest, AsManyRowsNodesAndSubNodesAsTheDatabaseHolds)
{
    const QString project = QStringLiteral("O'Hara \"X\"");
    layer("L'1", project);
    dao::Transaction t(*db);
    for (int n = 1; n <= 205; ++n)
        cBus({.id = QStringLiteral("N%1").arg(n), .layer = "L'1"}, project);
    for (int k = 1; k <= 210; ++k)
        unit({.id = QStringLiteral("U%1").arg(k),
              .canBus = "N1",
              .tLan = k == 1 ? "U1" : "-",
              .posCB = k,
              .posTL = 1,
              .layer = "L'1"},
             project);
    for (int k = 2; k <= 9; ++k)
        unit({.id = QStringLiteral("T%1").arg(k), .tLan = "U1", .posTL = k, .layer = "L'1"}, project);
    t.Commit();

    clsWiring& w = draw(project);

    EXPECT_EQ(w.nr(), 205);
    EXPECT_EQ(w.rete(1).nCB(), 210);
    EXPECT_EQ(w.rete(1).cb(1).nTL(), 9);
    // The 210th node stands after 209 steps and the 8 sub-nodes of the first.
    EXPECT_EQ(drawn("INSERT TI 542.5 0 1").size(), 1u);
}

// A network without units draws its header and no node; a project without networks draws
// nothing.
TEST_F(WiringTest, EmptyNetworksAndProjects)
{
    layer("L1");
    EXPECT_EQ(draw().nr(), 0);
    EXPECT_TRUE(drawn().empty());
    cBus({.id = "1"});
    EXPECT_EQ(draw().nr(), 1);
    EXPECT_EQ(drawn().size(), 6u);
}

// A diagram that fails part-way (a DIP-switch text too long for its field) fails to its caller,
// and what was drawn before the failure stays on the sheet: the failing unit's block with the
// placeholder as the library has it, nothing after it.
TEST_F(WiringTest, AFailurePartWayKeepsWhatWasDrawnBeforeIt)
{
    layer("L1");
    cBus({.id = "N1"});
    cBus({.id = "N2"});
    unit({.id = "101", .canBus = "N1", .posCB = 1, .address = 21, .bit = QStringLiteral("100001")});
    unit({.id = "102", .canBus = "N1", .posCB = 2, .address = 22, .bit = QString(121, QLatin1Char('1'))});
    unit({.id = "201", .canBus = "N2", .posCB = 1, .address = 23});

    EXPECT_THROW(draw(), grvocx::GrvocxError);

    const Drawn expected = {
        "TEXT -3 0.25 Progetto: P1", "TEXT -3 0 Layer: L1",   "TEXT -3 -0.25 ID rete: N1",
        "TEXT -3 -0.5 Lunghezza: 0", "TEXT -3 -0.75 Cavo: -", "TEXT -3 -1 Rete: C-Bus",
        "INSERT TI 0 0 1",           "ATTRIB 100001",         "TEXT 0.3 -0.9 ID: 21",
        "INSERT TI 2.5 0 1",         "ATTRIB 000000",
    };
    EXPECT_EQ(drawn(), expected);
}

// deleteDBF deletes the sheet's table and index whatever the case of their names, and nothing
// else; missing files are no error.
TEST_F(WiringTest, DeleteDbfDeletesTheSheetFilesInAnyCase)
{
    const QString base = sheet.path() + QStringLiteral("/W1");
    const QStringList sheetFiles = {"W1_WIRING.dbf", "W1_wiring.NDX"};
    const QStringList others = {"W1_Blocchi.dbf", "W2_Wiring.dbf", "W1_Wiring.dbf.bak"};
    for (const QString& name : sheetFiles + others) {
        QFile f(sheet.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    clsWiring w;
    w.deleteDBF(base);
    QStringList left = QDir(sheet.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(left, expected);
    w.deleteDBF(base);
}
