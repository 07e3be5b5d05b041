#include "sqlite_store.h"

#include "password_hash.h"

#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <unordered_map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace repository
{
namespace
{

constexpr const char* databaseName = "repository.sqlite";
constexpr const char* filesFolder = "files";
constexpr const char* incomingFolder = "incoming";

constexpr const char* schema = R"sql(
CREATE TABLE objects(
  id INTEGER PRIMARY KEY,
  cuid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  parent_id INTEGER NOT NULL,
  prog_id TEXT NOT NULL COLLATE NOCASE);
CREATE UNIQUE INDEX objects_unique_name ON objects(parent_id, name COLLATE NOCASE) WHERE id <> 0;
CREATE INDEX objects_by_name ON objects(parent_id, name COLLATE NOCASE);
CREATE TABLE properties(
  object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  value,
  PRIMARY KEY(object_id, name));
CREATE TABLE files(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  object_id INTEGER NOT NULL REFERENCES objects(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  size INTEGER NOT NULL);
CREATE INDEX files_by_object ON files(object_id, position);
CREATE TABLE users(
  name TEXT PRIMARY KEY COLLATE NOCASE,
  salt BLOB NOT NULL,
  hash BLOB NOT NULL,
  iterations INTEGER NOT NULL);
CREATE TABLE denied(
  object_id INTEGER NOT NULL,
  user TEXT NOT NULL COLLATE NOCASE,
  right_id INTEGER NOT NULL,
  PRIMARY KEY(object_id, user, right_id));
CREATE TABLE settings(key TEXT PRIMARY KEY, value);
INSERT INTO objects(id, cuid, name, parent_id, prog_id) VALUES (0, 'root', 'Root', 0, 'QuarzelEnterprise.Folder');
)sql";

[[noreturn]] void ioFailure(const std::string& what) { throw StoreError(Failure::Io, what); }

// A prepared statement with its values bound by position.
class Statement
{
  public:
    Statement(sqlite3* db, const std::string& sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement_, nullptr) != SQLITE_OK)
            ioFailure(std::string("The repository database failed: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement& bind(const PropertyValue& value)
    {
        ++bound_;
        if (const auto* number = std::get_if<int64_t>(&value))
            sqlite3_bind_int64(statement_, bound_, *number);
        else {
            const auto& text = std::get<std::string>(value);
            sqlite3_bind_text(statement_, bound_, text.data(), int(text.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Statement& bind(int64_t number) { return bind(PropertyValue(number)); }
    Statement& bind(const std::string& text) { return bind(PropertyValue(text)); }
    Statement& bindBlob(const std::vector<unsigned char>& bytes)
    {
        sqlite3_bind_blob(statement_, ++bound_, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        if (rc == SQLITE_CONSTRAINT)
            throw StoreError(Failure::NameExists, "An object of that name is already in the folder.");
        ioFailure(std::string("The repository database failed: ") + sqlite3_errmsg(db_));
    }
    void run() { step(); }
    int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(statement_, column))) : std::string();
    }
    std::vector<unsigned char> blob(int column) const
    {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
        return bytes ? std::vector<unsigned char>(bytes, bytes + sqlite3_column_bytes(statement_, column))
                     : std::vector<unsigned char>();
    }
    PropertyValue value(int column) const
    {
        if (sqlite3_column_type(statement_, column) == SQLITE_INTEGER)
            return integer(column);
        return text(column);
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown";
        sqlite3_free(message);
        ioFailure("The repository database failed: " + text);
    }
}

// The SQL of a parsed condition, its values appended to `binds`. Property names select a
// column from a fixed list or a row of the properties table; nothing of the caller's text
// is put into the SQL.
std::string conditionSql(const Condition& condition, std::vector<PropertyValue>& binds)
{
    if (condition.kind != Condition::Compare) {
        std::string sql = "(";
        for (size_t i = 0; i < condition.parts.size(); ++i) {
            if (i)
                sql += condition.kind == Condition::And ? " AND " : " OR ";
            sql += conditionSql(condition.parts[i], binds);
        }
        return sql + ")";
    }
    const PropertyValue value = std::holds_alternative<uint32_t>(condition.value)
                                    ? PropertyValue(int64_t(std::get<uint32_t>(condition.value)))
                                    : PropertyValue(std::get<std::string>(condition.value));
    static const std::map<std::string, const char*> columns = {
        {"SI_ID", "o.id = ?"},
        {"SI_PARENTID", "o.parent_id = ?"},
        {"SI_CUID", "o.cuid = ?"},
        {"SI_NAME", "o.name = ? COLLATE NOCASE"},
        {"SI_PROGID", "o.prog_id = ?"},
    };
    if (const auto column = columns.find(condition.property); column != columns.end()) {
        binds.push_back(value);
        return column->second;
    }
    binds.push_back(condition.property);
    binds.push_back(value);
    return "EXISTS (SELECT 1 FROM properties p WHERE p.object_id = o.id AND p.name = ? AND p.value = ?)";
}

std::string newCuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

bool isFolderKind(const std::string& kind)
{
    return strcasecmp(kind.c_str(), folderKind) == 0 || strcasecmp(kind.c_str(), favoritesFolderKind) == 0;
}

std::string currentHostUser()
{
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

// A new file beside `near` with a unique name, open for writing with owner-only access.
int makeTemporary(const fs::path& pattern, fs::path& made)
{
    std::string name = pattern.string() + "XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        ioFailure("Cannot create a file in " + pattern.parent_path().string() + ": " + std::strerror(errno) + ".");
    made = name;
    return fd;
}

void writeAll(int fd, const std::byte* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ioFailure(std::string("Cannot write the file: ") + std::strerror(errno) + ".");
        }
        data += written;
        size -= size_t(written);
    }
}

// Copies in the kernel where it can (no bytes through this process, shared extents where the
// file system has them). False, with nothing copied, where the file systems cannot.
bool copyInKernel(int in, int out, const fs::path& source)
{
    bool started = false;
    for (;;) {
        const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (moved > 0) {
            started = true;
            continue;
        }
        if (moved == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (!started && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return false;
        ioFailure("Cannot copy " + source.string() + ": " + std::strerror(errno) + ".");
    }
}

// Copies the whole of `source` into the open descriptor.
void copyInto(const fs::path& source, int target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw StoreError(errno == ENOENT ? Failure::NotFound : Failure::Io,
                         "Cannot read " + source.string() + ": " + std::strerror(errno) + ".");
    try {
        if (copyInKernel(in, target, source)) {
            ::close(in);
            return;
        }
    } catch (...) {
        ::close(in);
        throw;
    }
    std::vector<std::byte> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(in);
            ioFailure("Cannot read " + source.string() + ": " + std::strerror(error) + ".");
        }
        try {
            writeAll(target, buffer.data(), size_t(got));
        } catch (...) {
            ::close(in);
            throw;
        }
    }
    ::close(in);
}

} // namespace

StagedFile::~StagedFile()
{
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
}

uint64_t StagedFile::size() const
{
    std::error_code error;
    const auto bytes = fs::file_size(path_, error);
    if (error)
        ioFailure("A staged file is gone: " + error.message() + ".");
    return bytes;
}

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class SqliteStore::Transaction
{
  public:
    explicit Transaction(sqlite3* db) : db_(db) { exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!done_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        exec(db_, "COMMIT");
        done_ = true;
    }

  private:
    sqlite3* db_;
    bool done_ = false;
};

void SqliteStore::Create(const fs::path& folder, const StoreOptions& options)
{
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_empty(folder, error))
        throw StoreError(Failure::InvalidArgument, "The folder " + folder.string() + " is not empty.");
    gid_t group = gid_t(-1);
    if (!options.group.empty()) {
        const struct group* entry = getgrnam(options.group.c_str());
        if (!entry)
            throw StoreError(Failure::InvalidArgument, "There is no group " + options.group + ".");
        group = entry->gr_gid;
    }
    const mode_t mode = options.group.empty() ? 0700 : 0770;
    fs::create_directories(folder, error);
    if (error)
        ioFailure("Cannot create " + folder.string() + ": " + error.message() + ".");
    for (const fs::path& path : {folder, folder / filesFolder, folder / incomingFolder}) {
        if (path != folder && mkdir(path.c_str(), mode) != 0)
            ioFailure("Cannot create " + path.string() + ": " + std::strerror(errno) + ".");
        if (chmod(path.c_str(), mode) != 0 || (group != gid_t(-1) && chown(path.c_str(), uid_t(-1), group) != 0))
            ioFailure("Cannot set the access of " + path.string() + ": " + std::strerror(errno) + ".");
    }
    sqlite3* db = nullptr;
    const fs::path database = folder / databaseName;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ioFailure("Cannot create " + database.string() + ".");
    }
    try {
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "BEGIN");
        exec(db, schema);
        Statement(db, "INSERT INTO settings(key, value) VALUES ('host_logon', ?)").bind(int64_t(options.allowHostUser)).run();
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    chmod(database.c_str(), options.group.empty() ? 0600 : 0660);
}

SqliteStore::SqliteStore(const fs::path& folder) : folder_(folder)
{
    const fs::path database = folder / databaseName;
    std::error_code error;
    if (!fs::is_regular_file(database, error))
        throw StoreError(Failure::NotFound, "There is no repository in " + folder.string() + ".");
    if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        ioFailure("Cannot open " + database.string() + ".");
    }
    sqlite3_busy_timeout(db_, 5000);
    exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON");
}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

