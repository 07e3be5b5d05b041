// The by-id transforms on a real engine sheet (a block with its attribute text, a line, a text,
// a polygon with its vertex records) and, for the field rules the engine cannot hold (texts
// that are no numbers, arcs), on a small table of records.
#include "grvnttgeo/grvnttgeo.h"
#include "grvnttgeo/transform_math.h"

#include <grvocx/tests/test_support.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace grvnttgeo
{
namespace
{

using grvocx::test::EngineTest;

// Passes every call on to the engine and keeps the texts written.
class WriteLog final : public EntityRecords
{
  public:
    explicit WriteLog(grvocx::Grvocx& e) : inner_(e) {}
    void SeekEntity(const std::string& key) override { inner_.SeekEntity(key); }
    std::string GetEntityId() override { return inner_.GetEntityId(); }
    std::string GetField(const std::string& name) override { return inner_.GetField(name); }
    void SetField(const std::string& name, const std::string& value) override
    {
        writes.push_back(name + "=" + value);
        inner_.SetField(name, value);
    }
    void NextRecord(int steps) override { inner_.NextRecord(steps); }
    bool EndOfRecords() override { return inner_.EndOfRecords(); }
    std::vector<std::string> writes;

  private:
    GrvocxRecords inner_;
};

class IdTransformTest : public EngineTest
{
  protected:
    IdTransformTest()
    {
        openBlocksLayer(20);
        engine.InsertBlock("U7", "TI", 10, 20, 1, 1, 0, "");
        engine.AddLine("L1", 0, 0, 4, 0);
        engine.AddText("T1", 1, 1, "LU", 0.15, 0.8, 30, "A");
        for (auto [x1, y1, x2, y2] :
             {std::array{0., 0., 2., 0.}, {2., 0., 2., 2.}, {2., 2., 0., 2.}, {0., 2., 0., 0.}})
            engine.AddLine("R1", x1, y1, x2, y2);
        std::string room = "R1";
        engine.ClosePolygon(room);
        // The highest key of the layer: its walk runs into the end of the records.
        engine.InsertBlock("Z9", "TI", 0, 0, 1, 1, 0, "");
    }
    // Field values of the entity's records of a section, in walk order.
    std::vector<double> values(const std::string& key, const char* field)
    {
        std::vector<double> out;
        const std::string id = key.substr(1);
        engine.SeekEntity(key);
        for (; !engine.EndOfRecords() && engine.GetEntityId() == id; engine.NextRecord(1))
            out.push_back(std::stod(engine.GetField(field)));
        return out;
    }
    std::string field(const std::string& key, const char* name, int skip = 0)
    {
        engine.SeekEntity(key);
        engine.NextRecord(skip);
        return engine.GetField(name);
    }
    grvNttGeo server;
};

TEST_F(IdTransformTest, MoveTakesTheBlocksAttributeTextAlong)
{
    const double attrX = values("EU7", "VX1").at(1), attrY = values("EU7", "VY1").at(1);
    EXPECT_EQ(server.MoveNTTid(&engine, "U7", 5, -2), 0);
    EXPECT_EQ(values("EU7", "VX1"), (std::vector<double>{15, attrX + 5}));
    EXPECT_EQ(values("EU7", "VY1"), (std::vector<double>{18, attrY - 2}));
    EXPECT_EQ(field("EU7", "KIND", 1), "ATTRIB");
}

TEST_F(IdTransformTest, RotateTurnsTheBlockAndItsAttributeAboutTheInsertionPoint)
{
    const double ax = values("EU7", "VX1").at(1) - 10, ay = values("EU7", "VY1").at(1) - 20;
    EXPECT_EQ(server.RotateNTTid(&engine, "U7", 10, 20, kQuarterTurn), 0);
    EXPECT_EQ(values("EU7", "VX1").at(0), 10); // the centre stays exactly
    EXPECT_EQ(values("EU7", "VY1").at(0), 20);
    EXPECT_NEAR(values("EU7", "VX1").at(1), 10 - ay, 1e-6);
    EXPECT_NEAR(values("EU7", "VY1").at(1), 20 + ax, 1e-6);
    for (double rad : values("EU7", "RAD"))
        EXPECT_NEAR(rad, 90, 1e-6);
    // Three more quarter turns wrap the angle back to 0, never 360.
    for (int i = 0; i < 3; ++i)
        server.RotateNTTid(&engine, "U7", 10, 20, kQuarterTurn);
    for (double rad : values("EU7", "RAD"))
        EXPECT_TRUE(rad < 1e-5 || rad > 360 - 1e-5) << rad;
}

TEST_F(IdTransformTest, ScaleScalesInsertScalesAndAttributeHeight)
{
    const double height = values("EU7", "VX2").at(1);
    EXPECT_EQ(server.ScaleNTTid(&engine, "U7", 0, 0, 2), 0);
    EXPECT_EQ(values("EU7", "VX1").at(0), 20);
    EXPECT_EQ(values("EU7", "VX2"), (std::vector<double>{2, height * 2}));
    EXPECT_EQ(values("EU7", "VY2").at(0), 2);
    // Factor 0 switches scaling off (the record chains would collapse instead).
    EXPECT_EQ(server.ScaleNTTid(&engine, "U7", 0, 0, 0), 0);
    EXPECT_EQ(values("EU7", "VX1").at(0), 20);
}

TEST_F(IdTransformTest, LineTextAndPolygon)
{
    EXPECT_EQ(server.MoveNTTid(&engine, "L1", 1, 1), 0);
    EXPECT_EQ(field("EL1", "VX1") + " " + field("EL1", "VY1") + " " + field("EL1", "VX2") + " " +
                  field("EL1", "VY2"),
              "1 1 5 1");

    EXPECT_EQ(server.RotateNTTid(&engine, "T1", 1, 1, kQuarterTurn), 0);
    EXPECT_NEAR(std::stod(field("ET1", "RAD")), 120, 1e-6); // the rotation, not the height
    EXPECT_EQ(field("ET1", "VX2"), "0.15");
    EXPECT_EQ(server.ScaleNTTid(&engine, "T1", 1, 1, 2), 0);
    EXPECT_EQ(field("ET1", "VX2"), "0.3"); // the height
    EXPECT_EQ(field("ET1", "VY2"), "0.8"); // a width factor is not scaled

    const std::string polygonDescr = field("ER1", "DESCR");
    EXPECT_EQ(server.MoveNTTid(&engine, "R1 ", 10, 0), 0); // trailing blanks find the same entity
    EXPECT_EQ(values("PR1", "VX1"), (std::vector<double>{10, 12, 12, 10}));
    EXPECT_EQ(values("PR1", "VY1"), (std::vector<double>{0, 0, 2, 2}));
    EXPECT_EQ(field("ER1", "DESCR"), polygonDescr);
}

TEST_F(IdTransformTest, PointsAreRewrittenInSixDecimalsEvenWhenUnchanged)
{
    WriteLog log(engine);
    EXPECT_EQ(server.MoveNTTid(&log, "L1", 0, 0), 0);
    EXPECT_EQ(log.writes,
              (std::vector<std::string>{"VX1=0.000000", "VY1=0.000000", "VX2=4.000000", "VY2=0.000000"}));
}

TEST_F(IdTransformTest, TheWalkEndsCleanlyAtTheLastRecordAndUnknownIdsChangeNothing)
{
    EXPECT_EQ(server.MoveNTTid(&engine, "Z9", 1, 1), 0);
    EXPECT_EQ(values("EZ9", "VX1").at(0), 1);
    WriteLog log(engine);
    EXPECT_EQ(server.MoveNTTid(&log, "nope", 1, 1), 0);
    EXPECT_TRUE(log.writes.empty());
}

TEST_F(IdTransformTest, NullControlGives3)
{
    EXPECT_EQ(server.MoveNTTid(static_cast<grvocx::Grvocx*>(nullptr), "U7", 1, 1), 3);
    EXPECT_EQ(server.RotateNTTid(static_cast<grvocx::Grvocx*>(nullptr), "U7", 0, 0, 1), 3);
    EXPECT_EQ(server.ScaleNTTid(static_cast<EntityRecords*>(nullptr), "U7", 0, 0, 2), 3);
}

// Records as a table of texts; reading past the last record throws as a control would.
class TableRecords final : public EntityRecords
{
  public:
    using Row = std::map<std::string, std::string>;
    explicit TableRecords(std::vector<Row> rows) : rows(std::move(rows)) {}
    void SeekEntity(const std::string& key) override
    {
        for (pos_ = 0; pos_ < rows.size(); ++pos_)
            if (rows[pos_]["SECTION"] + rows[pos_]["ID"] == key)
                return;
    }
    std::string GetEntityId() override { return pos_ < rows.size() ? rows[pos_]["ID"] : ""; }
    std::string GetField(const std::string& name) override { return rows.at(pos_)[name]; }
    void SetField(const std::string& name, const std::string& value) override { rows.at(pos_)[name] = value; }
    void NextRecord(int steps) override { pos_ += steps; }
    bool EndOfRecords() override { return pos_ >= rows.size(); }
    std::vector<Row> rows;

  private:
    size_t pos_ = 0;
};

TEST(IdTransformFields, ArcAnglesWrapAndUnparsableNumbersCountAsZero)
{
    TableRecords t({{{"SECTION", "E"},
                     {"ID", "A1"},
                     {"DESCR", "ARC"},
                     {"VX1", "1"},
                     {"VY1", "x"},
                     {"VX2", "10"},
                     {"VY2", "350"},
                     {"RAD", "2"}},
                    {{"SECTION", "E"}, {"ID", "A1"}, {"DESCR", "POLYLINE"}, {"VX1", "5"}, {"VY1", "5"}},
                    {{"SECTION", "E"},
                     {"ID", "A1"},
                     {"DESCR", "TEXT"},
                     {"VX1", " 1e1"},
                     {"VY1", "+2.5mm"},
                     {"VX2", "0.2"},
                     {"VY2", "-3"},
                     {"RAD", "0"}}});
    grvNttGeo server;
    EXPECT_EQ(server.RotateNTTid(&t, "A1", 1, 0, kQuarterTurn), 0);
    EXPECT_EQ(t.rows[0]["VX1"], "1.000000"); // (1, 0) is the centre
    EXPECT_EQ(t.rows[0]["VY1"], "0.000000"); // "x" counted as 0
    EXPECT_EQ(t.rows[0]["VX2"], "100.000000");
    EXPECT_EQ(t.rows[0]["VY2"], "80.000000"); // 350 + 90 wraps
    EXPECT_EQ(t.rows[1]["VX1"], "5");         // not a kind the transforms handle
    EXPECT_EQ(t.rows[2]["RAD"], "90.000000");

    EXPECT_EQ(server.ScaleNTTid(&t, "A1", 0, 0, 2), 0);
    EXPECT_EQ(t.rows[0]["RAD"], "4.000000");
    EXPECT_EQ(t.rows[0]["VY2"], "80.000000"); // angles are not scaled
    EXPECT_EQ(t.rows[2]["VY2"], "-6.000000"); // a negative text width is
    EXPECT_EQ(t.rows[2]["VX2"], "0.400000");
}

} // namespace
} // namespace grvnttgeo
