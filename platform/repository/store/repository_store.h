// The one interface behind which the repository keeps its objects and files: every SQL
// statement and every file operation of the repository lives behind it, so a shared
// server can take the place of the embedded store without touching the COM classes.
// Failures are thrown as StoreError.
#pragma once

#include "content_hash.h"
#include "repository/store/query.h"
#include "store_error.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace repository
{

constexpr uint32_t rootId = 0;
// The right to add objects to a folder (and to change what it holds).
constexpr int32_t rightAddObjects = 1;

// Kinds of objects, as clients name them.
inline constexpr const char* folderKind = "QuarzelEnterprise.Folder";
inline constexpr const char* favoritesFolderKind = "QuarzelEnterprise.FavoritesFolder";
inline constexpr const char* reportKind = "QuarzelEnterprise.Report";

using PropertyValue = std::variant<int64_t, std::string>;

struct FileRecord {
    uint64_t id = 0;
    uint64_t size = 0;
};

struct ObjectRecord {
    uint32_t id = 0;
    std::string cuid;
    std::string name;
    uint32_t parentId = 0;
    std::string progId;
    // Properties beyond the fixed ones, by name in capitals.
    std::map<std::string, PropertyValue> properties;
    std::vector<FileRecord> files;
};

// Who is logged on.
struct Principal {
    std::string name;
    bool hostUser = false;
};

enum class LogonKind { Account, HostUser };

class OwnFolder;

// A file's bytes taken into the store's own incoming folder before a commit, with their size
// and content hash as they were written; the copy goes when the handle goes unless a commit
// adopted it. `lock` is a descriptor of the file that the handle holds open (and closes), so
// that others see its writer is alive.
class StagedFile
{
  public:
    StagedFile(std::shared_ptr<const OwnFolder> folder, std::string name, int lock)
        : folder_(std::move(folder)), name_(std::move(name)), lock_(lock)
    {
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();
    const OwnFolder& folder() const { return *folder_; }
    const std::string& name() const { return name_; }
    // What was written, once it is complete.
    void written(uint64_t size, const ContentHash& hash)
    {
        size_ = size;
        hash_ = hash;
    }
    uint64_t size() const { return size_; }
    const ContentHash& hash() const { return hash_; }
    // The commit moved the bytes away: nothing is left to remove.
    void adopted();

  private:
    std::shared_ptr<const OwnFolder> folder_;
    std::string name_;
    int lock_;
    uint64_t size_ = 0;
    ContentHash hash_{};
};

// One object's changes in a commit.
struct ObjectChange {
    std::optional<uint32_t> id; // none: a new object
    std::string name;
    uint32_t parentId = rootId;
    // The folder the object was in when the caller read it (none: not known). A commit finds
    // it there still, or fails: one made from an older reading never undoes another's move.
    std::optional<uint32_t> readParentId;
    // Its name when the caller read it (none: not known): likewise, a commit from an older
    // reading never undoes another's rename.
    std::optional<std::string> readName;
    std::string progId;
    std::map<std::string, PropertyValue> properties;
    // Files added after the present ones.
    std::vector<std::shared_ptr<StagedFile>> addedFiles;
    // Stored files replaced, by file id.
    std::map<uint64_t, std::shared_ptr<StagedFile>> replacedFiles;
};

class RepositoryStore
{
  public:
    virtual ~RepositoryStore() = default;

    virtual std::optional<Principal> Authenticate(LogonKind kind, const std::string& user,
                                                  const std::string& password) = 0;
    virtual std::optional<ObjectRecord> Find(uint32_t id) = 0;
    // The objects the parsed query selects, ordered by id.
    virtual std::vector<ObjectRecord> Select(const Query& query) = 0;
    // All changes in one transaction, or none: new objects get their ids and CUIDs, which
    // the returned records (one per change, in order) carry.
    virtual std::vector<ObjectRecord> Commit(const Principal& who,
                                             const std::vector<ObjectChange>& changes) = 0;
    virtual std::shared_ptr<StagedFile> StageFile(const std::filesystem::path& source) = 0;
    virtual std::shared_ptr<StagedFile> StageBytes(std::span<const std::byte> bytes) = 0;
    // Writes the stored file beside `target` and renames it into place when complete, once
    // its size and content hash are found to be what was stored.
    virtual void CopyFileTo(uint64_t fileId, const std::filesystem::path& target) = 0;
    virtual bool HasRight(const Principal& who, uint32_t objectId, int32_t right) = 0;
    // The server version, when the repository has one set.
    virtual std::optional<int32_t> Version() = 0;
};

} // namespace repository
