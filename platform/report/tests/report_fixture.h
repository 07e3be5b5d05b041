// A small database and a report over it for the engine's tests: a page header with a logo
// and title, a parameter block, a detail list of items with a repeated heading, a total, a
// subreport of notes and a page footer with "Page n / m".
#pragma once

#include "report/data.h"
#include "report/report.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace test_support
{

// Each test gets its own fixture and so its own temporary directory in dir_; every database and
// output file a test makes lives there and is removed with the fixture.
class ReportFixture : public ::testing::Test
{
  protected:
    // A database of `items` rows for shop 'A' (codes ITEM0001 ...) and two for shop 'B'.
    QString makeDatabase(int items)
    {
        // The counter names the files shop1.db, shop2.db and so on, so each call in a test makes a
        // fresh database rather than adding rows to an earlier one.
        const QString path = dir_.filePath(QStringLiteral("shop%1.db").arg(++databases_));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The fixed rows are two notes, one item for shop B and one for shop O'Hara, where the
        // doubled quote is SQL's escape for a single one; neither shop's rows may appear in a
        // report for shop A.
        exec(db, "CREATE TABLE Items (ID INTEGER PRIMARY KEY AUTOINCREMENT, Shop TEXT(10), Code TEXT(20), "
                 "Descr TEXT(100), Qty LONG, Price CURRENCY);"
                 "CREATE TABLE Notes (Code TEXT(20), Note TEXT(100));"
                 "INSERT INTO Notes VALUES ('N1', 'Delivered in one box'), ('N2', 'Prices exclude VAT');"
                 "INSERT INTO Items (Shop, Code, Descr, Qty, Price) VALUES "
                 "('B', 'OTHER01', 'Other shop', 1, 1), ('O''Hara', 'QUOTE01', 'Quoted shop', 1, 1);");
        // All item inserts share one transaction, so the 120-row databases are committed once
        // rather than once per statement.
        exec(db, "BEGIN");
        for (int i = 1; i <= items; ++i) {
            // Codes are padded to four digits (i = 7 gives ITEM0007), Qty is i and Price is 2.5;
            // with 3 items the total is (1 + 2 + 3) × 2.5 = 15.00, as the small report test
            // expects.
            const std::string sql = "INSERT INTO Items (Shop, Code, Descr, Qty, Price) VALUES ('A', 'ITEM" +
                                    QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')).toStdString() +
                                    "', 'Item number " + std::to_string(i) + "', " + std::to_string(i) +
                                    ", 2.5)";
            exec(db, sql.c_str());
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
        return path;
    }

    static void exec(sqlite3* db, const char* sql)
    {
        char* message = nullptr;
        // A failing statement is recorded with SQLite's message but does not stop the test;
        // sqlite3_free accepts the null left by a success.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
    }

    static report::ReportObject text(const QRectF& box, const QString& t, bool bold = false)
    {
        report::ReportObject o;
        o.Kind = report::ObjectKind::Text;
        o.box = box;
        o.text = t;
        o.style.bold = bold;
        return o;
    }

    // The formula is kept in the object and evaluated later against a Context, so a field's text
    // depends on the row, page and parameters at the time it is drawn.
    static report::ReportObject field(const QRectF& box, report::Formula f,
                                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        report::ReportObject o;
        o.Kind = report::ObjectKind::Field;
        o.box = box;
        o.value = std::move(f);
        o.style.alignment = align;
        return o;
    }

    // The report of the items of the shop given as parameter "shop", from `database`.
    std::unique_ptr<report::Report> makeReport(const QString& database)
    {
        using namespace report;
        auto r = std::make_unique<Report>();
        r->Title = QStringLiteral("Shop list");
        r->DetailTable = QStringLiteral("Items");
        // The shop is a bound ? taken from the report parameter named "shop", never spliced into
        // the SQL; the parameter test relies on this.
        r->GetReportDatabase().AddTable(QStringLiteral("Items"),
                                        QStringLiteral("SELECT * FROM Items WHERE Shop = ? ORDER BY ID"),
                                        database, {QStringLiteral("shop")});

        // The 40 × 20 dark blue image is drawn into a 30 × 15 box; the page image test samples a
        // pixel inside that box and expects dark blue.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        Section& header = r->AddSection(SectionKind::PageHeader, 20);
        ReportObject picture;
        picture.Kind = ObjectKind::Picture;
        picture.box = QRectF(0, 0, 30, 15);
        picture.picture = logo;
        header.objects.push_back(picture);
        header.objects.push_back(text(QRectF(40, 0, 100, 10), QStringLiteral("Shop list"), true));

        Section& block = r->AddSection(SectionKind::ReportHeader, 10);
        // The parameter block shows the bound value, so the default parameter gives "Shop: A".
        block.objects.push_back(field(QRectF(0, 0, 100, 8), [](const Context& c) {
            return "Shop: " + c.Parameter("shop").toString();
        }));

        Section& heading = r->AddSection(SectionKind::DetailHeader, 8);
        heading.objects.push_back(text(QRectF(0, 0, 30, 8), QStringLiteral("Code"), true));
        heading.objects.push_back(text(QRectF(30, 0, 80, 8), QStringLiteral("Description"), true));

        // Detail rows are the ones repeated per row of DetailTable; alternateFill shades alternate
        // rows.
        Section& detail = r->AddSection(SectionKind::Detail, 6);
        detail.alternateFill = QColor(240, 240, 240);
        detail.objects.push_back(
            field(QRectF(0, 0, 30, 6), [](const Context& c) { return c.Field("Code").toString(); }));
        detail.objects.push_back(
            field(QRectF(30, 0, 80, 6), [](const Context& c) { return c.Field("descr").toString(); }));
        detail.objects.push_back(field(
            QRectF(110, 0, 20, 6), [](const Context& c) { return c.Field("Qty").toString(); },
            Qt::AlignRight | Qt::AlignVCenter));

        Section& totals = r->AddSection(SectionKind::ReportFooter, 10);
        totals.objects.push_back(field(QRectF(0, 0, 130, 8), [](const Context& c) {
            // The total reads every row of the already filtered Items table from the context, not
            // just the current row, and sums Qty × Price.
            const TableRows& rows = c.data.Table(QStringLiteral("Items"));
            double sum = 0;
            for (int i = 0; i < rows.RowCount(); ++i)
                sum += rows.Value(i, "Qty").toDouble() * rows.Value(i, "Price").toDouble();
            // QLocale::c() keeps '.' as the decimal point whatever the system locale is, so the
            // text is exactly "Total 15.00".
            return QStringLiteral("Total %1").arg(QLocale::c().toString(sum, 'f', 2));
        }));

        // The notes are a separate report with their own table over the same database and no
        // parameter, so every note is listed whatever shop is chosen.
        auto notes = std::make_shared<Report>();
        notes->DetailTable = QStringLiteral("Notes");
        notes->GetReportDatabase().AddTable(QStringLiteral("Notes"),
                                            QStringLiteral("SELECT * FROM Notes ORDER BY Code"), database);
        notes->AddSection(SectionKind::ReportHeader, 8)
            .objects.push_back(text(QRectF(0, 0, 60, 8), QStringLiteral("Notes"), true));
        notes->AddSection(SectionKind::Detail, 6)
            .objects.push_back(
                field(QRectF(0, 0, 150, 6), [](const Context& c) { return c.Field("Note").toString(); }));
        ReportObject sub;
        sub.Kind = ObjectKind::Subreport;
        sub.embedded = notes;
        // Being in the report footer, the subreport follows the total, which in turn follows the
        // last detail row.
        totals.objects.push_back(sub);

        // The footer needs the page count while each page is drawn, so the document must know all
        // its pages before any page is output.
        r->AddSection(SectionKind::PageFooter, 8)
            .objects.push_back(field(
                QRectF(0, 0, 180, 8),
                [](const Context& c) { return QStringLiteral("Page %1 / %2").arg(c.page).arg(c.pageCount); },
                Qt::AlignRight | Qt::AlignVCenter));
        // Tests that want another shop call SetParameter again after makeReport.
        r->SetParameter(QStringLiteral("shop"), QStringLiteral("A"));
        return r;
    }

    // Only builds a path inside the temporary directory; the file need not exist.
    QString file(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    int databases_ = 0;
};

} // namespace test_support
