// Opening the store: for writing where the repository takes writes, else for reading only.
#include "sqlite_store.h"

#include "own_folder.h"
#include "repository/store/file_io.h"
#include "statement.h"
#include "store_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    struct stat info {
    };
    return ::access(path.c_str(), W_OK) == 0 && ::stat(path.c_str(), &info) == 0 &&
           (info.st_mode & 0222) != 0;
}

} // namespace

SqliteStore::SqliteStore(const fs::path& folder, StoreAccess access) : folder_(folder)
{
    const fs::path database = folder / databaseName;
    openFolders();
    if (access == StoreAccess::ReadOnly)
        readOnlyReason_ = "is opened for reading";
    else if (!folderProblems_.empty())
        readOnlyReason_ = "is damaged (" + folderProblems_.front() + ")";
    else if (!writable(folder) || !writable(database))
        readOnlyReason_ = "is read-only";
    else if (const std::string failure = openForWriting(database); !failure.empty()) {
        // Storage that takes no writes now (mounted read-only, full) can still be read.
        readOnlyReason_ = "cannot be written (" + failure + ")";
    }
    if (ReadOnly())
        openForReading(database);
    statements_ = std::make_unique<StatementCache>(db());
    {
        // Finished before the write below: a read left open would keep it from waiting its turn.
        Statement column(db(), "SELECT COUNT(*) FROM pragma_table_info('files') WHERE name = 'sha256'");
        hashes_ = column.step() && column.integer(0) == 1;
    }
    if (!ReadOnly())
        tidy();
}

void SqliteStore::openFolders()
{
    // The folder as the caller names it (a link there is the caller's choice); below it,
    // nothing is followed.
    const int root = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0 && errno == EACCES)
        throw StoreError(Failure::AccessDenied,
                         "You may not open the repository in " + folder_.string() + ".");
    if (root < 0)
        throw StoreError(Failure::NotFound, "There is no repository in " + folder_.string() + ".");
    root_ = std::make_shared<OwnFolder>(FileDescriptor(root), folder_.string());
    // The database and its journal files are regular files, never links SQLite would write through.
    for (const std::string suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string name = databaseName + suffix;
        struct stat info {
        };
        if (::fstatat(root, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (suffix.empty() && errno == EACCES)
                throw StoreError(Failure::AccessDenied,
                                 "You may not open the repository in " + folder_.string() + ".");
            if (suffix.empty())
                throw StoreError(Failure::NotFound, "There is no repository in " + folder_.string() + ".");
            continue;
        }
        if (!S_ISREG(info.st_mode))
            throw StoreError(Failure::Io, "The repository in " + folder_.string() + " is damaged: " + name +
                                              " is not a regular file" +
                                              (S_ISLNK(info.st_mode) ? " (a link)." : "."));
    }
    if (::faccessat(root, databaseName, R_OK, AT_EACCESS) != 0 && errno == EACCES)
        throw StoreError(Failure::AccessDenied, "You may not open the repository in " + folder_.string() +
                                                    ": its database is closed to you.");
    for (const auto& [name, opened] :
         {std::pair{filesFolder, &files_}, std::pair{incomingFolder, &incoming_}}) {
        std::string why;
        *opened = OpenOwnFolder(root, name, why);
        if (!*opened)
            folderProblems_.push_back(std::string(name) + ": " + why);
    }
}

// Brings the store to what its writers expect: a repository made before files had hashes
// gains them, and what writers that died left behind goes.
void SqliteStore::tidy()
{
    StaleStagedFiles(*incoming_, true);
    WriteTransaction transaction(db());
    if (!hashes_)
        addHashes();
    removeFilesWithoutRow();
    transaction.commit();
}

// In the transaction that adds the column, each stored file is hashed as it stands when its
// size is the recorded one; a file of another size, missing or no regular file keeps no
// hash, is not handed out and is reported by check. Writers of any version wait for this
// transaction, and the next open finds the column and does nothing more.
void SqliteStore::addHashes()
{
    Statement column(db(), "SELECT COUNT(*) FROM pragma_table_info('files') WHERE name = 'sha256'");
    if (column.step() && column.integer(0) == 0)
        Exec(db(), "ALTER TABLE files ADD COLUMN sha256 BLOB");
    hashes_ = true;
    std::vector<std::pair<int64_t, int64_t>> unhashed; // id, size
    for (Statement rows(db(), "SELECT id, size FROM files WHERE sha256 IS NULL"); rows.step();)
        unhashed.emplace_back(rows.integer(0), rows.integer(1));
    for (const auto& [id, recorded] : unhashed) {
        try {
            const FileDescriptor fd = OpenOwnFile(*files_, std::to_string(id));
            uint64_t size = 0;
            const ContentHash hash = HashOfFile(fd.get(), size);
            if (size == uint64_t(recorded))
                Statement(db(), "UPDATE files SET sha256 = ? WHERE id = ?")
                    .bindBlob(std::vector<unsigned char>(hash.begin(), hash.end()))
                    .bind(id)
                    .run();
        } catch (const StoreError&) {
            // left without a hash: check reports the file
        }
    }
}

// Stored files with no row, made by the store (named by a number): left by a writer killed
// between its commit and removing the file it replaced, or between placing a file and its
// commit. Done under the write lock, so no writer is between placing and committing.
void SqliteStore::removeFilesWithoutRow()
{
    std::vector<uint64_t> rows;
    for (Statement ids(db(), "SELECT id FROM files ORDER BY id"); ids.step();)
        rows.push_back(uint64_t(ids.integer(0)));
    for (const auto& entry : EntriesOf(*files_)) {
        const std::string& name = entry.name;
        if (!entry.regular || name.empty() || name.size() > 19 || name.front() == '0' ||
            name.find_first_not_of("0123456789") != std::string::npos)
            continue; // not the store's: check reports it
        if (!std::binary_search(rows.begin(), rows.end(), uint64_t(std::stoull(name))))
            RemoveOwnFile(*files_, name);
    }
}

std::string SqliteStore::openForWriting(const fs::path& database)
{
    db_ = std::make_unique<Database>();
    if (sqlite3_open_v2(database.c_str(), db_->out(),
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db(), busyTimeoutMs);
        // Made in WAL mode; the pragma turns a repository copied without its mode back to it.
        if (sqlite3_exec(db(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON",
                         nullptr, nullptr, nullptr) == SQLITE_OK)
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
        if (sqlite3_open_v2(name.c_str(), db_->out(),
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX |
                                SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db(), busyTimeoutMs);
        // Reads the header, so that a file that is no database is refused here.
        return sqlite3_exec(db(), "PRAGMA foreign_keys=ON; SELECT 1 FROM sqlite_master LIMIT 1", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    };
    if (!logPresent && !writable(folder_) ? open(uri + "&immutable=1") : open(uri))
        return;
    const int code = sqlite3_errcode(db());
    if (!logPresent && code != SQLITE_NOTADB && code != SQLITE_CORRUPT && open(uri + "&immutable=1"))
        return;
    DatabaseFailure(db());
}

SqliteStore::~SqliteStore() = default;

sqlite3* SqliteStore::db() const
{
    return db_->get();
}

void SqliteStore::mustWrite() const
{
    if (ReadOnly())
        throw StoreError(Failure::AccessDenied,
                         "The repository in " + folder_.string() + " " + readOnlyReason_ +
                             ": it can be listed and fetched, nothing can be stored in it.");
}

} // namespace repository
