// The layer's slots, adds, selection and entity deletion in memory.
#include "layer_fixture.h"

#include "drawing/layer/RoomList.h"
#include "drawing/layer/SlotArray.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

#include <functional>

TEST(LayerSlotArray, AddsPackedRemovesByShiftingAndRefusesWhenFull)
{
    // Capacity 3, with slots counted from 1: an empty array's first free slot is 1, not 0.
    SlotArray<int, 3> array;
    EXPECT_EQ(array.freeSlot(), 1);
    for (int v : {10, 20, 30})
        ASSERT_NE(array.add(std::make_unique<int>(v)), nullptr);
    // With all three slots taken, freeSlot reports -1 and add hands back null, so the 40 is never
    // stored.
    EXPECT_EQ(array.freeSlot(), -1);
    EXPECT_EQ(array.add(std::make_unique<int>(40)), nullptr);
    // Removing slot 2 (the 20) shifts the 30 down from slot 3 to slot 2, so the array stays packed
    // with no hole.
    array.removeAt(2);
    EXPECT_EQ(array.count(), 2);
    EXPECT_EQ(array.at(2), 30);
    // Past the count, get answers null while at throws std::out_of_range; find reports the 1-based
    // slot of 30, which is now 2.
    EXPECT_EQ(array.get(3), nullptr);
    EXPECT_THROW(array.at(3), std::out_of_range);
    EXPECT_EQ(array.find([](int v) { return v == 30; }), 2);
    // The slot freed by the shift is always the last one, here 3.
    EXPECT_EQ(array.freeSlot(), 3);
}

