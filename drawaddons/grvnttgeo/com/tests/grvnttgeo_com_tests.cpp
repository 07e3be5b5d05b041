// grvNttGeo through COM: registration into a fresh registry, creation by ProgID, the members by
// dispatch id on a real engine sheet reached as a dispatch object, and records by number.
#include "grvnttgeo/com/grvnttgeo_com.h"

#include <grvocx/com/grvocx_dispatch.h>
#include <grvocx/com/record_handles.h>
#include <grvocx/com/tests/com_shell_fixture.h>
#include <grvocx/tests/test_support.h>

#include <gtest/gtest.h>

#include <array>
#include <numbers>

namespace
{

using grvocx::comtest::idOf;
using grvocx::comtest::invoke;

// Each test starts the server, creates the object by ProgID, lays out block U7 at (10,20) and room
// R1 as a 2 by 2 square, then wraps the engine as a dispatch control.
class GrvNttGeoCom : public grvocx::test::EngineTest
{
  protected:
    void SetUp() override
    {
        server.start(GRVNTTGEO_SERVER);
        geo = server.create(kGrvNttGeoProgId);
        ASSERT_TRUE(geo);
        openBlocksLayer(20);
        // The checks after the move rely on this insertion point: moving by (5,-2) gives (15,18).
        engine.InsertBlock("U7", "TI", 10, 20, 1, 1, 0, "");
        // Four edges, from (0,0) to (2,2), closed into polygon R1 below, whose vertices are the P
        // records of R1.
        for (auto [x1, y1, x2, y2] :
             {std::array{0., 0., 2., 0.}, {2., 0., 2., 2.}, {2., 2., 0., 2.}, {0., 2., 0., 0.}})
            engine.AddLine("R1", x1, y1, x2, y2);
        std::string room = "R1";
        engine.ClosePolygon(room);
        ASSERT_EQ(grvocx::CreateGrvocxDispatch(engine, &control), S_OK);
    }
    void TearDown() override
    {
        control.Release();
        geo.Release();
        server.stop();
    }
    // The key is the section letter plus the id, such as "EU7"; skip steps forward from the first
    // record found.
    std::string field(const std::string& key, const char* name, int skip = 0)
    {
        engine.SeekEntity(key);
        engine.NextRecord(skip);
        return engine.GetField(name);
    }
    double number(const std::string& key, const char* name, int skip = 0)
    {
        return std::stod(field(key, name, skip));
    }
    // The value is -99 when the call gives no VT_I4 result, so a failed call can't pass as a real
    // code.
    LONG call(DISPID id, std::vector<CComVariant> arguments, HRESULT expected = S_OK)
    {
        CComVariant result;
        EXPECT_EQ(invoke(geo, id, std::move(arguments), &result), expected);
        return result.vt == VT_I4 ? result.lVal : -99;
    }

