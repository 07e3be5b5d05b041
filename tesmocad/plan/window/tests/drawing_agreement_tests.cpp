// A layer whose drawing does not match its saved rows is brought in line with them when opened,
// and the user is told; a plan edited and saved, or closed without a save, opens again with
// rows and drawing that agree and are those last saved.
#include "drawing/layer/tests/drawn_ids.h"
#include "plan/clsReti.h"
#include "plan/window/tests/plan_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace
{

class DrawingAgreementTest : public PlanWindowTest
{
  protected:
    void place(frmPianta& p, std::initializer_list<std::pair<double, double>> at)
    {
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        for (auto [x, y] : at)
            p.MouseClick(1, x, y);
    }
};

// The ids drawn on a drawing layer: the unit blocks on the blocks layer, every entity on the
// others.
QStringList drawn(const grvocx::Grvocx& engine, int16_t number)
{
    return number == clsGRAVIK::oLayerBlocchi ? unitBlocks(engine) : drawnIds(engine, number);
}

// The ids of the layer's rows of the kind drawn on that drawing layer.
QStringList rowIds(const clsLayer& l, int16_t number)
{
    if (number == clsGRAVIK::oLayerBlocchi)
        return unitIds(l);
    QStringList ids;
    if (number == clsGRAVIK::oLayerC_Bas)
        for (int k = 1; k <= l.nRetiCB(); ++k)
            ids << l.reteCB(k).IDGrafico.trimmed();
    if (number == clsGRAVIK::oLayerT_Lan)
        for (int k = 1; k <= l.nRetiTL(); ++k)
            ids << l.reteTL(k).IDGrafico.trimmed();
    if (number == clsGRAVIK::oLayerLoc)
        for (int k = 1; k <= l.nLocali(); ++k)
            ids << l.locale(k).IDGrafico.trimmed();
    ids.sort();
    return ids;
}

// A drawing older than the rows (rows saved, their drawing not: what a kill after Save left
// before), or newer (a row deleted, its drawing still there), for units, networks and rooms:
// the opening tells the user and brings the drawing in line with the saved rows, for good.
// The message says what was done: drawings drawn again or removed. A room's row holds no
// outline: a room whose outline is missing keeps its row, and since nothing is done to it, no
// opening tells of a repair.
TEST_F(DrawingAgreementTest, ADrawingThatDisagreesWithTheSavedRowsIsBroughtInLineWhenOpened)
{
    const QString progetti = folder->File(QStringLiteral("Progetti"));
    const auto fileOf = [&](const char* suffix) {
        const QStringList found = QDir(progetti).entryList(
            {QStringLiteral("L*") + QLatin1String(suffix) + QStringLiteral(".dbf")}, QDir::Files);
        return found.isEmpty() ? QString() : progetti + QLatin1Char('/') + found.front();
    };
    const struct Case {
        const char* name;
        int16_t drawingLayer;
        const char* suffix;
        const char* table; // the row deleted; null: the drawing file of before the edits comes back
        int rows;          // of the kind, at the next opening
        int drawings;      // of the kind, at the next opening
    } cases[] = {
        {"the blocks file of before the units", clsGRAVIK::oLayerBlocchi, clsGRAVIK::kSuffixBlocchi, nullptr,
         2, 2},
        {"a unit's row gone", clsGRAVIK::oLayerBlocchi, clsGRAVIK::kSuffixBlocchi, "UInterne", 1, 1},
        {"the C-Bus file of before the network", clsGRAVIK::oLayerC_Bas, clsGRAVIK::kSuffixCBas, nullptr, 1,
         1},
        {"a C-Bus network's row gone", clsGRAVIK::oLayerC_Bas, clsGRAVIK::kSuffixCBas, "RetiCB", 0, 0},
        {"the t-LAN file of before the network", clsGRAVIK::oLayerT_Lan, clsGRAVIK::kSuffixTLan, nullptr, 1,
         1},
        {"a t-LAN network's row gone", clsGRAVIK::oLayerT_Lan, clsGRAVIK::kSuffixTLan, "RetiTL", 0, 0},
        {"the rooms file of before the room", clsGRAVIK::oLayerLoc, clsGRAVIK::kSuffixLoc, nullptr, 1, 0},
        {"a room's row gone", clsGRAVIK::oLayerLoc, clsGRAVIK::kSuffixLoc, "Locali", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openLayer([&](frmPianta& p) { p(QStringLiteral("mnFiles"), 11).action()->trigger(); });
        const QString file = fileOf(c.suffix);
        ASSERT_FALSE(file.isEmpty());
        const QString before = folder->File(QStringLiteral("drawing-before.dbf"));
        QFile::remove(before);
        ASSERT_TRUE(QFile::copy(file, before));
        openLayer([&](frmPianta& p) {
            place(p, {{2, 2}, {6, 2}});
            press(p, QStringLiteral("cmdIcon"), 4); // C-Bus cards on both
            p.MouseClick(1, 2, 2);
            p.MouseClick(1, 6, 2);
            press(p, QStringLiteral("cmdIcon"), 5);
            points.point(6, 2);
            points.cancel();
            p.MouseClick(1, 2, 2);
            press(p, QStringLiteral("cmdIcon"), 3); // an interface on the first
            p.MouseClick(1, 2, 2);
            press(p, QStringLiteral("cmdIcon"), 7);
            points.point(6, 2);
            points.cancel();
            p.MouseClick(1, 2, 2);
            p(QStringLiteral("mnLocali"), 1).action()->trigger();
            for (auto [x, y] : {std::pair{20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}})
                points.point(x, y);
            points.cancel();
            p.MouseClick(1, 0, 0);
            ASSERT_EQ(layer().nRetiCB(), 1);
            ASSERT_EQ(layer().nRetiTL(), 1);
            ASSERT_EQ(layer().nLocali(), 1);
            p(QStringLiteral("mnFiles"), 11).action()->trigger();
        });
        if (!c.table) {
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(before, file));
            QFile::remove(file.chopped(4) + QStringLiteral(".ndx"));
        } else {
            edificio->dbProgetti().Execute(
                QStringLiteral("DELETE FROM %1 WHERE ID = (SELECT MIN(ID) FROM %1)")
                    .arg(QLatin1String(c.table)));
        }

        const bool lasting = c.rows != c.drawings; // a room without its outline
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            messages.Clear();
            QStringList rowsSeen, drawingsSeen;
            openLayer([&](frmPianta& p) {
                rowsSeen = rowIds(layer(), c.drawingLayer);
                drawingsSeen = drawn(p.dbGraf(), c.drawingLayer);
                for (int16_t other : {clsGRAVIK::oLayerBlocchi, clsGRAVIK::oLayerC_Bas,
                                      clsGRAVIK::oLayerT_Lan, clsGRAVIK::oLayerLoc})
                    if (other != c.drawingLayer) {
                        EXPECT_EQ(drawn(p.dbGraf(), other), rowIds(layer(), other)) << "layer " << other;
                    }
                p(QStringLiteral("mnFiles"), 11).action()->trigger();
            });
            EXPECT_EQ(rowsSeen.size(), c.rows);
            EXPECT_EQ(drawingsSeen.size(), c.drawings);
            if (!lasting) {
                EXPECT_EQ(drawingsSeen, rowsSeen);
            }
            const size_t told = opening == 1 && !lasting ? 1 : 0;
            ASSERT_EQ(messages.Shown().size(), told);
            if (told) {
                const QString& prompt = messages.Shown()[0].prompt;
                EXPECT_TRUE(prompt.startsWith(traduzioni->GetMessage(QStringLiteral("Avv17"))))
                    << prompt.toStdString();
                // The message names the kind repaired.
                const char* kind = c.drawingLayer == clsGRAVIK::oLayerBlocchi ? "Ria01"
                                   : c.drawingLayer == clsGRAVIK::oLayerLoc   ? "Ria02"
                                   : c.drawingLayer == clsGRAVIK::oLayerT_Lan ? "Ria04"
                                                                              : "Ria03";
                EXPECT_TRUE(
                    prompt.contains(traduzioni->GetMessage(QString::fromLatin1(kind)) + QStringLiteral(": ")))
                    << prompt.toStdString();
                // A row gone: its drawing was removed; a file of before: drawings drawn again. The
                // count and its words agree.
                const int count = c.table ? 1 : c.rows;
                EXPECT_TRUE(
                    prompt.contains(QString::number(count) + QLatin1Char(' ') +
                                    traduzioni->GetMessage(
                                        c.table ? QStringLiteral("Ria06") : QStringLiteral("Ria05"), count)))
                    << prompt.toStdString();
            }
        }

        for (const char* table : {"UInterne", "RetiCB", "RetiTL", "Locali"})
            edificio->dbProgetti().Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const QString& f : QDir(progetti).entryList({QStringLiteral("L*")}))
            QFile::remove(progetti + QLatin1Char('/') + f);
    }
}