// Rooms found by their id, trimmed, the first in order of those sharing it, through adds,
// removals and a swap with another list.
TEST(LayerRoomList, FindsTheFirstRoomOfAnIdThroughAddsAndRemovals)
{
    RoomList rooms;
    auto add = [](RoomList& to, const QString& id) {
        auto room = std::make_unique<clsLocale>();
        room->IDGrafico = id;
        // codLocale records the room's position when it was added (0 for the first), so each code
        // found below tells which of several rooms sharing an id was returned.
        room->codLocale = QString::number(to.size());
        to.push_back(std::move(room));
    };
    // Positions 0 to 5 get the ids "7", " 8 ", "", "9", "7 " and "". Id 7 and the empty id each
    // appear twice, and 7 appears once with a blank.
    for (const char* id : {"7", " 8 ", "", "9", "7 ", ""})
        add(rooms, id);
    // The code of the room found (its place when added), "-" for none.
    auto found = [&](const QString& id) {
        const auto at = rooms.find(id);
        return at == rooms.end() ? QStringLiteral("-") : (*at)->codLocale;
    };
    // Erases whatever find returns. Every id passed here is still present when it is called, so
    // the iterator is never end().
    auto removeFound = [&](const QString& id) { rooms.erase(rooms.find(id)); };
    // Steps run in order on one list. After the room at 0 goes, "7" falls to the room at 4 ("7 ").
    // Erasing the last element (the second empty id, at 5) leaves "" on 2. After the swap only the
    // other list's room, code 0, remains here.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<const char*, const char*>> finds; // id, code found
    } steps[] = {
        {"as added", [] {}, {{"7", "0"}, {"8", "1"}, {" 9", "3"}, {"", "2"}, {"10", "-"}}},
        {"the first of two rooms of an id removed", [&] { removeFound("7"); }, {{"7", "4"}, {"9", "3"}}},
        {"the second empty id removed first", [&] { rooms.erase(rooms.end() - 1); }, {{"", "2"}}},
        {"the last of an id removed", [&] { removeFound(" 7"); }, {{"7", "-"}, {"8", "1"}}},
        {"swapped with a list of one room",
         [&] {
             RoomList other;
             add(other, "8");
             // The checks after this step expect lookups to follow the swapped rooms: ids held
             // only by the old rooms find nothing here.
             rooms.swap(other);
         },
         {{"8", "0"}, {"9", "-"}, {"", "-"}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (const auto& [id, code] : step.finds)
            EXPECT_EQ(found(id), code) << "'" << id << "'";
    }
}

// A room read again under exactly an id held (a row written twice) is refused; an id that
// differs only in its blanks is another room's.
TEST(LayerRoomList, AddsTheFirstRoomOfEachExactId)
{
    RoomList rooms;
    const struct {
        const char* id;
        bool added;
    } reads[] = {{"7", true}, {"7", false},  {" 7", true}, {"7 ", true}, {" 7", false},
                 {"8", true}, {"7 ", false}, {"", true},   {"", false}};
    for (const auto& read : reads) {
        auto room = std::make_unique<clsLocale>();
        room->IDGrafico = QString::fromLatin1(read.id);
        // addFirst compares the id exactly, blanks included, unlike find, which trims; a duplicate
        // is refused and reported false.
        EXPECT_EQ(rooms.addFirst(std::move(room)), read.added) << "'" << read.id << "'";
    }
    // Five of the nine reads are kept: "7", " 7", "7 ", "8" and "".
    EXPECT_EQ(rooms.size(), 5u);
    // Three kept rooms trim to "7". find answers the earliest of them, the one whose id is exactly
    // "7".
    EXPECT_EQ((*rooms.find(QStringLiteral("7")))->IDGrafico, QStringLiteral("7"));
}

// Many rooms over ids that crowd the index (some shared, some differing only in blanks), the
// list growing past several sizes of its index and then emptied in a scattered order: after
// every step each id still finds the first room in order that has it, as a plain search does.
TEST(LayerRoomList, FindsAsAPlainSearchWhileManyRoomsComeAndGo)
{
    constexpr int kRooms = 600;
    const auto idOf = [](int k) {
        // Ids run from 0 to 169, so each is shared by three or four of the 600 rooms. k = 7 gives
        // "7 " while k = 177 gives "7", two ids that differ only in a blank.
        const QString id = QString::number(k % 170);
        return k % 7 == 0 ? id + QLatin1Char(' ') : id;
    };
    RoomList rooms;
    const auto expectPlainSearch = [&](const char* when) {
        // Ids 170 to 174 belong to no room, so find has to return end() for them, as the plain
        // search does.
        for (int k = 0; k < 175; ++k) {
            const QString id = QString::number(k);
            // The reference answer: the first room in list order whose trimmed id equals the
            // query.
            const auto plain = std::find_if(rooms.begin(), rooms.end(), [&](const auto& room) {
                return room->IDGrafico.trimmed() == id;
            });
            // Iterators are compared, so the very same room is required, not merely one with an
            // equal id.
            ASSERT_TRUE(rooms.find(id) == plain) << when << ", id " << k;
        }
    };
    for (int k = 0; k < kRooms; ++k) {
        auto room = std::make_unique<clsLocale>();
        room->IDGrafico = idOf(k);
        rooms.push_back(std::move(room));
    }
    expectPlainSearch("all added");
    for (int step = 0; !rooms.empty(); ++step) {
        // Taking step * 37 modulo the current size scatters the removals. Step 0 erases position
        // 0, and step 1, with 599 rooms left, erases position 37.
        rooms.erase(rooms.begin() + static_cast<std::ptrdiff_t>((step * 37) % rooms.size()));
        // The full comparison runs on every 25th step and on every step once fewer than five rooms
        // remain, covering the smallest sizes of the list.
        if (step % 25 == 0 || rooms.size() < 5)
            expectPlainSearch("removing");
    }
    expectPlainSearch("all removed");
}

// Each test starts on a newly opened layer "A". The layer field holds the address of the layer
// that openNewLayer returns by reference.
class LayerModelTest : public LayerTest
{
  protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        layer = &openNewLayer("A");
    }
    // Makes the entity the adapter's selection, as a pick would.
    void select(int16_t drawingLayer, const QString& id)
    {
        // getTipoEntitySelezionata and setUiGr read both of these fields, the way they would after
        // a pick in the drawing.
        cad().IDSelected = id;
        cad().layerSelected = drawingLayer;
    }
    clsLayer* layer = nullptr;
};

