// The whole road of a designer: open the layer from the browser, place units, cards, a C-Bus
// network, a master and its slave, a room divided in two, verify, export the plan to DXF, close;
// start the program again and find everything as it was, rows and drawing alike. The exported
// file is read back with an independent DXF reader (ezdxf).
#include "plan/window/tests/plan_fixture.h"

#include "drawing/clsGRAVIK.h"
#include "grvocx/grvocx.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

struct UnitState {
    double x, y;
    int16_t serialCard, myAddress, myFatherAddress;
    QString idCanBus, idLocale;
    bool operator==(const UnitState&) const = default;
};

std::vector<UnitState> units(const clsLayer& l)
{
    std::vector<UnitState> out;
    for (int k = 1; k <= l.nUI(); ++k) {
        const clsIndoorUnit& u = l.ui(k);
        out.push_back({u.X, u.Y, u.SerialCard, u.MyAddress, u.MyFatherAddress, u.IDCanBus, u.IDLocale});
    }
    return out;
}

QStringList rooms(const clsLayer& l)
{
    QStringList out;
    for (int k = 1; k <= l.nLocali(); ++k)
        out << l.locale(k).IDGrafico + '/' + l.locale(k).codLocale + '/' + QString::number(l.locale(k).sup);
    return out;
}

using PlanRoadTest = PlanWindowTest;

TEST_F(PlanRoadTest, DesignVerifyExportCloseAndFindEverythingOnTheNextStart)
{
    const QString dxf = folder->File(QStringLiteral("export/plant.dxf"));
    QDir().mkpath(folder->File(QStringLiteral("export")));
    std::vector<UnitState> placed;
    QStringList roomsDrawn;
    QString report, network;

    openLayer([&](frmPianta& p) {
        // Three indoor units, on points the snap puts right.
        confirmUnitDialog();
        press(p, QStringLiteral("cmdIcon"), 2);
        for (auto [x, y] : {std::pair{2.1, 2.2}, {6.0, 1.9}, {9.8, 2.0}})
            p.MouseClick(1, x, y);
        ASSERT_EQ(layer().nUI(), 3);

        // Two get a C-Bus card; the network runs through them.
        press(p, QStringLiteral("cmdIcon"), 4);
        p.MouseClick(1, 2, 2);
        p.MouseClick(1, 6, 2);
        press(p, QStringLiteral("cmdIcon"), 5);
        points.point(6, 2);
        points.cancel();
        p.MouseClick(1, 2, 2);
        ASSERT_EQ(layer().nRetiCB(), 1);
        network = layer().reteCB(1).IDGrafico;

        // Master and slave.
        p(QStringLiteral("mnCalcolo"), 0).action()->trigger();
        p.MouseClick(1, 4, 2);
        p.MouseClick(1, 2, 2);
        press(p, QStringLiteral("cmdIcon"), 11);
        p.MouseClick(1, 6, 2);
        EXPECT_EQ(layer().ui(2).MyFatherAddress, layer().ui(1).MyAddress);

        // A room around them, divided between the second and the third unit.
        p(QStringLiteral("mnLocali"), 1).action()->trigger();
        for (auto [x, y] : {std::pair{12.0, 0.0}, {12.0, 4.0}, {0.0, 4.0}})
            points.point(x, y);
        points.cancel();
        p.MouseClick(1, 0, 0);
        ASSERT_EQ(layer().nLocali(), 1);
        p(QStringLiteral("mnLocali"), 2).action()->trigger();
        points.point(8, -1);
        points.point(8, 5);
        points.cancel();
        p.MouseClick(1, 10, 3);
        ASSERT_EQ(layer().nLocali(), 2);
        layer().assegnaUI_a_Locali_Area();

        // Verify: the report names the network.
        modals.On(QStringLiteral("frmRepControllo"), [&](forms::Form&) { report = layer().repReti; });
        p(QStringLiteral("mnCalcolo"), 2).action()->trigger();
        EXPECT_TRUE(report.contains(network)) << report.toStdString();

        const grvocx::DrawingLayer* grid = p.dbGraf().layer(clsGRAVIK::oLayerUt);
        ASSERT_NE(grid, nullptr);
        const auto gridLines = [&] {
            return std::count_if(grid->records().begin(), grid->records().end(),
                                 [](const auto& r) { return !r.deleted; });
        };
        ASSERT_GT(gridLines(), 0) << "the grid is shown";
        files.answer(dxf);
        p(QStringLiteral("mnFiles"), 5).action()->trigger();
        ASSERT_TRUE(QFile::exists(dxf));
        EXPECT_GT(gridLines(), 0) << "the grid is shown again after the export";

        placed = units(layer());
        roomsDrawn = rooms(layer());
        p(QStringLiteral("mnFiles"), 11).action()->trigger(); // Quit
        EXPECT_FALSE(p.IsLoaded());
    });
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].x, 2);
    EXPECT_EQ(placed[0].y, 2);
    EXPECT_EQ(placed[2].x, 10);
    EXPECT_NE(placed[0].idLocale, placed[2].idLocale) << "the units lie in the two rooms";

    // The program starts again.
    Windows::ReleaseAll();
    RilasciaGlobali();
    StartServices();
    openLayer([&](frmPianta& p) {
        EXPECT_EQ(units(layer()), placed);
        EXPECT_EQ(rooms(layer()), roomsDrawn);
        ASSERT_EQ(layer().nRetiCB(), 1);
        EXPECT_EQ(layer().reteCB(1).IDGrafico, network);
        EXPECT_EQ(rows(QStringLiteral("UInterne")), 3);
        EXPECT_EQ(rows(QStringLiteral("RetiCB")), 1);
        EXPECT_EQ(rows(QStringLiteral("Locali")), 2) << "no ghost room";
        // The drawing holds the three units' blocks where their records say.
        for (const UnitState& u : placed) {
            double x = u.x, y = u.y;
            EXPECT_TRUE(edificio->CAD->esisteBlocco(x, y)) << u.x << "," << u.y;
        }
        (void)p;
    });

    // An independent reader finds the three "TI" inserts and the C-Bus line, and no grid line:
    // the grid follows the window shown and is no part of the drawing.
    const QString counts =
        ezdxf(QStringLiteral("import sys, ezdxf\n"
                             "d = ezdxf.readfile(sys.argv[1])\n"
                             "m = d.modelspace()\n"
                             "ti = len([e for e in m.query('INSERT') if e.dxf.name == 'TI'])\n"
                             "cb = len([e for e in m.query('LINE') if e.dxf.layer.upper() == 'CAN-BAS'])\n"
                             "ut = len([e for e in m if e.dxf.layer.upper() == 'UT'])\n"
                             "print(ti, cb, ut)\n"),
              dxf);
    EXPECT_EQ(counts, QStringLiteral("3 1 0"));
}

} // namespace
