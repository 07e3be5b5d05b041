/*
 * Tests clsIndoorUnit against the recording CAD of RecordsTest, where records(layer, kind) lists
 * drawn entities, insertedBlocks the block names and boxes the message boxes shown. It covers the
 * starting values, placing a unit (interactive mode snaps and refuses a taken spot, batch mode
 * does neither), super-master blocks by type, what aggiornaBuffer copies from the buffer and when
 * it adds a valves card, network compatibility with its status-line message, accessories, and the
 * blanked DIP-switch text.
 */
#include "records_fixture.h"

#include "plan/clsIndoorUnit.h"

class IndoorUnitTest : public RecordsTest
{
  protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // Units must have CAD set before any placing call.
        unit.CAD = &cad;
    }
    // A unit placed in batch at (x, y).
    clsIndoorUnit placed(double x, double y)
    {
        clsIndoorUnit u;
        u.CAD = &cad;
        u.inserisciBlocco(x, y, buf, 1);
        return u;
    }
    clsIndoorUnit unit;
};

TEST(IndoorUnitRecord, StartsAsAFreeOrdinaryUnit)
{
    clsIndoorUnit u;
    EXPECT_EQ(u.Name, "Unità Interna");
    EXPECT_EQ(u.IDGrafico, "-");
    EXPECT_EQ(u.IDCanBus, "-");
    EXPECT_EQ(u.IDT_Lan, "-");
    EXPECT_EQ(u.IDLocale, "-");
    EXPECT_EQ(u.TipoTerminale, 1);
    EXPECT_EQ(u.Interface, -1);
    EXPECT_FALSE(u.isSupermaster());
    EXPECT_TRUE(u.isMaster()); // both addresses -1
    u.MyAddress = 3;
    EXPECT_FALSE(u.isMaster());
}

TEST_F(IndoorUnitTest, InteractivePlacingSnapsAndRefusesATakenSpot)
{
    // x and y are passed by reference: interactive placing moves both the unit and the caller's
    // point to (0.5, 0.5).
    double x = 0.26, y = 0.74;
    ASSERT_TRUE(unit.inserisciBlocco(x, y, buf, 0));
    EXPECT_EQ(std::pair(unit.X, unit.Y), std::pair(0.5f, 0.5f));
    EXPECT_EQ(std::pair(x, y), std::pair(0.5, 0.5));
    EXPECT_EQ(records(20, "INSERT").at(0)->vx1, 0.5);
    EXPECT_EQ(unit.IDGrafico.toStdString(), records(20, "INSERT")[0]->id);
    EXPECT_FALSE(cad.osnapSuLinea);

    clsIndoorUnit second;
    second.CAD = &cad;
    // (0.4, 0.6) lands on the same spot as the first unit, so placing is refused with message 022
    // in style 48, and the unit and the drawing are left untouched.
    double x2 = 0.4, y2 = 0.6;
    EXPECT_FALSE(second.inserisciBlocco(x2, y2, buf, 0));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].prompt, texts.GetMessage("022"));
    EXPECT_EQ(boxes.Shown()[0].style, 48);
    EXPECT_EQ(second.IDGrafico, "-");
    EXPECT_EQ(second.X, 0);
    EXPECT_EQ(records(20, "INSERT").size(), 1u);

    // Batch placing neither snaps nor tests the spot.
    clsIndoorUnit batch = placed(0.26, 0.74);
    EXPECT_EQ(std::pair(batch.X, batch.Y), std::pair(0.26f, 0.74f));
    EXPECT_EQ(records(20, "INSERT").size(), 2u);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(IndoorUnitTest, SuperMastersGetTheirBlockByType)
{
    // Types 0, 1 and 3 use block TE and type 2 uses PC.
    const std::pair<int16_t, const char*> cases[] = {{0, "TE"}, {1, "TE"}, {2, "PC"}, {3, "TE"}};
    double x = 0;
    for (auto [type, block] : cases) {
        clsIndoorUnit u;
        u.CAD = &cad;
        buf.SuperMaster = type;
        double px = x, py = 0;
        ASSERT_TRUE(u.inserisciBloccoSuperMaster(px, py, buf));
        EXPECT_EQ(insertedBlocks().back(), block) << type;
        EXPECT_EQ(u.SuperMaster, type);
        EXPECT_TRUE(u.isSupermaster());
        // Each super master goes 10 units further along x, so none lands on a taken spot.
        x += 10;
    }
    clsIndoorUnit onTop;
    onTop.CAD = &cad;
    double px = 0, py = 0;
    // The spot at (0, 0) holds the type-0 super master, so this one is refused.
    EXPECT_FALSE(onTop.inserisciBloccoSuperMaster(px, py, buf));
}