TEST_F(LayerModelTest, FullArraysRefuseTheAddWithAMessageAndNoCurrentObject)
{
    // Up to kMaxReti networks are accepted silently; only the next add is refused.
    for (int k = 0; k < clsLayer::kMaxReti; ++k)
        ASSERT_TRUE(layer->addReteT_Lan(QString::number(k)));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(layer->addReteT_Lan("one too many"));
    EXPECT_EQ(layer->curReteTL, nullptr);
    EXPECT_EQ(layer->nRetiTL(), clsLayer::kMaxReti);
    ASSERT_EQ(messages.Shown().size(), 1u);
    // The one warning names the figure 2000 in its text and is shown with style 48.
    EXPECT_TRUE(messages.Shown()[0].prompt.contains("2000"));
    EXPECT_EQ(messages.Shown()[0].style, 48);

    // Units placed at (k % 100, k / 100) sit on a grid 100 wide, so each one takes its own spot.
    for (int k = 0; k < clsLayer::kMaxUI; ++k)
        placeUnit(*layer, k % 100, k / 100);
    double x = 500, y = 500;
    // The refused unit adds a second message, leaves curui null and leaves the count at kMaxUI.
    EXPECT_FALSE(layer->addUI(x, y, *buffer, "add", 1));
    EXPECT_EQ(layer->curui, nullptr);
    EXPECT_EQ(layer->nUI(), clsLayer::kMaxUI);
    EXPECT_EQ(messages.Shown().size(), 2u);
}

TEST_F(LayerModelTest, ARefusedInsertionLeavesNoUnitAndNoCurrentUnit)
{
    double x = 1, y = 1;
    ASSERT_TRUE(layer->addUI(x, y, *buffer, "add", 0));
    double x2 = 1.1, y2 = 0.9; // snaps onto the first unit
    // The unit would land on the spot already taken, so it is refused with message "022".
    EXPECT_FALSE(layer->addUI(x2, y2, *buffer, "add", 0));
    EXPECT_EQ(layer->nUI(), 1);
    // After the refusal curui is null, not the first unit.
    EXPECT_EQ(layer->curui, nullptr);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].prompt, traduzioni->GetMessage("022"));
}

TEST_F(LayerModelTest, TheKindOfTheSelectedEntity)
{
    clsIndoorUnit& unit = placeUnit(*layer, 0, 0);
    struct Case {
        int16_t drawingLayer;
        QString id;
        const char* kind;
    };
    // On the blocks layer the kind depends on whether the id names a unit. On the C-Bus, t-LAN,
    // room and base layers the id "x" names nothing, yet the kind follows the layer alone. The
    // labels layer and layer 0 give "Nothing".
    const Case cases[] = {
        {clsGRAVIK::oLayerBlocchi, unit.IDGrafico, "UnitaInterna"},
        {clsGRAVIK::oLayerBlocchi, "not a unit", "Nothing"},
        {clsGRAVIK::oLayerC_Bas, "x", "ReteC_Bas"},
        {clsGRAVIK::oLayerT_Lan, "x", "ReteT_Lan"},
        {clsGRAVIK::oLayerLoc, "x", "LocaleDR"},
        {clsGRAVIK::oLayerBase, "x", "Tubazione"},
        {clsGRAVIK::oLayerEtichette, "x", "Nothing"},
        {0, "", "Nothing"},
    };
    for (const Case& c : cases) {
        select(c.drawingLayer, c.id);
        EXPECT_EQ(layer->getTipoEntitySelezionata(), c.kind) << c.drawingLayer << " " << c.id.toStdString();
    }
    select(clsGRAVIK::oLayerBlocchi, unit.IDGrafico);
    // setUiGr looks the selected id up among the units and sets curui. When no unit has that id,
    // curui becomes null and getIdxUiGr reports 0, an index units never use because they are
    // counted from 1.
    layer->setUiGr();
    EXPECT_EQ(layer->curui, &unit);
    select(clsGRAVIK::oLayerBlocchi, "none");
    layer->setUiGr();
    EXPECT_EQ(layer->curui, nullptr);
    EXPECT_EQ(layer->getIdxUiGr(), 0);
    // Ids are numbered per layer: the unit's id picked on another layer is not the unit.
    for (int16_t other : {clsGRAVIK::oLayerLoc, clsGRAVIK::oLayerC_Bas, clsGRAVIK::oLayerT_Lan}) {
        select(other, unit.IDGrafico);
        layer->setUiGr();
        EXPECT_EQ(layer->curui, nullptr) << other;
        EXPECT_EQ(layer->getIdxUiGr(), 0) << other;
    }
}

