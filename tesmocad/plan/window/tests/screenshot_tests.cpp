// Pictures of the plan window with a small plant, in each language, for a person to look at.
// Runs only when TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g. xvfb-run with
// QT_QPA_PLATFORM=xcb); skipped otherwise.
#include "plan/window/tests/plan_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace
{

using PlanScreenshot = PlanWindowTest;

TEST_F(PlanScreenshot, SmallPlantInBothLanguages)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    for (int16_t lingua : {0, 1}) {
        traduzioni->linguaVideo = lingua;
        openLayer([&](frmPianta& p) {
            if (layer().nUI() == 0) {
                confirmUnitDialog(2);
                press(p, QStringLiteral("cmdIcon"), 2);
                for (double x : {2.0, 6.0, 10.0, 14.0})
                    p.MouseClick(1, x, 2);
                press(p, QStringLiteral("cmdIcon"), 5);
                for (double x : {6.0, 10.0, 14.0})
                    points.point(x, 2);
                points.cancel();
                p.MouseClick(1, 2, 2);
                p(QStringLiteral("mnLocali"), 1).action()->trigger();
                for (auto [x, y] : {std::pair{16.0, 0.0}, {16.0, 5.0}, {0.0, 5.0}})
                    points.point(x, y);
                points.cancel();
                p.MouseClick(1, 0, 0);
                p.dbGraf().ZoomWindow(-2, -3, 18, 8);
            }
            p.MouseMove(7.25, 3.5);
            press(p, QStringLiteral("cmdIcon"), 5);
            p.ViewChanged();
            for (int i = 0; i < 20; ++i)
                QApplication::processEvents();
            p.grab().save(target + QStringLiteral("/plan_%1.png").arg(lingua == 0 ? "it" : "en"));
        });
    }
}

} // namespace
