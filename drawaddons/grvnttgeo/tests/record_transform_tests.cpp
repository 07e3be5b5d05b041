// The record-chain transforms, by the library's exports, over every record type and the chain
// rules (null record, a type that is not handled, a record whose geometry is not its type's).
#include "grvnttgeo/exports.h"
#include "grvnttgeo/grvnttgeo.h"
#include "grvnttgeo/transform_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace grvnttgeo
{
namespace
{

using namespace grvocx;

// Sets the type and geometry independently of each other, so a test can build a record whose
// geometry does not match its type.
NttRecordPtr record(int32_t type, NttGeometry g)
{
    auto r = std::make_unique<NttRecord>();
    r->header.type = type;
    r->geometry = std::move(g);
    return r;
}

// The records linked in the order given.
template <class... More> NttRecordPtr chain(NttRecordPtr head, More... more)
{
    // Links each record to the chain built from the rest; the last record's next stays empty,
    // which ends the walk.
    if constexpr (sizeof...(more) > 0)
        head->next = chain(std::move(more)...);
    return head;
}

using Op = std::function<int32_t(NttRecord*)>;
// Shared by the cases that turn a record a quarter turn about the origin.
const Op kQuarterTurnAboutOrigin = [](NttRecord* r) { return RotateNTT(r, 0, 0, kQuarterTurn); };

TEST(RecordTransforms, EveryTypeMovesTurnsAndScalesItsOwnParts)
{
    // make builds a fresh record for each case, op transforms it, and check inspects the result.
    struct Case {
        const char* name;
        Op op;
        NttRecordPtr (*make)();
        std::function<void(const NttRecord&)> check;
    } cases[] = {
        {"move point", [](NttRecord* r) { return MoveNTT(r, 1, -2); },
         [] {
             // Moving (3, 4) by (1, -2) gives (4, 2).
             return record(kNttPoint, NttPoint{{3, 4}});
         },
         [](const NttRecord& r) {
             EXPECT_EQ(std::get<NttPoint>(r.geometry).at, (NttVertex{4, 2}));
         }},
        {"move type 9 point", [](NttRecord* r) { return MoveNTT(r, 1, 1); },
         [] {
             return record(kNttPoint2, NttPoint{{0, 0}});
         },
         [](const NttRecord& r) {
             EXPECT_EQ(std::get<NttPoint>(r.geometry).at, (NttVertex{1, 1}));
         }},
        {"scale line", [](NttRecord* r) { return ScaleNTT(r, 1, 1, 2); },
         [] {
             // Scaling about (1, 1) by 2 leaves the base point (1, 1) in place and moves (2, 3) to
             // (1 + 1·2, 1 + 2·2) = (3, 5).
             return record(kNttLine, NttLine{{1, 1}, {2, 3}});
         },
         [](const NttRecord& r) {
             const auto& l = std::get<NttLine>(r.geometry);
             EXPECT_EQ(l.start, (NttVertex{1, 1}));
             EXPECT_EQ(l.end, (NttVertex{3, 5}));
         }},
        {"scale circle by a negative factor", [](NttRecord* r) { return ScaleNTT(r, 0, 0, -2); },
         [] {
             // A factor of -2 mirrors the centre (1, 2) through the origin to (-2, -4) and makes
             // the radius -6; no sign is corrected.
             return record(kNttCircle, NttCircle{{1, 2}, 3});
         },
         [](const NttRecord& r) {
             const auto& c = std::get<NttCircle>(r.geometry);
             EXPECT_EQ(c.centre, (NttVertex{-2, -4}));
             EXPECT_EQ(c.radius, -6);
         }},
        {"rotating a circle keeps its radius", kQuarterTurnAboutOrigin,
         [] {
             // The centre lies on the rotation centre, so RotatePoint returns it unchanged and an
             // exact comparison holds.
             return record(kNttCircle, NttCircle{{0, 0}, 3});
         },
         [](const NttRecord& r) {
             const auto& c = std::get<NttCircle>(r.geometry);
             EXPECT_EQ(c.centre, (NttVertex{0, 0})); // on the centre: exactly in place
             EXPECT_EQ(c.radius, 3);
         }},
        {"arc angles wrap past 360", [](NttRecord* r) { return RotateNTT(r, 0, 0, 0.349065850398866); },
         [] {
             // The turn used here carries 350 to 10 and 10 to 30. The comparison is near because
             // the angle passes through a degree conversion.
             return record(kNttArc, NttArc{{0, 0}, 5, 350, 10});
         },
         [](const NttRecord& r) {
             const auto& a = std::get<NttArc>(r.geometry);
             EXPECT_NEAR(a.startAngle, 10, 1e-9);
             EXPECT_NEAR(a.endAngle, 30, 1e-9);
             EXPECT_EQ(a.radius, 5);
         }},
        {"scale arc radius, not its angles", [](NttRecord* r) { return ScaleNTT(r, 0, 0, 3); },
         [] {
             // The centre (1, 0) becomes (3, 0) and radius 2 becomes 6. The angles stay because
             // Scale does not override angle.
             return record(kNttArc, NttArc{{1, 0}, 2, 10, 20});
         },
         [](const NttRecord& r) {
             const auto& a = std::get<NttArc>(r.geometry);
             EXPECT_EQ(a.centre, (NttVertex{3, 0}));
             EXPECT_EQ(a.radius, 6);
             EXPECT_EQ(a.startAngle, 10);
             EXPECT_EQ(a.endAngle, 20);
         }},
        {"polyline vertices", [](NttRecord* r) { return MoveNTT(r, 10, 0); },
         [] {
             return makePolylineRecord({{0, 0}, {1, 1}, {2, 0}});
         },
         [](const NttRecord& r) {
             EXPECT_EQ(std::get<NttPolyline>(r.geometry).vertices,
                       (std::vector<NttVertex>{{10, 0}, {11, 1}, {12, 0}}));
         }},
        {"polygon vertices, contour table untouched", [](NttRecord* r) { return ScaleNTT(r, 0, 0, 2); },
         [] {
             // The contour {0, 3, outer} must come through unchanged because apply touches only
             // the vertices.
             return makePolygonRecord({{0, 0}, {1, 0}, {1, 1}}, {{0, 3, kContourOuter}});
         },
         [](const NttRecord& r) {
             const auto& p = std::get<NttPolygon>(r.geometry);
             EXPECT_EQ(p.vertices, (std::vector<NttVertex>{{0, 0}, {2, 0}, {2, 2}}));
             EXPECT_EQ(p.contours, (std::vector<NttContour>{{0, 3, kContourOuter}}));
         }},
        {"text character width stays", [](NttRecord* r) { return ScaleNTT(r, 0, 0, 2); },
         [] {
             // The width 0.8 is positive, so it stays, while the height 2.5 doubles to 5 and the
             // insertion (1, 1) becomes (2, 2).
             return record(kNttText, NttText{0, {1, 1}, 30, 0.8, 2.5});
         },
         [](const NttRecord& r) {
             const auto& t = std::get<NttText>(r.geometry);
             EXPECT_EQ(t.insertion, (NttVertex{2, 2}));
             EXPECT_EQ(t.width, 0.8);
             EXPECT_EQ(t.height, 5);
             EXPECT_EQ(t.rotation, 30);
         }},
        {"text absolute width scales", [](NttRecord* r) { return ScaleNTT(r, 0, 0, 2); },
         [] {
             return record(kNttText, NttText{0, {0, 0}, 0, -3, 1});
         },
         [](const NttRecord& r) { EXPECT_EQ(std::get<NttText>(r.geometry).width, -6); }},
        {"text turns", kQuarterTurnAboutOrigin,
         [] {
             // (2, 0) turns to (0, 2), and the rotation 300 plus 90 wraps to 30. The comparisons
             // are near because the quarter-turn constant is not exactly π/2.
             return record(kNttText, NttText{0, {2, 0}, 300, 1, 1});
         },
         [](const NttRecord& r) {
             const auto& t = std::get<NttText>(r.geometry);
             EXPECT_NEAR(t.insertion.x, 0, 1e-12);
             EXPECT_NEAR(t.insertion.y, 2, 1e-12);
             EXPECT_NEAR(t.rotation, 30, 1e-9);
         }},
        {"insert scales and turns", [](NttRecord* r) { return ScaleNTT(r, 0, 0, 0.5); },
         [] {
             // The insertion (4, 4) halves to (2, 2) and the scales 1 and -2 become 0.5 and -1;
             // the rotation 45 stays.
             return record(kNttInsert, NttInsert{{4, 4}, 1, -2, 45});
         },
         [](const NttRecord& r) {
             const auto& i = std::get<NttInsert>(r.geometry);
             EXPECT_EQ(i.insertion, (NttVertex{2, 2}));
             EXPECT_EQ(i.scaleX, 0.5);
             EXPECT_EQ(i.scaleY, -1);
             EXPECT_EQ(i.rotation, 45);
         }},
        {"insert rotation wraps", kQuarterTurnAboutOrigin,
         [] {
             return record(kNttInsert, NttInsert{{0, 0}, 1, 1, 300});
         },
         [](const NttRecord& r) { EXPECT_NEAR(std::get<NttInsert>(r.geometry).rotation, 30, 1e-9); }},
        {"factor 0 collapses onto the base point", [](NttRecord* r) { return ScaleNTT(r, 7, 8, 0); },
         [] {
             // Here a factor of 0 collapses the circle onto the base point (7, 8) with radius 0.
             // The by-id transforms instead treat 0 as scaling switched off.
             return record(kNttCircle, NttCircle{{1, 2}, 3});
         },
         [](const NttRecord& r) {
             EXPECT_EQ(std::get<NttCircle>(r.geometry).centre, (NttVertex{7, 8}));
             EXPECT_EQ(std::get<NttCircle>(r.geometry).radius, 0);
         }},
    };
    for (auto& c : cases) {
        // The trace names the failing case; every case must return kNttDone.
        SCOPED_TRACE(c.name);
        NttRecordPtr r = c.make();
        EXPECT_EQ(c.op(r.get()), kNttDone);
        c.check(*r);
    }
}

TEST(RecordTransforms, QuarterTurnOfAUnitPoint)
{
    auto r = record(kNttPoint, NttPoint{{1, 0}});
    // The exported global function is used here. The direction of (1, 0) is exactly 0, so the
    // point comes out as exactly cos and sin of the turn.
    ASSERT_EQ(::RotateNTT(r.get(), 0, 0, 1.570796326794895), 0);
    const NttVertex v = std::get<NttPoint>(r->geometry).at;
    EXPECT_EQ(v.x, std::cos(1.570796326794895));
    EXPECT_EQ(v.y, std::sin(1.570796326794895));
}

TEST(RecordTransforms, ChainRules)
{
    // A null record changes nothing and gives 1, through every entry point.
    EXPECT_EQ(::MoveNTT(nullptr, 1, 1), 1);
    // Every export returns 1 for a null record, and the server object's member does the same.
    EXPECT_EQ(::ScaleNTT(nullptr, 0, 0, 2), 1);
    EXPECT_EQ(::RotateNTT(nullptr, 0, 0, 1), 1);
    grvNttGeo server;
    EXPECT_EQ(server.MoveNTT(nullptr, 1, 1), 1);

    struct Case {
        const char* name;
        int32_t badType;
        NttGeometry badGeometry;
    } cases[] = {
        {"type 12", 12, NttPoint{{5, 5}}},
        {"type 0", 0, NttPoint{{5, 5}}},
        {"line type without a line", kNttLine, NttPoint{{5, 5}}},
        {"polygon type without geometry", kNttPolygon, std::monostate{}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid line comes before the bad record and a valid point after it, so the test shows
        // where the walk stops.
        auto head = chain(record(kNttLine, NttLine{{0, 0}, {1, 0}}), record(c.badType, c.badGeometry),
                          record(kNttPoint, NttPoint{{9, 9}}));
        // 2 is kNttBadType.
        EXPECT_EQ(::MoveNTT(head.get(), 1, 1), 2);
        // The records before the bad one are moved, it and the rest are not.
        EXPECT_EQ(std::get<NttLine>(head->geometry).start, (NttVertex{1, 1}));
        // get_if is used because the monostate case has no point to inspect.
        if (auto* p = std::get_if<NttPoint>(&head->next->geometry)) {
            EXPECT_EQ(p->at, (NttVertex{5, 5}));
        }
        // The record after the bad one keeps (9, 9).
        EXPECT_EQ(std::get<NttPoint>(head->next->next->geometry).at, (NttVertex{9, 9}));
    }

    // With only valid types the whole chain is scaled; (9, 9) doubles to (18, 18).
    auto whole = chain(record(kNttLine, NttLine{{0, 0}, {1, 0}}), record(kNttPoint, NttPoint{{9, 9}}));
    EXPECT_EQ(server.ScaleNTT(whole.get(), 0, 0, 2), 0);
    EXPECT_EQ(std::get<NttPoint>(whole->next->geometry).at, (NttVertex{18, 18}));
}

} // namespace
} // namespace grvnttgeo
