// Checks the data folders that the build lays out below the application folder: the
// databases hold what the program reads, the texts are complete in both languages and
// the start page's pictures load with their sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// The folder comes from the test environment; the build's own folder stands in when the
// runner does not pass it.
QString appDir()
{
    // An unset variable and one set to an empty value both give an empty string here, so both fall
    // back to the build folder.
    const QString fromEnvironment = QString::fromLocal8Bit(qgetenv("TESMOCAD_APP_DIR"));
    return fromEnvironment.isEmpty() ? QStringLiteral(TESMOCAD_BUILD_APP_DIR) : fromEnvironment;
}

// A read-only connection to one database of the application folder.
class Db
{
  public:
    explicit Db(const QString& relative)
    {
        const QString path = QDir(appDir()).filePath(relative);
        // A missing file leaves db_ null. isOpen then reports false and the tests fail on their
        // own ASSERT instead of on an SQLite error.
        if (!QFile::exists(path))
            return;
        // SQLite can hand back a connection handle even when the open fails, so the handle is
        // closed and then cleared to keep isOpen false.
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    // sqlite3_close accepts a null handle, so a Db that never opened is destroyed without a check.
    ~Db() { sqlite3_close(db_); }
    // Copying is deleted so that exactly one object closes each connection.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool isOpen() const { return db_ != nullptr; }

    // Every row of a statement, each value as text ("" for NULL). A statement that does
    // not prepare fails the test and gives no rows.
    std::vector<std::vector<std::string>> rows(const std::string& sql) const
    {
        std::vector<std::vector<std::string>> result;
        sqlite3_stmt* stmt = nullptr;
        // A statement that fails to prepare records the SQLite error message as a test failure and
        // returns no rows.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return result;
        }
        // Stepping stops at the first status other than SQLITE_ROW. That is normally SQLITE_DONE,
        // and the rows read so far are kept.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            // Every value is read as text, so numbers arrive as strings: COUNT(*) gives "0", not
            // 0.
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return result;
    }

    // The first column of the first row. No rows, a NULL value and empty text all give "", so
    // callers cannot tell them apart.
    std::string value(const std::string& sql) const
    {
        const auto r = rows(sql);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }

    // Column name -> declared type, empty for a table or view that does not exist.
    std::map<std::string, std::string> columns(const std::string& table) const
    {
        std::map<std::string, std::string> result;
        // Each table_info row has the column name at index 1 and the declared type at index 2. For
        // example, a column declared TEXT(50) named Lingua maps "Lingua" to "TEXT(50)". An unknown
        // table or view yields no rows, so the map comes back empty.
        for (const auto& row : rows("PRAGMA table_info('" + table + "')"))
            result[row[1]] = row[2];
        return result;
    }

  private:
    sqlite3* db_ = nullptr;
};

// One table or view that must exist in a database, with the column names that must be among its
// columns. Other columns are allowed.
struct TableExpectation {
    const char* database;
    const char* table;
    std::vector<const char*> columns;
};

