// What is wrong with a repository: its database, its stored files, its leftovers.
#include "sqlite_store.h"

#include "own_folder.h"
#include "statement.h"
#include "store_layout.h"

#include <map>
#include <set>

namespace repository
{
namespace
{

// What is wrong with the stored file `name` against its row (empty when nothing).
std::string fileProblem(const OwnFolder& files, const std::string& name, uint64_t size,
                        const std::optional<ContentHash>& hash, bool hashes)
{
    // A StoreError from opening or hashing becomes the returned text instead of propagating, so
    // Check goes on with the other files.
    try {
        const FileDescriptor fd = OpenOwnFile(files, name);
        uint64_t read = 0;
        // HashOfFile also reports through `read` how many bytes it hashed, and that count is
        // checked against the recorded size.
        const ContentHash found = HashOfFile(fd.get(), read);
        if (read != size)
            return "A stored file has " + std::to_string(read) + " bytes instead of " + std::to_string(size);
        // When the store keeps hashes, a row without one is itself a problem. Without hashes,
        // `hash` is always empty here and only the size is compared.
        if (hashes && !hash)
            return "A stored file has no content hash";
        if (hash && found != *hash)
            return "A stored file does not hold what was stored (its content hash differs)";
        return {};
    } catch (const StoreError& error) {
        return std::string("A stored file cannot be read (") + error.what() + ")";
    }
}

// Each object that no chain of parents leads to from Root (one in a loop of folders, or under
// one), by its name and number.
std::vector<std::string> unreachableObjects(sqlite3* db)
{
    // Children are grouped by parent, then a depth-first walk from Root marks what it reaches.
    // Whatever stays unmarked sits in a loop or under one.
    std::map<int64_t, std::vector<int64_t>> children;
    std::map<int64_t, std::string> names;
    Statement objects(db, "SELECT id, parent_id, name FROM objects");
    while (objects.step()) {
        const int64_t id = objects.integer(0);
        names[id] = objects.text(2);
        // Root is kept out of every children list, whatever its parent_id holds.
        if (id != rootId)
            children[objects.integer(1)].push_back(id);
    }
    std::set<int64_t> reached{rootId};
    std::vector<int64_t> open{rootId};
    while (!open.empty()) {
        const int64_t at = open.back();
        open.pop_back();
        // insert(...).second is false for an object already reached, so a loop of folders is
        // walked once and the walk ends.
        for (const int64_t child : children[at])
            if (reached.insert(child).second)
                open.push_back(child);
    }
    std::vector<std::string> lost;
    // names is ordered by id, so lost objects are listed in ascending id order.
    for (const auto& [id, name] : names)
        if (!reached.count(id))
            lost.push_back("\"" + name + "\" (" + std::to_string(id) + ")");
    return lost;
}

} // namespace

std::vector<std::string> SqliteStore::Check()
{
    std::vector<std::string> problems;
    // The database first: a damaged page or a row pointing nowhere.
    constexpr int reportedDamage = 20;
    try {
        Statement integrity(db(), "PRAGMA integrity_check(" + std::to_string(reportedDamage) + ")");
        while (integrity.step())
            if (const std::string line = integrity.text(0); line != "ok")
                problems.push_back("The database is damaged: " + line);
        Statement keys(db(), "PRAGMA foreign_key_check");
        while (keys.step())
            problems.push_back("A row of " + keys.text(0) + " (" + std::to_string(keys.integer(1)) +
                               ") refers to a missing " + keys.text(2) + ".");
    } catch (const StoreError& error) {
        // If the database cannot be checked, the later steps would read it too, so the report ends
        // here.
        problems.push_back(std::string("The database cannot be checked: ") + error.what());
        return problems;
    }
    try {
        for (const std::string& lost : unreachableObjects(db()))
            problems.push_back("An object cannot be reached from Root: " + lost + ".");
    } catch (const StoreError& error) {
        problems.push_back(std::string("The tree of objects cannot be read: ") + error.what());
    }
    struct Row {
        uint64_t size = 0;
        std::optional<ContentHash> hash;
    };
    std::map<std::string, Row> rows; // stored file name -> its size and hash as recorded
    try {
        // Without hashes the third column is NULL, so blob is empty and no row gets a hash.
        Statement statement(db(), hashes_ ? "SELECT id, size, sha256 FROM files"
                                          : "SELECT id, size, NULL FROM files");
        while (statement.step()) {
            Row row{uint64_t(statement.integer(1)), std::nullopt};
            // Only a blob of exactly the hash's length becomes a hash; any other length counts as
            // none.
            if (const auto bytes = statement.blob(2); bytes.size() == ContentHash().size()) {
                row.hash.emplace();
                std::copy(bytes.begin(), bytes.end(), row.hash->begin());
            }
            // Keyed by the decimal file id, because that is the name a stored file has in the
            // files folder.
            rows.emplace(std::to_string(statement.integer(0)), row);
        }
    } catch (const StoreError& error) {
        problems.push_back(std::string("The list of stored files cannot be read: ") + error.what());
        return problems;
    }
    for (const auto& problem : folderProblems_)
        problems.push_back("A folder of the repository is not its own: " + problem + ".");
    try {
        if (files_) {
            const std::string in = std::string(filesFolder) + "/";
            // Each folder entry is matched against the rows, and a matched row is erased whatever
            // was found. The rows left afterwards are exactly those without a file.
            for (const auto& entry : EntriesOf(*files_)) {
                const auto row = rows.find(entry.name);
                // A folder standing at a file's number counts as not regular and is never hashed.
                if (!entry.regular)
                    problems.push_back("A stored file is not a regular file: " + in + entry.name);
                else if (row == rows.end())
                    problems.push_back("A stored file without its object: " + in + entry.name);
                else if (const std::string wrong =
                             fileProblem(*files_, entry.name, row->second.size, row->second.hash, hashes_);
                         !wrong.empty())
                    problems.push_back(wrong + ": " + in + entry.name);
                if (row != rows.end())
                    rows.erase(row);
            }
            for (const auto& [name, row] : rows)
                problems.push_back("A file of an object is missing: " + in + name);
        }
        if (incoming_)
            for (const auto& name : StaleStagedFiles(*incoming_, false))
                problems.push_back("A transfer that did not finish left a file: " +
                                   std::string(incomingFolder) + "/" + name);
    } catch (const StoreError& error) {
        // A failure here ends only the folder checks; the problems found so far are still
        // returned.
        problems.push_back(std::string("The folders of the repository cannot be read: ") + error.what());
    }
    return problems;
}

} // namespace repository
