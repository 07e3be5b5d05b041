// Pictures of the report window showing a small layer's bill of materials in each language,
// for looking at them. Runs only when TESMOCAD_SCREENSHOTS names a folder (run it on a real
// display, e.g. under xvfb-run with the xcb platform); otherwise skipped.
#include "bom_fixture.h"

#include "output/bom/StampaDistinta.h"
#include "output/bom/frmPrint.h"
#include "report/viewer.h"

#include <QApplication>
#include <QDir>

namespace
{

class ScreenshotTest : public bom_test::BomTest
{
};

TEST_F(ScreenshotTest, ReportWindow)
{
    const QString folder = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS not set";
    QDir().mkpath(folder);

    addLayer(QStringLiteral("P1"), QStringLiteral("L1"), 0);
    for (int i = 0; i < 6; ++i)
        addUnit({.serialCard = 2, .interface = 1 + i % 3, .sv = i % 3, .probes = 1 + i % 2});
    addUnit({.superMaster = 2, .price = 1890.0f, .c1 = "Super master C 18 kW"});
    addNetwork({"RetiCB", "CB2X050", 48250, 6});
    addNetwork({"RetiCB", "CB2X075", 132000, 8});
    addNetwork({"RetiTL", "TL3X050", 9600, 3});

    for (int16_t language : {int16_t(0), int16_t(1)}) {
        traduzioni->linguaVideo = language;
        modals.On(QStringLiteral("frmPrint"), [&](forms::Form& form) {
            auto& window = static_cast<frmPrint&>(form);
            window.showNormal();
            window.resize(1280, 960);
            window.show();
            window.Timer1_Timer();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            window.grab().save(folder + (language == 0 ? "/frmPrint_it.png" : "/frmPrint_en.png"));
            window.QZViewer1().SetZoom(report::Viewer::FitPage);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            window.grab().save(folder + (language == 0 ? "/frmPrint_page_it.png" : "/frmPrint_page_en.png"));
            form.Unload();
        });
        ASSERT_TRUE(StampaDistinta(QStringLiteral("P1"), QStringLiteral("L1")));
    }
}

} // namespace
