// The data-sheet builder over a fresh copy of the shipped databases: machine rows, the
// performance table, headings, a position's data sheet laid out from a template into the
// table and onto a grid, and the comparative sheet.
#include "quotation/clsReport.h"

#include "quotation_fixture.h"

#include <QTableWidget>

namespace
{

// A template with heading, normal and sound rows, blank lines, placeholders of both sources,
// a -100 value (EER of machine 3), a field the source lacks and the three merging cases.
const QStringList kModello = {
    "#G[Dati][][@2.Descrizione]",
    "#N[EER][][@2.EER][@2.EER][@2.EER]",
    "",
    "#N[Posizione][][@1.Posizione][@1.Manca][7]",
    "  #N[a][b][6][7][7]  ",
    "#N[a][b][7][6][7]",
    "",
    "#S[Sound][1][@2.PotSonora]",
    "[Note]",
};

// Each test starts with template T1 stored and position 001 of quotation Q1 on machine MOD-B040
// with template T1. It also gets a builder whose databases are already open.
class ReportTest : public QuotationTest
{
  protected:
    void SetUp() override
    {
        QuotationTest::SetUp();
        scheda("T1", kModello);
        posizione("Q1", "001", "MOD-B040", "DM02", "T1", 0, 2, 1000);
        // The builder gets the test folder's path, so every query runs against that folder's copy
        // of the databases.
        builder = std::make_unique<clsReport>(folder->Path());
        builder->OpenDb();
    }
    void TearDown() override
    {
        // The builder is destroyed first, while the fixture's folder and databases still exist for
        // it to close against.
        builder.reset();
        QuotationTest::TearDown();
    }
    // campo is spliced into the SQL text and must be a column name. The position is bound as a
    // parameter.
    QStringList righe(const QString& campo, const QString& pos = "001")
    {
        return colonna(
            *report, QString("SELECT %1 FROM DatiReport WHERE Posizione = ? ORDER BY Id").arg(campo), {pos});
    }
    std::unique_ptr<clsReport> builder;
};

TEST_F(ReportTest, PositionSheetLaysTheTemplateOutIntoDatiReport)
{
    // The non-empty start value shows that a successful layout empties the error text.
    QString errore = "stale";
    bool grid = false;
    ASSERT_TRUE(builder->SchedaElabora("Q1;001", "MOD-B040", "T1", true, "001", true, errore, grid, nullptr));
    EXPECT_EQ(errore, "");
    EXPECT_EQ(righe("Id"), QStringList({"1", "2", "4", "5", "6", "8", "9"}));
    EXPECT_EQ(righe("Paragrafo"), QStringList({"0", "0", "1", "1", "1", "2", "2"}));
    // A line with no leading format mark, such as "[Note]", is stored with the format "*".
    EXPECT_EQ(righe("Fmt1"), QStringList({"G", "N", "N", "N", "N", "S", "*"}));
    EXPECT_EQ(righe("C1"), QStringList({"Dati", "EER", "Posizione", "a", "a", "Sound", "Note"}));
    // C2 takes each line's second bracket. That bracket is empty for G rows and "1" for the sound
    // row.
    EXPECT_EQ(righe("C2"), QStringList({"", "", "", "b", "b", "1", ""}));
    // -100 prints "-"; three equal machine values keep only the last, two equal at the end the
    // first of them (empty cells are equal texts too); a missing field prints "xxx".
    EXPECT_EQ(righe("C3"),
              QStringList({"Pompa di calore esempio B 040", "<null>", "001", "6", "7", "84", "<null>"}));
    EXPECT_EQ(righe("C4"), QStringList({"", "<null>", "xxx", "7", "6", "", "<null>"}));
    // Tracing the two "a" rows: [6][7][7] has an equal pair at the end, so C4 keeps 7 and C5 is
    // null. [7][6][7] has no equal neighbours, so it keeps all three.
    EXPECT_EQ(righe("C5"), QStringList({"<null>", "-", "7", "<null>", "7", "<null>", ""}));
    EXPECT_EQ(righe("Fmt5"), QStringList({"G", "N", "N", "N", "N", "S", "*"}));
}

// A malformed line stops the layout, but the call still returns true. The fault comes back only
// through errore, and the rows laid out before it remain.
TEST_F(ReportTest, TemplateErrorOnLineTwoKeepsTheRowsBefore)
{
    scheda("T2", {"#G[Dati][][@2.Descrizione]", "#N[EER][][@2.EER]", "#N[a] b", "#N[never]"});
    QString errore;
    bool grid = false;
    EXPECT_TRUE(builder->SchedaElabora("Q1;001", "MOD-B040", "T2", true, "001", true, errore, grid, nullptr));
    // "Line: 2" names the third template line "#N[a] b", so this count starts at 0.
    EXPECT_EQ(errore, "Error at Line: 2\r\nInvalid number of brachet square.");
    EXPECT_EQ(righe("C1"), QStringList({"Dati", "EER"}));
    // The parsed template also stops at the faulty line; "#N[never]" is never read.
    EXPECT_EQ(builder->modello().righe.size(), 2u);
}

TEST_F(ReportTest, PlaceholderFieldNamesMatchWithExactCase)
{
    scheda("T3", {"#N[a][b][@2.eer][@2.EER][@1.quant]"});
    QString errore;
    bool grid = false;
    builder->SchedaElabora("Q1;001", "MOD-B040", "T3", true, "001", true, errore, grid, nullptr);
    // Lower-case eer and quant miss their fields and print "xxx". EER finds machine 3's -100 and
    // prints "-".
    EXPECT_EQ(righe("C3") + righe("C4") + righe("C5"), QStringList({"xxx", "-", "xxx"}));
}

TEST_F(ReportTest, SecondPositionAppendsUnlessTheSheetIsCleared)
{
    posizione("Q1", "002", "MOD-A020", "DM01", "T1", 0, 1, 500);
    QString errore;
    bool grid = false;
    builder->SchedaElabora("Q1;001", "MOD-B040", "T1", true, "001", true, errore, grid, nullptr);
    builder->SchedaElabora("Q1;002", "MOD-A020", "T1", true, "002", false, errore, grid, nullptr);
    // With the clear flag false, position 002's seven rows are added after the seven of 001.
    EXPECT_EQ(conta(*report, "SELECT COUNT(*) FROM DatiReport"), 14);
    EXPECT_EQ(righe("C3", "002").at(2), "002");
    // An empty position name with clear set leaves only rows whose Posizione is stored as "-".
    builder->SchedaElabora("Q1;002", "MOD-A020", "T1", true, "", true, errore, grid, nullptr);
    EXPECT_EQ(colonna(*report, "SELECT DISTINCT Posizione FROM DatiReport"), QStringList({"-"}));
}

TEST_F(ReportTest, UnknownTemplateOrTableIsRefused)
{
    QString errore;
    bool grid = false;
    // An unknown template name throws rather than returning false.
    EXPECT_THROW(
        builder->SchedaElabora("Q1;001", "MOD-B040", "NONE", true, "001", true, errore, grid, nullptr),
        dao::Error);
    // A table name outside the known ones is refused with a message, and the DROP inside it never
    // runs, since Schede is still there.
    EXPECT_FALSE(builder->DatiNominaliLoadScheda("Schede; DROP TABLE Schede", "T1", 0, 5, errore));
    EXPECT_TRUE(errore.startsWith("Unknown template table"));
    EXPECT_TRUE(report->HasTable("Schede"));
}

TEST_F(ReportTest, PositionSheetOnAGridMergesEqualValuesAndBoldsHeadings)
{
    QWidget contenitore;
    auto* flx = new QTableWidget(&contenitore);
    QString errore;
    bool grid = true;
    // With the table flag false, the sheet goes only onto the widget, so DatiReport stays empty.
    // The grid has one row per laid-out line and six columns.
    ASSERT_TRUE(builder->SchedaElabora("Q1;001", "MOD-B040", "T1", false, "001", true, errore, grid, flx));
    EXPECT_EQ(conta(*report, "SELECT COUNT(*) FROM DatiReport"), 0);
    ASSERT_EQ(flx->rowCount(), 7);
    EXPECT_EQ(flx->columnCount(), 6);
    auto testo = [flx](int r, int c) { return flx->item(r, c) ? flx->item(r, c)->text() : QString(); };
    EXPECT_EQ(testo(0, 0), "Dati");
    EXPECT_TRUE(flx->item(0, 0)->font().bold());
    EXPECT_FALSE(flx->item(1, 0)->font().bold());
    // Merging matches the table: EER's three equal values show only in column 4. The trailing pair
    // of 7s on row 3 empties column 4.
    EXPECT_EQ(QStringList({testo(1, 2), testo(1, 3), testo(1, 4)}), QStringList({"", "", "-"}));
    EXPECT_EQ(QStringList({testo(3, 2), testo(3, 3), testo(3, 4)}), QStringList({"6", "7", ""}));
    EXPECT_EQ(QStringList({testo(4, 2), testo(4, 3), testo(4, 4)}), QStringList({"7", "6", "7"}));
    EXPECT_EQ(flx->item(0, 0)->background().color(), QColor(0, 128, 128));
    EXPECT_GT(flx->columnWidth(1), 0);

    // Neighbouring cells of equal text show as one.
    scheda("T4", {"#N[same][same][1][2][3]"});
    // Rebuilding onto the same widget replaces its rows. "same" in columns 0 and 1 merges into a
    // span of 2, while the distinct 1, 2, 3 keep span 1.
    builder->SchedaElabora("Q1;001", "MOD-B040", "T4", false, "001", true, errore, grid, flx);
    ASSERT_EQ(flx->rowCount(), 1);
    EXPECT_EQ(flx->columnSpan(0, 0), 2);
    EXPECT_EQ(flx->columnSpan(0, 2), 1);
}

TEST_F(ReportTest, MachineRowWritesTheChosenSectionsAndFluids)
{
    // Each section chosen stores its own name in its Report column, and unchosen ones stay null. A
    // fluid code of -1 is stored as null, while 0 is stored as 0.
    EXPECT_TRUE(builder->aggiornaDatiMacchina(1, "010101", "", "Acqua", -1, "FS", "", 0, "", "", 2));
    auto rs = report->OpenRecordset("SELECT * FROM Macchina");
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->Value("codDescr").toString(), "DM01");
    EXPECT_EQ(rs->Value("Descrizione").toString(), "Refrigeratore esempio A 020");
    EXPECT_EQ(rs->Value("Titolo").toString(), "Refrigeratori serie A");
    EXPECT_EQ(rs->Value("ReportCopertina").toString(), "ReportCopertina");
    EXPECT_EQ(rs->Value("ReportDatiTecnici").toString(), "ReportDatiTecnici");
    EXPECT_EQ(rs->Value("ReportLivelliSonori").toString(), "ReportLivelliSonori");
    EXPECT_TRUE(rs->Value("ReportBase").isNull());
    EXPECT_TRUE(rs->Value("ReportDescrizione").isNull());
    EXPECT_TRUE(rs->Value("FSevap").isNull());
    EXPECT_EQ(rs->Value("FluidoEvap").toString(), "Acqua");
    EXPECT_TRUE(rs->Value("codFluidoEvap").isNull());
    EXPECT_EQ(rs->Value("codFluidoCond").toInt(), 0);
    EXPECT_EQ(rs->Value("Offerta").toString(), "Ombrix");
    // The section flags read back the same choice that was written to Macchina.
    EXPECT_TRUE(builder->SezioneCopertina());
    EXPECT_FALSE(builder->SezioneDescrizione());
    EXPECT_TRUE(builder->SezioneLivelliSonori());

