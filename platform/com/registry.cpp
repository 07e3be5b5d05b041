/*
 * Implements the Win32 registry calls over a SQLite database in a per-user folder: keys holds the
 * tree through parent links, and key_values holds each key's values. Any HKEY except the four
 * roots is a small number that Store maps to a key id, an access mask and the database generation
 * it came from. Every entry point takes the store's recursive mutex, resolves its handle to a live
 * key and wraps writes in a Transaction. Inside ApplyAll those transactions nest as savepoints. An
 * unwritable database is opened read-only, and with none at all the roots read as empty keys.
 */
#include "com/registry.h"

#include "com/utf.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace
{

// Names compare without case through COLLATE NOCASE, and the unique pair (parent, name) keeps
// sibling names distinct. ON DELETE CASCADE removes a key's descendants and values with it, but
// only because prepare turns foreign keys on. Rows 1 to 4 are the roots and line up with resolve's
// key - HKEY_CLASSES_ROOT + 1. INSERT OR IGNORE leaves an existing database's rows alone.
constexpr const char* schema = R"(
    CREATE TABLE IF NOT EXISTS keys (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
        name TEXT NOT NULL COLLATE NOCASE,
        UNIQUE (parent, name));
    CREATE TABLE IF NOT EXISTS key_values (
        key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
        name TEXT NOT NULL COLLATE NOCASE,
        type INTEGER NOT NULL,
        data BLOB,
        PRIMARY KEY (key, name));
    INSERT OR IGNORE INTO keys (id, parent, name) VALUES
        (1, NULL, 'HKEY_CLASSES_ROOT'), (2, NULL, 'HKEY_CURRENT_USER'),
        (3, NULL, 'HKEY_LOCAL_MACHINE'), (4, NULL, 'HKEY_USERS');
)";

const char* const rootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                 "HKEY_USERS"};

// What a handle stands for: the key's row id (0 for a root when there is no database), the access
// it was opened with, and the Store generation it belongs to.
struct OpenKey {
    int64_t id;
    DWORD access;
    uint32_t generation;
};

// One SQLite connection per process, reopened when the registry folder changes (tests give
// every run its own folder); handles of an earlier folder are then invalid.
class Store
{
  public:
    ~Store() { close(); }

    // Held by every entry point. It is recursive because ApplyAll keeps it while the work it runs
    // calls those entry points again.
    std::recursive_mutex mutex;

