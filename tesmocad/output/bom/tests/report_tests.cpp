// The printed bill of materials of a small layer, written to PDF and read back.
#include "bom_fixture.h"

#include "output/bom/PuntaDatabase.h"
#include "output/bom/ReportDistinta.h"
#include "report/document.h"
#include "report/output.h"
#include "report/report.h"
#include "report/tests/pdf_text.h"

#include "core/AppSettings.h"

#include <QRegularExpression>

namespace
{

using test_support::pdfPageCount;
using test_support::pdfText;

class ReportDistintaTest : public bom_test::BomTest
{
  protected:
    // A layer of three ordinary units (two with a C-Bus card, probes) and a super master
    // with its own price, one C-Bus and one t-LAN network, drawn in millimetres.
    void smallLayer()
    {
        addLayer(QStringLiteral("P1"), QStringLiteral("L1"), 0);
        addUnit({.serialCard = 2, .interface = 1, .probes = 1});
        addUnit({.serialCard = 2, .probes = 1});
        addUnit({.sv = 1});
        addUnit({.superMaster = 1, .price = 1399.0f, .c1 = "Super master B 12 kW"});
        addNetwork({"RetiCB", "CB2X050", 23.5f, 3}); // lengths in metres
        addNetwork({"RetiTL", "TL3X050", 4.2f, 2});
    }

    // The report as the report window runs it, written to a PDF file; its text.
    QString reportPdf(const QString& name, int* pages = nullptr)
    {
        auto report = CreaReportDistinta();
        PuntaDatabase(*report, percorsoApp, AppSettings::ProjectsPassword());
        report->SetParameter(QStringLiteral("codProgetto"), QStringLiteral("P1"));
        report->SetParameter(QStringLiteral("codLayer"), QStringLiteral("L1"));
        report::Document document(*report);
        const QString file = folder->File(name);
        EXPECT_TRUE(report::WritePdf(document, file));
        if (pages)
            *pages = pdfPageCount(file);
        return pdfText(file);
    }

    static void expectAll(const QString& text, const QStringList& expected)
    {
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    }

    // The line of the PDF text that holds `code`.
    static QString lineOf(const QString& text, const QString& code)
    {
        for (const QString& line : text.split('\n'))
            if (line.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(code))))
                return line.simplified();
        return {};
    }
};

TEST_F(ReportDistintaTest, TheItalianReportShowsProjectLayerEveryCodeAndTheCables)
{
    smallLayer();
    runBom();
    const QString text = reportPdf(QStringLiteral("it.pdf"));
    expectAll(text, {"Distinta materiali dei controlli", "Progetto", "P1", "Uffici Via Roma",
                     "Cliente Esempio Srl", "Ing. Bianchi", "Layer", "L1", "Piano terra", "Codice",
                     "Descrizione", "Q.tà", "Prezzo", "Importo", "Totale", "Cavi", "Lunghezza (m)",
                     "Pagina 1 / 1", "Dati di esempio: prezzi e codici sono segnaposto"});
    // Code, description, quantity, price and amount on each line.
    EXPECT_EQ(lineOf(text, "CTRFC01"), "CTRFC01 Controllore elettronico per ventilconvettore 3 86,00 258,00");
    EXPECT_EQ(lineOf(text, "SMB0001"), "SMB0001 Super master B 12 kW 1 1.399,00 1.399,00");
    EXPECT_EQ(lineOf(text, "SCCB01"), "SCCB01 Scheda seriale C-Bus per unità interna 2 38,50 77,00");
    EXPECT_EQ(lineOf(text, "TA01"), "TA01 Terminale ambiente da incasso 1 64,00 64,00");
    EXPECT_EQ(lineOf(text, "SV01"), "SV01 Scheda comando valvole 1 27,50 27,50");
    EXPECT_EQ(lineOf(text, "SN01"), "SN01 Sonda di temperatura acqua 2 12,40 24,80");
    EXPECT_EQ(lineOf(text, "Totale"), "Totale 1.850,30");
    // Cables in metres: 23.5 m plus one metre for each of 3 terminals; 4.2 m plus 2.
    EXPECT_EQ(lineOf(text, "CB2X050"), "CB2X050 Cavo bus schermato 2x0,50 mm² 26,5");
    EXPECT_EQ(lineOf(text, "TL3X050"), "TL3X050 Cavo t-LAN 3x0,50 mm² 6,2");
}

