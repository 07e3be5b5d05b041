// Pictures of the plan window with a small plant, in each language, for a person to look at.
// Runs only when TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g. xvfb-run with
// QT_QPA_PLATFORM=xcb); skipped otherwise.
#include "plan/window/tests/plan_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{

using PlanScreenshot = PlanWindowTest;

// Runs twice, once per display language, and saves one picture per pass, named plan_it.png for
// language 0 and plan_en.png for language 1.
TEST_F(PlanScreenshot, SmallPlantInBothLanguages)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    for (int16_t lingua : {0, 1}) {
        traduzioni->linguaVideo = lingua;
        openLayer([&](frmPianta& p) {
            // The plant is built only on a layer with no units; a layer that already holds units
            // is pictured as it stands.
            if (layer().nUI() == 0) {
                confirmUnitDialog(2);
                press(p, QStringLiteral("cmdIcon"), 2);
                for (double x : {2.0, 6.0, 10.0, 14.0})
                    p.MouseClick(1, x, 2);
                // The network's later points are queued and closed with a cancel before the click
                // on the unit at x 2 starts the tool, which then takes them in order.
                press(p, QStringLiteral("cmdIcon"), 5);
                for (double x : {6.0, 10.0, 14.0})
                    points.point(x, 2);
                points.cancel();
                p.MouseClick(1, 2, 2);
                // The room's remaining corners are queued the same way; the click at the origin
                // gives its first corner.
                p(QStringLiteral("mnLocali"), 1).action()->trigger();
                for (auto [x, y] : {std::pair{16.0, 0.0}, {16.0, 5.0}, {0.0, 5.0}})
                    points.point(x, y);
                points.cancel();
                p.MouseClick(1, 0, 0);
                // Frames the units at x 2 to 14 and the room up to (16, 5) with a margin on every
                // side.
                p.dbGraf().ZoomWindow(-2, -3, 18, 8);
            }
            // The pointer placed and the network tool left active, so the picture shows the window
            // in the middle of a command.
            p.MouseMove(7.25, 3.5);
            press(p, QStringLiteral("cmdIcon"), 5);
            p.ViewChanged();
            // Lets pending repaints run before the grab, or the picture may miss the last changes.
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            p.grab().save(target + QStringLiteral("/plan_%1.png").arg(lingua == 0 ? "it" : "en"));
        });
    }
}

// The display after the commands that used to leave it stale: a background imported, a unit
// deleted, the network check, a network being drawn (its prompt), and the layers dialog.
TEST_F(PlanScreenshot, DisplayAfterImportDeleteAndCheck)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    const QString dxf = folder->File(QStringLiteral("walls.dxf"));
    {
        QFile file(dxf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A rectangle of four lines on layer 0, corners (-1,-2) and (17,7), around the units
        // placed below.
        file.write("0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\n0\n10\n-1\n20\n-2\n11\n17\n21\n-2\n"
                   "0\nLINE\n8\n0\n10\n17\n20\n-2\n11\n17\n21\n7\n"
                   "0\nLINE\n8\n0\n10\n17\n20\n7\n11\n-1\n21\n7\n"
                   "0\nLINE\n8\n0\n10\n-1\n20\n7\n11\n-1\n21\n-2\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    for (int16_t lingua : {0, 1}) {
        traduzioni->linguaVideo = lingua;
        const QString suffix = lingua == 0 ? QStringLiteral("it") : QStringLiteral("en");
        openLayer([&](frmPianta& p) {
            auto settle = [] {
                for (int i = 0; i < 20; ++i)
                    QApplication::processEvents();
            };
            if (layer().nUI() == 0) {
                files.answer(dxf);
                p(QStringLiteral("mnFiles"), 4).action()->trigger();
                confirmUnitDialog(2);
                press(p, QStringLiteral("cmdIcon"), 2);
                for (double x : {2.0, 6.0, 10.0, 14.0})
                    p.MouseClick(1, x, 2);
                // Delete tool: the unit at x 14 goes, leaving three.
                press(p, QStringLiteral("cmdIcon"), 1);
                p.MouseClick(1, 14, 2); // deleted
            }
            p.dbGraf().ZoomWindow(-2, -3, 18, 8);
            p.ViewChanged();
            // Runs the master-and-slave command and the network check on the plant as it stands.
            p(QStringLiteral("mnCalcolo"), 0).action()->trigger();
            p(QStringLiteral("mnCalcolo"), 2).action()->trigger();
            press(p, QStringLiteral("cmdIcon"), 5);
            p.MouseClick(1, 30, 30); // the starting unit is asked for
            settle();
            p.grab().save(target + QStringLiteral("/plan_display_%1.png").arg(suffix));
            // Registered before the trigger, so the handler grabs the layers dialog while it is
            // open as a modal.
            modals.On(QStringLiteral("frmShowLayer"), [&](forms::Form& w) {
                settle();
                w.grab().save(target + QStringLiteral("/layers_%1.png").arg(suffix));
            });
            p(QStringLiteral("parFiles"), 8).action()->trigger();
        });
    }
}

} // namespace
