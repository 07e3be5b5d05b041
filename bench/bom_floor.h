// The floor of the bill-of-materials benchmark: the same work done through the SQLite C API
// and a plain QPainter. The work tables List, Cavi and Lingua are rebuilt from the same totals
// queries in one transaction, with every statement prepared once on one connection per file
// (codes, list prices and descriptions looked up by key); the tables the report reads are read
// back. The report's pages are the bench's business (a plain QPainter replay on a PDF).
#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace bench
{

// Does the bill-of-materials work with plain SQLite calls. Each SQL text is prepared once and kept
// in statements_, keyed by that text, so later calls step the same statement again. Every query
// statement is reset after it is read, so the next call can bind and step it afresh.
class BomFloor
{
  public:
    // The files below the application folder `app`; the rows of layer `layer` of `project`,
    // described in `language`.
    BomFloor(const QString& app, const QString& project, const QString& layer, int language)
        : project_(project.toUtf8()), layer_(layer.toUtf8()), language_(language)
    {
        // Offerte alone is opened for writing, since List, Cavi and Lingua are emptied and filled
        // in it. The other four files are only read. Any file that fails to open throws with its
        // path.
        offerte_ = open(app + QStringLiteral("/Archivi/Offerte.mdb"), SQLITE_OPEN_READWRITE);
        progetti_ = open(app + QStringLiteral("/Progetti/Progetti.mdb"), SQLITE_OPEN_READONLY);
        listino_ = open(app + QStringLiteral("/Archivi/Listino.mdb"), SQLITE_OPEN_READONLY);
        testi_ = open(app + QStringLiteral("/Archivi/Testi.mdb"), SQLITE_OPEN_READONLY);
        footer_ = open(app + QStringLiteral("/Archivi/ReportFooter.mdb"), SQLITE_OPEN_READONLY);
    }
    ~BomFloor()
    {
        // The statements are finalized before their connections close: sqlite3_close_v2 leaves a
        // connection with unfinalized statements open until they are finalized.
        for (auto& [key, st] : statements_)
            sqlite3_finalize(st);
        for (sqlite3* db : {offerte_, progetti_, listino_, testi_, footer_})
            sqlite3_close_v2(db);
    }
    // A copy would finalize the same statements and close the same handles a second time.
    BomFloor(const BomFloor&) = delete;
    BomFloor& operator=(const BomFloor&) = delete;

    // The work tables rebuilt as the program rebuilds them.
    void rebuildWorkTables()
    {
        // All the deletes and inserts run in one transaction that commits once. Without it, each
        // insert would commit on its own.
        exec(offerte_, "BEGIN");
        exec(offerte_, "DELETE FROM List");
        sqlite3_stmt* list =
            statement(offerte_, "INSERT INTO List (CodProdotto, Prezzo, Descr, Qta) VALUES (?, ?, ?, ?)");

        // Controllers: the first code at the query's price and description, its kits at theirs.
        sqlite3_stmt* rows = totals("qrControllore");
        // Each controller row gives the codes of its SuperMaster kind. The first code is the
        // controller itself: it takes the query's Prezzo unless that is 0, and MaxDiC1 unless that
        // is null or empty. Later codes take their list price and Testi description. Example:
        // codes {A, B} and Prezzo 0 give A at listPrice(A) and B at listPrice(B), both with the
        // row's quantity.
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const std::vector<std::string> codes =
                codesOf(sqlite3_column_int(rows, column(rows, "SuperMaster")), "Controllori");
            const double price = sqlite3_column_double(rows, column(rows, "Prezzo"));
            const int quantity = sqlite3_column_int(rows, column(rows, "ConteggioDiIDComponente"));
            for (size_t i = 0; i < codes.size(); ++i) {
                const bool own = i == 0;
                const char* description =
                    own ? reinterpret_cast<const char*>(sqlite3_column_text(rows, column(rows, "MaxDiC1")))
                        : nullptr;
                addCode(list, codes[i], own && price != 0 ? price : listPrice(codes[i]),
                        description && *description ? std::string(description) : describe(codes[i]),
                        quantity);
            }
        }
        // Reset so the cached totals statement can run again; totals() binds its keys anew each
        // time.
        sqlite3_reset(rows);
        // Each entry names the totals query, the column holding the kind, and the Listino table of
        // that kind's codes. Every code of the kind is added with the row's SommaDiQta.
        for (auto [query, key, table] : {std::tuple{"qrComunicazione", "SerialCard", "Comunicazione"},
                                         std::tuple{"qrInterface", "Interface", "InterfacceUtente"},
                                         std::tuple{"qrSchedeValvole", "SV", "Opzioni"}}) {
            rows = totals(query);
            while (sqlite3_step(rows) == SQLITE_ROW)
                addCodes(list, codesOf(sqlite3_column_int(rows, column(rows, key)), table),
                         sqlite3_column_int(rows, column(rows, "SommaDiQta")));
            sqlite3_reset(rows);
        }
        // Rows with no probes, or a negative count, add nothing. Otherwise the Sensori codes of
        // kind 1 are added with the probe count as their quantity.
        rows = totals("qrCTB");
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const int probes = sqlite3_column_int(rows, column(rows, "SommaDiNumeroSonde"));
            if (probes > 0)
                addCodes(list, codesOf(1, "Sensori"), probes);
        }
        sqlite3_reset(rows);

        exec(offerte_, "DELETE FROM Cavi");
        sqlite3_stmt* cable = statement(offerte_, "INSERT INTO Cavi (CodProdotto, L) VALUES (?, ?)");
        for (const char* query : {"qrCaviCB", "qrCaviTL"}) {
            rows = totals(query);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                // sqlite3_bind_value carries the cable kind over with whatever type the query gave
                // it. The length is the sum of both lengths, each first rounded to float.
                sqlite3_bind_value(cable, 1, sqlite3_column_value(rows, column(rows, "KindOfCable")));
                sqlite3_bind_double(cable, 2,
                                    float(sqlite3_column_double(rows, column(rows, "SommaDiLungRete"))) +
                                        float(sqlite3_column_double(rows, column(rows, "SommaDiLungRete1"))));
                step(cable);
            }
            sqlite3_reset(rows);
        }

        // Lingua is left with one row: the language given to the constructor.
        exec(offerte_, "DELETE FROM Lingua");
        sqlite3_stmt* lingua = statement(offerte_, "INSERT INTO Lingua (Lingua) VALUES (?)");
        sqlite3_bind_int(lingua, 1, language_);
        step(lingua);
        exec(offerte_, "COMMIT");
    }

    // Every row and column of the tables the report and its subreport read.
    void readReportTables()
    {
        // Reads the tables that rebuildWorkTables fills, so it is called after that rebuild. The
        // third argument says how many keys to bind: 1 binds the project, 2 binds the project and
        // the layer.
        readAll(offerte_, "SELECT Lingua FROM Lingua");
        readAll(offerte_, "SELECT CodProdotto, Descr, Qta, Prezzo FROM List ORDER BY ID");
        readAll(progetti_, "SELECT * FROM Progetti WHERE codProgetto = ?", 1);
        readAll(progetti_, "SELECT * FROM Layers WHERE codProgetto = ? AND codLayer = ?", 2);
        readAll(footer_, "SELECT * FROM PiePagina");
        readAll(offerte_, "SELECT CodProdotto, L FROM Cavi ORDER BY ID");
        readAll(offerte_, "SELECT LinguaDiStampa FROM LinguaDiStampa");
        readAll(testi_, "SELECT CodDescr, DescrizioneSTD, Lingua FROM Prodotti");
    }

  private:
    // SQLITE_OPEN_NOMUTEX drops the connection's own mutex, so a connection must not be used from
    // two threads at once.
    static sqlite3* open(const QString& path, int mode)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, mode | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw std::runtime_error("the floor cannot open " + path.toStdString());
        return db;
    }
    static void exec(sqlite3* db, const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    // Meant for statements that return no rows: any result but SQLITE_DONE throws. The reset lets
    // the statement be bound and stepped again.
    static void step(sqlite3_stmt* st)
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
        sqlite3_reset(st);
    }
    sqlite3_stmt* statement(sqlite3* db, const std::string& sql)
    {
        // The reference into the map stores a newly prepared statement under its text. The key is
        // the text alone, so one SQL text must always go with one connection.
        sqlite3_stmt*& st = statements_[sql];
        if (!st &&
            sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return st;
    }
    static int column(sqlite3_stmt* st, const char* name)
    {
        // Looks up the column by name, ignoring case, and throws when the name is missing. It
        // scans the columns again on every call.
        for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
            if (sqlite3_stricmp(sqlite3_column_name(st, i), name) == 0)
                return i;
        throw std::runtime_error(std::string("no column ") + name);
    }
    sqlite3_stmt* totals(const char* query)
    {
        // SELECT * from the named saved query, filtered by project and layer. SQLITE_STATIC binds
        // point into project_ and layer_; these are never changed and live as long as the object.
        sqlite3_stmt* st = statement(progetti_, std::string("SELECT * FROM ") + query +
                                                    " WHERE (Codprogetto = ?) AND (CodLayer = ?)");
        sqlite3_bind_text(st, 1, project_.constData(), int(project_.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, layer_.constData(), int(layer_.size()), SQLITE_STATIC);
        return st;
    }
    // The product codes of a kind, in their order.
    std::vector<std::string> codesOf(int kind, const char* table)
    {
        sqlite3_stmt* st =
            statement(listino_, std::string("SELECT Codice FROM ") + table + " WHERE (ID = ?) ORDER BY Riga");
        sqlite3_bind_int(st, 1, kind);
        std::vector<std::string> codes;
        // Null or empty codes are skipped. A kind with no rows gives an empty list, and then
        // nothing is added.
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const auto* code = sqlite3_column_text(st, 0); code && *code)
                codes.emplace_back(reinterpret_cast<const char*>(code));
        sqlite3_reset(st);
        return codes;
    }
    double listPrice(const std::string& code)
    {
        sqlite3_stmt* st = statement(listino_, "SELECT Prezzo FROM Listino WHERE (CodiceProdotto = ?)");
        sqlite3_bind_text(st, 1, code.c_str(), int(code.size()), SQLITE_STATIC);
        // 0 when the code has no row in Listino.
        const double price = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_reset(st);
        return price;
    }
    std::string describe(const std::string& code)
    {
        sqlite3_stmt* st =
            statement(testi_, "SELECT DescrizioneSTD FROM Prodotti WHERE CodDescr = ? AND Lingua = ?");
        sqlite3_bind_text(st, 1, code.c_str(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, language_);
        // The code stands in as its own description when Testi has no row for it in this language,
        // or the text is null.
        std::string text = code;
        if (sqlite3_step(st) == SQLITE_ROW)
            if (const auto* found = sqlite3_column_text(st, 0))
                text = reinterpret_cast<const char*>(found);
        sqlite3_reset(st);
        return text;
    }
    static void addCode(sqlite3_stmt* list, const std::string& code, double price,
                        const std::string& description, int quantity)
    {
        // The text binds point into the caller's strings, which outlive the step made inside this
        // call.
        sqlite3_bind_text(list, 1, code.c_str(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_double(list, 2, price);
        sqlite3_bind_text(list, 3, description.c_str(), int(description.size()), SQLITE_STATIC);
        sqlite3_bind_int(list, 4, quantity);
        step(list);
    }
    void addCodes(sqlite3_stmt* list, const std::vector<std::string>& codes, int quantity)
    {
        for (const std::string& code : codes)
            addCode(list, code, listPrice(code), describe(code), quantity);
    }
    // Steps every row, reading every column as the report's table does; `keys` binds the
    // project (and the layer).
    void readAll(sqlite3* db, const char* sql, int keys = 0)
    {
        sqlite3_stmt* st = statement(db, sql);
        if (keys > 0)
            sqlite3_bind_text(st, 1, project_.constData(), int(project_.size()), SQLITE_STATIC);
        if (keys > 1)
            sqlite3_bind_text(st, 2, layer_.constData(), int(layer_.size()), SQLITE_STATIC);
        size_t bytes = 0;
        // Each text column counts its byte length and any other column counts 8. Example: a row of
        // "ABC" and an integer adds 11.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0, n = sqlite3_column_count(st); i < n; ++i)
                bytes += sqlite3_column_type(st, i) == SQLITE_TEXT ? size_t(sqlite3_column_bytes(st, i)) : 8;
        sqlite3_reset(st);
        read_ += bytes;
    }

    QByteArray project_, layer_;
    int language_;
    sqlite3 *offerte_ = nullptr, *progetti_ = nullptr, *listino_ = nullptr, *testi_ = nullptr,
            *footer_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
    size_t read_ = 0; // what was read, so that every value is taken out of its row
};

} // namespace bench
