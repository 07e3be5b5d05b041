// The embedded repository: a folder holding repository.sqlite (WAL) and the stored files,
// named by their numeric file id only, so no client text ever becomes a path. The folder
// is the owner's alone (0700), or shared with one group named when it is made (0770).
#pragma once

#include "repository_store.h"

#include <functional>

struct sqlite3;

namespace repository
{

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
    // Opens an existing repository; NotFound when the folder holds none.
    explicit SqliteStore(const std::filesystem::path& folder);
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

    // Administration (the repository tool).
    void SetUser(const std::string& user, const std::string& password);
    void Deny(uint32_t objectId, const std::string& user, int32_t right);
    void SetVersion(int32_t version);
    // What does not belong: files without a row, rows without a file, leftovers of
    // unfinished transfers. Empty when the repository is sound.
    std::vector<std::string> Check();

    // Tests only: called with the name of each step of a commit or a copy; throwing
    // there stands for a failure at that step.
    void SetFaultHook(std::function<void(const char* step)> hook) { faultHook_ = std::move(hook); }

  private:
    class Transaction;
    void step(const char* name) const
    {
        if (faultHook_)
            faultHook_(name);
    }
    std::filesystem::path filePath(uint64_t id) const;
    std::vector<ObjectRecord> load(const std::string& where, const std::vector<PropertyValue>& binds);
    std::string setting(const std::string& key);

    std::filesystem::path folder_;
    sqlite3* db_ = nullptr;
    std::function<void(const char*)> faultHook_;
};

} // namespace repository
