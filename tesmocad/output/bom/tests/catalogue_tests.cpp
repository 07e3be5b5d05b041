// The sample price list holds together: every code a component kind or a cable kind can
// list has a price and a description in both languages.
#include "bom_fixture.h"

namespace
{

class CatalogueTest : public bom_test::BomTest
{
};

TEST_F(CatalogueTest, EveryListedCodeHasAPriceAndBothDescriptions)
{
    QStringList codes;
    for (const char* table : {"Controllori", "Comunicazione", "InterfacceUtente", "Opzioni", "Sensori"})
        codes << column("Archivi/Listino.mdb",
                        QStringLiteral("SELECT Codice FROM %1").arg(QLatin1String(table)));
    codes << column("Progetti/Progetti.mdb", QStringLiteral("SELECT Cavo FROM KindOfCable"));
    ASSERT_GE(codes.size(), 20);

    auto listino = database("Archivi/Listino.mdb");
    auto testi = database("Archivi/Testi.mdb");
    for (const QString& code : codes) {
        auto price = listino->OpenRecordset(
            QStringLiteral("SELECT Prezzo FROM Listino WHERE CodiceProdotto = ?"), {code});
        EXPECT_FALSE(price->EOF_()) << code.toStdString() << ": no price";
        auto texts = testi->OpenRecordset(
            QStringLiteral(
                "SELECT COUNT(DISTINCT Lingua) FROM Prodotti WHERE CodDescr = ? AND Lingua IN (0, 1)"),
            {code});
        EXPECT_EQ(texts->Value(0).toInt(), 2) << code.toStdString() << ": descriptions";
    }
}

} // namespace