TEST_F(LayerModelTest, DeletingAUnitTakesItsNetworksAndDetachesTheirOtherUnits)
{
    clsIndoorUnit& a = placeUnit(*layer, 0, 0);
    clsIndoorUnit& b = placeUnit(*layer, 10, 0);
    clsIndoorUnit& c = placeUnit(*layer, 20, 0);
    ASSERT_TRUE(layer->addReteC_Bus(a.IDGrafico, "C-Bus"));
    ASSERT_TRUE(layer->addReteT_Lan(a.IDGrafico));
    double x1 = 0, y1 = 0, x2 = 10, y2 = 0;
    layer->curReteCB->drawlineCB(x1, y1, x2, y2, 1);
    layer->curReteTL->drawlineTL(x1, y1, x2, y2, 1);
    // Both a and b are made members of the two networks that start at a, with addresses and a
    // slave count to clear.
    for (clsIndoorUnit* u : {&a, &b}) {
        u->IDCanBus = a.IDGrafico;
        u->IDT_Lan = a.IDGrafico;
        u->MyAddress = 21;
        u->MyFatherAddress = 21;
        u->nSlave = 1;
        u->posCB = 2;
    }
    const QString cId = c.IDGrafico;
    const QString bId = b.IDGrafico;
    select(clsGRAVIK::oLayerBlocchi, a.IDGrafico);
    layer->setUiGr();

    // Deleting the selected unit also deletes both networks whose id is a's, and it clears the
    // current unit and both current networks.
    layer->eliminaEntity();
    EXPECT_EQ(layer->curui, nullptr);
    EXPECT_EQ(layer->curReteCB, nullptr);
    EXPECT_EQ(layer->curReteTL, nullptr);
    // The surviving units move down a slot: b becomes unit 1 and c unit 2.
    ASSERT_EQ(layer->nUI(), 2);
    EXPECT_EQ(layer->ui(1).IDGrafico, bId);
    EXPECT_EQ(layer->ui(2).IDGrafico, cId);
    EXPECT_EQ(layer->nRetiCB(), 0);
    EXPECT_EQ(layer->nRetiTL(), 0);
    const clsIndoorUnit& detached = layer->ui(1);
    EXPECT_EQ(detached.IDCanBus, "-");
    EXPECT_EQ(detached.IDT_Lan, "-");
    EXPECT_EQ(detached.MyAddress, -1);
    EXPECT_EQ(detached.MyFatherAddress, -1);
    EXPECT_EQ(detached.nSlave, 0);
    // Only membership is cleared from b: ids become "-", addresses -1 and nSlave 0.
    EXPECT_EQ(detached.posCB, 2); // positions stay
    // The drawing lost the block and every line of both networks.
    for (int16_t drawingLayer : {clsGRAVIK::oLayerC_Bas, clsGRAVIK::oLayerT_Lan}) {
        engine->SetCurrentLayer(drawingLayer);
        engine->SeekEntity("E");
        EXPECT_FALSE(engine->Found()) << drawingLayer;
    }
    double ax = 0, ay = 0;
    // No block remains at a's spot, (0, 0).
    EXPECT_FALSE(cad().esisteBlocco(ax, ay));
}

TEST_F(LayerModelTest, DeletingARoomRemovesItsRowToo)
{
    clsLocale room;
    room.dbProgetti = &db();
    room.codProgetto = "P1";
    room.codLayer = "A";
    room.IDGrafico = "9";
    room.codLocale = "R1";
    // The room is written straight to the Locali table, and loadLayer then reads it into the
    // layer.
    room.saveLocale();
    layer->loadLayer();
    ASSERT_EQ(layer->nLocali(), 1);
    EXPECT_TRUE(layer->esisteLocale_MEM("R1"));
    // The room code is matched case-sensitively: "r1" is not "R1".
    EXPECT_FALSE(layer->esisteLocale_MEM("r1"));

    // The picked id carries blanks around "9", and the room is still found and deleted, both in
    // memory and in the table.
    select(clsGRAVIK::oLayerLoc, " 9 ");
    layer->eliminaEntity();
    EXPECT_EQ(layer->nLocali(), 0);
    EXPECT_EQ(rows("Locali", "P1", "A"), 0);
}

