// The climate service on a fresh copy of the climate database.
#include "core/climate/clsClima.h"
#include "core/climate/clsDestinazioniUso.h"
#include "core/tests/fixture.h"
#include "dao/dao.h"

#include <gtest/gtest.h>

namespace
{

// Each test gets its own writable handle on the copied climate database. It can add localities
// there before a clsClima, which opens the file read-only, reads them.
class ClimaTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartServices();
        db = dao::OpenDatabase(folder->File(QStringLiteral("Localita/DatiClimatici.mdb")));
    }
    void TearDown() override
    {
        db.reset();
        ProgramTest::TearDown();
    }
    // A locality of Italy with one climate row per value of `mesi`; row i has TMax 100 + i,
    // TMin -i, UMax 50 + i.
    void localita(const QString& name, const QList<double>& mesi)
    {
        // The locality is inserted for Italy so that setNazione("Italy") lists it.
        db->Execute(
            QStringLiteral(
                "INSERT INTO Localita (Sigla, Nazione, Localita, Altitudine) VALUES ('T', 'Italy', ?, 1)"),
            {name});
        // Row i gets Mese mesi[i]: with i = 12, the 13th row, TMax is 112, TMin -12 and UMax 62.
        for (int i = 0; i < mesi.size(); ++i)
            db->Execute(
                QStringLiteral("INSERT INTO DatiClimatici (Nazione, Localita, Mese, TMax, TMin, UMax) "
                               "VALUES ('Italy', ?, ?, ?, ?, ?)"),
                {name, mesi[i], 100.0 + i, -double(i), 50.0 + i});
    }
    QStringList nomiLocalita(const clsClima& clima)
    {
        QStringList names;
        for (const auto& l : clima.vLocalita)
            names << l.Localita;
        return names;
    }

    std::shared_ptr<dao::Database> db;
};