// A layer opened and closed with nothing done to it writes nothing: no file of the project's
// folder changes, the database included.
TEST_F(DrawingAgreementTest, ALayerOpenedAndClosedUnchangedWritesNothing)
{
    openLayer([&](frmPianta& p) {
        place(p, {{2, 2}, {6, 2}});
        p(QStringLiteral("mnLocali"), 1).action()->trigger();
        for (auto [x, y] : {std::pair{20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}})
            points.point(x, y);
        points.cancel();
        p.MouseClick(1, 0, 0);
        ASSERT_EQ(layer().nLocali(), 1);
        p(QStringLiteral("mnFiles"), 11).action()->trigger();
    });
    const QString progetti = folder->File(QStringLiteral("Progetti"));
    const auto contents = [&] {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(progetti).entryList(QDir::Files)) {
            QFile file(progetti + QLatin1Char('/') + name);
            if (file.open(QIODevice::ReadOnly))
                files[name] = file.readAll();
        }
        return files;
    };
    // Once to let the first opening settle whatever it settles.
    openLayer([&](frmPianta& p) { p(QStringLiteral("mnFiles"), 11).action()->trigger(); });
    const auto before = contents();
    // Opened and closed a few times: nothing written, and so no file grows either.
    for (int again = 0; again < 3; ++again)
        openLayer([&](frmPianta& p) { p(QStringLiteral("mnFiles"), 11).action()->trigger(); });
    const auto after = contents();
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        EXPECT_TRUE(was != before.end() && was->second == bytes)
            << name.toStdString() << " written (" << (was == before.end() ? 0 : was->second.size()) << " -> "
            << bytes.size() << " bytes)";
    }
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after.count(name)) << name.toStdString() << " removed";
}