// A room picked on a layer of more rooms than a 16-bit place counts becomes current, and its
// units' room code is found.
TEST_F(LayerModelTest, ARoomPickedAmongManyBecomesCurrent)
{
    // 33000 is more rooms than a signed 16-bit place can count, since it stops at 32767.
    constexpr int kRooms = 33000;
    // A recursive CTE inserts rows for k = 1 to 33000 in one statement, each with IDComponente k
    // and room code "R" followed by k.
    db().Execute(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                                "INSERT INTO Locali (codProgetto, codLayer, IDComponente, codLocale) "
                                "SELECT 'P1', 'A', k, 'R' || k FROM n"),
                 {kRooms});
    layer->loadLayer();
    ASSERT_EQ(layer->nLocali(), kRooms);
    // 32768 is the first place a signed 16-bit count cannot hold, and 33000 is the last room; 12
    // lies well inside that range.
    for (const QString& id : {QStringLiteral("32768"), QStringLiteral("33000"), QStringLiteral("12")}) {
        SCOPED_TRACE(id.toStdString());
        // The pick is on the blocks layer. With a room's id and no unit having it, the kind
        // reported is "Locale".
        select(clsGRAVIK::oLayerBlocchi, id);
        layer->setLocaleGr();
        ASSERT_NE(layer->curLocale, nullptr);
        EXPECT_EQ(layer->curLocale->IDGrafico, id);
        EXPECT_EQ(layer->getTipoEntitySelezionata(), QStringLiteral("Locale"));
    }
}

TEST_F(LayerModelTest, SuperMasterCodesCountAsOutdoorUnitCodes)
{
    clsIndoorUnit& unit = placeUnit(*layer, 0, 0);
    unit.codUE = "SM1";
    // The layer holds no outdoor unit with this code, and an indoor unit's codUE alone does not
    // count.
    EXPECT_FALSE(layer->esisteUE_MEM("SM1")); // an ordinary unit's code does not count
    // Setting SuperMaster to 1 makes the same code count, both on the layer and through the
    // building.
    unit.SuperMaster = 1;
    EXPECT_TRUE(layer->esisteUE_MEM("SM1"));
    EXPECT_TRUE(edificio->esisteUE_MEM("SM1"));
}

TEST(LayerFileNames, SevenDigitsAtLeast)
{
    // The number is zero-padded to seven digits after "L". A longer number is kept whole. For -1
    // the sign goes before the padding, giving "-0000001".
    EXPECT_EQ(clsLayer::nomeFileLayer(12), "L0000012");
    EXPECT_EQ(clsLayer::nomeFileLayer(12345678), "L12345678");
    EXPECT_EQ(clsLayer::nomeFileLayer(-1), "L-0000001");
}

TEST_F(LayerModelTest, EditingAUnitWhoseBlockIsGoneDrawsItAgainForTheSameUnit)
{
    clsIndoorUnit& unit = placeUnit(*layer, 4, 4);
    QString id = unit.IDGrafico; // Cancella takes it by reference
    // A network drawn from this unit: its id is the unit's id.
    ASSERT_TRUE(layer->addReteC_Bus(id, QStringLiteral("C-Bus")));
    unit.IDCanBus = id;
    int16_t blocks = clsGRAVIK::oLayerBlocchi;
    // Only the block is erased from the drawing; the unit stays in the layer's array.
    cad().Cancella(id, blocks);
    buffer->Modello = "FC-200";

    // aggiornaUI copies the buffer onto the unit in place, and with the unit's block gone it draws
    // a new block under the unit's old id instead of adding a second unit.
    layer->aggiornaUI(*buffer);
    EXPECT_EQ(layer->nUI(), 1);
    EXPECT_EQ(layer->curui, &unit);
    EXPECT_EQ(unit.Modello, "FC-200");
    EXPECT_EQ(unit.IDGrafico, id); // its network still points at it
    double x = 4, y = 4;
    // A pick at the unit's spot finds the redrawn block and selects it by that id, so setUiGr maps
    // the pick back to the same unit object.
    ASSERT_TRUE(cad().RicercaEntity(x, y, 0, -1));
    EXPECT_EQ(cad().IDSelected, id);
    layer->setUiGr();
    EXPECT_EQ(layer->curui, &unit);
}
