// A picture of the open-report dialog with its preview pane, for a person to look at. Runs
// only when TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g. xvfb-run with
// QT_QPA_PLATFORM=xcb); skipped otherwise.
#include "openreport/report_dialog.h"

#include "docsummary/testing/fixture_writer.h"
#include "docsummary/wmf.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace openreport;
using namespace docsummary::testing;

namespace
{

// A floor plan drawn as a metafile: outer walls, two rooms and a unit.
Bytes FloorPlan()
{
    return MetafileWriter()
        .objects(3)
        .record(0x02FA, {0, 30, 0, 0x3030, 0x30})                   // dark pen
        .record(0x02FC, {0, static_cast<int16_t>(0xF0E6), 0xD2, 0}) // light brush
        .record(0x02FC, {0, static_cast<int16_t>(0x8CF0), 0x28, 0}) // orange brush
        .record(0x012D, {0})
        .record(0x012D, {1})
        .record(0x041B, {1800, 3800, 200, 200})
        .record(0x0214, {200, 2000})
        .record(0x0213, {1000, 2000})
        .record(0x012D, {2})
        .record(0x0418, {1100, 1200, 700, 800})
        .record(0x0418, {1100, 3000, 700, 2600})
        .bytes();
}

TEST(OpenReportScreenshot, PreviewPane)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    QTemporaryDir folder;
    const QString plan = folder.filePath("Piano terra.rpt");
    ASSERT_TRUE(WriteCompoundDocument(
        plan, {{kSummaryStream,
                PropertySetWriter()
                    .text(2, "Piano terra")
                    .text(4, "Studio Bianchi")
                    .thumbnail(3, MetafilePicture(docsummary::MM_ANISOTROPIC, 4000, 2000, FloorPlan()))
                    .bytes()}}));
    ASSERT_TRUE(WriteCompoundDocument(folder.filePath("Primo piano.rpt"), {{"Contents", {1}}}));

    for (int paneCommand : {kPreviewCommand, kSummaryCommand}) {
        CRptDlg report(nullptr, 0x1003, plan, "Report\n*.rpt\nTutti i file\n*\n", "Apri report");
        QFileDialog* dialog = report.dialog();
        dialog->resize(900, 520);
        dialog->show();
        for (int i = 0; i < 50; ++i)
            QApplication::processEvents();
        report.command(paneCommand);
        report.selectionChanged(plan);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        dialog->grab().save(target + (paneCommand == kPreviewCommand ? "/open_report_preview.png"
                                                                     : "/open_report_summary.png"));
    }
}

} // namespace