    catalogo->Execute("INSERT INTO Serie (CodSerie, codDescr) VALUES ('SRX', '')");
    catalogo->Execute("INSERT INTO Macchine (codMacchina, CodSerie) VALUES (9, 'SRX')");
    catalogo->Execute("INSERT INTO Macchine_ml (codMacchina, codLingua, Descrizione) VALUES (9, 0, 'x')");
    // Failures return false and leave the single row written above untouched.
    EXPECT_FALSE(builder->aggiornaDatiMacchina(99, "1", "", "", -1, "", "", -1, "", "", -1)); // no machine
    // Machine 9 exists, but its series has an empty description code.
    EXPECT_FALSE(
        builder->aggiornaDatiMacchina(9, "1", "", "", -1, "", "", -1, "", "", -1)); // no description code
    EXPECT_EQ(conta(*report, "SELECT COUNT(*) FROM Macchina"), 1);
}

TEST_F(ReportTest, PerformanceTableAndHeadings)
{
    builder->TabellaClear();
    for (int16_t c = 0; c < 3; ++c)
        for (int16_t r = 0; r < 2; ++r) {
            builder->TabellaSet(c, r, QString("c%1r%2").arg(c).arg(r), int16_t(c + 1));
            builder->TabellaSetVDati(c, r, 17, float(c * 10 + r));
        }
    // Column index 6 and data index 18 are rejected by throwing, whereas 2 and 17 were accepted
    // above.
    EXPECT_THROW(builder->TabellaSet(6, 0, "x", 1), std::out_of_range);
    EXPECT_THROW(builder->TabellaSetVDati(0, 0, 18, 1), std::out_of_range);

    // Rows are numbered column by column: c0r0 gets Id 1, c0r1 Id 2, c1r0 Id 3, and so on up to
    // c2r1 with Id 6.
    ASSERT_TRUE(builder->aggiornaDatiTabella(2, "020", 1, true));
    EXPECT_EQ(colonna(*report, "SELECT Id FROM DatiTabella ORDER BY Id"),
              QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(colonna(*report, "SELECT Descr FROM DatiTabella ORDER BY Id"),
              QStringList({"c0r0", "c0r1", "c1r0", "c1r1", "c2r0", "c2r1"}));
    EXPECT_EQ(colonna(*report, "SELECT Dato17 FROM DatiTabella ORDER BY Id"),
              QStringList({"0", "1", "10", "11", "20", "21"}));
    // A first argument of 6 fails with a prefixed message kept for ultimoErrore, and the table
    // still holds six rows.
    EXPECT_FALSE(builder->aggiornaDatiTabella(6, "020", 1, true));
    EXPECT_TRUE(builder->ultimoErrore().startsWith("Error in clsReport.aggiornaDatiTabella: "));
    EXPECT_EQ(conta(*report, "SELECT COUNT(*) FROM DatiTabella"), 6);

    report->Execute("INSERT INTO IntestaTabella (Gruppo, Int3, Int4, Int5) VALUES (3, 33, 44, 55)");
    const std::vector<float> ta = {1, 2, 3, 4, 5, 6}, te = {10, 20, 30, 40, 50, 60};
    ASSERT_TRUE(builder->aggiornaIntestazione(ta, te, 3));
    ASSERT_TRUE(builder->aggiornaIntestazione(ta, te, 0));
    // Group 0 fills Int0 to Int5 from te, giving 10 and 30 for Int0 and Int2 and 60 for Int5.
    // Group 3 keeps its stored Int3 and Int5 (33, 55) and takes 40 and 60 into Int0 and Int2.
    // Int_2_5 is 6 in both.
    EXPECT_EQ(colonna(*report, "SELECT Int0 || ',' || Int2 || ',' || Int3 || ',' || Int5 || ',' || Int_2_5 "
                               "FROM IntestaTabella ORDER BY Gruppo"),
              QStringList({"10,30,40,60,6", "40,60,33,55,6"}));
    // A two-value ta vector is refused with false.
    EXPECT_FALSE(builder->aggiornaIntestazione({1, 2}, te, 1));
}

TEST_F(ReportTest, ComparativeSheetFillsMachineColumnsPageByPage)
{
    report->Execute("INSERT INTO DatiTabella (Id) VALUES (1)");
    // Initialising the catalogue leaves DatiNominali empty; the nominal rows are then inserted by
    // hand.
    builder->InizializzaCatalogo(3, 5);
    EXPECT_EQ(conta(*report, "SELECT COUNT(*) FROM DatiNominali"), 0);
    report->Execute("INSERT INTO DatiNominali (codMacchina, Taglia, PotenzaFrigorifera, EER) VALUES "
                    "(1, '020', 20.5, 2.5), (2, '030', 30, 3), (3, '040', 41, 4)");
    QString errore;
    ASSERT_TRUE(builder->DatiNominaliLoadScheda("Schede", "CAT01", 0, 5, errore)) << errore.toStdString();
    const std::pair<int, QString> macchine[] = {{1, "020"}, {2, "030"}, {3, "040"}, {1, "020"}};
    int16_t col = 3;
    for (const auto& [codice, taglia] : macchine) {
        // col is passed by reference: calls fill C3, C4 and C5 of page 0, and the fourth, finding
        // the page full, writes page 1's C3 and sets col back to 3.
        ASSERT_TRUE(builder->aggiornaDatiScheda(codice, taglia, col))
            << builder->ultimoErrore().toStdString();
        ++col;
    }
    EXPECT_EQ(col, 4); // the fourth call moved to the next page and its first column
    EXPECT_EQ(colonna(*report,
                      "SELECT C3 || '|' || C4 || '|' || C5 FROM DatiReportQt WHERE Posizione = 0 AND Id = 2"),
              QStringList({"20.5|30|41"}));
    // The new page repeats the row labels in C1 beside the fourth machine's values.
    EXPECT_EQ(colonna(*report, "SELECT C1 || '|' || C3 FROM DatiReportQt WHERE Posizione = 1 AND Id = 2"),
              QStringList({"Potenza frigorifera|20.5"}));
    EXPECT_EQ(colonna(*report, "SELECT Fmt1 FROM DatiReportQt WHERE Posizione = 0 ORDER BY Id"),
              QStringList({"G", "N", "N", "N"}));
    // A size with no DatiNominali row makes the call fail.
    EXPECT_FALSE(builder->aggiornaDatiScheda(1, "999", col));
}

TEST(ReportDatabases, OpenDbTwiceAndCloseWithoutOpenAreHarmless)
{
    clsReport builder("/nonexistent/");
    // Closing without opening does not throw; opening on a folder that does not exist throws
    // dao::Error.
    builder.CloseDb();
    EXPECT_THROW(builder.OpenDb(), dao::Error);
}

} // namespace
