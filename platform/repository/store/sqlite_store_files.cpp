// Handing stored files out: the row and the file found together, and the bytes given only
// when they are the ones that were stored.
#include "sqlite_store.h"

#include "own_folder.h"
#include "repository/store/file_io.h"
#include "statement.h"
#include "store_layout.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace repository
{
namespace
{

[[noreturn]] void ioFailure(const std::string& what)
{
    throw StoreError(Failure::Io, what);
}

// How often a lookup is made again when a writer keeps replacing the file between the
// lookup and the open; each retry follows a commit of another writer.
constexpr int lookupAttempts = 20;

} // namespace

struct SqliteStore::StoredFile {
    FileRow row;
    FileDescriptor fd;
};

const OwnFolder& SqliteStore::files() const
{
    if (!files_)
        ioFailure("The repository in " + folder_.string() + " is damaged (" + folderProblems_.front() +
                  "): its files are not read.");
    return *files_;
}

std::optional<SqliteStore::FileRow> SqliteStore::fileRow(const char* where, int64_t id)
{
    Statement statement(*statements_,
                        std::string(hashes_ ? "SELECT id, size, sha256" : "SELECT id, size, NULL") +
                            " FROM files WHERE " + where + " ORDER BY position LIMIT 1");
    statement.bind(id);
    if (!statement.step())
        return std::nullopt;
    FileRow row{uint64_t(statement.integer(0)), uint64_t(statement.integer(1)), std::nullopt};
    if (const auto bytes = statement.blob(2); bytes.size() == ContentHash().size()) {
        row.hash.emplace();
        std::copy(bytes.begin(), bytes.end(), row.hash->begin());
    }
    return row;
}

SqliteStore::StoredFile SqliteStore::openStored(const std::function<std::optional<FileRow>()>& lookup)
{
    auto row = lookup();
    for (int attempt = 0;; ++attempt) {
        if (!row)
            throw StoreError(Failure::NotFound, "The stored file no longer exists.");
        step("looked up");
        try {
            return {*row, OpenOwnFile(files(), std::to_string(row->id))};
        } catch (const StoreError& error) {
            if (error.failure() != Failure::NotFound)
                throw;
            // Gone since the lookup: replaced by another writer (a new row, or none), or lost.
            auto now = lookup();
            if (attempt + 1 >= lookupAttempts || (now && now->id == row->id))
                throw;
            row = std::move(now);
        }
    }
}

void SqliteStore::copyOut(StoredFile& source, const fs::path& target)
{
    const std::string shown = std::string(filesFolder) + "/" + std::to_string(source.row.id);
    const auto damaged = [&](const std::string& how) {
        return StoreError(Failure::Io, "The stored file " + shown + " is damaged: " + how +
                                           "; it is not handed out as the document.");
    };
    // A repository whose rows have hashes hands out no file without one.
    if (hashes_ && !source.row.hash)
        throw damaged("its row has no content hash");
    struct stat info {
    };
    if (::fstat(source.fd.get(), &info) != 0 || uint64_t(info.st_size) != source.row.size)
        throw damaged("it has " + std::to_string(info.st_size) + " bytes instead of " +
                      std::to_string(source.row.size));
    TargetFile copy(target);
    step("open");
    // Copied in the kernel where it can be, then the copy itself read back and hashed: what is
    // checked is what reached the target.
    CopyOpenFileInto(source.fd.get(), copy.fd(), shown, target);
    uint64_t copied = 0;
    const ContentHash hash = HashOfFile(copy.fd(), copied);
    if (copied != source.row.size)
        throw damaged("it changed while it was read");
    if (source.row.hash && hash != *source.row.hash)
        throw damaged("its content is not what was stored (the content hash differs)");
    step("copy");
    step("rename");
    copy.Commit();
}

void SqliteStore::CopyFileTo(uint64_t fileId, const fs::path& target)
{
    auto source = openStored([&] { return fileRow("id = ?", int64_t(fileId)); });
    copyOut(source, target);
}

void SqliteStore::GetDocument(uint32_t objectId, const fs::path& target)
{
    if (!fileRow("object_id = ?", int64_t(objectId)))
        throw StoreError(Failure::NotFound, "The object " + std::to_string(objectId) + " holds no file.");
    auto source = openStored([&] { return fileRow("object_id = ?", int64_t(objectId)); });
    copyOut(source, target);
}

} // namespace repository