// The units as the rows hold them ("id@x,y") and as the blocks layer draws them.
QStringList unitPlaces(const clsLayer& l)
{
    QStringList places;
    for (int k = 1; k <= l.nUI(); ++k)
        places << QStringLiteral("%1@%2,%3").arg(l.ui(k).IDGrafico).arg(l.ui(k).X).arg(l.ui(k).Y);
    places.sort();
    return places;
}

QStringList blockPlaces(const grvocx::Grvocx& engine)
{
    QStringList places;
    if (const grvocx::DrawingLayer* blocks = engine.layer(clsGRAVIK::oLayerBlocchi))
        for (const grvocx::Record& r : blocks->rows())
            if (!r.deleted && r.section == "E" && r.is(grvocx::kind::Insert) && r.block == "TI")
                places << QStringLiteral("%1@%2,%3")
                              .arg(QString::fromStdString(r.id.str()))
                              .arg(r.vx1)
                              .arg(r.vy1);
    places.sort();
    return places;
}

// Generated sequences of what the user does in the plan window (units placed, moved and
// deleted, rooms drawn and deleted, Save) and then a close with its save or without one: the
// plan opened again holds, rows and drawing alike, what was last saved (units at the last Save,
// rooms as they were drawn and deleted, which writes them), and the opening finds nothing to
// repair.
TEST_F(DrawingAgreementTest, WhatIsOpenedAgainIsWhatWasLastSavedRowsAndDrawingAlike)
{
    const QString progetti = folder->File(QStringLiteral("Progetti"));
    enum Op { Place, Move, DeleteUnit, DrawRoom, DeleteRoom, Save, kOps };
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    params.maxSuccess = 6; // each case opens the plan twice
    params.maxSize = 6;
    const auto result = rc::detail::checkTestable(
        [&] {
            const auto ops = *rc::gen::resize(
                6, rc::gen::container<std::vector<std::tuple<int, int, int>>>(rc::gen::tuple(
                       rc::gen::inRange(0, int(kOps)), rc::gen::inRange(0, 4), rc::gen::inRange(0, 4))));
            const bool closeWithSave = *rc::gen::arbitrary<bool>();
            for (const char* table : {"UInterne", "RetiCB", "RetiTL", "Locali"})
                edificio->dbProgetti().Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            for (const QString& f : QDir(progetti).entryList({QStringLiteral("L*")}))
                QFile::remove(progetti + QLatin1Char('/') + f);

            QStringList savedUnits, rooms;
            std::set<int> roomSlots; // of the rooms drawn, by their place
            openLayer([&](frmPianta& p) {
                const auto taken = [&](double x, double y) {
                    for (int k = 1; k <= layer().nUI(); ++k)
                        if (layer().ui(k).X == x && layer().ui(k).Y == y)
                            return true;
                    return false;
                };
                for (auto [op, a, b] : ops) {
                    const double roomX = 100 + 30 * a;
                    const bool roomThere = roomSlots.count(a) > 0;
                    messages.Answer(forms::msg::Yes);
                    switch (op) {
                    case Place:
                        if (!taken(4 * a, 4 * b))
                            place(p, {{4.0 * a, 4.0 * b}});
                        break;
                    case Move:
                        if (layer().nUI() > 0 && !taken(4 * a + 2, 4 * b + 2)) {
                            const clsIndoorUnit& u = layer().ui(1 + (a + b) % layer().nUI());
                            press(p, QStringLiteral("cmdIcon"), 6);
                            points.point(4 * a + 2, 4 * b + 2);
                            p.MouseClick(1, u.X, u.Y);
                        }
                        break;
                    case DeleteUnit:
                        if (layer().nUI() > 0) {
                            const clsIndoorUnit& u = layer().ui(1 + (a + b) % layer().nUI());
                            press(p, QStringLiteral("cmdIcon"), 1);
                            p.MouseClick(1, u.X, u.Y);
                        }
                        break;
                    case DrawRoom:
                        if (!roomThere) {
                            p(QStringLiteral("mnLocali"), 1).action()->trigger();
                            for (auto [x, y] :
                                 {std::pair{roomX + 20, 0.0}, {roomX + 20, 10.0}, {roomX, 10.0}})
                                points.point(x, y);
                            points.cancel();
                            p.MouseClick(1, roomX, 0);
                            roomSlots.insert(a);
                        }
                        break;
                    case DeleteRoom:
                        if (roomThere) {
                            press(p, QStringLiteral("cmdIcon"), 1);
                            p.MouseClick(1, roomX + 10, 5);
                            roomSlots.erase(a);
                        }
                        break;
                    case Save:
                        press(p, QStringLiteral("cmdIcon"), 0);
                        savedUnits = unitPlaces(layer());
                        break;
                    }
                    RC_LOG() << op << " " << a << " " << b << "\n";
                }
                rooms = rowIds(layer(), clsGRAVIK::oLayerLoc);
                if (closeWithSave) {
                    savedUnits = unitPlaces(layer());
                    p(QStringLiteral("mnFiles"), 11).action()->trigger();
                } else {
                    p.ScaricaSenzaSalvare();
                }
            });

            messages.Clear();
            QStringList unitsSeen, blocksSeen, roomsSeen, outlinesSeen;
            openLayer([&](frmPianta& p) {
                unitsSeen = unitPlaces(layer());
                blocksSeen = blockPlaces(p.dbGraf());
                roomsSeen = rowIds(layer(), clsGRAVIK::oLayerLoc);
                outlinesSeen = drawn(p.dbGraf(), clsGRAVIK::oLayerLoc);
                p(QStringLiteral("mnFiles"), 11).action()->trigger();
            });
            RC_LOG() << (closeWithSave ? "closed with its save" : "closed without a save") << "\n";
            RC_ASSERT(messages.Shown().empty());
            RC_ASSERT(unitsSeen == savedUnits);
            RC_ASSERT(blocksSeen == savedUnits);
            RC_ASSERT(roomsSeen == rooms);
            RC_ASSERT(outlinesSeen == rooms);
        },
        rc::detail::TestMetadata{}, params);
    std::ostringstream told;
    rc::detail::printResultMessage(result, told);
    EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << told.str();
}

