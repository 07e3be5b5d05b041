// The economic summary window played as a user plays it: reload the summary of the current
// outdoor unit's quotation, edit discounts and net prices, save, load again.
#include "quotation/frmGestOfferta.h"

#include "core/NumeroDigitato.h"

#include "core/clsEdificio.h"
#include "core/clsTraduzioni.h"
#include "core/tests/NoticeLog.h"
#include "drawing/layer/clsLayer.h"
#include "plan/clsIndoorUnit.h"
#include "quotation_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>

#include <functional>
#include <optional>

namespace
{

class GestOffertaTest : public QuotationTest
{
  protected:
    void SetUp() override
    {
        QuotationTest::SetUp();
        posizione(kOfferta, "001", "MOD-A020", "DM01", "SCH01", 0, 1, 1000);
        posizione(kOfferta, "002", "FC-200", "FC200", "", 1, 6, 2940);
        accessorio(kOfferta, "001", "SV01", 1, 120);
        accessorio(kOfferta, "002", "TA01", 6, 540);
        prezzo("NOTA-INTRO", 0);
        prezzo("NOTA-UE", 100);
        prezzo("NOTA-COND", 0);
        prezzo("NOTA-TRASP", 250);
        offerte->Execute("INSERT INTO RiepEconomico (Offerta, CodProdotto, Netto, IDParagrafo) "
                         "VALUES ('ALTRA', 'X', 5, '2.1')");

        layer = std::make_unique<clsLayer>(folder->Path());
        layer->NomeLayer = "L1";
        ue.codUE = "UE1";
        ue.CodProdotto = "MOD-A020";
        layer->curUE = &ue;
        edificio->codProgetto = "P1";
        edificio->curLayer = layer.get();
        window = std::make_unique<frmGestOfferta>();
        window->Show();
    }
    void TearDown() override
    {
        window.reset();
        edificio->curLayer = nullptr;
        layer.reset();
        QuotationTest::TearDown();
    }

    void click(const char* button) { emit (*window)(button).Click(); }
    void clickCell(int r, int c) { emit grid().cellClicked(r, c); }
    void type(const QString& text) { (*window)("txtValore").SetText(text); }
    QTableWidget& grid() { return window->griglia(); }
    QString cell(int r, int c) { return grid().item(r, c) ? grid().item(r, c)->text() : QString(); }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 1; r < grid().rowCount(); ++r)
            out << cell(r, c);
        return out;
    }
    QStringList altra()
    {
        return colonna(*offerte, "SELECT ID || ':' || CodProdotto || ':' || Netto FROM RiepEconomico "
                                 "WHERE Offerta = 'ALTRA'");
    }

    clsIndoorUnit ue;
    std::unique_ptr<clsLayer> layer;
    std::unique_ptr<frmGestOfferta> window;
};

TEST_F(GestOffertaTest, ReloadBuildsTheSummaryOfTheCurrentOutdoorUnit)
{
    EXPECT_EQ(window->Caption(), "P1 - UE1");
    EXPECT_EQ(grid().rowCount(), 2); // nothing to show yet: the layout only
    EXPECT_EQ(cell(0, 0), "Codice Prodotto");
    const QStringList prima = altra();

    click("cmdReloadOfferta");
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(window->Offerta, kOfferta);
    EXPECT_EQ(column(0), QStringList({"NOTA-INTRO", "NOTA-UE", "2.1", "2.2", "NOTA-UI", "3.1", "3.2",
                                      "NOTA-COND", "NOTA-TRASP"}));
    EXPECT_EQ(column(2), QStringList({"0", "0", "1", "1", "0", "6", "6", "0", "0"}));
    // Money and discounts to the cent at least, in the windows' language whatever the system's.
    EXPECT_EQ(column(3), QStringList(9, "0,00"));
    EXPECT_EQ(column(4), QStringList({"0,00", "100,00", "1000,00", "120,00", "-1,00", "2940,00", "540,00",
                                      "0,00", "250,00"}));
    EXPECT_EQ(cell(3, 1), "Refrigeratore aria/acqua serie A");
    // A group starts where the paragraph's first character changes.
    QStringList gruppi;
    for (int r = 1; r < grid().rowCount(); ++r)
        if (grid().item(r, 0)->font().bold())
            gruppi << cell(r, 0);
    EXPECT_EQ(gruppi, QStringList({"NOTA-INTRO", "2.1", "NOTA-UI", "3.1", "NOTA-COND"}));
    EXPECT_EQ(grid().item(3, 4)->background().color(), QColor(192, 255, 255));
    EXPECT_EQ(altra(), prima);
}