fs::path SqliteStore::filePath(uint64_t id) const { return folder_ / filesFolder / std::to_string(id); }

std::string SqliteStore::setting(const std::string& key)
{
    Statement statement(db_, "SELECT value FROM settings WHERE key = ?");
    statement.bind(key);
    return statement.step() ? statement.text(0) : std::string();
}

std::optional<Principal> SqliteStore::Authenticate(LogonKind kind, const std::string& user, const std::string& password)
{
    if (kind == LogonKind::HostUser) {
        const std::string host = currentHostUser();
        if (setting("host_logon") != "1" || host.empty() || (!user.empty() && user != host))
            return std::nullopt;
        return Principal{host, true};
    }
    Statement statement(db_, "SELECT name, salt, hash, iterations FROM users WHERE name = ?");
    statement.bind(user);
    if (!statement.step()) {
        // The same work as for a known user, so the answer's time does not tell names apart.
        PasswordMatches(password, PasswordHash{std::vector<unsigned char>(16), std::vector<unsigned char>(32), 0});
        return std::nullopt;
    }
    const PasswordHash stored{statement.blob(1), statement.blob(2), int(statement.integer(3))};
    if (!PasswordMatches(password, stored))
        return std::nullopt;
    return Principal{statement.text(0), false};
}

std::vector<ObjectRecord> SqliteStore::load(const std::string& where, const std::vector<PropertyValue>& binds)
{
    Statement statement(db_, "SELECT o.id, o.cuid, o.name, o.parent_id, o.prog_id FROM objects o" +
                                 (where.empty() ? std::string() : " WHERE " + where) + " ORDER BY o.id");
    for (const auto& value : binds)
        statement.bind(value);
    std::vector<ObjectRecord> records;
    while (statement.step())
        records.push_back({uint32_t(statement.integer(0)), statement.text(1), statement.text(2),
                           uint32_t(statement.integer(3)), statement.text(4), {}, {}});
    if (records.empty())
        return records;
    // The properties and files of all the objects found, each in one statement.
    std::unordered_map<int64_t, ObjectRecord*> byId;
    for (auto& record : records)
        byId.emplace(record.id, &record);
    const std::string condition = where.empty() ? std::string() : " WHERE " + where;
    Statement properties(db_, "SELECT p.object_id, p.name, p.value FROM properties p JOIN objects o ON o.id = "
                              "p.object_id" + condition);
    for (const auto& value : binds)
        properties.bind(value);
    while (properties.step())
        byId.at(properties.integer(0))->properties[properties.text(1)] = properties.value(2);
    Statement files(db_, "SELECT f.object_id, f.id, f.size FROM files f JOIN objects o ON o.id = f.object_id" +
                             condition + " ORDER BY f.object_id, f.position");
    for (const auto& value : binds)
        files.bind(value);
    while (files.step())
        byId.at(files.integer(0))->files.push_back({uint64_t(files.integer(1)), uint64_t(files.integer(2))});
    return records;
}