TEST_F(IndoorUnitTest, BufferCopyTakesTheDialogFieldsOnly)
{
    clsIndoorUnit u = placed(0, 0);
    u.CodProdotto = "P1";
    u.Gruppo = "G";
    u.Interface = 2;
    u.IDCanBus = "net";
    const QString id = u.IDGrafico;
    buf.TipoTerminale = 0;
    buf.codLocale = "R1";
    buf.Bit = "101010";
    buf.RE = 1;
    buf.CTB = 1;
    buf.SerialCard = 2;
    buf.Modello = "M";
    buf.Pf = 1.5f;
    buf.C3 = "c3";
    buf.Prezzo = 9;
    buf.CodComponente = "SM1";
    buf.NumeroSonde = 2;
    buf.CodProdotto = "other";
    buf.Gruppo = "other";
    buf.Ordine = 4;
    buf.NomeBloccoW = "W";
    // Every buffer field below was given a value that differs from the unit's, so the checks show
    // which fields are copied.
    u.aggiornaBuffer(buf);
    EXPECT_EQ(u.TipoTerminale, 0);
    EXPECT_EQ(u.IDLocale, "R1");
    EXPECT_EQ(u.Bit, "101010");
    EXPECT_EQ(u.RE, 1);
    EXPECT_EQ(u.CTB, 1);
    EXPECT_EQ(u.SerialCard, 2);
    EXPECT_EQ(u.Modello, "M");
    EXPECT_EQ(u.Pf, 1.5f);
    EXPECT_EQ(u.C3, "c3");
    EXPECT_EQ(u.Prezzo, 9);
    EXPECT_EQ(u.codUE, "SM1");
    EXPECT_EQ(u.NumeroSonde, 2);
    // The wiring group and item the indoor-unit dialog edits.
    EXPECT_EQ(u.Gruppo, "other");
    EXPECT_EQ(u.Ordine, 4);
    // Kept: product code, wiring block, interface, network, position, id.
    EXPECT_EQ(u.CodProdotto, "P1");
    EXPECT_TRUE(u.NomeBloccoW.isEmpty());
    EXPECT_EQ(u.Interface, 2);
    EXPECT_EQ(u.IDCanBus, "net");
    EXPECT_EQ(u.IDGrafico, id);
    // No serial-card block for the copied SerialCard.
    EXPECT_EQ(insertedBlocks(), (std::vector<std::string>{"TI"}));
}

TEST_F(IndoorUnitTest, OnlyTheFirstValvesOfAnOrdinaryUnitAddTheValvesCard)
{
    // Each case: SV before, SV in the buffer, SuperMaster, and the number of SchedaValvole blocks
    // expected. For example 0 -> 2 for an ordinary unit adds one card, 1 -> 2 adds none, and 0 ->
    // 2 for a super master of type 2 adds none.
    const struct {
        int16_t before, after, superMaster;
        size_t cards;
    } cases[] = {{0, 2, -1, 1}, {0, 1, -1, 1}, {1, 2, -1, 0}, {2, 0, -1, 0}, {0, 2, 2, 0}, {0, 0, -1, 0}};
    double x = 0;
    for (const auto& c : cases) {
        clsIndoorUnit u = placed(x, 0);
        x += 10;
        u.SV = c.before;
        buf.SV = c.after;
        buf.SuperMaster = c.superMaster;
        const size_t before = records(20, "INSERT").size();
        u.aggiornaBuffer(buf);
        const auto blocks = insertedBlocks();
        EXPECT_EQ(blocks.size() - before, c.cards) << c.before << "->" << c.after << " sm " << c.superMaster;
        if (c.cards)
            EXPECT_EQ(blocks.back(), "SchedaValvole");
        EXPECT_EQ(u.SV, c.after);
    }
}

TEST_F(IndoorUnitTest, NetworkCompatibilityAndItsMessage)
{
    const struct {
        const char* kind;
        const char* network;
        int16_t superMaster, card;
        bool ok;
        const char* code;
    } cases[] = {
        {"C-Bus", "-", -1, 2, true, nullptr}, {"C-Bus", "-", -1, 3, false, "E09"},
        {"C-Bus", "-", 0, 0, true, nullptr},  {"C-Bus", "n1", 0, 2, false, "E09"},
        {"RS485", "-", -1, 3, true, nullptr}, {"RS485", "-", -1, 2, false, "E10"},
        {"RS485", "-", 0, 0, true, nullptr},  {"C-BUS", "-", -1, 2, false, "E10"},
        {"C-BUS", "-", -1, 3, true, nullptr},
    };
    for (const auto& c : cases) {
        clsIndoorUnit u;
        u.CAD = &cad;
        u.IDCanBus = c.network;
        u.SuperMaster = c.superMaster;
        u.SerialCard = c.card;
        // The line starts with other text, so a compatible unit must clear it rather than leave
        // it.
        line.setText("previous");
        EXPECT_EQ(u.Compatibilita(c.kind), c.ok) << c.kind << " " << c.network << " " << c.card;
        // An incompatible unit writes the ATT message, a space and the E09 or E10 message; a
        // compatible one leaves the line empty. "C-BUS" in capitals follows the RS485 rule, not
        // the C-Bus one.
        const QString expected = c.ok ? QString() : texts.GetMessage("ATT") + " " + texts.GetMessage(c.code);
        EXPECT_EQ(line.text(), expected) << c.kind << " " << c.card;
    }
}

