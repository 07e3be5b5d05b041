// The quotation engine over a fresh copy of the shipped databases: the economic summary
// rows, the sound levels of a position and the print tables of a quotation.
#include "quotation/clsOfferte_Velbo.h"

#include "core/NumeroDigitato.h"
#include "core/clsTraduzioni.h"
#include "quotation/clsReport.h"
#include "quotation_fixture.h"

#include <rapidcheck/gtest.h>

#include <cmath>
#include <iomanip>

namespace
{

// Fixture that gives quotation kOfferta two positions and three accessories, prices four of the
// five summary notes (NOTA-UI stays unpriced), then builds the engine over the test folder.
class OfferteTest : public QuotationTest
{
  protected:
    // The base setup runs first and every row is written before the engine is built and
    // initOfferte runs, so the engine starts on the finished data.
    void SetUp() override
    {
        QuotationTest::SetUp();
        // Position 001 holds one MOD-A020 at 9800 and 002 six FC-200 at 2940; these prices become
        // the Listino of summary rows 2.1 and 3.1.
        posizione(kOfferta, "001", "MOD-A020", "DM01", "SCH01", 0, 1, 9800);
        posizione(kOfferta, "002", "FC-200", "FC200", "", 1, 6, 2940);
        // SV01 is added before SN01, yet the summary lists SN01 first, as 2.2.
        accessorio(kOfferta, "001", "SV01", 1, 120);
        accessorio(kOfferta, "001", "SN01", 2, 80);
        accessorio(kOfferta, "002", "TA01", 6, 540);
        prezzo("NOTA-INTRO", 0);
        prezzo("NOTA-UE", 100);
        prezzo("NOTA-TRASP", 250);
        prezzo("NOTA-COND", 0);
        motore = std::make_unique<clsOfferte_Velbo>(folder->Path());
        motore->initOfferte();
    }
    // The engine is released before the base teardown, while the fixture's databases still exist.
    void TearDown() override
    {
        motore.reset();
        QuotationTest::TearDown();
    }
    // Returns one column of the quotation's summary rows in ID order; campo is spliced into the
    // SQL text, so only column names from the tests go there, while offerta is bound.
    QStringList riepilogo(const QString& campo, const QString& offerta = kOfferta)
    {
        return colonna(*offerte,
                       QString("SELECT %1 FROM RiepEconomico WHERE Offerta = ? ORDER BY ID").arg(campo),
                       {offerta});
    }
    std::unique_ptr<clsOfferte_Velbo> motore;
};

// Traced: fixed notes 1 and 2 give NOTA-INTRO and NOTA-UE, the UE machine and its two accessories
// take 2.1 to 2.3, note 3 gives NOTA-UI, the UI lines restart at 3.1, and note 4 adds two rows,
// NOTA-COND and NOTA-TRASP.
TEST_F(OfferteTest, SummaryRowsAreNumberedInTheWindowsOrder)
{
    motore->InitRiepEconomico(kOfferta, true);
    motore->Insert_Riep_Fisso(kOfferta, 1);
    motore->Insert_Riep_Fisso(kOfferta, 2);
    // The counter is passed by reference and advanced once per numbered row.
    int16_t contatore = 1;
    motore->Insert_Riep_EconomicoUE(kOfferta, "MOD-A020", contatore);
    motore->Insert_Riep_Economico_Accessori(kOfferta, true, contatore);
    // Starting at 1, three numbered rows (2.1, 2.2, 2.3) leave the counter at 4.
    EXPECT_EQ(contatore, 4);
    motore->Insert_Riep_Fisso(kOfferta, 3);
    // Reset so the UI section is numbered from 3.1 instead of continuing at 3.4.
    contatore = 1;
    motore->Insert_Riep_EconomicoUI(kOfferta, "MOD-A020", contatore);
    motore->Insert_Riep_Economico_Accessori(kOfferta, false, contatore);
    motore->Insert_Riep_Fisso(kOfferta, 4);

    EXPECT_EQ(riepilogo("IDParagrafo"), QStringList({"NOTA-INTRO", "NOTA-UE", "2.1", "2.2", "2.3", "NOTA-UI",
                                                     "3.1", "3.2", "NOTA-COND", "NOTA-TRASP"}));
    EXPECT_EQ(riepilogo("CodProdotto"),
              QStringList({"NOTA-INTRO", "NOTA-UE", "MOD-A020", "SN01", "SV01", "NOTA-UI", "FC-200", "TA01",
                           "NOTA-COND", "NOTA-TRASP"}));
    // A product missing from the price list is priced -1.
    EXPECT_EQ(riepilogo("Listino"),
              QStringList({"0", "100", "9800", "80", "120", "-1", "2940", "540", "0", "250"}));
    // No discount is applied, so each net price equals its list price.
    EXPECT_EQ(riepilogo("Netto"), riepilogo("Listino"));
    EXPECT_EQ(riepilogo("Qta"), QStringList({"0", "0", "1", "2", "1", "0", "6", "6", "0", "0"}));
    EXPECT_EQ(riepilogo("Descrizione").mid(2, 2),
              QStringList({"Refrigeratore aria/acqua serie A", "Sonda di temperatura acqua"}));
    // Starting the summary also records exactly one print-index row, naming ReportBase.
    EXPECT_EQ(colonna(*offerte, "SELECT Report FROM IndicestampaEco WHERE Offerta = ?", {kOfferta}),
              QStringList({"ReportBase"}));
}

// Another quotation's summary and index rows are seeded first, so a reset that reached past
// kOfferta would show up in the checks below.
TEST_F(OfferteTest, SummaryOfOneQuotationLeavesTheOthersAlone)
{
    offerte->Execute(
        "INSERT INTO RiepEconomico (Offerta, CodProdotto, IDParagrafo) VALUES ('ALTRA', 'X', '2.1')");
    offerte->Execute(
        "INSERT INTO IndicestampaEco (Offerta, Lingua, Report) VALUES ('ALTRA', 0, 'ReportBase')");
    motore->InitRiepEconomico(kOfferta, false); // no rows yet: starts the summary
    motore->Insert_Riep_Fisso(kOfferta, 1);
    motore->InitRiepEconomico(kOfferta, false); // rows: nothing changes
    EXPECT_EQ(riepilogo("CodProdotto"), QStringList({"NOTA-INTRO"}));
    motore->InitRiepEconomico(kOfferta, true);
    EXPECT_TRUE(riepilogo("CodProdotto").isEmpty());
    EXPECT_EQ(riepilogo("CodProdotto", "ALTRA"), QStringList({"X"}));
    // Two index rows in all: the seeded one plus a single row for kOfferta, even though the
    // summary was started twice.
    EXPECT_EQ(conta(*offerte, "SELECT COUNT(*) FROM IndicestampaEco"), 2);
}

TEST_F(OfferteTest, PricesAndFixedNotes)
{
    // Lookup of a list price by code; the lower-case code finds the same entry.
    EXPECT_EQ(motore->GetPrezzoListino("NOTA-UE"), 100.0f);
    EXPECT_EQ(motore->GetPrezzoListino("nota-ue"), 100.0f);
    // A code containing quotes is matched as written; with no such entry the price is -1.
    EXPECT_EQ(motore->GetPrezzoListino("MISSING' OR '1'='1"), -1.0f);
    // With note table 3 empty, fixed section 3 adds no summary row.
    offerte->Execute("DELETE FROM NoteFisse_3");
    motore->Insert_Riep_Fisso(kOfferta, 3);
    EXPECT_TRUE(riepilogo("ID").isEmpty());
    // Only fixed sections 1 to 4 are used here; section 5 throws.
    EXPECT_THROW(motore->Insert_Riep_Fisso(kOfferta, 5), std::invalid_argument);
    // No position has been picked for printing yet, so the index is -1.
    EXPECT_EQ(motore->getIdxPosizione(), -1);
    // For the shipped quotation DEMO-PT-UE01 the total is the plain sum of four prices, 13400.
    EXPECT_EQ(motore->totaleListino("DEMO-PT-UE01"), 9800 + 2940 + 120 + 540);
}

// The list-price total of any quotation, and the list price of each summary line, is the sum of
// its prices as the price box takes them (cents, kept as singles), to the cent: never the sum of
// their binary values.
TEST_F(OfferteTest, TheListPriceTotalAndTheSummaryAreTheSumOfThePricesToTheCent)
{
    // Quotation TOT starts with no positions; each generated case fills it afresh.
    offerte->Execute("INSERT INTO Offerte (Offerta, Off, Descrizione) VALUES ('TOT', 'T', 'total')");
    // Six prices per draw, 0 to 10000000 cents, since inRange excludes its upper bound.
    const auto prezzi = rc::gen::container<std::vector<int64_t>>(
        6, rc::gen::inRange<int64_t>(0, 10000001)); // cents, 0 to 100000
    // rc::check returns whether the property held in every case; EXPECT_TRUE turns a failure into
    // a test failure.
    const bool held = rc::check("the list-price total is the sum of the prices to the cent", [&] {
        // 1 to 6 machines and 0 to 6 accessories per case.
        const auto sizes = *rc::gen::pair(rc::gen::inRange(1, 7), rc::gen::inRange(0, 7));
        const std::vector<int64_t> macchine = *prezzi, accessori = *prezzi;
        // The database persists between cases, so both row sets of TOT are cleared first.
        offerte->Execute("DELETE FROM Posizioni WHERE Offerta = 'TOT'");
        offerte->Execute("DELETE FROM PosizioniAcc WHERE offerta = 'TOT'");
        int64_t atteso = 0, attesoMacchine = 0;
        for (int i = 0; i < sizes.first; ++i) {
            // Each price is stored as the double of the single nearest to cents/100, as the price
            // box keeps it.
            posizione("TOT", QString::number(i), "M", "M", "", 0, 1,
                      double(float(double(macchine[size_t(i)]) / 100)));
            atteso += macchine[size_t(i)];
            attesoMacchine += macchine[size_t(i)];
        }
        for (int i = 0; i < sizes.second; ++i) {
            // Every accessory goes to position "0", which exists because at least one machine is
            // written.
            accessorio("TOT", "0", "A", 1, double(float(double(accessori[size_t(i)]) / 100)));
            atteso += accessori[size_t(i)];
        }
        const float totale = motore->totaleListino("TOT");
        motore->InitRiepEconomico("TOT", true);
        int16_t contatore = 1;
        motore->Insert_Riep_EconomicoUE("TOT", "M", contatore);
        motore->Insert_Riep_Economico_Accessori("TOT", true, contatore);
        const QStringList righe = riepilogo("Listino", "TOT");
        // All machines share model M and all accessories code A, so they fold into one summary
        // line each.
        RC_ASSERT(righe.size() == (sizes.second > 0 ? 2 : 1));
        // A single names every cent up to 131071.99; past it, the nearest single to the sum.
        const auto tieneCentesimi = [](float listino, int64_t centesimi) {
            // Below 2^17 a single's spacing is at most 2^-7, under a cent; from 131072 on it is
            // 2^-6, so neighbouring cents can share one single.
            return centesimi < 13107200 ? std::llround(decimalOfSingle(listino) * 100) == centesimi
                                        : listino == float(double(centesimi) / 100);
        };
        RC_ASSERT(tieneCentesimi(righe[0].toFloat(), attesoMacchine));
        if (sizes.second > 0)
            RC_ASSERT(tieneCentesimi(righe[1].toFloat(), atteso - attesoMacchine));
        RC_LOG() << "expected " << atteso << " cents, got " << std::setprecision(9) << totale << "\n";
        // Working out the total also stores it in the quotation's TotaleListino, and the stored
        // value must match the returned single exactly.
        const QStringList salvato =
            colonna(*offerte, "SELECT TotaleListino FROM Offerte WHERE Offerta = 'TOT'");
        RC_ASSERT(salvato.size() == 1);
        RC_ASSERT(salvato[0].toFloat() == totale);
        RC_ASSERT(tieneCentesimi(totale, atteso));
    });
    EXPECT_TRUE(held);
}

// Sound rows of section 1 and 2 in the data sheet of position 001 (machine MOD-A020: powers
// 78 and 74 with spectra AB01 and AB02).
class SonoroTest : public OfferteTest
{
  protected:
    // Adds data sheet SON with five rows; the second and the fifth are the first sound rows of
    // sections 1 and 2.
    void SetUp() override
    {
        OfferteTest::SetUp();
        scheda("SON",
               {"#G[Sound][][x]", "#S[Power][1][a]", "#S[Power][1][b]", "#N[x][1][c]", "#S[Reduced][2][d]"});
    }
    // Lays out data sheet SON for the position through clsReport; the sound levels are read only
    // after this has run.
    void layOut(const QString& pos)
    {
        clsReport builder(folder->Path());
        builder.OpenDb();
        QString errore;
        builder.SchedaElabora(kOfferta + ";" + pos, "MOD-A020", "SON", true, pos, false, errore, false,
                              nullptr);
    }
    // Each level row reads as position:row ID:63 Hz,1000 Hz,8000 Hz, in Riga order.
    QStringList livelli()
    {
        return colonna(*report, "SELECT pos || ':' || ID || ':' || Hz63 || ',' || Hz1000 || ',' || Hz8000 "
                                "FROM LivelliSonori ORDER BY Riga");
    }
};

TEST_F(SonoroTest, EachSectionSubtractsItsOwnSpectrumOnItsFirstSoundRow)
{
    layOut("001");
    motore->SaveSpetroSonoro("MOD-A020", "001");
    // Traced: 78 less 62 gives an AB01 attenuation of 16 at 63 Hz, and 74 less 56 gives 18 for
    // AB02; row IDs 2 and 5 are each section's first sound row.
    EXPECT_EQ(livelli(), QStringList({"001:2:62,78,66", "001:5:56,72,60"}));
}

// A band's level is the decimal difference of the power and the attenuation the catalogue
// names (in tenths of a decibel), kept as the single nearest to it, not the difference of
// their binary values.
TEST_F(SonoroTest, EachBandIsThePowerLessTheAttenuationAsTheirDecimalsRead)
{
    layOut("001");
    const bool held = rc::check("a band's level is the difference of the decimals", [&] {
        // Power 0.0 to 200.0 dB and attenuation 0.0 to 100.0 dB, drawn in tenths; a level can be
        // negative, e.g. 0.0 - 100.0 = -10.0.
        const auto potenza = *rc::gen::inRange<int64_t>(0, 2001);
        const auto abbattimento = *rc::gen::inRange<int64_t>(0, 1001);
        catalogo->Execute("UPDATE Modelli SET PotSonora = ? WHERE CodModello = 'MOD-A020'",
                          {double(float(double(potenza) / 10))});
        catalogo->Execute("UPDATE Abbattimenti SET \"63\" = ? WHERE codAbbattimento = 'AB01'",
                          {double(float(double(abbattimento) / 10))});
        // Cleared each case, so LIMIT 1 reads this case's first row.
        report->Execute("DELETE FROM LivelliSonori");
        motore->SaveSpetroSonoro("MOD-A020", "001");
        const QStringList livello = colonna(*report, "SELECT Hz63 FROM LivelliSonori ORDER BY Riga LIMIT 1");
        RC_ASSERT(livello.size() == 1);
        RC_LOG() << potenza << " - " << abbattimento << ": " << livello[0].toStdString() << "\n";
        RC_ASSERT(livello[0].toFloat() == float(double(potenza - abbattimento) / 10));
    });
    EXPECT_TRUE(held);
}

TEST_F(SonoroTest, MissingSoundRowsOrSpectraGiveARowOfZeros)
{
    motore->SaveSpetroSonoro("MOD-A020", "009"); // no data sheet rows at all
    layOut("001");
    catalogo->Execute("DELETE FROM Abbattimenti");
    motore->SaveSpetroSonoro("MOD-A020", "001"); // section 1 without spectrum; section 2 adds nothing
    motore->SaveSpetroSonoro("NONE", "001");     // unknown model: empty codes
    // Each of the three calls adds exactly one row, with ID 0 and zeros in every band.
    EXPECT_EQ(livelli(), QStringList({"009:0:0,0,0", "001:0:0,0,0", "001:0:0,0,0"}));
}

// An extra accessory TA01 on 001 and a client row are added; the engine needs the current
// quotation and the text table set before CreaStampa.
TEST_F(OfferteTest, PrintTablesOfAQuotation)
{
    offerte->Execute("INSERT INTO AccSpeciali (offerta, Posizione, COD) VALUES (?, '001', 'TA01')",
                     {kOfferta});
    offerte->Execute("UPDATE Offerte SET Descrizione = 'kept' WHERE Offerta = 'DEMO-PT-UE01'");
    anagrafe->Execute("INSERT INTO Clienti (Offerta, RagioneSociale) VALUES (?, 'Cliente')", {kOfferta});
    motore->curOfferta = kOfferta;
    motore->gl_Testi = traduzioni.get();
    motore->CreaStampa();

    EXPECT_EQ(motore->posizioniStampa(), QStringList({"001", "002"}));
    // Machine texts (1), data sheet (2) and section 5 are printed; 002 has no machine texts.
    EXPECT_EQ(colonna(*offerte, "SELECT Posizione || ':' || Sezioni FROM indiceStampa ORDER BY ID"),
              QStringList({"001:1100100000000", "002:0100100000000"}));
    EXPECT_EQ(
        colonna(*offerte, "SELECT idx || codParagrafo FROM datiStampa WHERE Posizione = '001' ORDER BY ID"),
        QStringList({"1GF_DESCR_1", "2GF_DESCR_2"}));
    // One row per position: 001 joins its two accessories and the extra TA01 with carriage
    // returns, 002 lists only TA01.
    EXPECT_EQ(
        colonna(*offerte, "SELECT Descrizione FROM DescrizioneAccessoriStampa ORDER BY ID"),
        QStringList({"Scheda comando valvole\rSonda di temperatura acqua\rTerminale ambiente da incasso",
                     "Terminale ambiente da incasso"}));
    // 002 has no data-sheet code: only 001 is laid out; its sound rows give the levels.
    EXPECT_EQ(colonna(*report, "SELECT DISTINCT Posizione FROM DatiReport"), QStringList({"001"}));
    // 001 yields rows 11 and 12 of its layout; 002, never laid out, gets a zero row with ID 0.
    EXPECT_EQ(colonna(*report, "SELECT pos || ':' || ID FROM LivelliSonori ORDER BY Riga"),
              QStringList({"001:11", "001:12", "002:0"}));
    // The quotation's own rows are marked, not emptied.
    EXPECT_EQ(colonna(*offerte, "SELECT Off FROM Offerte WHERE Offerta = ?", {kOfferta}), QStringList({"C"}));
    EXPECT_EQ(colonna(*anagrafe, "SELECT RagioneSociale FROM Clienti WHERE Offerta = ?", {kOfferta}),
              QStringList({"Cliente"}));
    EXPECT_EQ(colonna(*offerte, "SELECT Descrizione FROM Offerte WHERE Offerta = 'DEMO-PT-UE01'"),
              QStringList({"kept"}));

    // Printing again without emptying the list lists every position twice.
    motore->CreaStampa();
    // The two positions appended again give 2 + 2 = 4.
    EXPECT_EQ(motore->posizioniStampa().size(), 4);
    EXPECT_EQ(conta(*offerte, "SELECT COUNT(*) FROM indiceStampa"), 4);
}

// Prints once per language and then reopens the text archive read-only to check its paragraphs.
TEST_F(OfferteTest, APrintLeavesTheShippedParagraphsAsTheyAre)
{
    motore->curOfferta = kOfferta;
    motore->gl_Testi = traduzioni.get();
    for (int16_t lingua : {int16_t(0), int16_t(1)}) {
        motore->Lingua = lingua;
        motore->CreaStampa();
    }
    auto testi = dao::OpenDatabase(folder->File("Archivi/Testi.mdb"), {}, dao::Access::ReadOnly);
    EXPECT_EQ(
        colonna(*testi, "SELECT Descrizione FROM Paragrafi WHERE CodParagrafo = 'GF_ACC_1' ORDER BY lingua"),
        QStringList({"Accessori", "Accessories"}));
    // Two languages times two positions give four accessory rows headed GF_ACC_1.
    EXPECT_EQ(conta(*offerte, "SELECT COUNT(*) FROM DescrizioneAccessoriStampa WHERE Par = 'GF_ACC_1'"), 4);
}

// The seeded index row belongs to another quotation and must survive a print of a quotation that
// has no positions.
TEST_F(OfferteTest, QuotationWithoutPositionsWritesOnlyItsOwnRows)
{
    offerte->Execute("INSERT INTO indiceStampa (Offerta, Posizione) VALUES ('OLD', '1')");
    motore->curOfferta = "EMPTY";
    motore->CreaStampa();
    EXPECT_EQ(colonna(*offerte, "SELECT Offerta FROM indiceStampa"), QStringList({"OLD"}));
    // The empty quotation still ends with one client row and its mark set to C.
    EXPECT_EQ(conta(*anagrafe, "SELECT COUNT(*) FROM Clienti WHERE Offerta = 'EMPTY'"), 1);
    EXPECT_EQ(colonna(*offerte, "SELECT Off FROM Offerte WHERE Offerta = 'EMPTY'"), QStringList({"C"}));
}

// The list is emptied first, then 002 and an unknown 404 are added; only 002 is printed.
TEST_F(OfferteTest, MaskNeverPrintsTheSectionsMarkedN)
{
    motore->curOfferta = kOfferta;
    motore->initPosStampa();
    motore->addPosStampa("002");
    motore->addPosStampa("404"); // not a position of the quotation: skipped
    motore->Stampa("NNNNNNNNNNNNS");
    // Twelve N sections give 0 and the final S gives 1, in one row for 002 alone.
    EXPECT_EQ(colonna(*offerte, "SELECT Sezioni FROM indiceStampa"), QStringList({"0000000000001"}));
}

} // namespace