// Entries are grouped by database file. Each entry opens its own connection, so a file is reopened
// once per entry.
const std::vector<TableExpectation> kTables = {
    {"Progetti/Progetti.mdb",
     "Progetti",
     {"codProgetto", "Denominazione", "Nazione", "Localita", "Cliente", "Data", "Progettista", "TiEstiva",
      "URiEstiva", "codDestinazione", "TaImm", "URImm", "TeEstiva", "TeInvernale", "UReInvernale",
      "UReEstiva", "Tipologia"}},
    {"Progetti/Progetti.mdb",
     "Layers",
     {"ID", "codProgetto", "codLayer", "Descrizione", "UMSelected", "StatoProgetto", "BackGround", "ViewXMax",
      "ViewXMin", "ViewYMax", "ViewYMin", "Altezza", "TipoImpianto", "NumeroTubiImpianto"}},
    {"Progetti/Progetti.mdb", "UInterne", {"ID",          "codProgetto",
                                           "codLayer",    "IDComponente",
                                           "IDLocale",    "Gruppo",
                                           "Ordine",      "NomeBloccoW",
                                           "NomeBloccoP", "codUE",
                                           "Bit",         "X",
                                           "Y",           "CodProdotto",
                                           "Tipologia",   "IDCanBus",
                                           "IDT_Lan",     "CTB",
                                           "RE",          "SV",
                                           "MyAddress",   "MyFatherAddress",
                                           "SuperMaster", "Interface",
                                           "posTL",       "posCB",
                                           "SerialCard",  "Modello",
                                           "Pf",          "Ps",
                                           "Pt",          "DescFc",
                                           "C1",          "C2",
                                           "C3",          "C4",
                                           "Prezzo",      "nSlave",
                                           "NumeroSonde"}},
    {"Progetti/Progetti.mdb",
     "UEsterne",
     {"codProgetto", "codLayer",    "IDComponente", "IDLocale",  "Gruppo",
      "Ordine",      "NomeBloccoW", "codUE",        "Bit",       "X",
      "Y",           "CodProdotto", "Tipologia",    "IDCanBus",  "IDT_Lan",
      "CTB",         "RE",          "SV",           "MyAddress", "MyFatherAddress"}},
    {"Progetti/Progetti.mdb",
     "RetiCB",
     {"codProgetto", "codLayer", "IDGrafico", "Name", "Full_CB", "Full_TL", "NTerminali", "Tipo", "LungRete",
      "KindOfCable", "nMaster", "nSuperMaster", "Protocollo"}},
    {"Progetti/Progetti.mdb",
     "RetiTL",
     {"codProgetto", "codLayer", "IDGrafico", "Name", "Full_CB", "Full_TL", "NTerminali", "Tipo", "LungRete",
      "KindOfCable", "nMaster", "nSuperMaster", "Protocollo"}},
    {"Progetti/Progetti.mdb",
     "Locali",
     {"ID", "codProgetto", "codLayer", "IDComponente", "codLocale", "Descrizione", "Pf", "Ps", "Pt",
      "hMaxEstate", "meseMaxEstate", "hMaxInverno", "meseMaxInverno", "TaEstate", "TaInverno", "sup",
      "Altezza", "UR"}},
    {"Progetti/Progetti.mdb", "Pipe", {"codProgetto", "CodLayer", "X1", "Y1", "X2", "Y2", "LEff"}},
    {"Progetti/Progetti.mdb", "TempLenght", {"X1", "X2", "Y1", "Y2", "Metri"}},
    {"Progetti/Progetti.mdb", "Climb", {"codProgetto", "codLayer", "linkedLayer", "linkedClimb"}},
    {"Progetti/Progetti.mdb", "Giunti", {"codProgetto", "codLayer"}},
    {"Progetti/Progetti.mdb",
     "LinitiReti",
     {"MaxLReteTL", "MaxLReteCB", "MaxLReteRS485", "MaxSlaveCB_CA", "MaxSlaveCB_CH", "MaxMasterCB_CA",
      "MaxMasterCB_CH", "MaxUICB_CA", "MaxUICB_CH", "MaxUICB_PC_MB", "MaxUICB_PC_Mc", "MaxUICB_mA"}},
    {"Progetti/Progetti.mdb", "KindOfCable", {"Rete", "Lmax", "Cavo"}},
    {"Progetti/Progetti.mdb", "qrCB", {"codProgetto", "codLayer", "IDCanBus", "posCB", "IDComponente"}},
    {"Progetti/Progetti.mdb", "qrTL", {"codProgetto", "codLayer", "IDT_Lan", "posTL", "IDComponente"}},
    {"Progetti/Progetti.mdb",
     "qrControllore",
     {"codProgetto", "codLayer", "SuperMaster", "Prezzo", "MaxDiC1", "ConteggioDiIDComponente"}},
    {"Progetti/Progetti.mdb", "qrComunicazione", {"codProgetto", "codLayer", "SerialCard", "SommaDiQta"}},
    {"Progetti/Progetti.mdb", "qrInterface", {"codProgetto", "codLayer", "Interface", "SommaDiQta"}},
    {"Progetti/Progetti.mdb", "qrSchedeValvole", {"codProgetto", "codLayer", "SV", "SommaDiQta"}},
    {"Progetti/Progetti.mdb", "qrCTB", {"codProgetto", "codLayer", "SommaDiNumeroSonde"}},
    {"Progetti/Progetti.mdb",
     "qrCaviCB",
     {"codProgetto", "codLayer", "KindOfCable", "SommaDiLungRete", "SommaDiLungRete1"}},
    {"Progetti/Progetti.mdb",
     "qrCaviTL",
     {"codProgetto", "codLayer", "KindOfCable", "SommaDiLungRete", "SommaDiLungRete1"}},
    {"Archivi/Testi.mdb", "TestiVideo", {"Lingua", "Form", "d0", "d80", "d120"}},
    {"Archivi/Testi.mdb", "Messaggi", {"Codice", "Lingua", "Messaggio"}},
    {"Archivi/Testi.mdb", "Prodotti", {"CodDescr", "Lingua", "DescrizioneSTD", "DescrizioneRidotta"}},
    {"Archivi/Testi.mdb", "Fluidi", {"Fluido", "Lingua", "codice"}},
    {"Archivi/Testi.mdb", "LinguaDiStampa", {"LinguaDiStampa"}},
    {"Localita/DatiClimatici.mdb", "Country", {"Paese", "MeseInizioOraLegale", "MeseFineOraLegale", "EUCO2"}},
    {"Localita/DatiClimatici.mdb",
     "Localita",
     {"ID", "Sigla", "Nazione", "Localita", "Altitudine", "Latitudine", "Longitudine"}},
    {"Localita/DatiClimatici.mdb",
     "DatiClimatici",
     {"Nazione", "Localita", "Mese", "TMed", "TMax", "TMin", "ET", "UMin", "UMax", "Dur", "Hbh",
      "Correttivo"}},
    {"Localita/DatiClimatici.mdb", "DestinazioniUso", {"ID", "Destinazione"}},
};

