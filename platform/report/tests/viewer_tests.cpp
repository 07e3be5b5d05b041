// The viewer scripted as a user drives it: pages, zoom, save as PDF, print, and a report
// whose data cannot be read.
#include "pdf_text.h"
#include "report_fixture.h"
#include "scripted_viewer_dialogs.h"

#include "report/document.h"
#include "report/viewer.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QToolButton>

namespace
{

class ViewerTest : public test_support::ReportFixture
{
  protected:
    // A shown window with a fixed size gives FitWidth and FitPage a known area to fit into.
    void SetUp() override
    {
        viewer.resize(900, 700);
        viewer.show();
    }

    // Buttons and the page label are found by object name; a renamed one returns null and crashes
    // the test.
    QToolButton* button(const char* name) { return viewer.findChild<QToolButton*>(QLatin1String(name)); }
    QString pageNumber() { return viewer.findChild<QLabel*>(QStringLiteral("pageNumber"))->text(); }

    // dialogs is declared before viewer, so it is registered before the viewer is built and
    // unregistered only after the viewer is destroyed.
    test_support::ScriptedViewerDialogs dialogs;
    report::Viewer viewer;
};

TEST_F(ViewerTest, TheUserPagesThroughTheReport)
{
    auto report = makeReport(makeDatabase(120));
    viewer.SetViewerReport(report.get());
    ASSERT_TRUE(viewer.ShowReport());
    const int pages = viewer.PageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(viewer.CurrentPage(), 1);
    EXPECT_EQ(pageNumber(), QStringLiteral("1 / %1").arg(pages));
    // On the first page only moving forward is possible.
    EXPECT_FALSE(button("previous")->isEnabled());
    EXPECT_TRUE(button("next")->isEnabled());

    button("next")->click();
    EXPECT_EQ(viewer.CurrentPage(), 2);
    button("last")->click();
    EXPECT_EQ(viewer.CurrentPage(), pages);
    EXPECT_FALSE(button("next")->isEnabled());
    // NextPage on the last page keeps the current page rather than running past it.
    viewer.NextPage();
    EXPECT_EQ(viewer.CurrentPage(), pages) << "no page after the last";
    button("previous")->click();
    EXPECT_EQ(viewer.CurrentPage(), pages - 1);
    button("first")->click();
    EXPECT_EQ(viewer.CurrentPage(), 1);
    EXPECT_EQ(pageNumber(), QStringLiteral("1 / %1").arg(pages));
}

TEST_F(ViewerTest, ZoomScalesThePageAndFitsItToTheWindow)
{
    auto report = makeReport(makeDatabase(3));
    viewer.SetViewerReport(report.get());
    ASSERT_TRUE(viewer.ShowReport());

    viewer.SetZoom(100);
    const QSize real = viewer.ShownPageSize();
    // At 100 % the width is the A4 width in inches times the screen's dpi, for example 210 / 25.4
    // × 96 ≈ 794 pixels.
    EXPECT_NEAR(real.width(), 210 / 25.4 * viewer.logicalDpiX(), 2);
    viewer.SetZoom(200);
    EXPECT_NEAR(viewer.ShownPageSize().width(), 2 * real.width(), 2);
    // A zoom above the top limit is clamped to 400.
    viewer.SetZoom(1000);
    EXPECT_EQ(viewer.Zoom(), 400);

    viewer.SetZoom(report::Viewer::FitWidth);
    // FitWidth must fill most of the 900-pixel window without overflowing it.
    EXPECT_LE(viewer.ShownPageSize().width(), 900);
    EXPECT_GT(viewer.ShownPageSize().width(), 800);
    viewer.SetZoom(report::Viewer::FitPage);
    EXPECT_LE(viewer.ShownPageSize().height(), 700);
    // FitPage keeps the A4 proportion, 210 / 297 ≈ 0.707.
    EXPECT_NEAR(double(viewer.ShownPageSize().width()) / viewer.ShownPageSize().height(), 210.0 / 297, 0.01);
}

TEST_F(ViewerTest, SaveAsPdfWritesTheFileTheUserNames)
{
    auto report = makeReport(makeDatabase(120));
    viewer.SetViewerReport(report.get());
    ASSERT_TRUE(viewer.ShowReport());

    // An empty answer from the file dialog counts as cancelling.
    dialogs.pdfAnswer.clear();
    EXPECT_FALSE(viewer.SaveAsPdf()) << "cancelled";

    dialogs.pdfAnswer = file(QStringLiteral("saved.pdf"));
    button("pdf")->click();
    ASSERT_TRUE(QFile::exists(dialogs.pdfAnswer));
    EXPECT_EQ(test_support::pdfPageCount(dialogs.pdfAnswer), viewer.PageCount());
    // The suggested name comes from the report title "Shop list" with the space replaced by an
    // underscore.
    EXPECT_TRUE(dialogs.suggestions.last().endsWith(QLatin1String("Shop_list.pdf")));

    dialogs.pdfAnswer = file(QStringLiteral("no/folder/saved.pdf"));
    EXPECT_FALSE(viewer.SaveAsPdf());
    // A failed save tells the user exactly once, naming the file.
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_TRUE(dialogs.told[0].contains(QLatin1String("saved.pdf")));
}

TEST_F(ViewerTest, PrintSendsTheChosenPagesToThePrinter)
{
    auto report = makeReport(makeDatabase(120));
    viewer.SetViewerReport(report.get());
    ASSERT_TRUE(viewer.ShowReport());
    // With no print answer the printer dialog returns false, as if cancelled.
    EXPECT_FALSE(viewer.PrintReport()) << "cancelled";

    dialogs.printAnswer = file(QStringLiteral("printed.pdf"));
    // The scripted dialog sets the range from 2 to 2, so one page comes out.
    dialogs.printPage = 2;
    button("print")->click();
    EXPECT_EQ(test_support::pdfPageCount(dialogs.printAnswer), 1);
    EXPECT_TRUE(test_support::pdfText(dialogs.printAnswer)
                    .contains(QStringLiteral("Page 2 / %1").arg(viewer.PageCount())));
}

TEST_F(ViewerTest, AReportWhoseDataCannotBeReadLeavesTheViewerEmptyAndSaysWhy)
{
    auto report = makeReport(makeDatabase(3));
    // Pointing the table at a missing file makes reading the data fail inside ShowReport.
    report->GetReportDatabase().DatabaseTables()[0].TableConnectionProperties().SetItem(
        report::ConnectionProperties::DatabaseName, file(QStringLiteral("gone.mdb")));
    viewer.SetViewerReport(report.get());
    EXPECT_FALSE(viewer.ShowReport());
    EXPECT_EQ(viewer.PageCount(), 0);
    EXPECT_EQ(viewer.CurrentPage(), 0);
    // With no pages the print and PDF buttons stay disabled.
    EXPECT_FALSE(button("print")->isEnabled());
    EXPECT_FALSE(button("pdf")->isEnabled());
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_TRUE(dialogs.told[0].contains(QLatin1String("gone.mdb")));
    // The busy cursor set while loading must be restored even when loading fails.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer is gone";
}

} // namespace