    grvocx::comtest::ServerFixture server;
    CComPtr<IDispatch> geo;
    CComPtr<IDispatch> control;
};

TEST_F(GrvNttGeoCom, MemberIdsAreThoseOfTheInterfaceTable)
{
    const std::pair<const char16_t*, DISPID> table[] = {{u"ScaleNTT", 1},    {u"MoveNTT", 2},
                                                        {u"RotateNTT", 3},   {u"MoveNTTid", 4},
                                                        {u"RotateNTTid", 5}, {u"ScaleNTTid", 6}};
    for (const auto& [name, id] : table)
        EXPECT_EQ(idOf(geo, name), id) << com::ToUtf8(name);
    // The control's own ids, which a client calls by number, are checked the same way.
    const std::pair<const char16_t*, DISPID> engineTable[] = {
        {u"Found", 38},     {u"GetEntityId", 43}, {u"NextRecord", 102},  {u"SeekEntity", 103},
        {u"GetField", 105}, {u"SetField", 106},   {u"EndOfRecords", 108}};
    for (const auto& [name, id] : engineTable)
        EXPECT_EQ(idOf(control, name), id) << com::ToUtf8(name);
}

TEST_F(GrvNttGeoCom, MoveNTTidMovesABlockAndAPolygonThroughTheEnginesDispatch)
{
    // The trailing spaces are trimmed before the id is matched, so "U7  " still finds U7.
    EXPECT_EQ(
        call(4, {CComVariant(control.get()), CComVariant(u"U7  "), CComVariant(5.0), CComVariant(-2.0)}), 0);
    EXPECT_EQ(number("EU7", "VX1"), 15);
    EXPECT_EQ(number("EU7", "VY1"), 18);
    EXPECT_EQ(call(4, {CComVariant(control.get()), CComVariant(u"R1"), CComVariant(1.0), CComVariant(1.0)}),
              0);
    // Moving by (1,1): the vertex at (0,0) becomes (1,1), and the one read two records on, at
    // (2,2), becomes (3,3).
    EXPECT_EQ(number("PR1", "VX1"), 1);
    EXPECT_EQ(number("PR1", "VY1"), 1);
    EXPECT_EQ(number("PR1", "VX1", 2), 3);
    EXPECT_EQ(number("PR1", "VY1", 2), 3);
    // Turning and scaling reach the engine the same way.
    EXPECT_EQ(call(5, {CComVariant(control.get()), CComVariant(u"U7"), CComVariant(15.0), CComVariant(18.0),
                       CComVariant(std::numbers::pi / 2)}),
              0);
    // Turning by pi/2 about the block's own insertion point leaves the point in place; RAD goes
    // from 0 to 90 degrees.
    EXPECT_NEAR(std::stod(field("EU7", "RAD")), 90, 1e-6);
    EXPECT_EQ(call(6, {CComVariant(control.get()), CComVariant(u"U7"), CComVariant(15.0), CComVariant(18.0),
                       CComVariant(2.0)}),
              0);
    // INSERT records scale VX2/VY2, so the block's x scale of 1 doubles to 2.
    EXPECT_NEAR(std::stod(field("EU7", "VX2")), 2, 1e-9);
}

// A null control answers 3 from every by-id member and changes no field.
TEST_F(GrvNttGeoCom, ANullControlGives3AndChangesNothing)
{
    const std::string before = field("EU7", "VX1");
    VARIANT none;
    VariantInit(&none);
    none.vt = VT_DISPATCH;
    none.pdispVal = nullptr;
    EXPECT_EQ(call(4, {CComVariant(none), CComVariant(u"U7"), CComVariant(1.0), CComVariant(1.0)}), 3);
    // For RotateNTTid and ScaleNTTid the same five arguments serve as the centre and then as the
    // angle or the factor.
    for (DISPID id : {5, 6})
        EXPECT_EQ(call(id, {CComVariant(none), CComVariant(u"U7"), CComVariant(1.0), CComVariant(1.0),
                            CComVariant(2.0)}),
                  3)
            << id;
    EXPECT_EQ(field("EU7", "VX1"), before);
}

TEST_F(GrvNttGeoCom, RecordsGoByTheirNumberInThisProcessOnly)
{
    grvocx::NttRecordPtr line = grvocx::makePolylineRecord({{0, 0}, {4, 0}});
    // The number that names the line record in this process.
    const LONG number = grvocx::RecordHandle(line.get());
    EXPECT_EQ(call(2, {CComVariant(number), CComVariant(1.0), CComVariant(2.0)}), 0);
    const auto& moved = line->polyline()->vertices;
    // A move by (1,2): vertex (0,0) gets x 1 and vertex (4,0) gets y 2.
    EXPECT_EQ(moved[0].x, 1);
    EXPECT_EQ(moved[1].y, 2);
    // A number that names no record here (made in another process, or already forgotten) is
    // no record: result 1, nothing touched.
    grvocx::ForgetRecord(number);
    // The forgotten number, 0 and an unused large number all give 1 for the move, the scale and
    // the turn, and the line stays where the first move left it.
    for (LONG foreign : {number, LONG(0), LONG(0x7fff0000)}) {
        EXPECT_EQ(call(2, {CComVariant(foreign), CComVariant(1.0), CComVariant(2.0)}), 1);
        EXPECT_EQ(call(1, {CComVariant(foreign), CComVariant(0.0), CComVariant(0.0), CComVariant(2.0)}), 1);
        EXPECT_EQ(call(3, {CComVariant(foreign), CComVariant(0.0), CComVariant(0.0), CComVariant(1.0)}), 1);
    }
    EXPECT_EQ(moved[0].x, 1);
}

// Passing the geometry object itself as the control makes the first record call fail; the caller
// owns the EXCEPINFO strings and frees them.
TEST_F(GrvNttGeoCom, AFailingControlCallReachesTheCallerAsADispatchException)
{
    // An object without the record members in the control's place: its first call fails.
    EXCEPINFO exception{};
    CComVariant result;
    const HRESULT hr =
        invoke(geo, 4, {CComVariant(geo.get()), CComVariant(u"U7"), CComVariant(1.0), CComVariant(1.0)},
               &result, DISPATCH_METHOD, &exception);
    EXPECT_EQ(hr, DISP_E_EXCEPTION);
    EXPECT_NE(exception.bstrDescription, nullptr);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
}

// Registration wrote the class key, the ProgID and the type library key; unregistering must remove
// all three.
TEST_F(GrvNttGeoCom, UnregisteringRemovesWhatRegistrationWrote)
{
    const std::u16string classKey = u"CLSID\\" + com::GuidToString(CLSID_grvNttGeo);
    EXPECT_TRUE(server.keyExists(classKey + u"\\InprocServer32"));
    EXPECT_TRUE(server.keyExists(kGrvNttGeoProgId));
    EXPECT_TRUE(server.keyExists(u"TypeLib\\" + com::GuidToString(LIBID_grvNttGeoLib)));
    EXPECT_EQ(server.entry("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(server.keyExists(classKey));
    EXPECT_FALSE(server.keyExists(kGrvNttGeoProgId));
    EXPECT_FALSE(server.keyExists(u"TypeLib\\" + com::GuidToString(LIBID_grvNttGeoLib)));
    CLSID clsid{};
    // After unregistering, the ProgID no longer resolves to a class.
    EXPECT_NE(CLSIDFromProgID(kGrvNttGeoProgId, &clsid), S_OK);
}

// Uses its own fresh server. The registration tool and the probe run as separate processes, so the
// number 1234 names no record there and the result is 1.
TEST(GrvNttGeoTools, RegisteredByTheToolAndCreatedByProgIdThroughTheProbe)
{
    grvocx::comtest::ServerFixture fresh;
    fresh.start(GRVNTTGEO_SERVER);
    int status = -1;
    // The probe is another process: the record number it passes names no record of its own.
    std::string out = grvocx::comtest::run(std::string(COMREG) + " register " + GRVNTTGEO_SERVER, status);
    EXPECT_EQ(status, 0) << out;
    out = grvocx::comtest::run(std::string(COMPROBE) + " grvNttGeo.grvNttGeo call MoveNTT 1234 1 2", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("result: 1"), std::string::npos) << out;
    fresh.stop();
}

} // namespace