    // Opens the database of the current folder if needed; false when there is none.
    bool connect()
    {
        const std::string folder = com::registry::Folder();
        // The same folder is not reopened when it has a database or has already failed to open, so
        // a missing registry is not retried on every call.
        if (folder == folder_ && (db_ || readOnly_))
            return db_ != nullptr;
        close();
        folder_ = folder;
        // A new folder invalidates every handle handed out so far: the map is emptied, and the
        // generation bump lets resolve reject handles that come back.
        ++generation_;
        handles_.clear();
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::string path = folder + "/registry.sqlite";
        readOnly_ = false;
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK ||
            !prepare(true)) {
            close();
            readOnly_ = true;
            // Opening for writing comes first, then a normal read-only open, then one that treats
            // the file as unchanging. If all fail, db_ stays null with readOnly_ set.
            if (!openReadOnly(path, false) && !openReadOnly(path, true))
                close();
        }
        return db_ != nullptr;
    }

    sqlite3* db() const { return db_; }
    bool readOnly() const { return readOnly_; }
    uint32_t generation() const { return generation_; }

    HKEY addHandle(int64_t id, DWORD access)
    {
        // Handle numbers run from 1 up to just below HKEY_CLASSES_ROOT, skipping 0 and numbers
        // still in use, then wrap back to 1, so they never collide with the predefined roots.
        while (next_ == 0 || next_ >= HKEY_CLASSES_ROOT || handles_.count(next_))
            next_ = next_ >= HKEY_CLASSES_ROOT ? 1 : next_ + 1;
        handles_[next_] = {id, access, generation_};
        return next_++;
    }
    bool removeHandle(HKEY key) { return handles_.erase(key) > 0; }
    const OpenKey* handle(HKEY key) const
    {
        const auto it = handles_.find(key);
        return it == handles_.end() ? nullptr : &it->second;
    }

  private:
    // A database in WAL mode can be read only with its shared-memory file, which a reader
    // cannot make in a folder it may not write: such a database is then read as a file
    // nobody changes (whatever a writer left checkpointed in it).
    bool openReadOnly(const std::string& path, bool unchanging)
    {
        close();
        std::string uri = "file:";
        // The path goes into a file: URI, so every byte other than letters, digits and /-._~ is
        // percent-encoded; a space becomes %20.
        for (unsigned char c : path) {
            static const char hex[] = "0123456789ABCDEF";
            if (std::isalnum(c) || std::strchr("/-._~", c))
                uri += static_cast<char>(c);
            else
                uri += {'%', hex[c >> 4], hex[c & 15]};
        }
        // immutable=1 makes SQLite skip locking and the shared-memory file.
        uri += unchanging ? "?mode=ro&immutable=1" : "?mode=ro";
        return sqlite3_open_v2(uri.c_str(), &db_,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                               nullptr) == SQLITE_OK &&
               prepare(false);
    }

    bool prepare(bool writable)
    {
        // Waits up to five seconds for another connection's lock before reporting busy.
        sqlite3_busy_timeout(db_, 5000);
        // Needed on every connection for the schema's cascading deletes.
        sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        if (!writable)
            return sqlite3_exec(db_, "SELECT count(*) FROM keys", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        return sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void close()
    {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    sqlite3* db_ = nullptr;
    std::string folder_;
    bool readOnly_ = false;
    uint32_t generation_ = 0;
    std::unordered_map<HKEY, OpenKey> handles_;
    HKEY next_ = 1;
};

// Created on first use and shared by the whole process.
Store& store()
{
    static Store instance;
    return instance;
}

// A prepared statement that finalises itself.
class Statement
{
  public:
    // A failed prepare leaves statement_ null, and row and run then return false.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement& bind(int index, int64_t value)
    {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& text)
    {
        sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int index, const void* data, size_t size)
    {
        // A zero-length blob is bound from a non-null pointer, so it is stored as an empty blob
        // rather than NULL. SQLITE_TRANSIENT makes SQLite copy the bytes.
        sqlite3_bind_blob(statement_, index, size ? data : "", int(size), SQLITE_TRANSIENT);
        return *this;
    }
    bool row() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }
    bool run() { return statement_ && sqlite3_step(statement_) == SQLITE_DONE; }
    int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const
    {
        // column_bytes is read after column_text, so it gives the length of the UTF-8 text just
        // produced.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return p ? std::string(p, size_t(sqlite3_column_bytes(statement_, column))) : std::string();
    }
    std::vector<BYTE> blob(int column) const
    {
        const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
        return p ? std::vector<BYTE>(p, p + sqlite3_column_bytes(statement_, column)) : std::vector<BYTE>();
    }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

// All-or-nothing work that reads before it writes. Outermost, it takes the database's write
// lock as it begins (waiting up to the busy timeout for another process's writer): a
// transaction that read first and asked for the lock only at its first write would fail at
// once whenever another process had committed since its read. Inside another it is a
// savepoint, rolled back alone.
class Transaction
{
  public:
    // Nested when the connection is already inside a transaction, as it is during ApplyAll.
    explicit Transaction(sqlite3* db) : db_(db), nested_(db && !sqlite3_get_autocommit(db))
    {
        ok_ = db_ && sqlite3_exec(db_, nested_ ? "SAVEPOINT registry" : "BEGIN IMMEDIATE", nullptr, nullptr,
                                  nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        // Undoes everything unless commit succeeded. A savepoint is rolled back and then released,
        // so it does not stay open in the outer transaction. Nothing is done when beginning
        // failed.
        if (ok_ && !committed_)
            sqlite3_exec(db_, nested_ ? "ROLLBACK TO registry; RELEASE registry" : "ROLLBACK", nullptr,
                         nullptr, nullptr);
    }
    bool ok() const { return ok_; }
    bool commit()
    {
        committed_ = ok_ && sqlite3_exec(db_, nested_ ? "RELEASE registry" : "COMMIT", nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
        return committed_;
    }

  private:
    sqlite3* db_;
    bool nested_;
    bool ok_ = false;
    bool committed_ = false;
};

std::vector<std::string> splitPath(LPCOLESTR path)
{
    std::vector<std::string> parts;
    if (!path)
        return parts;
    std::u16string part;
    for (const char16_t* p = path;; ++p) {
        if (*p == u'\\' || *p == 0) {
            if (!part.empty())
                parts.push_back(com::ToUtf8(part));
            part.clear();
            if (*p == 0)
                break;
        } else {
            part += *p;
        }
    }
    return parts;
}

bool keyExists(sqlite3* db, int64_t id)
{
    return Statement(db, "SELECT 1 FROM keys WHERE id = ?").bind(1, id).row();
}

// Returns 0 when there is no such child; 0 is never a row id, since ids start at 1.
int64_t childOf(sqlite3* db, int64_t parent, const std::string& name)
{
    Statement s(db, "SELECT id FROM keys WHERE parent = ? AND name = ?");
    s.bind(1, parent).bind(2, name);
    return s.row() ? s.integer(0) : 0;
}

// Resolves a handle to a live key. Must hold the store's mutex.
LONG resolve(HKEY key, OpenKey& out)
{
    Store& s = store();
    if (!s.connect()) {
        // Without a database only the four roots resolve, to id 0 with read access, so they look
        // like empty keys.
        if (key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS) {
            out = {0, KEY_READ, s.generation()};
            return ERROR_SUCCESS;
        }
        return ERROR_INVALID_HANDLE;
    }
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS) {
        // Roots need no entry in the handle map, because their row id follows from the handle
        // value.
        out = {int64_t(key - HKEY_CLASSES_ROOT + 1), KEY_ALL_ACCESS, s.generation()};
        return ERROR_SUCCESS;
    }
    const OpenKey* open = s.handle(key);
    // A handle from an earlier folder's database, or one already closed, is invalid.
    if (!open || open->generation != s.generation())
        return ERROR_INVALID_HANDLE;
    // The row can vanish while the handle is open, for instance through a cascading delete of an
    // ancestor.
    if (!keyExists(s.db(), open->id))
        return ERROR_KEY_DELETED;
    out = *open;
    return ERROR_SUCCESS;
}

LONG findKey(HKEY key, LPCOLESTR subKey, int64_t& id, DWORD* access = nullptr)
{
    OpenKey open;
    if (const LONG rc = resolve(key, open); rc != ERROR_SUCCESS)
        return rc;
    if (access)
        *access = open.access;
    id = open.id;
    // With no database, only the root itself can be found.
    if (id == 0)
        return splitPath(subKey).empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    // Walks the path one name at a time, starting from the resolved key.
    for (const std::string& part : splitPath(subKey))
        if ((id = childOf(store().db(), id, part)) == 0)
            return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
}

// Writing needs a writable database and every bit of `needed` in the handle's access.
LONG writableCheck(DWORD access, DWORD needed)
{
    if (store().readOnly() || !store().db() || (access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// A null value name is the empty name, which is the key's default value.
std::string valueName(LPCOLESTR name)
{
    return name ? com::ToUtf8(name) : std::string();
}

// Creates each missing part of the path below parent and reports whether any part was new; an
// empty path returns parent itself. It runs inside the caller's transaction, so a failed insert
// leaves no partial chain.
LONG createKey(int64_t parent, LPCOLESTR subKey, int64_t& id, bool& created)
{
    sqlite3* db = store().db();
    id = parent;
    created = false;
    for (const std::string& part : splitPath(subKey)) {
        int64_t child = childOf(db, id, part);
        if (!child) {
            if (!Statement(db, "INSERT INTO keys (parent, name) VALUES (?, ?)")
                     .bind(1, id)
                     .bind(2, part)
                     .run())
                return ERROR_CANTWRITE;
            child = sqlite3_last_insert_rowid(db);
            created = true;
        }
        id = child;
    }
    return ERROR_SUCCESS;
}

// Inserts or replaces the named value. On conflict the row is updated in place, so it keeps its
// rowid and its place in RegEnumValueW's order.
LONG setValue(int64_t key, const std::string& name, DWORD type, const BYTE* data, DWORD size)
{
    Statement s(store().db(),
                "INSERT INTO key_values (key, name, type, data) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    s.bind(1, key).bind(2, name).bind(3, int64_t(type)).bindBlob(4, data, size);
    return s.run() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Copies bytes into a caller buffer the platform way.
LONG deliver(const std::vector<BYTE>& bytes, BYTE* data, DWORD* size)
{
    // Without a size, only a call that also passes no buffer succeeds.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // *size always receives the needed length. A 6-byte value with *size 4 gives 6 and
    // ERROR_MORE_DATA, and a null data pointer just asks for the length.
    const DWORD available = *size;
    *size = DWORD(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (available < bytes.size())
        return ERROR_MORE_DATA;
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

// *length counts characters. On input it must leave room for the terminating zero, and on output
// it excludes it, so "abc" needs at least 4 and returns 3. On ERROR_MORE_DATA, *length is left
// unchanged.
LONG deliverName(const std::string& utf8, LPOLESTR name, DWORD* length)
{
    if (!name || !length)
        return ERROR_INVALID_PARAMETER;
    const std::u16string wide = com::ToUtf16(utf8);
    if (wide.size() + 1 > *length)
        return ERROR_MORE_DATA;
    wide.copy(name, wide.size());
    name[wide.size()] = 0;
    *length = DWORD(wide.size());
    return ERROR_SUCCESS;
}

// Reads the bytes as UTF-16, dropping an odd last byte and any trailing zero characters: the 6
// bytes of "ab" plus its terminator give "ab".
std::u16string textOf(const std::vector<BYTE>& data)
{
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), data.data(), text.size() * 2);
    while (!text.empty() && text.back() == 0)
        text.pop_back();
    return text;
}

// Hands the `index`-th row of `sql` (bound to the key's id and the row's offset) to `give`;
// ERROR_NO_MORE_ITEMS past the last row.
template <class Give> LONG enumerate(HKEY key, DWORD index, const char* sql, Give give)
{
    // The index becomes the query's OFFSET, so each call finds its entry by position in the
    // query's order.
    std::lock_guard lock(store().mutex);
    OpenKey open;
    if (const LONG rc = resolve(key, open); rc != ERROR_SUCCESS)
        return rc;
    // Without a database, a root has no entries.
    if (!store().db())
        return ERROR_NO_MORE_ITEMS;
    Statement s(store().db(), sql);
    s.bind(1, open.id).bind(2, int64_t(index));
    if (!s.row())
        return ERROR_NO_MORE_ITEMS;
    return give(s);
}

} // namespace

extern "C" {

LONG RegOpenKeyExW(HKEY key, LPCOLESTR subKey, DWORD, DWORD access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    std::lock_guard lock(store().mutex);
    int64_t id = 0;
    DWORD parentAccess = 0;
    if (const LONG rc = findKey(key, subKey, id, &parentAccess); rc != ERROR_SUCCESS)
        return rc;
    // Id 0 is a root with no database behind it, which has nothing a handle could refer to. In a
    // read-only registry the handle keeps only the KEY_READ bits, so later writes through it fail
    // writableCheck.
    if (id == 0)
        return ERROR_FILE_NOT_FOUND;
    *result = store().addHandle(id, store().readOnly() ? (access & KEY_READ) : access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCOLESTR subKey, DWORD, LPOLESTR, DWORD, DWORD access, void*, HKEY* result,
                     DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    std::lock_guard lock(store().mutex);
    // Resolving the parent first rejects a bad handle before anything else is tried.
    OpenKey parent;
    if (const LONG rc = resolve(key, parent); rc != ERROR_SUCCESS)
        return rc;
    int64_t id = 0;
    // An existing key opens also in a read-only registry.
    if (findKey(key, subKey, id) == ERROR_SUCCESS && id != 0) {
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        *result = store().addHandle(id, store().readOnly() ? (access & KEY_READ) : access);
        return ERROR_SUCCESS;
    }
    // Only a key that must be created needs KEY_CREATE_SUB_KEY on the parent and a writable
    // database.
    if (const LONG rc = writableCheck(parent.access, KEY_CREATE_SUB_KEY); rc != ERROR_SUCCESS)
        return rc;
    // Inside ApplyAll this becomes a savepoint of the outer transaction.
    Transaction transaction(store().db());
    if (!transaction.ok())
        return ERROR_CANTWRITE;
    bool created = false;
    if (const LONG rc = createKey(parent.id, subKey, id, created); rc != ERROR_SUCCESS)
        return rc;
    if (!transaction.commit())
        return ERROR_CANTWRITE;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = store().addHandle(id, access);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    // Root handles are never in the handle map, so closing one does nothing.
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS)
        return ERROR_SUCCESS;
    std::lock_guard lock(store().mutex);
    return store().removeHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueExW(HKEY key, LPCOLESTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    // A null buffer is allowed only for zero bytes.
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(store().mutex);
    OpenKey open;
    if (const LONG rc = resolve(key, open); rc != ERROR_SUCCESS)
        return rc;
    if (const LONG rc = writableCheck(open.access, KEY_SET_VALUE); rc != ERROR_SUCCESS)
        return rc;
    return setValue(open.id, valueName(name), type, data, size);
}

LONG RegQueryValueExW(HKEY key, LPCOLESTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    std::lock_guard lock(store().mutex);
    OpenKey open;
    if (const LONG rc = resolve(key, open); rc != ERROR_SUCCESS)
        return rc;
    if (!store().db())
        return ERROR_FILE_NOT_FOUND;
    Statement s(store().db(), "SELECT type, data FROM key_values WHERE key = ? AND name = ?");
    s.bind(1, open.id).bind(2, valueName(name));
    if (!s.row())
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = DWORD(s.integer(0));
    return deliver(s.blob(1), data, size);
}

LONG RegDeleteValueW(HKEY key, LPCOLESTR name)
{
    std::lock_guard lock(store().mutex);
    OpenKey open;
    if (const LONG rc = resolve(key, open); rc != ERROR_SUCCESS)
        return rc;
    if (const LONG rc = writableCheck(open.access, KEY_SET_VALUE); rc != ERROR_SUCCESS)
        return rc;
    Statement s(store().db(), "DELETE FROM key_values WHERE key = ? AND name = ?");
    if (!s.bind(1, open.id).bind(2, valueName(name)).run())
        return ERROR_CANTWRITE;
    // No deleted row means the value did not exist.
    return sqlite3_changes(store().db()) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Backs RegDeleteKeyW (tree false) and RegDeleteTreeW (tree true).
static LONG deleteKey(HKEY key, LPCOLESTR subKey, bool tree)
{
    std::lock_guard lock(store().mutex);
    int64_t id = 0;
    if (const LONG rc = findKey(key, subKey, id); rc != ERROR_SUCCESS)
        return rc;
    if (store().readOnly() || !store().db())
        return ERROR_ACCESS_DENIED;
    sqlite3* db = store().db();
    // Rows 1 to 4 are the roots, which are never removed.
    const bool isRoot = id <= 4;
    // RegDeleteKeyW refuses a key that still has sub-keys. Values do not stop it; the cascade
    // removes them.
    if (!tree && Statement(db, "SELECT 1 FROM keys WHERE parent = ?").bind(1, id).row())
        return ERROR_ACCESS_DENIED;
    Transaction transaction(db);
    if (!transaction.ok())
        return ERROR_CANTWRITE;
    bool done;
    // A root, or a tree delete with no sub-path, empties the key but keeps it, so the caller's
    // handle stays valid. A root can never be the target of RegDeleteKeyW.
    if (isRoot || (tree && splitPath(subKey).empty())) {
        // Empty the key itself: its values and sub-keys go, the key stays.
        if (isRoot && !tree)
            return ERROR_ACCESS_DENIED;
        done = Statement(db, "DELETE FROM keys WHERE parent = ?").bind(1, id).run() &&
               Statement(db, "DELETE FROM key_values WHERE key = ?").bind(1, id).run();
    } else {
        // Deleting the row cascades to every key below it and to all their values; handles still
        // open on them then get ERROR_KEY_DELETED.
        done = Statement(db, "DELETE FROM keys WHERE id = ?").bind(1, id).run();
    }
    // Any earlier return leaves the transaction uncommitted, so its destructor rolls it back.
    return done && transaction.commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKeyW(HKEY key, LPCOLESTR subKey)
{
    return deleteKey(key, subKey, false);
}
LONG RegDeleteTreeW(HKEY key, LPCOLESTR subKey)
{
    return deleteKey(key, subKey, true);
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPOLESTR name, DWORD* nameLength, DWORD*, LPOLESTR, DWORD*, void*)
{
    // Sub-keys are listed by name, compared without case, so an index stays stable while the key
    // is unchanged.
    return enumerate(key, index, "SELECT name FROM keys WHERE parent = ? ORDER BY name LIMIT 1 OFFSET ?",
                     [&](Statement& s) { return deliverName(s.text(0), name, nameLength); });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPOLESTR name, DWORD* nameLength, DWORD*, DWORD* type, BYTE* data,
                   DWORD* size)
{
    // Values are listed in insertion order, by rowid.
    return enumerate(key, index,
                     "SELECT name, type, data FROM key_values WHERE key = ? ORDER BY rowid LIMIT 1 OFFSET ?",
                     [&](Statement& s) {
                         if (const LONG rc = deliverName(s.text(0), name, nameLength); rc != ERROR_SUCCESS)
                             return rc;
                         if (type)
                             *type = DWORD(s.integer(1));
                         return deliver(s.blob(2), data, size);
                     });
}

LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values)
{
    std::lock_guard lock(store().mutex);
    OpenKey open;
    if (const LONG rc = resolve(key, open); rc != ERROR_SUCCESS)
        return rc;
    // Both counts are 0 when there is no database.
    auto count = [&](const char* sql) {
        if (!store().db())
            return DWORD(0);
        Statement s(store().db(), sql);
        s.bind(1, open.id);
        return s.row() ? DWORD(s.integer(0)) : DWORD(0);
    };
    if (subKeys)
        *subKeys = count("SELECT count(*) FROM keys WHERE parent = ?");
    if (values)
        *values = count("SELECT count(*) FROM key_values WHERE key = ?");
    return ERROR_SUCCESS;
}
}

namespace com::registry
{

// TESMOCAD_REGISTRY_DIR comes first, then XDG_CONFIG_HOME/tesmocad, then $HOME/.config/tesmocad.
// /tmp is used in place of HOME when HOME is unset or empty.
std::string Folder()
{
    if (const char* folder = std::getenv("TESMOCAD_REGISTRY_DIR"); folder && *folder)
        return folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/tesmocad";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/tesmocad";
}

// Runs work as one transaction with the store's mutex held throughout, so other threads wait and
// each Reg* call inside nests as a savepoint. A read-only or missing registry gives
// ERROR_ACCESS_DENIED before work runs. A failure from work returns without commit, so the
// destructor rolls everything back.
LONG ApplyAll(const std::function<LONG()>& work)
{
    std::lock_guard lock(store().mutex);
    if (!store().connect() || store().readOnly())
        return ERROR_ACCESS_DENIED;
    Transaction transaction(store().db());
    if (!transaction.ok())
        return ERROR_CANTWRITE;
    const LONG rc = work();
    if (rc != ERROR_SUCCESS)
        return rc;
    return transaction.commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

namespace
{
// Opens root\path for reading; 0 when it is not there.
HKEY openForReading(HKEY root, std::u16string_view path)
{
    HKEY key = 0;
    // Copied so the path has a terminating zero.
    const std::u16string terminated(path);
    return RegOpenKeyExW(root, terminated.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : 0;
}
} // namespace

std::optional<std::u16string> ReadString(HKEY root, std::u16string_view path, std::u16string_view name)
{
    const HKEY key = openForReading(root, path);
    if (!key)
        return std::nullopt;
    const std::u16string valueName(name);
    DWORD type = 0, size = 0;
    std::optional<std::u16string> result;
    // Asks for the size first, then reads into a buffer of that size; only REG_SZ and
    // REG_EXPAND_SZ values are returned.
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<BYTE> data(size);
        if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
            result = textOf(data);
    }
    RegCloseKey(key);
    return result;
}

LONG WriteString(HKEY root, std::u16string_view path, std::u16string_view name, std::u16string_view value)
{
    HKEY key = 0;
    const std::u16string terminated(path);
    if (const LONG rc =
            RegCreateKeyExW(root, terminated.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        rc != ERROR_SUCCESS)
        return rc;
    const std::u16string text(value);
    const std::u16string valueName(name);
    // The size includes the terminating zero character.
    const LONG rc = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
    RegCloseKey(key);
    return rc;
}

bool KeyExists(HKEY root, std::u16string_view path)
{
    const HKEY key = openForReading(root, path);
    if (key)
        RegCloseKey(key);
    return key != 0;
}

std::vector<std::u16string> SubKeyNames(HKEY root, std::u16string_view path)
{
    std::vector<std::u16string> names;
    const HKEY key = openForReading(root, path);
    if (!key)
        return names;
    // Names are read into a fixed buffer of 512 characters.
    char16_t buffer[512];
    for (DWORD i = 0;; ++i) {
        DWORD length = 512;
        if (RegEnumKeyExW(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(buffer, length);
    }
    RegCloseKey(key);
    return names;
}

std::vector<Value> Values(HKEY root, std::u16string_view path)
{
    std::vector<Value> values;
    const HKEY key = openForReading(root, path);
    if (!key)
        return values;
    char16_t buffer[512];
    for (DWORD i = 0;; ++i) {
        // The first call gets only the name, type and data size. length is reset before the second
        // call because the first replaced it with the name's length.
        DWORD length = 512, size = 0;
        Value value;
        if (RegEnumValueW(key, i, buffer, &length, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
            break;
        value.name.assign(buffer, length);
        value.data.resize(size);
        length = 512;
        RegEnumValueW(key, i, buffer, &length, nullptr, &value.type, value.data.data(), &size);
        values.push_back(std::move(value));
    }
    RegCloseKey(key);
    return values;
}

} // namespace com::registry
