// The embedded repository: a folder holding repository.sqlite (WAL) and the stored files,
// named by their numeric file id only, so no client text ever becomes a path. The folder
// is the owner's alone (0700), or shared with one group named when it is made (2770: what
// is made in it, the database's journal files too, belongs to that group).
//
// Each stored file's size and SHA-256 are kept in its row, written in the transaction that
// adds the row; a file is handed out only when both still match. The store's folders are
// opened once as real folders and every file in them is reached through them without
// following a link (own_folder.h); a repository whose folders are not its own is opened for
// reading only, and check says why.
//
// Several processes may write at once: each commit is one transaction taken before its
// checks, and a writer waits for another's commit to end. Where the repository cannot be
// written (read-only storage, no write permission for anyone, a full disk) it is opened for
// reading only: it is listed and fetched, and every write says why it fails.
#pragma once

#include "repository_store.h"

#include <functional>

struct sqlite3;

namespace repository
{

class Database;
class StatementCache;

enum class StoreAccess { ReadWrite, ReadOnly };

struct StoreOptions {
    // Group that shares the repository; empty: the owner alone.
    std::string group;
    // Whether the host's current user may log on without an account.
    bool allowHostUser = false;
};

class SqliteStore final : public RepositoryStore
{
  public:
    // Makes a new repository in `folder`, which must not exist or be empty.
    static void Create(const std::filesystem::path& folder, const StoreOptions& options);
    // Opens an existing repository; NotFound when the folder holds none, AccessDenied when
    // this user may not enter it. Opened for writing (when it can be), it first removes what
    // writers that died left: staged files in its incoming folder, and stored files without
    // a row (a writer killed between its commit and removing the file it replaced). A
    // repository made before files had hashes gains them then (see tidy()).
    explicit SqliteStore(const std::filesystem::path& folder, StoreAccess access = StoreAccess::ReadWrite);
    ~SqliteStore() override;

    std::optional<Principal> Authenticate(LogonKind kind, const std::string& user,
                                          const std::string& password) override;
    std::optional<ObjectRecord> Find(uint32_t id) override;
    std::vector<ObjectRecord> Select(const Query& query) override;
    std::vector<ObjectRecord> Commit(const Principal& who, const std::vector<ObjectChange>& changes) override;
    std::shared_ptr<StagedFile> StageFile(const std::filesystem::path& source) override;
    std::shared_ptr<StagedFile> StageBytes(std::span<const std::byte> bytes) override;
    void CopyFileTo(uint64_t fileId, const std::filesystem::path& target) override;
    bool HasRight(const Principal& who, uint32_t objectId, int32_t right) override;
    std::optional<int32_t> Version() override;

    bool ReadOnly() const { return !readOnlyReason_.empty(); }

    // Administration (the repository tool).
    // The folders of `names` under the root, made where missing; the last one's id.
    uint32_t MakeFolders(const Principal& who, const std::vector<std::string>& names);
    // Stores `staged` as the document `name` in the folder path `folders` (made where
    // missing): a new document, or the first file of the one of that name replaced. One
    // transaction, so writers at once each get theirs in, one after the other.
    ObjectRecord Put(const Principal& who, const std::vector<std::string>& folders, const std::string& name,
                     const std::string& kind, const std::shared_ptr<StagedFile>& staged);
    // Copies the first file of the object to `target` as CopyFileTo does. The file's row is
    // looked up again when a writer replaced it between the lookup and the open.
    void GetDocument(uint32_t objectId, const std::filesystem::path& target);
    void SetUser(const std::string& user, const std::string& password);
    void Deny(uint32_t objectId, const std::string& user, int32_t right);
    void SetVersion(int32_t version);
    // What is wrong: damage to the database (its integrity and references), folders of the
    // store that are links or no folders, entries that are no regular file, files without a
    // row, rows without a file, files of another size or content than recorded, leftovers of
    // transfers whose writer died. Empty when the repository is sound.
    std::vector<std::string> Check();

    // Tests only: called with the name of each step of a commit or a copy; throwing
    // there stands for a failure at that step.
    void SetFaultHook(std::function<void(const char* step)> hook) { faultHook_ = std::move(hook); }

  private:
    struct Applied;
    struct StoredFile;
    // A stored file's row: no hash in a repository without them, or where none could be made.
    struct FileRow {
        uint64_t id = 0;
        uint64_t size = 0;
        std::optional<ContentHash> hash;
    };
    void step(const char* name) const
    {
        if (faultHook_)
            faultHook_(name);
    }
    sqlite3* db() const;
    // Empty when open; else why the database takes no writes.
    std::string openForWriting(const std::filesystem::path& database);
    void openForReading(const std::filesystem::path& database);
    void mustWrite() const;
    std::vector<ObjectRecord> inTransaction(const std::function<void(Applied&)>& work);
    void apply(const Principal& who, const ObjectChange& change, Applied& applied);
    uint32_t makeFolders(const Principal& who, const std::vector<std::string>& names, Applied& applied);
    std::optional<ObjectRecord> child(uint32_t parentId, const std::string& name);
    // True when `object` is `folder` or lies anywhere below it.
    bool holds(uint32_t folder, uint32_t object);
    void openFolders();
    void tidy();
    void addHashes();
    void removeFilesWithoutRow();
    const OwnFolder& files() const;
    // The stored file of the row `lookup` finds, open; the row looked up again when its
    // file went between the lookup and the open (a writer replaced it meanwhile).
    StoredFile openStored(const std::function<std::optional<FileRow>()>& lookup);
    std::optional<FileRow> fileRow(const char* where, int64_t id);
    void copyOut(StoredFile& source, const std::filesystem::path& target);
    std::vector<ObjectRecord> load(const std::string& where, const std::vector<PropertyValue>& binds);
    std::string setting(const std::string& key);

    std::filesystem::path folder_;
    std::shared_ptr<OwnFolder> root_;
    // Null when the entry is not a folder of the store's own; then why, for messages.
    std::shared_ptr<OwnFolder> files_;
    std::shared_ptr<OwnFolder> incoming_;
    std::vector<std::string> folderProblems_;
    // Whether the files' rows hold content hashes (a repository made before them, opened
    // for reading only, has none: its files are checked by size alone).
    bool hashes_ = true;
    // Empty when the repository is open for writing; else why it is not, for messages.
    std::string readOnlyReason_;
    // Declared in this order so that the statements go before their connection.
    std::unique_ptr<Database> db_;
    std::unique_ptr<StatementCache> statements_;
    std::function<void(const char*)> faultHook_;
};

} // namespace repository
