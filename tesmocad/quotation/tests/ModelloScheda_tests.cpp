// The template language: row kinds, cells, placeholders and the errors of a faulty line.
#include "quotation/ModelloScheda.h"

#include <gtest/gtest.h>

namespace
{

// One case of analizzaRiga: the line, the expected result and error, and the cells; the cells are
// compared only when the line is accepted.
struct CasoRiga {
    const char* nome;
    QString linea;
    bool ok;
    scheda::Riga celle; // kind and the cells, padded to 5 columns
    QString errore;
};

// Pads the expected cells with empty strings to six entries, the kind plus five columns, so they
// can equal what an accepted line yields.
scheda::Riga riga(std::initializer_list<QString> celle)
{
    scheda::Riga r(celle);
    r.resize(6);
    return r;
}

TEST(AnalizzaRiga, ReadsKindsCellsAndFaults)
{
    const std::vector<CasoRiga> casi = {
        {"empty line is a paragraph break", "   ", true, riga({""}), ""},
        {"unknown kind counts as G", "#X[a][b]", true, riga({"G", "a", "b"}), ""},
        {"normal row", "#N[Power][kW]", true, riga({"N", "Power", "kW"}), ""},
        {"kind alone", "#S", true, riga({"S"}), ""},
        {"no hash is kind *", "[only]", true, riga({"*", "only"}), ""},
        {"cells are not trimmed, text between them is dropped", "#G [ a ] x [b ]", true,
         riga({"G", " a ", "b "}), ""},
        {"placeholder in a machine column", "#N[a][b][@2.EER]", true, riga({"N", "a", "b", "@2.EER"}), ""},
        {"word without brackets", "#N[a] word", false, riga({"N", "a"}), "Invalid number of brachet square."},
        {"closing before opening", "#N]a[", false, riga({"N"}), "Invalid number of brachet square."},
        {"too many columns", "[1][2][3][4][5][6]", false, riga({"*", "1", "2", "3", "4", "5"}),
         "Too many columns."},
        {"placeholder before the machine columns", "#G[a][@2.Descrizione]", false, riga({"G", "a"}),
         "The field @2.Descrizione starts in wrong position."},
    };
    for (const CasoRiga& c : casi) {
        scheda::Riga celle;
        QString errore;
        // With 5 and 3, the cases show a sixth cell is refused and a placeholder is taken in the
        // third cell but refused in the second.
        EXPECT_EQ(scheda::analizzaRiga(c.linea, 5, 3, celle, errore), c.ok) << c.nome;
        EXPECT_EQ(errore, c.errore) << c.nome;
        if (c.ok) {
            EXPECT_EQ(celle, c.celle) << c.nome;
        }
    }
}

TEST(AnalizzaModello, StopsAtTheFaultyLineKeepingTheRowsBefore)
{
    scheda::Modello m;
    QString errore;
    EXPECT_FALSE(scheda::analizzaModello("#G[a]\r\n#N[b]\r\n#N[c] d\r\n#N[e]", 5, 3, m, errore));
    EXPECT_EQ(errore, "Error at Line: 2\r\nInvalid number of brachet square.");
    ASSERT_EQ(m.righe.size(), 2u);
    EXPECT_EQ(m.righe[1][1], "b");

    // The same model is reused, and a fault on the first line leaves it empty, so earlier rows do
    // not survive a new analysis.
    EXPECT_FALSE(scheda::analizzaModello("#G[a][@2.X]", 5, 3, m, errore));
    EXPECT_TRUE(errore.startsWith("Error at Line: 0\r\nThe field @2.X starts in wrong position."));
    EXPECT_TRUE(m.righe.empty());

    // Empty text succeeds with no rows and clears the error left by the call before.
    EXPECT_TRUE(scheda::analizzaModello("", 5, 3, m, errore));
    EXPECT_TRUE(m.righe.empty());
    EXPECT_TRUE(errore.isEmpty());
}

TEST(Segnaposto, NamesTheSourceAndField)
{
    EXPECT_EQ(scheda::segnaposto("@1.Quant").sorgente, 1);
    EXPECT_EQ(scheda::segnaposto("@2.EER").campo, "EER");
    // Source 3 gives 0, the same as text without a placeholder.
    EXPECT_EQ(scheda::segnaposto("@3.X").sorgente, 0);
    EXPECT_EQ(scheda::segnaposto("text").sorgente, 0);
}

} // namespace