// A room drawing given up before its outline closes (at once, or after one edge) leaves no line on
// the rooms layer: the next room drawn saves the rooms drawing, and the plan opened again holds
// the outlines of its rooms and nothing to repair.
TEST_F(DrawingAgreementTest, ARoomDrawingGivenUpLeavesNoLineBehind)
{
    for (const int edges : {0, 1}) {
        SCOPED_TRACE(edges);
        for (const char* table : {"UInterne", "RetiCB", "RetiTL", "Locali"})
            edificio->dbProgetti().Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        const QString progetti = folder->File(QStringLiteral("Progetti"));
        for (const QString& f : QDir(progetti).entryList({QStringLiteral("L*")}))
            QFile::remove(progetti + QLatin1Char('/') + f);

        QStringList rooms;
        openLayer([&](frmPianta& p) {
            p(QStringLiteral("mnLocali"), 1).action()->trigger();
            if (edges)
                points.point(20, 0);
            points.cancel();
            p.MouseClick(1, 0, 0);
            EXPECT_EQ(drawn(p.dbGraf(), clsGRAVIK::oLayerLoc), QStringList()) << "the edges stay drawn";
            p(QStringLiteral("mnLocali"), 1).action()->trigger();
            for (auto [x, y] : {std::pair{80.0, 0.0}, {80.0, 10.0}, {60.0, 10.0}})
                points.point(x, y);
            points.cancel();
            p.MouseClick(1, 60, 0);
            rooms = rowIds(layer(), clsGRAVIK::oLayerLoc);
            p.ScaricaSenzaSalvare();
        });
        ASSERT_EQ(rooms.size(), 1);

        messages.Clear();
        QStringList outlines;
        openLayer([&](frmPianta& p) {
            outlines = drawn(p.dbGraf(), clsGRAVIK::oLayerLoc);
            p(QStringLiteral("mnFiles"), 11).action()->trigger();
        });
        EXPECT_EQ(outlines, rooms);
        EXPECT_TRUE(messages.Shown().empty()) << messages.Shown().front().prompt.toStdString();
    }
}

} // namespace