TEST_F(GestOffertaTest, DiscountAndNetPriceFollowEachOther)
{
    click("cmdReloadOfferta");
    const QString dp = userDecimalSign();
    clickCell(3, 3); // discount of 2.1, list price 1000
    EXPECT_TRUE((*window)("txtValore").Enabled());
    EXPECT_EQ(window->righe().at(2).Netto, 1000.0f); // a click is not an edit
    // The discount is kept as typed and the net price follows, rounded once to the cent.
    type("12" + dp + "34");
    EXPECT_EQ(cell(3, 3), "12" + dp + "34");
    EXPECT_EQ(cell(3, 4), "876" + dp + "60");
    EXPECT_EQ(window->righe().at(2).Netto, 876.6f);

    clickCell(3, 4);
    type("900");
    EXPECT_EQ(cell(3, 3), "10" + dp + "00");
    EXPECT_EQ(window->righe().at(2).ScontoMak, 10.0f);

    clickCell(5, 4); // NOTA-UI: not in the price list (-1)
    const float netto = window->righe().at(4).Netto;
    type("50");
    EXPECT_EQ(cell(5, 3), "0" + dp + "00");
    type("abc"); // no number: the line goes back to what it held when its cell was clicked
    EXPECT_EQ(window->righe().at(4).Netto, netto);
    EXPECT_EQ((*window)("txtValore").Text(), "abc");

    clickCell(3, 2); // quantity: not editable
    EXPECT_FALSE((*window)("txtValore").Enabled());
    EXPECT_EQ((*window)("txtValore").Text(), "");
}

// A net price or a discount is read in the language of the windows, whatever the system's
// locale; one that also reads as a grouped whole number is no number (as any other text that
// is none: the line keeps its value).
TEST_F(GestOffertaTest, ValuesAreReadInTheWindowsLanguageInEveryLocale)
{
    ASSERT_NE(traduzioni, nullptr);
    click("cmdReloadOfferta");
    const QLocale saved;
    const struct {
        int16_t lingua;
        const char* text;
        std::optional<float> netto; // none: the line keeps the value it had
    } cases[] = {{0, "877,5", 877.5f}, {0, "900", 900},      {0, "1.500", {}}, {0, "1.234,5", 1234.5f},
                 {1, "877.5", 877.5f}, {1, "877,5", 877.5f}, {1, "1,500", {}}, {1, "1,234.5", 1234.5f}};
    for (const char* system : {"C", "en_US", "it_IT", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(system)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(system) + (c.lingua ? " English " : " Italian ") + c.text);
            traduzioni->linguaVideo = c.lingua;
            clickCell(3, 4); // net price, list price 1000
            const float prima = window->righe().at(2).Netto;
            type(QString::fromLatin1(c.text));
            EXPECT_NEAR(window->righe().at(2).Netto, c.netto.value_or(prima), 1e-3);
        }
    }
    traduzioni->linguaVideo = 0;
    QLocale::setDefault(saved);
}

TEST_F(GestOffertaTest, SaveAndLoadAgainGiveTheSameLines)
{
    click("cmdReloadOfferta");
    clickCell(3, 3);
    type("10");
    const QStringList prima = altra();
    const int primoId = conta(*offerte, "SELECT MAX(ID) FROM RiepEconomico");
    click("cmdSalva");
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(colonna(*offerte, "SELECT Netto FROM RiepEconomico WHERE Offerta = ? AND IDParagrafo = '2.1'",
                      {kOfferta}),
              QStringList({"900"}));
    EXPECT_GT(conta(*offerte, "SELECT MIN(ID) FROM RiepEconomico WHERE Offerta = ?", {kOfferta}), primoId);
    EXPECT_EQ(altra(), prima);

    std::vector<frmGestOfferta::Riga> salvate = window->righe();
    window->Unload();
    window->Offerta = kOfferta;
    window->Show();
    ASSERT_EQ(window->righe().size(), salvate.size());
    for (size_t i = 0; i < salvate.size(); ++i) {
        EXPECT_EQ(window->righe()[i].IDParagrafo, salvate[i].IDParagrafo);
        EXPECT_EQ(window->righe()[i].Netto, salvate[i].Netto);
        EXPECT_EQ(window->righe()[i].ScontoMak, salvate[i].ScontoMak);
        EXPECT_EQ(window->righe()[i].Listino, salvate[i].Listino);
    }
    EXPECT_EQ(cell(3, 4), QString("900") + userDecimalSign() + "00");
}