TEST(DataFolders, EveryTableAndStoredQueryHasTheColumnsTheProgramReads)
{
    for (const auto& t : kTables) {
        // A database that cannot be opened stops the whole test at the first entry that names it.
        Db db(t.database);
        ASSERT_TRUE(db.isOpen()) << t.database;
        const auto columns = db.columns(t.table);
        // An empty map means the name is neither a table nor a view, and the ASSERT ends the test
        // there.
        ASSERT_FALSE(columns.empty()) << t.database << ": no table " << t.table;
        for (const char* column : t.columns)
            EXPECT_TRUE(columns.count(column)) << t.table << "." << column;
        // Preparing and stepping the SELECT makes a stored view actually run. A view that fails to
        // prepare is reported through rows.
        db.rows(std::string("SELECT * FROM ") + t.table + " LIMIT 1"); // a view must run
    }
}

// The database layer takes each field's type from the declared column type; a type it
// does not know (a typo, a SQLite-only name) would silently become text.
TEST(DataFolders, EveryColumnHasADeclaredTypeTheDatabaseLayerKnows)
{
    // Declared types accepted as written. Besides these, only TEXT(n) with a length is allowed,
    // which is checked separately.
    const std::set<std::string> plain = {"BOOLEAN", "BYTE",   "SHORT",    "LONG",     "CURRENCY",
                                         "SINGLE",  "DOUBLE", "DATETIME", "LONGTEXT", "INTEGER"};
    for (const char* file : {"Progetti/Progetti.mdb", "Archivi/Testi.mdb", "Localita/DatiClimatici.mdb"}) {
        Db db(file);
        ASSERT_TRUE(db.isOpen()) << file;
        // Only real tables are listed, not views, and SQLite's own internal tables are skipped by
        // their name prefix.
        for (const auto& table : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite_%'")) {
            for (const auto& [column, type] : db.columns(table[0])) {
                // The pattern is anchored at both ends: "TEXT(50)" passes, while "TEXT", "TEXT(50)
                // NOT NULL" and "VARCHAR(50)" do not.
                const bool text =
                    QString::fromStdString(type).contains(QRegularExpression("^TEXT\\(\\d+\\)$"));
                EXPECT_TRUE(text || plain.count(type))
                    << file << ": " << table[0] << "." << column << " " << type;
                // A column typed INTEGER is accepted only when it is named ID.
                if (type == "INTEGER") { // reserved for the autonumber key
                    EXPECT_EQ(column, "ID") << table[0];
                }
            }
        }
    }
}