TEST(IndoorUnitRecord, TLanTakesFreeOrdinaryUnitsOfOneRoom)
{
    const struct {
        const char* room;
        const char* tlan;
        int16_t superMaster;
        bool ok;
    } cases[] = {
        {"R1", "-", -1, true}, {"R2", "-", -1, false}, {"R1", "t1", -1, false}, {"R1", "-", 0, false}};
    for (const auto& c : cases) {
        clsIndoorUnit u;
        u.IDLocale = c.room;
        u.IDT_Lan = c.tlan;
        u.SuperMaster = c.superMaster;
        // Only a free ordinary unit in room R1 qualifies: another room, a t-LAN already set, or a
        // super master fails.
        EXPECT_EQ(u.CompatibilitaT_Lan("R1"), c.ok) << c.room << " " << c.tlan << " " << c.superMaster;
    }
    clsIndoorUnit u;
    u.IDCanBus = "n";
    u.MyAddress = u.MyFatherAddress = 4;
    u.IDT_Lan = "t";
    // The two resets put the network, both addresses and the t-LAN back to "-" and -1.
    u.ResetReteCB();
    u.ResetReteTL();
    EXPECT_EQ(std::tuple(u.IDCanBus, u.MyAddress, u.MyFatherAddress, u.IDT_Lan),
              std::tuple(QString("-"), int16_t(-1), int16_t(-1), QString("-")));
}

TEST_F(IndoorUnitTest, AccessoriesGoUnderTheUnitsIdAndOnlyOnce)
{
    clsIndoorUnit u = placed(5, 5);
    // Card 0 leaves SerialCard 0 and draws no block.
    u.setSchedaSeriale(0, 0);
    EXPECT_EQ(u.SerialCard, 0);
    EXPECT_EQ(insertedBlocks().size(), 1u);
    u.setSchedaSeriale(3, 1);
    EXPECT_EQ(u.SerialCard, 3);
    // setInterfaccia(0) leaves Interface 1; the two later calls then change nothing.
    u.setInterfaccia(0);
    EXPECT_EQ(u.Interface, 1);
    u.setInterfacciaT(0); // already has one
    u.setInterfacciaM(0);
    EXPECT_EQ(u.Interface, 1);
    EXPECT_EQ(insertedBlocks(), (std::vector<std::string>{"TI", "SchedaSerialeRS485", "Interfaccia"}));
    // Every INSERT on layer 20 carries the unit's id and its position (5, 5).
    for (const auto* r : records(20, "INSERT")) {
        EXPECT_EQ(r->id, u.IDGrafico.toStdString());
        EXPECT_EQ(std::pair(r->vx1, r->vy1), std::pair(5.0, 5.0));
    }
}

// The block's DIP-switch text is a placeholder: the plan never shows it, from the placing on;
// the switches themselves are the unit's Bit, which the wiring diagram shows.
TEST_F(IndoorUnitTest, PutSwitchBlanksTheDipSwitchText)
{
    // Finds the ATTRIB entity on layer 20 with the unit's id and descriptor "000000", and returns
    // its text.
    const auto dip = [&](const clsIndoorUnit& u) {
        for (const auto* r : records(20, "ATTRIB"))
            if (r->id == u.IDGrafico.toStdString() && r->descr == "000000")
                return r->text.str();
        return std::string("no DIP-switch attribute");
    };
    clsIndoorUnit u = placed(0, 0);
    double x = 10, y = 0;
    ASSERT_TRUE(unit.inserisciBlocco(x, y, buf, 0));
    EXPECT_EQ(dip(u), "") << "placed in batch";
    EXPECT_EQ(dip(unit), "") << "placed by the user";

    // A placeholder that shows (a block drawn by an older version) is blanked.
    engine.SetCurrentLayer(20);
    // Writes "000000" into the unit's DIP-switch text directly, so PutSwitch has text to blank.
    engine.SeekEntity("E" + u.IDGrafico.toStdString());
    engine.NextRecord(1);
    engine.SetField("TEXT", "000000");
    ASSERT_EQ(dip(u), "000000");
    u.PutSwitch();
    EXPECT_EQ(dip(u), "");
}
