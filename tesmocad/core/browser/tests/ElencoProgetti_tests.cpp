// The browser's project list: the orders of sorting and filtering.
#include "core/browser/ElencoProgetti.h"
#include "core/browser/tests/browser_fixture.h"
#include "dao/dao.h"

#include <gtest/gtest.h>

namespace
{

class ProjectListTest : public BrowserTest
{
  protected:
    QStringList codici(const ElencoProgetti& elenco) const
    {
        QStringList out;
        for (int r = 1; r <= elenco.nRighe(); ++r)
            out << elenco.progetto(r).Code;
        return out;
    }
};

TEST_F(ProjectListTest, SortsByEachColumnAsTheGridShowsIt)
{
    // The load order is the code order, letter case ignored: A10, a2, A9, B1.
    progetto(QStringLiteral("A9"), QStringLiteral("B"), QStringLiteral("rossi"),
             QStringLiteral("02/01/2025"));
    progetto(QStringLiteral("A10"), QStringLiteral("B"), QStringLiteral("Verdi"),
             QStringLiteral("10/12/2024"));
    progetto(QStringLiteral("B1"), QStringLiteral("A"), QStringLiteral("Bianchi"),
             QStringLiteral("03/01/2025"));
    progetto(QStringLiteral("a2"), QStringLiteral("C"), QStringLiteral("Neri"), QString());

    ElencoProgetti elenco(percorsoApp);
    elenco.filtra(ElencoProgetti::Nessuno);
    EXPECT_EQ(codici(elenco), QStringList({"A10", "a2", "A9", "B1"}));

    const struct {
        ElencoProgetti::Colonna colonna;
        QStringList attesi;
    } cases[] = {
        // Upper case before lower case, and A10 before A9: character codes.
        {ElencoProgetti::ColCodice, {"A10", "A9", "B1", "a2"}},
        // Customers B, C, B, A at positions 1 to 4: the ties end as the swaps leave them.
        {ElencoProgetti::ColCliente, {"B1", "A9", "A10", "a2"}},
        {ElencoProgetti::ColProgettista, {"B1", "a2", "A10", "A9"}},
        // By the date itself; no date comes first.
        {ElencoProgetti::ColData, {"a2", "A10", "A9", "B1"}},
    };
    for (const auto& c : cases) {
        elenco.ordina(c.colonna);
        EXPECT_EQ(codici(elenco), c.attesi) << int(c.colonna);
    }
    // Sorting again on the kept keys moves nothing: the list order comes back.
    elenco.ordina(ElencoProgetti::RiordinaChiavi);
    EXPECT_EQ(codici(elenco), QStringList({"A10", "a2", "A9", "B1"}));
}

TEST_F(ProjectListTest, FiltersByTheValueOfOneField)
{
    progetto(QStringLiteral("C3"), QStringLiteral("O'Hara"), QStringLiteral("Rossi"),
             QStringLiteral("05/03/2024"));
    progetto(QStringLiteral("A1"), QStringLiteral("O'Hara"), QStringLiteral("Verdi"),
             QStringLiteral("05/03/2024"));
    progetto(QStringLiteral("B2"), QStringLiteral("ACME"), QStringLiteral("Rossi"),
             QStringLiteral("06/03/2024"));

    ElencoProgetti elenco(percorsoApp);
    EXPECT_EQ(elenco.valori(ElencoProgetti::Cliente), QStringList({"ACME", "O'Hara"}));
    EXPECT_EQ(elenco.valori(ElencoProgetti::Data), QStringList({"05/03/2024", "06/03/2024"}));

    const struct {
        ElencoProgetti::Campo campo;
        const char* valore;
        QStringList attesi;
    } cases[] = {
        {ElencoProgetti::Cliente, "O'Hara", {"A1", "C3"}},
        {ElencoProgetti::Progettista, "Rossi", {"B2", "C3"}},
        {ElencoProgetti::Codice, "b2", {"B2"}},
        {ElencoProgetti::Data, "05/03/2024", {"A1", "C3"}},
        {ElencoProgetti::Cliente, "x' OR '1'='1", {}},
        {ElencoProgetti::Nessuno, "", {"A1", "B2", "C3"}},
    };
    for (const auto& c : cases) {
        elenco.filtra(c.campo, QString::fromUtf8(c.valore));
        EXPECT_EQ(codici(elenco), c.attesi) << c.valore;
    }
}

// An archive whose Progetti table lacks a text column (an old or damaged one) lists its
// projects with that text empty, never as the number 0, in the list and in the project data.
TEST_F(ProjectListTest, ATextColumnTheTableLacksReadsAsNoText)
{
    const struct {
        const char* column;
        QString clsDatiProgetto::*field;
    } cases[] = {
        {"Cliente", &clsDatiProgetto::customer},
        {"Progettista", &clsDatiProgetto::salesRep},
        {"Denominazione", &clsDatiProgetto::Denominazione},
    };
    clsDatiProgetto record;
    record.Code = QStringLiteral("P1");
    record.customer = QStringLiteral("ACME");
    record.salesRep = QStringLiteral("Rossi");
    record.Denominazione = QStringLiteral("Offices");
    clsProgetti(percorsoApp).addProgetto(record);
    // The columns go one after the other: each case lacks its own and the ones before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        dao::OpenDatabase(folder->File(QStringLiteral("Progetti/Progetti.mdb")))
            ->Execute(
                QStringLiteral("ALTER TABLE Progetti DROP COLUMN %1").arg(QString::fromLatin1(c.column)));

        ElencoProgetti elenco(percorsoApp);
        elenco.filtra(ElencoProgetti::Nessuno);
        ASSERT_EQ(elenco.nRighe(), 1);
        EXPECT_EQ(elenco.progetto(1).Code, record.Code);
        EXPECT_NE(elenco.progetto(1).customer, QStringLiteral("0"));
        EXPECT_NE(elenco.progetto(1).salesRep, QStringLiteral("0"));
        clsDatiProgetto read;
        clsProgetti(percorsoApp).loadDatiProgetto(record.Code, read);
        EXPECT_EQ(read.Code, record.Code);
        EXPECT_EQ(read.*c.field, QString());
    }
}

} // namespace