TEST(DataFolders, ProjectStoreStartsEmptyWithLimitsAndCableKinds)
{
    Db db("Progetti/Progetti.mdb");
    ASSERT_TRUE(db.isOpen());
    // The shipped project store must hold no projects yet. The network limits table must hold
    // exactly one row.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Progetti"), "0");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM LinitiReti"), "1");
    // The lookup the networks make: first cable with Lmax not below the length.
    for (const char* net : {"C-Bus", "C-BUS", "RS485", "t-LAN"}) {
        // The query is run once for each spelling of a network name. Each must find at least two
        // cables whose Lmax is 5 or more.
        const std::string sql = std::string("SELECT Cavo FROM KindOfCable WHERE (Rete = '") + net +
                                "') AND (Lmax >= 5) ORDER BY Lmax";
        EXPECT_GE(db.rows(sql).size(), 2u) << net;
    }
}

TEST(DataFolders, WindowTextsHaveEveryKeyAndBothLanguages)
{
    Db db("Archivi/Testi.mdb");
    ASSERT_TRUE(db.isOpen());
    const auto columns = db.columns("TestiVideo");
    // The window texts table must have all 121 columns from d0 to d120.
    for (int i = 0; i <= 120; ++i)
        EXPECT_TRUE(columns.count("d" + std::to_string(i))) << "d" << i;

    // A form fails this check unless it has exactly two distinct languages, and they are 0 and 1.
    // Any row returned names a form that fails.
    EXPECT_TRUE(db.rows("SELECT Form FROM TestiVideo GROUP BY Form HAVING COUNT(DISTINCT Lingua) <> 2 "
                        "OR MIN(Lingua) <> 0 OR MAX(Lingua) <> 1")
                    .empty());
    const char* windows[] = {"frmStart",       "frmOpen",       "frmNewLayer", "frmCopyLayer",
                             "frmCopyProject", "frmProject",    "frmInport",   "frmUM",
                             "frmMoveArrow",   "frmPianta",     "frmUI",       "frmUE",
                             "frmLocale",      "frmRetiCB",     "frmRetiTL",   "frmRepControllo",
                             "frmWizard",      "frmPipeLenght", "frmWiring",   "tabMesi"};
    for (const char* window : windows) {
        for (int lingua : {0, 1}) {
            const std::string where =
                " FROM TestiVideo WHERE Lingua = " + std::to_string(lingua) + " AND Form = '" + window + "'";
            EXPECT_EQ(db.value("SELECT COUNT(*)" + where), "1") << window << " " << lingua;
            // The month table has no caption, so only the other windows must have a non-empty
            // d120.
            if (std::string(window) != "tabMesi") {
                EXPECT_NE(db.value("SELECT d120" + where), "") << window << " " << lingua << ": no caption";
            }
        }
    }
    // Checks language 1's month names at both ends: d0 holds January and d11 holds December.
    EXPECT_EQ(db.value("SELECT d0 || '/' || d11 FROM TestiVideo WHERE Lingua = 1 AND Form = 'tabMesi'"),
              "January/December");
    EXPECT_EQ(db.value("SELECT d3 FROM TestiVideo WHERE Lingua = 0 AND Form = 'frmStart'"), "Tesmo");
}

