// The report engine: a report laid out over its data, written to PDF and read back, printed
// on a PDF printer and painted as page images.
#include "pdf_text.h"
#include "report_fixture.h"

#include "dao/dao.h"
#include "report/document.h"
#include "report/output.h"

#include <QFileInfo>

#include <QPrinter>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

namespace
{

using test_support::pdfPageCount;
using test_support::pdfText;

// Uses the shared fixture as it is.
class ReportTest : public test_support::ReportFixture
{
};

TEST_F(ReportTest, ASmallReportShowsEverySectionOnOnePage)
{
    auto report = makeReport(makeDatabase(3));
    report::Document document(*report);
    // Three rows fit on one page; the assertion stops the test before a multi-page PDF makes the
    // text checks misleading.
    ASSERT_EQ(document.PageCount(), 1);
    const QString pdf = file("small.pdf");
    ASSERT_TRUE(report::WritePdf(document, pdf));

    const QString text = pdfText(pdf);
    // "Total 15.00" is (1 + 2 + 3) × 2.5 and "Page 1 / 1" shows the footer's page count.
    for (const char* expected :
         {"Shop list", "Shop: A", "Code", "Description", "ITEM0001", "ITEM0002", "ITEM0003", "Item number 2",
          "Total 15.00", "Notes", "Delivered in one box", "Prices exclude VAT", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // OTHER01 is shop B's only row, so its absence shows the shop parameter filtered the table.
    EXPECT_FALSE(text.contains(QLatin1String("OTHER01"))) << "a row of another shop";
    // The total and the notes follow the last row.
    EXPECT_LT(text.indexOf("ITEM0003"), text.indexOf("Total 15.00"));
    // pdfText keeps reading order, so index order in the text is the order on the page.
    EXPECT_LT(text.indexOf("Total 15.00"), text.indexOf("Delivered in one box"));
}

// A PDF written over a file replaces it with the file's mode, or leaves it as it was: a
// read-only file or a folder that is not there is a failure with a message, and nothing is cut.
TEST_F(ReportTest, APdfReplacesAFileOrLeavesItAsItWas)
{
    auto report = makeReport(makeDatabase(3));
    report::Document document(*report);
    const std::string target = file("kept.pdf").toStdString();
    const struct {
        const char* what;
        std::filesystem::perms mode;
        std::string path;
        bool written;
    } cases[] = {
        {"a private file", std::filesystem::perms(0600), target, true},
        {"a file its group reads", std::filesystem::perms(0640), target, true},
        {"a read-only file", std::filesystem::perms(0444), target, false},
        {"no such folder", std::filesystem::perms(0644), file("none/kept.pdf").toStdString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left the file read-only, which would stop the stream from
        // opening it; removing it lets every case start from the same content.
        std::filesystem::remove(target);
        std::ofstream(target) << "the user's own";
        // The mode is applied after the content is written, so the read-only case really tests a
        // file the writer may not replace.
        std::filesystem::permissions(target, c.mode);
        QString error;
        EXPECT_EQ(report::WritePdf(document, QString::fromStdString(c.path), &error), c.written);
        // An error message is expected exactly when the write fails and must stay empty on
        // success.
        EXPECT_EQ(error.isEmpty(), c.written) << error.toStdString();
        std::ifstream in(target, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)), {});
        // In the missing-folder case the write goes elsewhere, so the target must keep its old
        // content even though the case's mode is 0644.
        EXPECT_EQ(now.starts_with("%PDF"), c.written && c.path == target);
        if (!c.written)
            EXPECT_EQ(now, "the user's own");
        // The mode must survive in every case: a replaced file keeps 0600 or 0640, not a default
        // mode.
        EXPECT_EQ(std::filesystem::status(target).permissions(), c.mode);
    }
}

TEST_F(ReportTest, ALongReportNumbersItsPagesAndRepeatsTheHeadingOnEach)
{
    auto report = makeReport(makeDatabase(120));
    report::Document document(*report);
    const int pages = document.PageCount();
    // 120 rows of detail must take at least three pages for page breaks and numbering to be
    // tested.
    ASSERT_GE(pages, 3);
    const QString pdf = file("long.pdf");
    ASSERT_TRUE(report::WritePdf(document, pdf));
    // The page count the document reports must match the pages pdfinfo finds in the written file.
    ASSERT_EQ(pdfPageCount(pdf), pages);

    int rowsSeen = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / %2").arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains(QLatin1String("Shop list"))) << "page header on page " << page;
        EXPECT_TRUE(text.contains(QLatin1String("Description"))) << "column heading on page " << page;
        // Counting item codes per page and summing catches rows lost or repeated at page breaks;
        // lowercase "Item number" does not match.
        rowsSeen += int(text.count(QRegularExpression(QStringLiteral("ITEM\\d{4}"))));
    }
    EXPECT_EQ(rowsSeen, 120) << "every row once, none lost at a page break";
    // The notes and the last row both end up on the final page.
    EXPECT_TRUE(pdfText(pdf, pages).contains(QLatin1String("Prices exclude VAT")));
    EXPECT_TRUE(pdfText(pdf, pages).contains(QLatin1String("ITEM0120")));
}

TEST_F(ReportTest, ParametersAreBoundAsValues)
{
    // One database serves all cases, so only the parameter differs between them.
    const QString database = makeDatabase(2);
    struct Case {
        QString shop;
        QStringList listed;
    };
    const Case cases[] = {
        {QStringLiteral("O'Hara"), {QStringLiteral("QUOTE01")}},
        {QStringLiteral("A' OR '1'='1"), {}},
        {QStringLiteral("B"), {QStringLiteral("OTHER01")}},
    };
    for (const Case& c : cases) {
        auto report = makeReport(database);
        report->SetParameter(QStringLiteral("shop"), c.shop);
        report::Document document(*report);
        // The same file is overwritten by each case.
        const QString pdf = file(QStringLiteral("param.pdf"));
        ASSERT_TRUE(report::WritePdf(document, pdf));
        const QString text = pdfText(pdf);
        QStringList listed;
        // The pattern matches the item codes (ITEM0001, OTHER01, QUOTE01) but not words such as
        // "Shop"; the injection-like value must list nothing, since no shop has that name when the
        // value is bound, whereas splicing it into the SQL would make the OR clause list every
        // row.
        for (const auto& match :
             QRegularExpression(QStringLiteral("\\b[A-Z]{4,5}\\d{2,4}\\b")).globalMatch(text))
            listed << match.captured(0);
        EXPECT_EQ(listed, c.listed) << c.shop.toStdString();
    }
}

TEST_F(ReportTest, ATableWhoseDatabaseCannotBeOpenedIsAnErrorNamingIt)
{
    auto report = makeReport(makeDatabase(1));
    // The first table is pointed at a file that does not exist.
    report->GetReportDatabase().DatabaseTables()[0].TableConnectionProperties().SetItem(
        report::ConnectionProperties::DatabaseName, file(QStringLiteral("missing.mdb")));
    try {
        // Constructing the Document reads the data, so the error must surface from the
        // constructor.
        report::Document document(*report);
        FAIL() << "a missing database was read";
    } catch (const dao::Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("missing.mdb"))) << e.what();
    }
}