std::optional<ObjectRecord> SqliteStore::Find(uint32_t id)
{
    auto records = load("o.id = ?", {int64_t(id)});
    if (records.empty())
        return std::nullopt;
    return std::move(records.front());
}

std::vector<ObjectRecord> SqliteStore::Select(const Query& query)
{
    std::vector<PropertyValue> binds;
    const std::string where = query.condition ? conditionSql(*query.condition, binds) : std::string();
    return load(where, binds);
}

bool SqliteStore::HasRight(const Principal& who, uint32_t objectId, int32_t right)
{
    Statement statement(db_, "SELECT 1 FROM denied WHERE object_id = ? AND user = ? AND right_id = ?");
    statement.bind(int64_t(objectId)).bind(who.name).bind(int64_t(right));
    return !statement.step();
}

std::optional<int32_t> SqliteStore::Version()
{
    const std::string value = setting("version");
    if (value.empty())
        return std::nullopt;
    return int32_t(std::stol(value));
}

// A new file in the store's incoming folder, filled by `fill` with the open descriptor.
template <class Fill>
std::shared_ptr<StagedFile> stageWith(const fs::path& incoming, Fill&& fill)
{
    fs::path made;
    const int fd = makeTemporary(incoming / "in.", made);
    auto staged = std::make_shared<StagedFile>(made);
    try {
        fill(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        ioFailure("Cannot write the file: " + std::string(std::strerror(errno)) + ".");
    return staged;
}

std::shared_ptr<StagedFile> SqliteStore::StageFile(const fs::path& source)
{
    return stageWith(folder_ / incomingFolder, [&](int fd) { copyInto(source, fd); });
}

std::shared_ptr<StagedFile> SqliteStore::StageBytes(std::span<const std::byte> bytes)
{
    return stageWith(folder_ / incomingFolder, [&](int fd) { writeAll(fd, bytes.data(), bytes.size()); });
}

std::vector<ObjectRecord> SqliteStore::Commit(const Principal& who, const std::vector<ObjectChange>& changes)
{
    std::vector<fs::path> placed;        // stored by this commit: removed if it fails
    std::vector<uint64_t> replaced;      // removed once the commit is done
    std::vector<std::shared_ptr<StagedFile>> adopted;
    std::vector<uint32_t> ids;
    try {
        Transaction transaction(db_);
        step("begin");
        for (const ObjectChange& change : changes) {
            if (change.name.empty())
                throw StoreError(Failure::InvalidArgument, "An object needs a name.");
            const auto parent = Find(change.parentId);
            if (!parent || !isFolderKind(parent->progId))
                throw StoreError(Failure::InvalidArgument, "The containing folder does not exist.");
            if (!HasRight(who, change.parentId, rightAddObjects))
                throw StoreError(Failure::AccessDenied, "You may not add objects to the folder \"" + parent->name + "\".");
            uint32_t id = 0;
            if (change.id) {
                id = *change.id;
                const auto present = Find(id);
                if (!present || id == rootId)
                    throw StoreError(Failure::NotFound, "The object no longer exists.");
                if (present->parentId != change.parentId && !HasRight(who, present->parentId, rightAddObjects))
                    throw StoreError(Failure::AccessDenied, "You may not change the folder \"" + parent->name + "\".");
                Statement(db_, "UPDATE objects SET name = ?, parent_id = ?, prog_id = ? WHERE id = ?")
                    .bind(change.name).bind(int64_t(change.parentId)).bind(change.progId).bind(int64_t(id)).run();
            } else {
                Statement insert(db_, "INSERT INTO objects(cuid, name, parent_id, prog_id) VALUES (?, ?, ?, ?)");
                insert.bind(newCuid()).bind(change.name).bind(int64_t(change.parentId)).bind(change.progId).run();
                const int64_t rowId = sqlite3_last_insert_rowid(db_);
                if (rowId > int64_t(UINT32_MAX))
                    throw StoreError(Failure::Io, "The repository has no more object numbers.");
                id = uint32_t(rowId);
            }
            step("object");
            for (const auto& [name, value] : change.properties)
                Statement(db_, "INSERT OR REPLACE INTO properties(object_id, name, value) VALUES (?, ?, ?)")
                    .bind(int64_t(id)).bind(name).bind(value).run();
            step("properties");
            auto place = [&](const std::shared_ptr<StagedFile>& staged, int64_t position) {
                Statement(db_, "INSERT INTO files(object_id, position, size) VALUES (?, ?, ?)")
                    .bind(int64_t(id)).bind(position).bind(int64_t(staged->size())).run();
                const fs::path target = filePath(uint64_t(sqlite3_last_insert_rowid(db_)));
                step("file");
                if (::rename(staged->path().c_str(), target.c_str()) != 0)
                    ioFailure("Cannot store the file: " + std::string(std::strerror(errno)) + ".");
                placed.push_back(target);
                adopted.push_back(staged);
            };
            for (const auto& [fileId, staged] : change.replacedFiles) {
                Statement position(db_, "SELECT position FROM files WHERE id = ? AND object_id = ?");
                position.bind(int64_t(fileId)).bind(int64_t(id));
                if (!position.step())
                    throw StoreError(Failure::NotFound, "The stored file no longer exists.");
                const int64_t at = position.integer(0);
                Statement(db_, "DELETE FROM files WHERE id = ?").bind(int64_t(fileId)).run();
                place(staged, at);
                replaced.push_back(fileId);
            }
            for (const auto& staged : change.addedFiles) {
                Statement last(db_, "SELECT COALESCE(MAX(position), 0) FROM files WHERE object_id = ?");
                last.bind(int64_t(id)).step();
                place(staged, last.integer(0) + 1);
            }
            ids.push_back(id);
        }
        step("commit");
        transaction.commit();
    } catch (...) {
        for (const fs::path& path : placed) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
        throw;
    }
    for (const auto& staged : adopted)
        staged->adopted();
    for (uint64_t fileId : replaced) {
        std::error_code ignored;
        fs::remove(filePath(fileId), ignored);
    }
    std::vector<ObjectRecord> records;
    for (uint32_t id : ids)
        if (auto record = Find(id))
            records.push_back(std::move(*record));
    return records;
}

void SqliteStore::CopyFileTo(uint64_t fileId, const fs::path& target)
{
    {
        Statement statement(db_, "SELECT 1 FROM files WHERE id = ?");
        statement.bind(int64_t(fileId));
        if (!statement.step())
            throw StoreError(Failure::NotFound, "The stored file no longer exists.");
    }
    const fs::path absolute = fs::absolute(target);
    fs::path partial;
    const int fd = makeTemporary(absolute.parent_path() / ("." + absolute.filename().string() + "."), partial);
    try {
        step("open");
        copyInto(filePath(fileId), fd);
        step("copy");
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0 || ::close(fd) != 0)
            ioFailure("Cannot write " + target.string() + ": " + std::strerror(errno) + ".");
    } catch (...) {
        ::close(fd);
        ::unlink(partial.c_str());
        throw;
    }
    try {
        step("rename");
        if (::rename(partial.c_str(), absolute.c_str()) != 0)
            ioFailure("Cannot write " + target.string() + ": " + std::strerror(errno) + ".");
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
}

void SqliteStore::SetUser(const std::string& user, const std::string& password)
{
    if (user.empty())
        throw StoreError(Failure::InvalidArgument, "A user needs a name.");
    const PasswordHash hash = HashPassword(password);
    Statement(db_, "INSERT OR REPLACE INTO users(name, salt, hash, iterations) VALUES (?, ?, ?, ?)")
        .bind(user).bindBlob(hash.salt).bindBlob(hash.hash).bind(int64_t(hash.iterations)).run();
}

void SqliteStore::Deny(uint32_t objectId, const std::string& user, int32_t right)
{
    if (!Find(objectId))
        throw StoreError(Failure::NotFound, "There is no object " + std::to_string(objectId) + ".");
    Statement(db_, "INSERT OR IGNORE INTO denied(object_id, user, right_id) VALUES (?, ?, ?)")
        .bind(int64_t(objectId)).bind(user).bind(int64_t(right)).run();
}

void SqliteStore::SetVersion(int32_t version)
{
    Statement(db_, "INSERT OR REPLACE INTO settings(key, value) VALUES ('version', ?)").bind(int64_t(version)).run();
}

std::vector<std::string> SqliteStore::Check()
{
    std::vector<std::string> problems;
    std::set<std::string> rows;
    Statement statement(db_, "SELECT id FROM files");
    while (statement.step())
        rows.insert(std::to_string(statement.integer(0)));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_ / filesFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (!rows.erase(name))
            problems.push_back("A stored file without its object: files/" + name);
    }
    for (const auto& name : rows)
        problems.push_back("A file of an object is missing: files/" + name);
    for (const auto& entry : fs::directory_iterator(folder_ / incomingFolder, error))
        problems.push_back("A transfer left a file: incoming/" + entry.path().filename().string());
    if (error)
        problems.push_back("The folders of the repository cannot be read: " + error.message());
    return problems;
}

} // namespace repository
