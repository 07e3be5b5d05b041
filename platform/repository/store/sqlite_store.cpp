/*
 * Keeps the repository in one SQLite database beside two store folders. The files folder holds
 * each stored file under its row id in the files table, and the incoming folder holds staged files
 * until a commit renames them into files. Reads go through load, which selects objects by a WHERE
 * text on alias o and then fetches their properties and files. Object writes run in inTransaction:
 * apply checks and writes each change and records placed files and adopted handles in Applied. A
 * failure removes what was placed; a success releases the handles and removes replaced files.
 */
#include "sqlite_store.h"

#include "own_folder.h"
#include "password_hash.h"
#include "repository/store/file_io.h"
#include "statement.h"
#include "store_layout.h"

#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace repository
{
namespace
{

// The unique index leaves Root out because Root is its own parent (parent_id 0); that lets a child
// of Root be named "Root". Names within one folder are unique regardless of case. Root itself is
// inserted with id 0 when the schema is made.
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
  size INTEGER NOT NULL,
  sha256 BLOB);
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

[[noreturn]] void ioFailure(const std::string& what)
{
    throw StoreError(Failure::Io, what);
}

// The SQL of a parsed condition, its values appended to `binds`. Property names select a
// column from a fixed list or a row of the properties table; nothing of the caller's text
// is put into the SQL.
std::string conditionSql(const Condition& condition, std::vector<PropertyValue>& binds)
{
    // And and Or become a parenthesized list. For example, SI_NAME = 'a' AND SI_X = 3 gives
    // (o.name = ? COLLATE NOCASE AND EXISTS (...)), with the binds 'a', 'SI_X', 3 appended in
    // placeholder order.
    if (condition.kind != Condition::Compare) {
        std::string sql = "(";
        for (size_t i = 0; i < condition.parts.size(); ++i) {
            if (i)
                sql += condition.kind == Condition::And ? " AND " : " OR ";
            sql += conditionSql(condition.parts[i], binds);
        }
        return sql + ")";
    }
    // Numbers become int64_t, the integer type PropertyValue carries, before they are bound.
    const PropertyValue value = std::holds_alternative<uint32_t>(condition.value)
                                    ? PropertyValue(int64_t(std::get<uint32_t>(condition.value)))
                                    : PropertyValue(std::get<std::string>(condition.value));
    static const std::map<std::string, const char*> columns = {
        {"SI_ID", "o.id = ?"},          {"SI_PARENTID", "o.parent_id = ?"},
        {"SI_CUID", "o.cuid = ?"},      {"SI_NAME", "o.name = ? COLLATE NOCASE"},
        {"SI_PROGID", "o.prog_id = ?"},
    };
    if (const auto column = columns.find(condition.property); column != columns.end()) {
        binds.push_back(value);
        return column->second;
    }
    // Any other SI_ name is matched against a stored property row. Its name is bound before its
    // value so the binds follow the placeholders.
    binds.push_back(condition.property);
    binds.push_back(value);
    return "EXISTS (SELECT 1 FROM properties p WHERE p.object_id = o.id AND p.name = ? AND p.value = ?)";
}

std::string newCuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The kind is compared regardless of case, like the prog_id column's NOCASE collation.
bool isFolderKind(const std::string& kind)
{
    return strcasecmp(kind.c_str(), folderKind) == 0 || strcasecmp(kind.c_str(), favoritesFolderKind) == 0;
}

// Returns the effective user's account name, or empty when the system has no entry for it;
// Authenticate then refuses a host logon.
std::string currentHostUser()
{
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

} // namespace

// A handle that was not adopted removes its copy in incoming and then drops its lock. Once
// adopted() has run, the name is empty and lock_ is -1, so neither step happens.
StagedFile::~StagedFile()
{
    if (!name_.empty())
        RemoveOwnFile(*folder_, name_);
    if (lock_ >= 0)
        ::close(lock_);
}

// Called once the commit holds the bytes in the files folder. Clearing the name keeps the
// destructor from removing anything, and setting lock_ to -1 keeps the descriptor from being
// closed twice.
void StagedFile::adopted()
{
    name_.clear();
    if (lock_ >= 0)
        ::close(lock_);
    lock_ = -1;
}

// Makes a new store in an empty or missing folder: the folder, its files and incoming folders, and
// the database with its schema and host_logon setting. Without a group the store is the owner's
// alone (folders 0700, database 0600). With a group the folders are 02770 and the database 0660.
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
    // Shared: the group's, and what is made in the folders takes their group (set-group-ID),
    // whoever of the group makes it: stored files, the database's journal and shared memory.
    const mode_t mode = options.group.empty() ? 0700 : 02770;
    fs::create_directories(folder, error);
    if (error)
        ioFailure("Cannot create " + folder.string() + ": " + error.message() + ".");
    for (const fs::path& path : {folder, folder / filesFolder, folder / incomingFolder}) {
        // The store folder itself may already exist empty, so only the two inner folders are made.
        // chmod sets the mode again afterwards because mkdir's mode is reduced by the umask.
        if (path != folder && mkdir(path.c_str(), mode) != 0)
            ioFailure("Cannot create " + path.string() + ": " + std::strerror(errno) + ".");
        if ((group != gid_t(-1) && chown(path.c_str(), uid_t(-1), group) != 0) ||
            chmod(path.c_str(), mode) != 0)
            ioFailure("Cannot set the access of " + path.string() + ": " + std::strerror(errno) + ".");
    }
    const fs::path database = folder / databaseName;
    Database db;
    if (sqlite3_open_v2(database.c_str(), db.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        ioFailure("Cannot create " + database.string() + ".");
    // WAL is set before the transaction begins; in WAL mode, readers can go on while a writer
    // commits.
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "BEGIN");
    Exec(db, schema);
    // The flag is stored as the integer 0 or 1. setting() reads it back as text, and Authenticate
    // compares that text with "1".
    Statement(db, "INSERT INTO settings(key, value) VALUES ('host_logon', ?)")
        .bind(int64_t(options.allowHostUser))
        .run();
    Exec(db, "COMMIT");
    // The journal files SQLite makes later take the database's access (and, made by root,
    // its owner and group).
    if ((group != gid_t(-1) && chown(database.c_str(), uid_t(-1), group) != 0) ||
        chmod(database.c_str(), options.group.empty() ? 0600 : 0660) != 0)
        ioFailure("Cannot set the access of " + database.string() + ": " + std::strerror(errno) + ".");
}

// Returns an empty string both when the key is missing and when its value is empty.
std::string SqliteStore::setting(const std::string& key)
{
    Statement statement(*statements_, "SELECT value FROM settings WHERE key = ?");
    statement.bind(key);
    return statement.step() ? statement.text(0) : std::string();
}

std::optional<Principal> SqliteStore::Authenticate(LogonKind kind, const std::string& user,
                                                   const std::string& password)
{
    // A host logon needs the host_logon setting and an account name for the process's effective
    // user. A given user name must equal that name exactly; an empty user name takes it.
    if (kind == LogonKind::HostUser) {
        const std::string host = currentHostUser();
        if (setting("host_logon") != "1" || host.empty() || (!user.empty() && user != host))
            return std::nullopt;
        return Principal{host, true};
    }
    Statement statement(*statements_, "SELECT name, salt, hash, iterations FROM users WHERE name = ?");
    statement.bind(user);
    if (!statement.step()) {
        // The same work as for a known user, so the answer's time does not tell names apart.
        PasswordMatches(password,
                        PasswordHash{std::vector<unsigned char>(16), std::vector<unsigned char>(32), 0});
        return std::nullopt;
    }
    // Each account is checked with the salt and iteration count stored with it.
    const PasswordHash stored{statement.blob(1), statement.blob(2), int(statement.integer(3))};
    if (!PasswordMatches(password, stored))
        return std::nullopt;
    // The name comes from the row as stored, since the lookup matched it regardless of case.
    return Principal{statement.text(0), false};
}

// Loads the objects a WHERE text on alias o selects, with binds given in placeholder order, then
// fills in their properties and files. One object needs one extra statement; several need two,
// which repeat the same WHERE and binds through a join so that only the objects found are read.
std::vector<ObjectRecord> SqliteStore::load(const std::string& where, const std::vector<PropertyValue>& binds)
{
    Statement statement(*statements_, "SELECT o.id, o.cuid, o.name, o.parent_id, o.prog_id FROM objects o" +
                                          (where.empty() ? std::string() : " WHERE " + where) +
                                          " ORDER BY o.id");
    for (const auto& value : binds)
        statement.bind(value);
    std::vector<ObjectRecord> records;
    while (statement.step())
        records.push_back({uint32_t(statement.integer(0)),
                           statement.text(1),
                           statement.text(2),
                           uint32_t(statement.integer(3)),
                           statement.text(4),
                           {},
                           {}});
    // When nothing is found, no detail statement runs.
    if (records.empty())
        return records;
    if (records.size() == 1) {
        // One object (a lookup): its properties and files by its id, in one statement.
        ObjectRecord& record = records.front();
        // ?1 is used twice with one bind. ORDER BY 1, 5 puts property rows (kind 0) before file
        // rows (kind 1) and orders the files by position.
        Statement details(*statements_,
                          "SELECT 0, name, value, 0, 0 FROM properties WHERE object_id = ?1 UNION ALL "
                          "SELECT 1, NULL, id, size, position FROM files WHERE object_id = ?1 ORDER BY 1, 5");
        details.bind(int64_t(record.id));
        while (details.step()) {
            if (details.integer(0) == 0)
                record.properties[details.text(1)] = details.value(2);
            else
                record.files.push_back({uint64_t(details.integer(2)), uint64_t(details.integer(3))});
        }
        return records;
    }
    // The properties and files of all the objects found, each in one statement.
    std::unordered_map<int64_t, ObjectRecord*> byId;
    for (auto& record : records)
        byId.emplace(record.id, &record);
    // The WHERE text is reused as it is, so both joins name objects o, as the first statement
    // does, and the binds are given again in the same order.
    const std::string condition = where.empty() ? std::string() : " WHERE " + where;
    Statement properties(*statements_,
                         "SELECT p.object_id, p.name, p.value FROM properties p JOIN objects o ON o.id = "
                         "p.object_id" +
                             condition);
    for (const auto& value : binds)
        properties.bind(value);
    while (properties.step())
        byId.at(properties.integer(0))->properties[properties.text(1)] = properties.value(2);
    Statement files(*statements_,
                    "SELECT f.object_id, f.id, f.size FROM files f JOIN objects o ON o.id = f.object_id" +
                        condition + " ORDER BY f.object_id, f.position");
    for (const auto& value : binds)
        files.bind(value);
    while (files.step())
        byId.at(files.integer(0))->files.push_back({uint64_t(files.integer(1)), uint64_t(files.integer(2))});
    return records;
}

// An id lookup takes load's one-object path.
std::optional<ObjectRecord> SqliteStore::Find(uint32_t id)
{
    auto records = load("o.id = ?", {int64_t(id)});
    if (records.empty())
        return std::nullopt;
    return std::move(records.front());
}

// Without a condition, every object is selected, Root included.
std::vector<ObjectRecord> SqliteStore::Select(const Query& query)
{
    std::vector<PropertyValue> binds;
    const std::string where = query.condition ? conditionSql(*query.condition, binds) : std::string();
    return load(where, binds);
}

// A right is granted unless a denied row names this object, this user and this right. Only the
// object itself is checked, not the folders above it, and the user name matches regardless of
// case.
bool SqliteStore::HasRight(const Principal& who, uint32_t objectId, int32_t right)
{
    Statement statement(*statements_,
                        "SELECT 1 FROM denied WHERE object_id = ? AND user = ? AND right_id = ?");
    statement.bind(int64_t(objectId)).bind(who.name).bind(int64_t(right));
    return !statement.step();
}

// The version is stored as an integer and read back as text before it is converted; an empty text
// means no version is set.
std::optional<int32_t> SqliteStore::Version()
{
    const std::string value = setting("version");
    if (value.empty())
        return std::nullopt;
    return int32_t(std::stol(value));
}

// A new file in the store's incoming folder, filled by `fill` with the open descriptor. The
// staged file keeps the descriptor, and with it the lock that marks its writer as alive.
// Its size and hash are taken from what reached the file, read back through the descriptor.
template <class Fill>
std::shared_ptr<StagedFile> stageWith(const std::shared_ptr<OwnFolder>& incoming, Fill&& fill)
{
    std::string made;
    const int fd = MakeLockedStagedFile(*incoming, made);
    // The StagedFile exists before fill runs, so if filling throws, its destructor removes the new
    // file and closes the descriptor.
    auto staged = std::make_shared<StagedFile>(incoming, made, fd);
    fill(fd);
    // Closing a second descriptor reports what the file system could not write back.
    const int probe = ::dup(fd);
    if (probe < 0 || ::close(probe) != 0)
        ioFailure("Cannot write the file: " + std::string(std::strerror(errno)) + ".");
    uint64_t size = 0;
    const ContentHash hash = HashOfFile(fd, size);
    staged->written(size, hash);
    return staged;
}

// Staging takes no transaction: the bytes are written into incoming before any commit refers to
// them.
std::shared_ptr<StagedFile> SqliteStore::StageFile(const fs::path& source)
{
    mustWrite();
    return stageWith(incoming_, [&](int fd) { CopyRegularFileInto(source, fd); });
}

std::shared_ptr<StagedFile> SqliteStore::StageBytes(std::span<const std::byte> bytes)
{
    mustWrite();
    return stageWith(incoming_, [&](int fd) { WriteAll(fd, bytes.data(), bytes.size()); });
}

// What a commit has done to the files so far: undone when it fails, finished when it is in.
struct SqliteStore::Applied {
    std::vector<uint64_t> placed;   // stored by this commit: removed if it fails
    std::vector<uint64_t> replaced; // removed once the commit is done
    // Staged files moved into the files folder; their handles are released only after the
    // transaction has committed.
    std::vector<std::shared_ptr<StagedFile>> adopted;
    std::vector<uint32_t> ids; // the objects changed, in order
};

// Runs work inside one write transaction and returns the records of applied.ids. The records are
// read again after the commit so that new objects carry their ids and CUIDs.
std::vector<ObjectRecord> SqliteStore::inTransaction(const std::function<void(Applied&)>& work)
{
    mustWrite();
    Applied applied;
    {
        // Taken before anything is read, so that what the work checks still holds when it acts.
        WriteTransaction transaction(db());
        try {
            step("begin");
            work(applied);
            step("commit");
            transaction.commit();
        } catch (...) {
            // Removed before the rollback, while the write lock is held: once it is rolled
            // back, the next writer may be given the same file numbers.
            for (uint64_t fileId : applied.placed)
                RemoveOwnFile(files(), std::to_string(fileId));
            throw;
        }
    }
    // This is reached only on success. On failure the handles keep their names, and their
    // destructors try to remove those names from incoming.
    for (const auto& staged : applied.adopted)
        staged->adopted();
    step("committed");
    // A writer killed here leaves these without a row: the next read-write open removes them.
    for (uint64_t fileId : applied.replaced)
        RemoveOwnFile(files(), std::to_string(fileId));
    std::vector<ObjectRecord> records;
    // An id that Find no longer finds is skipped, so fewer records than ids can come back.
    for (uint32_t id : applied.ids)
        if (auto record = Find(id))
            records.push_back(std::move(*record));
    return records;
}

// Changes are applied in order within one transaction; any change that throws rolls back all of
// them.
std::vector<ObjectRecord> SqliteStore::Commit(const Principal& who, const std::vector<ObjectChange>& changes)
{
    return inTransaction([&](Applied& applied) {
        for (const ObjectChange& change : changes)
            apply(who, change, applied);
    });
}

// Checks one change against the stored objects and writes it: the object row, then its properties,
// then its files. It appends the object's id to applied.ids. Earlier changes of the same commit
// are already written when later ones are checked.
void SqliteStore::apply(const Principal& who, const ObjectChange& change, Applied& applied)
{
    if (change.name.empty())
        throw StoreError(Failure::InvalidArgument, "An object needs a name.");
    // A folder is named by paths ("Reports/2024"), which a name holding their separator or a
    // line (a list of paths) could not name.
    if (isFolderKind(change.progId) && change.name.find_first_of("/\n") != std::string::npos)
        throw StoreError(Failure::InvalidArgument,
                         "A folder's name holds no \"/\" and no line break: \"" + change.name + "\".");
    if (isFolderKind(change.progId) && (!change.addedFiles.empty() || !change.replacedFiles.empty()))
        throw StoreError(change.id ? Failure::NameExists : Failure::InvalidArgument,
                         "\"" + change.name + "\" is a folder: a folder holds no file.");
    // The parent must exist and be a folder, and the caller needs the add right on it, for a new
    // object and a changed one alike.
    const auto parent = Find(change.parentId);
    if (!parent || !isFolderKind(parent->progId))
        throw StoreError(Failure::InvalidArgument, "The containing folder does not exist.");
    if (!HasRight(who, change.parentId, rightAddObjects))
        throw StoreError(Failure::AccessDenied,
                         "You may not add objects to the folder \"" + parent->name + "\".");
    uint32_t id = 0;
    // For an existing object, Root (id 0) is never changed. The readParentId and readName checks
    // refuse a change made from an outdated reading.
    if (change.id) {
        id = *change.id;
        const auto present = Find(id);
        if (!present || id == rootId)
            throw StoreError(Failure::NotFound, "The object no longer exists.");
        if (change.readParentId && present->parentId != *change.readParentId)
            throw StoreError(Failure::NotFound, "\"" + present->name +
                                                    "\" was moved by another connection since it was read; "
                                                    "read it again before changing it.");
        if (change.readName && present->name != *change.readName)
            throw StoreError(Failure::NotFound, "\"" + *change.readName + "\" was renamed \"" +
                                                    present->name +
                                                    "\" by another connection since it was read; "
                                                    "read it again before changing it.");
        // Moving out of a folder needs the add right on the folder left as well as on the one
        // entered.
        if (present->parentId != change.parentId && !HasRight(who, present->parentId, rightAddObjects)) {
            const auto left = Find(present->parentId);
            throw StoreError(Failure::AccessDenied, "You may not change the folder \"" +
                                                        (left ? left->name : std::string()) + "\".");
        }
        // holds walks up from the destination, so moving folder 5 into folder 9, whose parent is
        // 5, is refused.
        if (present->parentId != change.parentId && holds(id, change.parentId))
            throw StoreError(Failure::InvalidArgument,
                             "\"" + present->name +
                                 "\" cannot be moved into itself or into a folder it holds.");
        // Name, folder and kind are all overwritten; the unique index refuses a name already taken
        // in that folder, regardless of case.
        Statement(*statements_, "UPDATE objects SET name = ?, parent_id = ?, prog_id = ? WHERE id = ?")
            .bind(change.name)
            .bind(int64_t(change.parentId))
            .bind(change.progId)
            .bind(int64_t(id))
            .run();
    } else {
        Statement insert(*statements_,
                         "INSERT INTO objects(cuid, name, parent_id, prog_id) VALUES (?, ?, ?, ?)");
        insert.bind(newCuid()).bind(change.name).bind(int64_t(change.parentId)).bind(change.progId).run();
        // A rowid above UINT32_MAX cannot be an object id, so the commit fails instead of
        // wrapping.
        const int64_t rowId = sqlite3_last_insert_rowid(db());
        if (rowId > int64_t(UINT32_MAX))
            throw StoreError(Failure::Io, "The repository has no more object numbers.");
        id = uint32_t(rowId);
    }
    step("object");
    // INSERT OR REPLACE sets or overwrites each named property; properties not named in the change
    // stay as they are.
    for (const auto& [name, value] : change.properties)
        Statement(*statements_, "INSERT OR REPLACE INTO properties(object_id, name, value) VALUES (?, ?, ?)")
            .bind(int64_t(id))
            .bind(name)
            .bind(value)
            .run();
    step("properties");
    // Adds a files row at the given position and moves the staged bytes into the files folder
    // under that row's id. The id goes to applied.placed so that a failure removes the file, and
    // the handle goes to applied.adopted.
    auto place = [&](const std::shared_ptr<StagedFile>& staged, int64_t position) {
        const ContentHash& hash = staged->hash();
        Statement(*statements_, "INSERT INTO files(object_id, position, size, sha256) VALUES (?, ?, ?, ?)")
            .bind(int64_t(id))
            .bind(position)
            .bind(int64_t(staged->size()))
            .bindBlob(std::vector<unsigned char>(hash.begin(), hash.end()))
            .run();
        uint64_t fileId = uint64_t(sqlite3_last_insert_rowid(db()));
        // Something other than a file at this number (a folder made by hand) would refuse every
        // put made at it, since a refused one gives the number back: the file takes the next
        // free number instead, and check reports what is in the way.
        struct stat present {
        };
        // For example, if id 7 has a folder named 7 in the way, the row becomes 8 and 8 is checked
        // the same way. A missing name or a regular file ends the loop.
        while (::fstatat(files().fd(), std::to_string(fileId).c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0 &&
               !S_ISREG(present.st_mode)) {
            Statement(*statements_, "UPDATE files SET id = ? WHERE id = ?")
                .bind(int64_t(fileId + 1))
                .bind(int64_t(fileId))
                .run();
            ++fileId;
        }
        step("file");
        // renameat moves between the store's own folders by descriptor; under POSIX rename, a
        // regular file already at that number is replaced.
        if (::renameat(staged->folder().fd(), staged->name().c_str(), files().fd(),
                       std::to_string(fileId).c_str()) != 0)
            ioFailure("Cannot store the file: " + std::string(std::strerror(errno)) + ".");
        applied.placed.push_back(fileId);
        applied.adopted.push_back(staged);
    };
    // A replaced file keeps its position: its row is deleted and the new bytes are placed at the
    // same position under a new id. The old bytes stay on disk until the commit is in.
    for (const auto& [fileId, staged] : change.replacedFiles) {
        Statement position(*statements_, "SELECT position FROM files WHERE id = ? AND object_id = ?");
        position.bind(int64_t(fileId)).bind(int64_t(id));
        // The file must belong to this object; an id of another object's file is refused like a
        // missing one.
        if (!position.step())
            throw StoreError(Failure::NotFound, "The stored file no longer exists.");
        const int64_t at = position.integer(0);
        Statement(*statements_, "DELETE FROM files WHERE id = ?").bind(int64_t(fileId)).run();
        place(staged, at);
        applied.replaced.push_back(fileId);
    }
    for (const auto& staged : change.addedFiles) {
        // The new file goes after the last position: with no files, 0 + 1 = 1; with positions 1
        // and 2, the new one is 3.
        Statement last(*statements_, "SELECT COALESCE(MAX(position), 0) FROM files WHERE object_id = ?");
        last.bind(int64_t(id)).step();
        place(staged, last.integer(0) + 1);
    }
    applied.ids.push_back(id);
}

bool SqliteStore::holds(uint32_t folder, uint32_t object)
{
    // Up from the object to Root; a damaged store's loop ends the walk at the first object met
    // twice.
    std::set<uint32_t> met;
    for (uint32_t at = object; at != rootId && met.insert(at).second;) {
        if (at == folder)
            return true;
        Statement up(*statements_, "SELECT parent_id FROM objects WHERE id = ?");
        up.bind(int64_t(at));
        // An id missing from the table ends the walk with false.
        if (!up.step())
            return false;
        at = uint32_t(up.integer(0));
    }
    return false;
}

// Root is left out because it is its own parent, so child(0, "Root") never finds Root itself.
// Names match regardless of case.
std::optional<ObjectRecord> SqliteStore::child(uint32_t parentId, const std::string& name)
{
    auto found =
        load("o.parent_id = ? AND o.name = ? COLLATE NOCASE AND o.id <> 0", {int64_t(parentId), name});
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// Walks a folder path from Root, reusing folders found regardless of case and making missing ones
// through apply in the caller's transaction. It returns the last folder's id, or Root for an empty
// path. For example, ["Reports", "2024"] with Reports present makes only 2024.
uint32_t SqliteStore::makeFolders(const Principal& who, const std::vector<std::string>& names,
                                  Applied& applied)
{
    uint32_t at = rootId;
    for (const auto& name : names) {
        if (auto present = child(at, name)) {
            if (!isFolderKind(present->progId))
                throw StoreError(Failure::NameExists, "\"" + name + "\" is a document, not a folder.");
            at = present->id;
            continue;
        }
        ObjectChange change;
        change.name = name;
        change.parentId = at;
        change.progId = folderKind;
        apply(who, change, applied);
        // apply has just appended the new folder's id.
        at = applied.ids.back();
    }
    return at;
}

// Makes the path in its own transaction, so either all of the missing folders are made or none.
uint32_t SqliteStore::MakeFolders(const Principal& who, const std::vector<std::string>& names)
{
    uint32_t made = rootId;
    inTransaction([&](Applied& applied) { made = makeFolders(who, names, applied); });
    return made;
}

// Stores one file as the document name under a folder path, making the folders, all in one
// transaction. A document already there keeps its id and kind and gets its first file replaced, or
// one added if it has none; kind applies only to a new document. The result is the stored
// document's record.
ObjectRecord SqliteStore::Put(const Principal& who, const std::vector<std::string>& folders,
                              const std::string& name, const std::string& kind,
                              const std::shared_ptr<StagedFile>& staged)
{
    const auto stored = inTransaction([&](Applied& applied) {
        ObjectChange change;
        change.name = name;
        change.parentId = makeFolders(who, folders, applied);
        change.progId = kind;
        // The match ignores case, so the present object takes the given spelling of name. A folder
        // found here makes apply refuse with NameExists, since a folder holds no file.
        if (auto present = child(change.parentId, name)) {
            change.id = present->id;
            change.progId = present->progId;
            if (!present->files.empty())
                change.replacedFiles[present->files.front().id] = staged;
            else
                change.addedFiles.push_back(staged);
        } else {
            change.addedFiles.push_back(staged);
        }
        applied.ids.clear(); // the folders made on the way are not what is answered
        apply(who, change, applied);
    });
    return stored.front();
}

// Each call draws a fresh salt. INSERT OR REPLACE replaces an account whose name differs only in
// case, because the name column matches regardless of case.
void SqliteStore::SetUser(const std::string& user, const std::string& password)
{
    mustWrite();
    if (user.empty())
        throw StoreError(Failure::InvalidArgument, "A user needs a name.");
    const PasswordHash hash = HashPassword(password);
    Statement(*statements_, "INSERT OR REPLACE INTO users(name, salt, hash, iterations) VALUES (?, ?, ?, ?)")
        .bind(user)
        .bindBlob(hash.salt)
        .bindBlob(hash.hash)
        .bind(int64_t(hash.iterations))
        .run();
}

// Denies a right to a user on an existing object; a repeat changes nothing through INSERT OR
// IGNORE. The user is not checked against the accounts.
void SqliteStore::Deny(uint32_t objectId, const std::string& user, int32_t right)
{
    mustWrite();
    if (!Find(objectId))
        throw StoreError(Failure::NotFound, "There is no object " + std::to_string(objectId) + ".");
    Statement(*statements_, "INSERT OR IGNORE INTO denied(object_id, user, right_id) VALUES (?, ?, ?)")
        .bind(int64_t(objectId))
        .bind(user)
        .bind(int64_t(right))
        .run();
}

// The version is stored as an integer, overwriting any earlier one.
void SqliteStore::SetVersion(int32_t version)
{
    mustWrite();
    Statement(*statements_, "INSERT OR REPLACE INTO settings(key, value) VALUES ('version', ?)")
        .bind(int64_t(version))
        .run();
}

} // namespace repository