TEST_F(ReportTest, PageImagesHaveThePaperSizeAtTheResolution)
{
    auto report = makeReport(makeDatabase(3));
    {
        report::Document document(*report);
        // Page 0 is the first page; at 72 dpi an A4 page is 210 / 25.4 × 72 ≈ 595 by 297 / 25.4 ×
        // 72 ≈ 842 pixels.
        const QImage image = report::RenderPage(document, 0, 72);
        EXPECT_NEAR(image.width(), 595, 1);
        EXPECT_NEAR(image.height(), 842, 1);
        // 72 dpi is 72 / 0.0254 ≈ 2835 dots per metre.
        EXPECT_NEAR(image.dotsPerMeterX(), 72 / 0.0254, 1);
        // The logo is painted at the top-left margin (15 mm, 12 mm).
        EXPECT_EQ(image.pixelColor(int(20 / 25.4 * 72), int(15 / 25.4 * 72)), QColor(Qt::darkBlue));
        // The page corner lies outside the margins and must stay white.
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    }
    // The orientation is read when the Document is built, so a new Document is needed to see it.
    report->Orientation = QPageLayout::Landscape;
    report::Document landscape(*report);
    const QImage wide = report::RenderPage(landscape, 0, 72);
    EXPECT_GT(wide.width(), wide.height());
}

TEST_F(ReportTest, PrintingGoesPageByPageToThePrinter)
{
    auto report = makeReport(makeDatabase(120));
    report::Document document(*report);
    const int pages = document.PageCount();
    ASSERT_GE(pages, 3);

    const QString all = file(QStringLiteral("printed.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(all);
        ASSERT_TRUE(report::Print(document, printer));
    }
    EXPECT_EQ(pdfPageCount(all), pages);
    EXPECT_TRUE(pdfText(all, 1).contains(QStringLiteral("Page 1 / %1").arg(pages)));

    const QString second = file(QStringLiteral("second.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(second);
        // Pages are counted from 1 here, so 2 to 2 prints only the second page.
        ASSERT_TRUE(report::Print(document, printer, 2, 2));
    }
    EXPECT_EQ(pdfPageCount(second), 1);
    // The single printed page still shows the full document's page count.
    EXPECT_TRUE(pdfText(second).contains(QStringLiteral("Page 2 / %1").arg(pages)));
}

TEST_F(ReportTest, AnUnwritablePdfFileIsRefusedWithItsReason)
{
    auto report = makeReport(makeDatabase(1));
    report::Document document(*report);
    QString error;
    // Several missing folders in a row must still fail with a reason rather than be created.
    EXPECT_FALSE(report::WritePdf(document, file(QStringLiteral("no/such/folder/x.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
