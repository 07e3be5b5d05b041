// The floor of the layer-row benchmarks: the same rows written, read and deleted through the
// SQLite C API alone, with statements prepared once, on a connection of its own to the same
// file. It works on the same objects and the same column lists as the program, without checks.
#pragma once

#include "drawing/layer/LayerColumns.h"
#include "drawing/layer/clsLayer.h"
#include "plan/clsIndoorUnit.h"
#include "plan/clsLocale.h"
#include "plan/clsReti.h"

#include <QString>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench
{

// Holds one connection of its own and a cache of prepared statements keyed by their exact SQL
// text; each statement is prepared on first use, then reset and rebound on every later use, and
// all are finalized before the connection closes.
class RawRows
{
  public:
    explicit RawRows(const QString& path)
    {
        // NOMUTEX leaves the connection without SQLite's own locking, so each object must be used
        // from one thread; a failed open throws before any statement exists.
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the floor's connection");
        // WAL mode is stored in the database file itself, so it also holds for the program's
        // connection to the same file; synchronous holds for this connection only.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
    }
    ~RawRows()
    {
        // Each cached statement is finalized first, so the connection has no open statements left
        // when it closes.
        for (auto& [sql, st] : statements_)
            sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }
    // A copy would finalize the same statements and close the same connection a second time.
    RawRows(const RawRows&) = delete;
    RawRows& operator=(const RawRows&) = delete;

    // A room's row as a drawn room's first save writes it, and the last row inserted deleted.
    void insertRoom(const QByteArray& project, const QByteArray& layer)
    {
        // Both texts are bound SQLITE_STATIC, which is enough because the QByteArrays outlive the
        // step; the new row's rowid is kept for deleteLastRoom.
        sqlite3_stmt* insert =
            statement("INSERT INTO Locali (codProgetto, codLayer, IDComponente, codLocale, "
                      "Descrizione, sup) VALUES (?, ?, 'R', 'R', 'R', 16)");
        sqlite3_bind_text(insert, 1, project.constData(), int(project.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, layer.constData(), int(layer.size()), SQLITE_STATIC);
        step(insert);
        lastRow_ = sqlite3_last_insert_rowid(db_);
    }
    // Deletes by the rowid kept by the latest insertRoom; before any insert lastRow_ is 0, and a
    // second call after one insert finds that row already gone.
    void deleteLastRoom()
    {
        sqlite3_stmt* remove = statement("DELETE FROM Locali WHERE ID = ?");
        sqlite3_bind_int64(remove, 1, lastRow_);
        step(remove);
    }

    void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

    // Deletes the layer's rows of `table` and inserts one row per item.
    template <class Item, class Items>
    void write(const char* table, const QString& project, const QString& layer, const Items& items,
               std::span<const LayerColumn<Item>> columns)
    {
        // p and l must live until the last step below, because they are bound SQLITE_STATIC; each
        // later call rebinds every parameter before stepping, so pointers left bound from an
        // earlier call are never read.
        const QByteArray p = project.toUtf8(), l = layer.toUtf8();
        sqlite3_stmt* remove =
            statement(std::string("DELETE FROM ") + table + " WHERE codProgetto = ? AND codLayer = ?");
        sqlite3_bind_text(remove, 1, p.constData(), int(p.size()), SQLITE_STATIC);
        sqlite3_bind_text(remove, 2, l.constData(), int(l.size()), SQLITE_STATIC);
        step(remove);
        // For columns a and b this builds "codProgetto, codLayer, a, b" and "?,?,?,?", so each
        // table and column list gets a cached statement of its own.
        std::string names = "codProgetto, codLayer", marks = "?,?";
        for (const auto& column : columns) {
            names += std::string(", ") + column.name;
            marks += ",?";
        }
        sqlite3_stmt* insert =
            statement(std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")");
        // Items hold pointers to the objects; parameters 1 and 2 are rebound for each row, and the
        // columns fill parameters 3 onward in list order.
        for (const auto& item : items) {
            sqlite3_bind_text(insert, 1, p.constData(), int(p.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, l.constData(), int(l.size()), SQLITE_STATIC);
            int index = 3;
            for (const auto& column : columns) {
                // QString is bound SQLITE_TRANSIENT because its UTF-8 buffer dies at the end of
                // the lambda, so SQLite must copy it; float goes in as a double, and every other
                // member type, bool included, goes in as a 64-bit integer.
                std::visit(
                    [&](auto member) {
                        using Value = std::remove_cvref_t<decltype((*item).*member)>;
                        const Value& v = (*item).*member;
                        if constexpr (std::is_same_v<Value, QString>) {
                            const QByteArray utf8 = v.toUtf8();
                            sqlite3_bind_text(insert, index, utf8.constData(), int(utf8.size()),
                                              SQLITE_TRANSIENT);
                        } else if constexpr (std::is_same_v<Value, float>) {
                            sqlite3_bind_double(insert, index, v);
                        } else {
                            sqlite3_bind_int64(insert, index, v);
                        }
                    },
                    column.member);
                ++index;
            }
            // One step per item with no transaction of its own; the caller's BEGIN and COMMIT make
            // the delete and all inserts one commit. With no items, only the delete runs.
            step(insert);
        }
    }

    // The layer's rows of `table` in autonumber order, each read into a new item.
    template <class Item>
    std::vector<std::unique_ptr<Item>> read(const char* table, const QString& project, const QString& layer,
                                            std::span<const LayerColumn<Item>> columns)
    {
        const QByteArray p = project.toUtf8(), l = layer.toUtf8();
        sqlite3_stmt* select = statement(std::string("SELECT * FROM ") + table +
                                         " WHERE codProgetto = ? AND codLayer = ? ORDER BY ID");
        sqlite3_bind_text(select, 1, p.constData(), int(p.size()), SQLITE_STATIC);
        sqlite3_bind_text(select, 2, l.constData(), int(l.size()), SQLITE_STATIC);
        // indexes[k] is the result position of columns[k], found once per call by comparing names,
        // so each row is read by position only.
        std::vector<int> indexes;
        for (const auto& column : columns)
            for (int i = 0; i < sqlite3_column_count(select); ++i)
                if (std::string(sqlite3_column_name(select, i)) == column.name)
                    indexes.push_back(i);
        std::vector<std::unique_ptr<Item>> items;
        // Rows are read until a step returns anything other than a row; each row becomes a newly
        // allocated item that the returned vector owns.
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto item = std::make_unique<Item>();
            for (size_t k = 0; k < columns.size(); ++k) {
                const int i = indexes[k];
                std::visit(
                    [&](auto member) {
                        using Value = std::remove_cvref_t<decltype((*item).*member)>;
                        if constexpr (std::is_same_v<Value, QString>)
                            (*item).*member = QString::fromUtf8(
                                reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                                sqlite3_column_bytes(select, i));
                        else if constexpr (std::is_same_v<Value, float>)
                            (*item).*member = float(sqlite3_column_double(select, i));
                        else if constexpr (std::is_same_v<Value, bool>)
                            (*item).*member = sqlite3_column_int(select, i) != 0;
                        else
                            (*item).*member = Value(sqlite3_column_int64(select, i));
                    },
                    columns[k].member);
            }
            items.push_back(std::move(item));
        }
        // The reset lets the cached select be rebound on the next call.
        sqlite3_reset(select);
        return items;
    }

    // The layer's own row in Layers as a save leaves it: sought by its key, then every value
    // written. The view window's corners are given, as the save takes them from the view.
    void writeLayerRow(const clsLayer& layer, const double view[4])
    {
        sqlite3_stmt* seek = statement("SELECT * FROM Layers WHERE ID = ?");
        sqlite3_bind_int64(seek, 1, layer.IDLayer);
        // The layer's row must already exist; without it the update below would change nothing
        // without reporting it, so this throws instead.
        if (sqlite3_step(seek) != SQLITE_ROW)
            throw std::runtime_error("the floor's layer has no row");
        sqlite3_reset(seek);
        sqlite3_stmt* update = statement(
            "UPDATE Layers SET codProgetto = ?, codLayer = ?, TipoImpianto = ?, NumeroTubiImpianto = ?, "
            "Descrizione = ?, Altezza = ?, UMSelected = ?, StatoProgetto = ?, BackGround = ?, ViewXMax = ?, "
            "ViewXMin = ?, ViewYMax = ?, ViewYMin = ? WHERE ID = ?");
        // Each bind below increments index first, so binding starts at 1, and the binds must
        // follow the order of the ? marks in the UPDATE text.
        int index = 0;
        const auto text = [&](const QString& value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(update, ++index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        text(layer.codProgetto);
        text(layer.NomeLayer);
        sqlite3_bind_int(update, ++index, layer.TipoImpianto);
        sqlite3_bind_int(update, ++index, layer.NumeroTubiImpianto);
        text(layer.Descrizione);
        sqlite3_bind_double(update, ++index, layer.Altezza);
        sqlite3_bind_int(update, ++index, layer.UMSelected);
        sqlite3_bind_int(update, ++index, layer.StatoProgetto);
        text(layer.BackGround);
        // view is {XMin, YMin, XMax, YMax} and the SQL asks for XMax, XMin, YMax, YMin; so view[2]
        // goes to ViewXMax, view[0] to ViewXMin, view[3] to ViewYMax and view[1] to ViewYMin.
        for (int corner : {2, 0, 3, 1})
            sqlite3_bind_double(update, ++index, view[corner]);
        // The fourteenth parameter is the key in the WHERE clause.
        sqlite3_bind_int64(update, ++index, layer.IDLayer);
        step(update);
    }

    // Every row of the layer in each of `tables` (pairs of a table and its layer column) deleted,
    // after the count of other Layers rows of its code that a delete asks first; in one
    // transaction.
    void deleteLayerRows(const clsLayer& layer, std::span<const std::pair<const char*, const char*>> tables)
    {
        const QByteArray p = layer.codProgetto.toUtf8(), l = layer.NomeLayer.toUtf8();
        // IMMEDIATE takes the write lock at the start, so the count and the deletes all see the
        // same state of the file.
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt* others =
            statement("SELECT COUNT(*) FROM Layers WHERE codProgetto = ? AND codLayer = ? AND ID <> ?");
        sqlite3_bind_text(others, 1, p.constData(), int(p.size()), SQLITE_STATIC);
        sqlite3_bind_text(others, 2, l.constData(), int(l.size()), SQLITE_STATIC);
        sqlite3_bind_int64(others, 3, layer.IDLayer);
        // The deletes are keyed by project and layer code, not by ID, so another Layers row with
        // the same code would lose its rows too; a nonzero count throws instead.
        if (sqlite3_step(others) != SQLITE_ROW || sqlite3_column_int64(others, 0) != 0)
            throw std::runtime_error("the floor's layer shares its code");
        sqlite3_reset(others);
        // Each pair gives the layer column's own name, because it is not spelled the same in every
        // table; each table's DELETE is cached under its own text.
        for (const auto& [table, column] : tables) {
            sqlite3_stmt* remove = statement(std::string("DELETE FROM ") + table +
                                             " WHERE codProgetto = ? AND " + column + " = ?");
            sqlite3_bind_text(remove, 1, p.constData(), int(p.size()), SQLITE_STATIC);
            sqlite3_bind_text(remove, 2, l.constData(), int(l.size()), SQLITE_STATIC);
            step(remove);
        }
        exec("COMMIT");
    }

  private:
    sqlite3_stmt* statement(const std::string& sql)
    {
        // operator[] adds an empty entry on first lookup; a failed prepare leaves it null, so the
        // next call prepares again.
        sqlite3_stmt*& st = statements_[sql];
        if (!st)
            check(sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr));
        return st;
    }
    void step(sqlite3_stmt* st)
    {
        // The reset comes before the check, so the statement can be reused even after a failure;
        // only SQLITE_DONE counts as success, so this suits statements that return no rows.
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    sqlite3_int64 lastRow_ = 0;
    // Keyed by the full SQL text, so identical text shares one prepared statement across all
    // calls.
    std::map<std::string, sqlite3_stmt*> statements_;
};

// The layer's rows of its four tables read as a load reads them; how many there were.
inline size_t readLayerRows(RawRows& raw, const clsLayer& layer)
{
    const QString& p = layer.codProgetto;
    const QString& l = layer.NomeLayer;
    // The four reads build every item and free them in this call, so a timing of it includes that
    // allocation; both network tables share one column list.
    return raw.read("UInterne", p, l, unitColumns()).size() + raw.read("Locali", p, l, roomColumns()).size() +
           raw.read("RetiCB", p, l, networkColumns()).size() +
           raw.read("RetiTL", p, l, networkColumns()).size();
}

} // namespace bench