// A super master's price is kept in single precision; the bill prices it as the decimal typed,
// so that three units at 99.999,99 cost 299.999,97 and the total is the sum of the typed prices.
TEST_F(ReportDistintaTest, SuperMasterPricesAreBilledAsTyped)
{
    addLayer(QStringLiteral("P1"), QStringLiteral("L1"), 0);
    for (int i = 0; i < 3; ++i)
        addUnit({.superMaster = 1, .price = 99999.99f, .c1 = "Super master B 12 kW"});
    addUnit({.superMaster = 1, .price = 12345.67f, .c1 = "Super master B 12 kW"});
    runBom();
    const QString text = reportPdf(QStringLiteral("prezzi.pdf"));
    const QString lines = text.simplified();
    EXPECT_TRUE(lines.contains(QLatin1String("SMB0001 Super master B 12 kW 3 99.999,99 299.999,97")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QLatin1String("SMB0001 Super master B 12 kW 1 12.345,67 12.345,67")))
        << lines.toStdString();
    EXPECT_EQ(lineOf(text, "Totale"), "Totale 312.345,64");
}

// The super master's box takes a price to four decimal places; the bill shows cents. Each
// price and amount is the typed decimal rounded to the cent, halves up (never the binary
// neighbour of the decimal, which rounds 1,005 down and 0,125 up), and the total is the sum of
// the amounts shown.
TEST_F(ReportDistintaTest, PricesOfFourDecimalsAreRoundedToTheCentAsDecimals)
{
    const struct {
        float price;
        int units;
        const char* line; // quantity, price and amount
    } cases[] = {
        {1.005f, 3, "3 1,01 3,02"},   // 3,015
        {2.675f, 1, "1 2,68 2,68"},   // 2,675
        {0.005f, 3, "3 0,01 0,02"},   // 0,015
        {0.125f, 1, "1 0,13 0,13"},   // a half in binary too
        {4.0125f, 4, "4 4,01 16,05"}, // 16,05 exactly
        {99999.99f, 1, "1 99.999,99 99.999,99"},
    };
    addLayer(QStringLiteral("P1"), QStringLiteral("L1"), 0);
    for (const auto& c : cases)
        for (int i = 0; i < c.units; ++i)
            addUnit({.superMaster = 1, .price = c.price, .c1 = "Super master B 12 kW"});
    runBom();
    const QString lines = reportPdf(QStringLiteral("decimali.pdf")).simplified();
    for (const auto& c : cases)
        EXPECT_TRUE(
            lines.contains(QStringLiteral("SMB0001 Super master B 12 kW %1").arg(QLatin1String(c.line))))
            << c.line << "\n"
            << lines.toStdString();
    // 3,02 + 2,68 + 0,02 + 0,13 + 16,05 + 99.999,99
    EXPECT_TRUE(lines.contains(QLatin1String("Totale 100.021,89"))) << lines.toStdString();
}

TEST_F(ReportDistintaTest, TheEnglishReportSpeaksEnglishThroughout)
{
    smallLayer();
    traduzioni->linguaVideo = 1;
    runBom();
    // The report window records the print language for the cable subreport.
    database("Archivi/Offerte.mdb")->Execute(QStringLiteral("UPDATE LinguaDiStampa SET LinguaDiStampa = 1"));
    const QString text = reportPdf(QStringLiteral("en.pdf"));
    expectAll(text,
              {"Controls bill of materials", "Project", "Customer", "Operator", "Code", "Description", "Qty",
               "Price", "Amount", "Cables", "Length (m)", "Page 1 / 1", "Sample data: prices and codes"});
    EXPECT_EQ(lineOf(text, "CTRFC01"), "CTRFC01 Electronic fan-coil controller 3 86.00 258.00");
    EXPECT_EQ(lineOf(text, "SMB0001"), "SMB0001 Super master B 12 kW 1 1,399.00 1,399.00");
    EXPECT_EQ(lineOf(text, "Total"), "Total 1,850.30");
    EXPECT_EQ(lineOf(text, "CB2X050"), "CB2X050 Shielded bus cable 2x0.50 mm² 26.5");
    EXPECT_FALSE(text.contains(QLatin1String("Pagina")));
}

TEST_F(ReportDistintaTest, AListLongerThanAPageNumbersItsPages)
{
    smallLayer();
    runBom();
    // A price list with many products: ninety more rows than the sample layer gives.
    auto offerte = database("Archivi/Offerte.mdb");
    for (int i = 1; i <= 90; ++i)
        offerte->Execute(
            QStringLiteral("INSERT INTO List (CodProdotto, Prezzo, Descr, Qta) VALUES (?, 1, ?, 1)"),
            {QStringLiteral("EXTRA%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Extra %1").arg(i)});
    int pages = 0;
    reportPdf(QStringLiteral("long.pdf"), &pages);
    ASSERT_GE(pages, 3);
    const QString file = folder->File(QStringLiteral("long.pdf"));
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(file, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1 / %2").arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains(QLatin1String("Importo"))) << "the column headings again on page " << page;
    }
    EXPECT_TRUE(pdfText(file, pages).contains(QLatin1String("Totale")));
    EXPECT_TRUE(pdfText(file, pages).contains(QLatin1String("EXTRA090")));
}

} // namespace