// A cell's value that the window wrote itself may lie outside what its box takes: a price the
// list lacks (-1), a discount below 0 from a net price typed above the list's. Clicked and left
// untouched it is no entry: Save stores the summary as shown, without a word.
TEST_F(GestOffertaTest, ACellClickedAndLeftUntouchedDoesNotStopTheSave)
{
    const struct {
        const char* nome;
        const char* netto; // typed into the net price of 2.1 (list price 1000) first; none: nothing
        int riga, colonna; // the cell clicked before Save
        const char* paragrafo;
        const char* salvato; // its net price as saved
    } cases[] = {
        {"a price the list lacks", nullptr, 5, 4, "NOTA-UI", "-1"},
        {"a discount below 0", "1200", 3, 3, "2.1", "1200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        click("cmdReloadOfferta");
        if (c.netto) {
            clickCell(3, 4);
            type(QString::fromLatin1(c.netto));
        }
        clickCell(c.riga, c.colonna);
        messages.Clear();
        click("cmdSalva");
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(colonna(*offerte, "SELECT Netto FROM RiepEconomico WHERE Offerta = ? AND IDParagrafo = ?",
                          {kOfferta, QString::fromLatin1(c.paragrafo)}),
                  QStringList({QString::fromLatin1(c.salvato)}));
    }
}

TEST_F(GestOffertaTest, EveryLineOfALongSummaryIsShown)
{
    {
        dao::Transaction t(*offerte);
        for (int i = 1; i <= 600; ++i)
            offerte->Execute(
                "INSERT INTO RiepEconomico (Offerta, IDParagrafo, Listino, Netto) VALUES ('MANY', ?, 10, 10)",
                {QString("2.%1").arg(i)});
        t.Commit();
    }
    window->Unload();
    window->Offerta = "MANY";
    window->Show();
    EXPECT_EQ(window->righe().size(), 600u);
    EXPECT_EQ(grid().rowCount(), 601);
    EXPECT_EQ(cell(600, 0), "2.600");
}

TEST_F(GestOffertaTest, ReloadWithoutOutdoorUnitOrQueryIsToldAndChangesNothing)
{
    click("cmdReloadOfferta");
    const int righe = conta(*offerte, "SELECT COUNT(*) FROM RiepEconomico");

    // Each failure is told in the user's words; the database's own words go to the log only.
    struct Case {
        const char* what;
        std::function<void()> guasta;
        const char* codice;
        const char* parolaDelDatabase; // nullptr: none
    };
    const Case cases[] = {
        {"no outdoor unit", [&] { layer->curUE = nullptr; }, "OFF01", nullptr},
        {"summary query missing",
         [&] {
             layer->curUE = &ue;
             offerte->Execute("DROP VIEW QR_riep_UI");
         },
         "Fin04", "QR_riep_UI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.guasta();
        for (const int16_t lingua : {0, 1}) {
            SCOPED_TRACE(lingua);
            traduzioni->linguaVideo = lingua;
            messages.Clear();
            const NoticeLog log;
            click("cmdReloadOfferta");
            ASSERT_EQ(messages.Shown().size(), 1u);
            const auto& shown = messages.Shown()[0];
            EXPECT_EQ(shown.prompt, traduzioni->GetMessage(c.codice));
            EXPECT_TRUE(shown.title.endsWith(c.codice)) << shown.title.toStdString();
            if (c.parolaDelDatabase) {
                EXPECT_FALSE(shown.prompt.contains(c.parolaDelDatabase));
                EXPECT_TRUE(log.Text().contains(c.parolaDelDatabase)) << log.Text().toStdString();
            }
            EXPECT_EQ(conta(*offerte, "SELECT COUNT(*) FROM RiepEconomico"), righe);
            EXPECT_EQ(grid().rowCount(), 10);
        }
    }
}

} // namespace

namespace
{

// Pictures of the window after a reload with one edited line, in each language, for a person
// to look at. Runs only when TESMOCAD_SCREENSHOTS names a folder (under a real display, e.g.
// xvfb-run with QT_QPA_PLATFORM=xcb); skipped otherwise.
using GestOffertaScreenshot = GestOffertaTest;

TEST_F(GestOffertaScreenshot, EditedSummaryInBothLanguages)
{
    const QString target = qEnvironmentVariable("TESMOCAD_SCREENSHOTS");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMOCAD_SCREENSHOTS is not set";
    QDir().mkpath(target);
    for (int16_t lingua : {0, 1}) {
        traduzioni->linguaVideo = lingua;
        window->Unload();
        window->Show();
        click("cmdReloadOfferta");
        clickCell(3, 3);
        type("12.5");
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        window->grab().save(target + QStringLiteral("/gestofferta_%1.png").arg(lingua == 0 ? "it" : "en"));
    }
}

} // namespace