// Relies on the shipped database holding two countries, Italy first with MeseInizioOraLegale 3 and
// MeseFineOraLegale 10. vLocalita stays empty until setNazione.
TEST_F(ClimaTest, CountriesInKeyOrderAndLocalitiesByName)
{
    clsClima clima;
    ASSERT_EQ(clima.vNazioni.size(), 2u);
    EXPECT_EQ(clima.vNazioni[0].Nazione, "Italy");
    EXPECT_EQ(clima.vNazioni[0].MeseInizioOraLegale, 3);
    EXPECT_EQ(clima.vNazioni[0].MeseFineOraLegale, 10);
    EXPECT_FLOAT_EQ(clima.vNazioni[0].EUCO2, 0.40f);
    EXPECT_EQ(clima.vNazioni[1].Nazione, "Spain");
    EXPECT_TRUE(clima.vLocalita.empty());

    struct Case {
        const char* country;
        QStringList localities;
    } cases[] = {
        {"Spain", {"Barcelona", "Madrid", "Sevilla", "Valencia"}},
        {"Italy",
         {"Bari", "Bologna", "Firenze", "L'Aquila", "Milano", "Napoli", "Palermo", "Roma", "Torino",
          "Venezia"}},
        {"It'aly", {}},
        {"Atlantis", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        // "It'aly" and "Atlantis" match no row. The apostrophe is a bound value, not part of the
        // query text, so the list is simply left empty.
        clima.setNazione(QString::fromLatin1(c.country));
        EXPECT_EQ(nomiLocalita(clima), c.localities);
    }

    clima.setNazione(QStringLiteral("Italy"));
    const clsLocalita* roma = clima.localita(QStringLiteral("Roma"));
    ASSERT_NE(roma, nullptr);
    EXPECT_EQ(roma->Sigla, "RM");
    EXPECT_EQ(roma->Altitudine, 20);
    EXPECT_TRUE(roma->datiClima.empty()) << "climate rows are loaded only for a current locality";
}

TEST_F(ClimaTest, DesignValuesComeFromRows13And14)
{
    clsClima clima;
    clima.setNazione(QStringLiteral("Italy"));
    clima.setLocalita(QStringLiteral("Roma"));
    EXPECT_EQ(clima.curLocalita, "Roma");
    EXPECT_EQ(clima.localita(QStringLiteral("Roma"))->datiClima.size(), 14u);
    // In the shipped data, Roma's 13th row has TMax 34 and UMax 50, and its 14th row TMin 0 and
    // UMax 85.
    EXPECT_FLOAT_EQ(clima.TBSOutEst(QStringLiteral("Roma")), 34.0f);
    EXPECT_FLOAT_EQ(clima.UROutEst(QStringLiteral("Roma")), 50.0f);
    EXPECT_FLOAT_EQ(clima.TBSOutInv(QStringLiteral("Roma")), 0.0f);
    EXPECT_FLOAT_EQ(clima.UROutInv(QStringLiteral("Roma")), 85.0f);

    // An apostrophe in a name is only a character.
    clima.setLocalita(QStringLiteral("L'Aquila"));
    EXPECT_EQ(clima.localita(QStringLiteral("L'Aquila"))->datiClima.size(), 14u);

    // Loading again does not repeat the rows.
    clima.setLocalita(QStringLiteral("Roma"));
    EXPECT_EQ(clima.localita(QStringLiteral("Roma"))->datiClima.size(), 14u);
}

TEST_F(ClimaTest, DesignRowsAreTakenByPositionNotByMonthValue)
{
    // Fifteen rows, with Mese 20, 30 and 40 after the months. Row 13 (i = 12) gives TMax 112 and
    // UMax 62, row 14 (i = 13) gives TMin -13 and UMax 63, and the 15th row is never read.
    localita(QStringLiteral("Posizioni"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 30, 40});
    clsClima clima;
    clima.setNazione(QStringLiteral("Italy"));
    clima.setLocalita(QStringLiteral("Posizioni"));
    EXPECT_FLOAT_EQ(clima.TBSOutEst(QStringLiteral("Posizioni")), 112.0f);
    EXPECT_FLOAT_EQ(clima.UROutEst(QStringLiteral("Posizioni")), 62.0f);
    EXPECT_FLOAT_EQ(clima.TBSOutInv(QStringLiteral("Posizioni")), -13.0f);
    EXPECT_FLOAT_EQ(clima.UROutInv(QStringLiteral("Posizioni")), 63.0f);
}

TEST_F(ClimaTest, MissingDesignRowsAreAClearError)
{
    // Thirteen rows: the summer row exists at position 13, but position 14 is missing, so both
    // winter getters throw.
    localita(QStringLiteral("Corta"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    clsClima clima;
    clima.setNazione(QStringLiteral("Italy"));
    clima.setLocalita(QStringLiteral("Corta"));
    EXPECT_FLOAT_EQ(clima.TBSOutEst(QStringLiteral("Corta")), 112.0f) << "the summer row is there";
    EXPECT_THROW(clima.TBSOutInv(QStringLiteral("Corta")), ClimaError);
    EXPECT_THROW(clima.UROutInv(QStringLiteral("Corta")), ClimaError);
    // Roma is in vLocalita, but setLocalita never ran for it in this clsClima, so it has 0 rows.
    // Madrid belongs to Spain, not to the current country.
    EXPECT_THROW(clima.TBSOutEst(QStringLiteral("Roma")), ClimaError) << "rows not loaded";
    EXPECT_THROW(clima.TBSOutEst(QStringLiteral("Madrid")), ClimaError) << "not a locality of the country";
    EXPECT_THROW(clima.setLocalita(QStringLiteral("Madrid")), ClimaError);
}

TEST(DatiClimatici, AirTemperatureOfTheDesignDay)
{
    clsDatiClimatici riga;
    riga.Tmax = 34;
    riga.ET = 10;
    // With Tmax 34 and ET 10: hour 16 has fraction 0 and gives 34, hour 6 has 1.00 and gives 24,
    // hour 1 has 0.82 and gives 25.8, and hour 24 has 0.76 and gives 26.4.
    struct Case {
        int hour;
        float expected;
    } cases[] = {{16, 34.0f}, {6, 24.0f}, {1, 25.8f}, {24, 26.4f}};
    for (const Case& c : cases)
        EXPECT_NEAR(riga.TAria(c.hour), c.expected, 1e-4) << c.hour;
    EXPECT_THROW(riga.TAria(0), std::out_of_range);
    EXPECT_THROW(riga.TAria(25), std::out_of_range);
}

TEST_F(ClimaTest, RoomUseCategoriesByName)
{
    // Emptying the table first leaves only these two rows. Name order puts Alberghi, ID 2, at
    // index 0, and its ID comes back as text.
    db->Execute(QStringLiteral("DELETE FROM DestinazioniUso"));
    db->Execute(QStringLiteral(
        "INSERT INTO DestinazioniUso (ID, Destinazione) VALUES (1, 'Uffici'), (2, 'Alberghi')"));
    clsDestinazioniUso destinazioni;
    destinazioni.caricaDestinazioni(*db);
    ASSERT_EQ(destinazioni.nDestinazioni, 2);
    EXPECT_EQ(destinazioni.iDestinazione(0), "Alberghi");
    EXPECT_EQ(destinazioni.iIDDestinazione(0), "2");
    EXPECT_EQ(destinazioni.iDestinazione(1), "Uffici");
    // Index 2 equals nDestinazioni and -1 is below 0, so both give empty text.
    EXPECT_EQ(destinazioni.iDestinazione(2), "");
    EXPECT_EQ(destinazioni.iIDDestinazione(-1), "");
}

} // namespace