TEST(DataFolders, EveryMessageCodeHasATextInBothLanguages)
{
    Db db("Archivi/Testi.mdb");
    ASSERT_TRUE(db.isOpen());
    // Each code must have a non-empty message in both languages 0 and 1.
    const char* codes[] = {"002",   "005",   "006",   "008",   "009",   "010",   "011",   "012",
                           "015",   "016",   "017",   "018",   "019",   "021",   "022",   "E01",
                           "E02",   "E03",   "E04",   "E05",   "E09",   "E10",   "E11",   "Err01",
                           "Err02", "Err04", "Err05", "Inf01", "Inf02", "Inf03", "Inf04", "Inf05",
                           "Inf06", "OK",    "info1", "info2", "ATT",   "C-Bus", "RS485", "t-LAN"};
    for (const char* code : codes) {
        for (int lingua : {0, 1}) {
            const std::string sql = std::string("SELECT Messaggio FROM Messaggi WHERE Codice = '") + code +
                                    "' AND Lingua = " + std::to_string(lingua);
            EXPECT_NE(db.value(sql), "") << code << " " << lingua;
        }
    }
    // Also catches any code present in the table but missing from the list, when it lacks one of
    // the two languages.
    EXPECT_TRUE(
        db.rows("SELECT Codice FROM Messaggi GROUP BY Codice HAVING COUNT(DISTINCT Lingua) <> 2").empty());
    // The print-language table must hold exactly one row.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM LinguaDiStampa"), "1");
}

TEST(DataFolders, EveryLocalityHasTwelveMonthsAndTwoDesignRows)
{
    Db db("Localita/DatiClimatici.mdb");
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Localita WHERE Nazione = 'Italy' AND Localita = 'Roma'"), "1");
    // The name contains an apostrophe, so it is written in double quotes. SQLite treats a
    // double-quoted string that matches no column as a text literal.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Localita WHERE Localita = \"L'Aquila\""), "1");
    const auto localities = db.rows("SELECT Nazione, Localita FROM Localita");
    EXPECT_GE(localities.size(), 4u);
    for (const auto& l : localities) {
        const auto months = db.rows("SELECT Mese, TMax, TMin, ET, UMax FROM DatiClimatici WHERE Nazione = '" +
                                    l[0] + "' AND Localita = \"" + l[1] + "\" ORDER BY Mese");
        // Each locality has fourteen rows: months 1 to 12, plus rows 13 and 14. The test name
        // calls rows 13 and 14 the design rows.
        ASSERT_EQ(months.size(), 14u) << l[1];
        for (int m = 0; m < 14; ++m)
            EXPECT_EQ(std::stod(months[m][0]), m + 1) << l[1];
        // Summer design maximum above winter design minimum, humidities as percentages.
        EXPECT_GT(std::stod(months[12][1]), std::stod(months[13][2])) << l[1];
        for (const auto& row : months)
            EXPECT_TRUE(std::stod(row[4]) > 0 && std::stod(row[4]) <= 100) << l[1];
    }
    // Every country in the Country table must have at least one locality.
    EXPECT_TRUE(
        db.rows("SELECT Paese FROM Country WHERE Paese NOT IN (SELECT Nazione FROM Localita)").empty());
}

TEST(DataFolders, PicturesAndHelpPagesArePresent)
{
    // Expected pixel sizes for the start page's pictures, all under the Immagini folder.
    const struct {
        const char* file;
        int width, height;
    } pictures[] = {{"Pravel_Banner_04.bmp", 800, 91}, {"Start_02.bmp", 595, 395},
                    {"Flag_IT.bmp", 32, 32},           {"Flag_EN.bmp", 32, 32},
                    {"Ombrix.bmp", 123, 59},           {"Locali_02.bmp", 160, 120}};
    for (const auto& p : pictures) {
        const QImage image(QDir(appDir()).filePath(QString("Immagini/") + p.file));
        // A null image means the file is missing or could not be decoded. The ASSERT stops the
        // test before the size is compared.
        ASSERT_FALSE(image.isNull()) << p.file;
        EXPECT_EQ(image.size(), QSize(p.width, p.height)) << p.file;
    }
    for (const char* page : {"WebHelp_I/tesmocad.htm", "WebHelp_E/tesmocad.htm"}) {
        QFile file(QDir(appDir()).filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        // The closing tag is only a rough sign that the help page was copied whole rather than cut
        // short.
        EXPECT_TRUE(file.readAll().contains("</html>")) << page;
    }
    // Only the presence of the Blocchi folder is checked, not what it contains.
    EXPECT_TRUE(QDir(appDir()).exists("Blocchi"));
}

} // namespace
