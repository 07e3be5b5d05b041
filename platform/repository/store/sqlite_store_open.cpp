// Opening the store: for writing where the repository takes writes, else for reading only.
#include "sqlite_store.h"

#include "file_io.h"
#include "statement.h"
#include "store_layout.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace repository
{
namespace
{

// How long a writer waits for another to finish its commit.
constexpr int busyTimeoutMs = 30000;

// Whether new files can be made in `path`, a folder or a file. Storage mounted read-only
// and a folder or file with no write permission for anyone count as not writable, also
// for a user (root) whom the permission bits do not stop.
bool writable(const fs::path& path)
{
    struct stat info {};
    return ::access(path.c_str(), W_OK) == 0 && ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) != 0;
}

} // namespace

SqliteStore::SqliteStore(const fs::path& folder, StoreAccess access) : folder_(folder)
{
    const fs::path database = folder / databaseName;
    std::error_code error;
    if (!fs::is_regular_file(database, error))
        throw StoreError(Failure::NotFound, "There is no repository in " + folder.string() + ".");
    if (access == StoreAccess::ReadOnly)
        readOnlyReason_ = "is opened for reading";
    else if (!writable(folder) || !writable(database))
        readOnlyReason_ = "is read-only";
    else if (const std::string failure = openForWriting(database); !failure.empty()) {
        // Storage that takes no writes now (mounted read-only, full) can still be read.
        readOnlyReason_ = "cannot be written (" + failure + ")";
    }
    if (ReadOnly())
        openForReading(database);
    statements_ = std::make_unique<StatementCache>(db());
    if (!ReadOnly())
        StaleStagedFiles(folder_ / incomingFolder, true);
}

std::string SqliteStore::openForWriting(const fs::path& database)
{
    db_ = std::make_unique<Database>();
    if (sqlite3_open_v2(database.c_str(), db_->out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db(), busyTimeoutMs);
        // Made in WAL mode; the pragma turns a repository copied without its mode back to it.
        if (sqlite3_exec(db(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr,
                         nullptr, nullptr) == SQLITE_OK)
            return {};
    }
    const int code = sqlite3_errcode(db());
    // A damaged database is reported as such, not read in another way.
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        DatabaseFailure(db());
    return sqlite3_errmsg(db());
}

void SqliteStore::openForReading(const fs::path& database)
{
    // A WAL database is read through its shared-memory file, which a reader makes (or
    // extends) when needed. Where that cannot be done (a folder that takes no new file, a
    // full disk) and no writer has left anything in the log, the database is read as it stands
    // (immutable): no writer can be at work on it.
    std::string uri = "file:";
    for (const char c : database.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(unsigned char)c >> 4];
            uri += hex[c & 0xF];
        } else
            uri += c;
    }
    uri += "?mode=ro";
    // An empty log (left by an open that failed) holds nothing a reader must see.
    std::error_code error;
    const auto logSize = fs::file_size(fs::path(database.string() + "-wal"), error);
    const bool logPresent = !error && logSize > 0;
    const auto open = [&](const std::string& name) {
        db_ = std::make_unique<Database>();
        if (sqlite3_open_v2(name.c_str(), db_->out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db(), busyTimeoutMs);
        // Reads the header, so that a file that is no database is refused here.
        return sqlite3_exec(db(), "PRAGMA foreign_keys=ON; SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    };
    if (!logPresent && !writable(folder_) ? open(uri + "&immutable=1") : open(uri))
        return;
    const int code = sqlite3_errcode(db());
    if (!logPresent && code != SQLITE_NOTADB && code != SQLITE_CORRUPT && open(uri + "&immutable=1"))
        return;
    DatabaseFailure(db());
}

SqliteStore::~SqliteStore() = default;

sqlite3* SqliteStore::db() const { return db_->get(); }

void SqliteStore::mustWrite() const
{
    if (ReadOnly())
        throw StoreError(Failure::AccessDenied, "The repository in " + folder_.string() + " " + readOnlyReason_ +
                                                    ": it can be listed and fetched, nothing can be stored in it.");
}

} // namespace repository
