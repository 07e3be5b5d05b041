// LLScomponiPadre on the drawing engine, the user scripted: the room division road.
#include "gravikaux/tests/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace gravikaux
{
namespace
{

using testing::EngineFixture;
using testing::kRoomWithHole;
using testing::rect;
using testing::Ring;

// The room of the division road is kRoomWithHole: (0,0)-(10,6) with a hole (6,2)-(8,4); area 56.
const std::vector<Ring> kTwoIslands = {rect(0, 0, 10, 6), rect(20, 0, 30, 6)};

using testing::Input;
using enum testing::Step;
// Two points for a vertical cut at x=4, Cancel to stop point entry, then kCmdEnd from the popup
// that follows.
const std::vector<Input> kStraightCutThenEnd = {{Pt, 4, -1}, {Pt, 4, 7}, {Cancel}, {Popup, kCmdEnd}};
// Cancel comes before any point is given, so the popup answer alone decides; 0 stands for a menu
// closed without a choice, as the rows using it show.
std::vector<Input> notStarted(int command)
{
    return {{Cancel}, {Popup, static_cast<double>(command)}};
}

// A row of the split table: the areas are read back from entity "7" on layer 102 (child) and layer
// 101 (parent), reduced is the expected out value, and snap is passed as the last argument of
// LLScomponiPadre.
struct SplitCase {
    const char* name;
    std::vector<Ring> parent;
    std::vector<Input> inputs;
    NttVertex ref;
    int32_t flags;
    std::vector<Ring> existingChild; // on layer 102 before the split
    int32_t result;
    std::optional<double> childArea;  // on 102; nothing: no child entity
    std::optional<double> parentArea; // on 101; nothing: no parent entity
    int childHoles = 0, parentHoles = 0;
    int32_t reduced = 0;
    double snap = 0;
};

class GravikauxSplit : public EngineFixture
{
  protected:
    // Counts contours of kind Hole, so area and hole count together pin down each piece.
    static int holes(const grvocx::Polygon& p)
    {
        int n = 0;
        for (const auto& c : p.contours)
            n += c.kind == grvocx::ContourKind::Hole;
        return n;
    }
};

TEST_F(GravikauxSplit, SplitCases)
{
    // Traces for the room (area 56, hole (6,2)-(8,4)): the x=4 cut gives 24 on the left and 32 on
    // the right with the hole. The closed 2 by 2 outline makes a child of 4 and a parent of 52
    // with two holes, or the reverse when the reference lies outside it. A given child of
    // (-2,1)-(2,3) is clipped to 2 by 2 = 4. Merging with the existing (-4,0)-(0,6) gives
    // 24+24=48, while the far 1 by 1 piece only adds up to 25.
    const SplitCase cases[] = {
        {"straight cut, end from the popup",
         kRoomWithHole,
         kStraightCutThenEnd,
         {2, 3},
         0,
         {},
         kSplitDone,
         24,
         32,
         0,
         1},
        // The cut piece has no holes: the room's hole lies outside the parent and counts as reduced.
        {"reference on the other side",
         kRoomWithHole,
         kStraightCutThenEnd,
         {9, 5},
         0,
         {},
         kSplitDone,
         32,
         24,
         1,
         0,
         1},
        {"snapped cut points",
         kRoomWithHole,
         {{Pt, 4.2, -1.1}, {Pt, 3.9, 7.2}, {Cancel}, {Popup, kCmdEnd}},
         {2, 3},
         0,
         {},
         kSplitDone,
         24,
         32,
         0,
         1,
         0,
         1.0},
        {"delete all cancels",
         kRoomWithHole,
         {{Pt, 4, -1}, {Pt, 4, 7}, {Cancel}, {Popup, kCmdDeleteAll}},
         {2, 3},
         0,
         {},
         kSplitCancelled,
         std::nullopt,
         56,
         0,
         1},
        {"every segment taken back",
         kRoomWithHole,
         {{Pt, 4, -1}, {Pt, 4, 7}, {Cancel}, {Popup, kCmdUndoSegment}, {Cancel}, {Popup, kCmdEnd}},
         {2, 3},
         0,
         {},
         kSplitCancelled,
         std::nullopt,
         56,
         0,
         1},
        {"not started, cancel chosen",
         kRoomWithHole,
         notStarted(kCmdCancelSplit),
         {2, 3},
         0,
         {},
         kSplitCancelled,
         std::nullopt,
         56,
         0,
         1},
        {"not started, menu closed",
         kRoomWithHole,
         notStarted(0),
         {2, 3},
         0,
         {},
         kSplitCancelled,
         std::nullopt,
         56,
         0,
         1},
        {"not started, the whole polygon",
         kRoomWithHole,
         notStarted(kCmdWholePolygon),
         {2, 3},
         0,
         {},
         kSplitDone,
         56,
         std::nullopt,
         1,
         0},
        {"not started, the island under the point",
         kTwoIslands,
         notStarted(kCmdWholeIsland),
         {25, 3},
         0,
         {},
         kSplitDone,
         60,
         60},
        {"not started, the only island keeps its hole",
         kRoomWithHole,
         notStarted(kCmdWholeIsland),
         {2, 3},
         0,
         {},
         kSplitDone,
         56,
         std::nullopt,
         1,
         0,
         1},
        {"not started, no island under the point",
         kRoomWithHole,
         notStarted(kCmdWholeIsland),
         {7, 3},
         0,
         {},
         kSplitInvalidGeometry,
         std::nullopt,
         56,
         0,
         1},
        {"closed outline around the reference point",
         kRoomWithHole,
         {{Pt, 1, 1}, {Pt, 3, 1}, {Pt, 3, 3}, {Pt, 1, 3}, {Cancel}, {Popup, kCmdEnd}},
         {2, 2},
         0,
         {},
         kSplitDone,
         4,
         52,
         0,
         2},
        {"closed outline, reference point outside it",
         kRoomWithHole,
         {{Pt, 1, 1}, {Pt, 3, 1}, {Pt, 3, 3}, {Pt, 1, 3}, {Cancel}, {Popup, kCmdEnd}},
         {9, 5},
         0,
         {},
         kSplitDone,
         52,
         4,
         2,
         0},
        {"a line too short to close",
         kRoomWithHole,
         {{Pt, 1, 1}, {Pt, 3, 1}, {Cancel}, {Popup, kCmdEnd}},
         {2, 2},
         0,
         {},
         kSplitInvalidGeometry,
         std::nullopt,
         56,
         0,
         1},
        {"an outline that misses the room",
         kRoomWithHole,
         {{Pt, 20, 20}, {Pt, 22, 20}, {Pt, 22, 22}, {Cancel}, {Popup, kCmdEnd}},
         {21.5, 20.5},
         0,
         {},
         kSplitNoChild,
         std::nullopt,
         56,
         0,
         1,
         1},
        {"given child inside",
         kRoomWithHole,
         {},
         {0, 0},
         kSplitChildGiven,
         {rect(1, 1, 3, 3)},
         kSplitDone,
         4,
         52,
         0,
         2},
        {"given child reaching outside",
         kRoomWithHole,
         {},
         {0, 0},
         kSplitChildGiven,
         {rect(-2, 1, 2, 3)},
         kSplitDone,
         4,
         52,
         0,
         1,
         1},
        {"given child that crosses itself",
         kRoomWithHole,
         {},
         {0, 0},
         kSplitChildGiven,
         {{{{1, 1}, {3, 3}, {3, 1}, {1, 3}}}},
         kSplitInvalidGeometry,
         0,
         56,
         0,
         1},
        {"child covers the parent, parent kept",
         kRoomWithHole,
         {},
         {0, 0},
         kSplitChildGiven | kSplitKeepWholeParent,
         {rect(-1, -1, 11, 7)},
         kSplitDone,
         56,
         56,
         1,
         1,
         1},
        {"child covers the parent, parent removed",
         kRoomWithHole,
         {},
         {0, 0},
         kSplitChildGiven,
         {rect(-1, -1, 11, 7)},
         kSplitDone,
         56,
         std::nullopt,
         1,
         0,
         1},
        {"child left unwritten",
         kRoomWithHole,
         kStraightCutThenEnd,
         {2, 3},
         kSplitChildUnwritten,
         {},
         kSplitDone,
         std::nullopt,
         32,
         0,
         1},
        {"child merged with the piece already there",
         kRoomWithHole,
         kStraightCutThenEnd,
         {2, 3},
         0,
         {rect(-4, 0, 0, 6)},
         kSplitDone,
         48,
         32,
         0,
         1},
        {"child beside a piece it cannot merge with",
         kRoomWithHole,
         kStraightCutThenEnd,
         {2, 3},
         0,
         {rect(-9, 0, -8, 1)},
         kSplitDone,
         25,
         32,
         0,
         1},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failure in the loop body with the row's name, since the checks
        // below carry no message.
        SCOPED_TRACE(c.name);
        // Each layer is made current and given a file in dir_ before entities are added; a layer
        // without one makes the split throw, as the last test shows.
        for (int layer : {101, 102}) {
            engine.SetCurrentLayer(layer);
            engine.CreateLayerFile((dir_ / ("l" + std::to_string(layer))).string(), 0);
        }
        addPolygon(101, "7", c.parent);
        if (!c.existingChild.empty())
            addPolygon(102, "7", c.existingChild);
        // The scripted point and popup queues are emptied before this row's steps are queued, so
        // no answer carries over from the previous case.
        input = {};
        popups = {};
        script(c.inputs);
        // -1 matches no expected value, so the check below fails if LLScomponiPadre leaves reduced
        // untouched.
        int32_t reduced = -1;
        EXPECT_EQ(ctrl.LLScomponiPadre(101, "7", 102, "7", c.ref.x, c.ref.y, c.flags, reduced, c.snap),
                  c.result);
        EXPECT_EQ(reduced, c.reduced);
        // Both queues must be empty: the split consumed every scripted step and asked for none
        // beyond them.
        EXPECT_EQ(input.pending(), 0u);
        EXPECT_EQ(popups.pending(), 0u);

        // polygonOn yields no contours when the layer has no entity "7", which is how an absent
        // child or parent shows.
        const grvocx::Polygon child = polygonOn(102, "7"), parent = polygonOn(101, "7");
        EXPECT_EQ(!child.contours.empty(), c.childArea.has_value());
        if (c.childArea) {
            EXPECT_NEAR(grvocx::polygonArea(child), *c.childArea, 1e-6);
            EXPECT_EQ(holes(child), c.childHoles);
        }
        EXPECT_EQ(!parent.contours.empty(), c.parentArea.has_value());
        if (c.parentArea) {
            EXPECT_NEAR(grvocx::polygonArea(parent), *c.parentArea, 1e-6);
            EXPECT_EQ(holes(parent), c.parentHoles);
        }
        // Undone on every path: the parent's colour, the work layer's file, the current layer.
        EXPECT_EQ(engine.CurrentLayer(), 101);
        EXPECT_EQ(engine.layer(101)->entityColors.count("7"), 0u);
        // The work layer may not exist on some paths; where it does, it must end unbound.
        if (const auto* work = engine.layer(CMolvexCtrl::WorkLayer)) {
            EXPECT_FALSE(work->bound());
        }
    }
}

TEST_F(GravikauxSplit, DivisionRoadEndToEnd)
{
    // What the layer's room division does: both layer names "0", tolerance 0.001, the ids.
    addPolygon(101, "12", kRoomWithHole);
    ctrl.SetChildLayer("0");
    ctrl.SetParentLayer("0");
    // A fresh control reports 1e-6 from SetTolerance, as in the cut tests.
    EXPECT_EQ(ctrl.SetTolerance(0.001), 1e-6);
    input.point(4, -1);
    input.point(4, 7);
    input.cancel();
    popups.answer(kCmdEnd);
    int32_t reduced = -1;
    // The reference (2,3) lies left of x=4, so the child on 102 is the 24 piece, and the parent on
    // 101 keeps 32 with the hole as its second contour.
    ASSERT_EQ(ctrl.LLScomponiPadre(101, "12", 102, "12", 2, 3, 0, reduced, 0), kSplitDone);
    EXPECT_EQ(reduced, 0);
    EXPECT_NEAR(grvocx::polygonArea(polygonOn(102, "12")), 24, 1e-9);
    const grvocx::Polygon remainder = polygonOn(101, "12");
    EXPECT_NEAR(grvocx::polygonArea(remainder), 32, 1e-9);
    ASSERT_EQ(remainder.contours.size(), 2u);
    EXPECT_EQ(remainder.contours[1].kind, grvocx::ContourKind::Hole);
    // Every live record on both layers carries the name "0" set through SetChildLayer and
    // SetParentLayer.
    for (int layer : {101, 102})
        for (const auto& r : liveRecords(layer))
            EXPECT_EQ(r.layer, "0");
    // The pieces are what the layer then takes over as rooms.
    engine.SetCurrentLayer(102);
    // The child's geometry is read from layer 102 by id "12" into a handle and put on 101 with an
    // empty id; the id the engine then reports names an entity of area 24. FreeGeometry releases
    // the handle.
    const int handle = engine.GetEntityGeometry("12", 1);
    engine.SetCurrentLayer(101);
    engine.PutEntityGeometry("", handle, 0);
    engine.FreeGeometry(handle);
    EXPECT_NEAR(grvocx::polygonArea(polygonOn(101, engine.GetEntityId())), 24, 1e-9);
}

TEST_F(GravikauxSplit, DeleteAllLeavesTheLayersAsTheyWere)
{
    addPolygon(101, "12", kRoomWithHole);
    addPolygon(102, "3", {rect(50, 50, 51, 51)});
    // These snapshots of every live record are compared after the cancelled split: kCmdDeleteAll
    // must leave both layers exactly as before, including the unrelated entity "3" on 102.
    const auto before101 = liveRecords(101), before102 = liveRecords(102);
    input.point(4, -1);
    input.point(4, 7);
    input.point(5, 7);
    input.cancel();
    popups.answer(kCmdDeleteAll);
    int32_t reduced = -1;
    EXPECT_EQ(ctrl.LLScomponiPadre(101, "12", 102, "12", 2, 3, 0, reduced, 0), kSplitCancelled);
    EXPECT_EQ(liveRecords(101), before101);
    EXPECT_EQ(liveRecords(102), before102);
}

TEST_F(GravikauxSplit, NamedLayersOfThePieces)
{
    addPolygon(101, "12", kRoomWithHole);
    ctrl.SetParentLayer("STANZE");
    ctrl.SetChildLayer("PEZZI");
    input.point(4, -1);
    input.point(4, 7);
    input.cancel();
    popups.answer(kCmdEnd);
    int32_t reduced = 0;
    ASSERT_EQ(ctrl.LLScomponiPadre(101, "12", 102, "12", 2, 3, 0, reduced, 0), kSplitDone);
    // Parent records on 101 take the name set by SetParentLayer, and child records on 102 take the
    // one from SetChildLayer.
    for (const auto& r : liveRecords(101))
        EXPECT_EQ(r.layer, "STANZE");
    for (const auto& r : liveRecords(102))
        EXPECT_EQ(r.layer, "PEZZI");
}

TEST_F(GravikauxSplit, FailuresBeforeAnythingChanges)
{
    addPolygon(101, "12", kRoomWithHole);
    const auto before = liveRecords(101);
    int32_t reduced = 0;

    // A device handle that names no engine.
    CMolvexCtrl stray;
    // handle + 1000 names no engine, so this control fails with kSplitInvalidGeometry; no input is
    // queued for it.
    stray.SetDevHandle(handle + 1000);
    EXPECT_EQ(stray.LLScomponiPadre(101, "12", 102, "12", 2, 3, 0, reduced, 0), kSplitInvalidGeometry);

    // A parent that is not there: the line cannot cut it and does not close.
    input.point(4, -1);
    input.point(4, 7);
    input.cancel();
    popups.answer(kCmdEnd);
    EXPECT_EQ(ctrl.LLScomponiPadre(101, "99", 102, "99", 2, 3, 0, reduced, 0), kSplitInvalidGeometry);

    // A child layer without a file: the error comes out and the parent is still there.
    input.point(4, -1);
    input.point(4, 7);
    input.cancel();
    popups.answer(kCmdEnd);
    // Layer 103 was never given a file, so the split throws GrvocxError; the checks after it show
    // that the parent's records, its colour entry and the work layer binding are back as they
    // were.
    EXPECT_THROW(ctrl.LLScomponiPadre(101, "12", 103, "12", 2, 3, 0, reduced, 0), grvocx::GrvocxError);
    EXPECT_EQ(liveRecords(101), before);
    EXPECT_EQ(engine.layer(101)->entityColors.count("12"), 0u);
    EXPECT_FALSE(engine.layer(CMolvexCtrl::WorkLayer)->bound());
}

} // namespace
} // namespace gravikaux
