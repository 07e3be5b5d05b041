// What is wrong with a repository: its database, its stored files, its leftovers.
#include "sqlite_store.h"

#include "file_io.h"
#include "statement.h"
#include "store_layout.h"

#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace repository
{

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
        problems.push_back(std::string("The database cannot be checked: ") + error.what());
        return problems;
    }
    std::map<std::string, int64_t> rows; // stored file name -> its size as recorded
    try {
        Statement statement(db(), "SELECT id, size FROM files");
        while (statement.step())
            rows.emplace(std::to_string(statement.integer(0)), statement.integer(1));
    } catch (const StoreError& error) {
        problems.push_back(std::string("The list of stored files cannot be read: ") + error.what());
        return problems;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_ / filesFolder, error)) {
        const std::string name = entry.path().filename().string();
        const auto row = rows.find(name);
        if (row == rows.end()) {
            problems.push_back("A stored file without its object: files/" + name);
            continue;
        }
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            problems.push_back("A stored file is not a regular file: files/" + name);
        else if (info.st_size != row->second)
            problems.push_back("A stored file has " + std::to_string(info.st_size) + " bytes instead of " +
                               std::to_string(row->second) + ": files/" + name);
        rows.erase(row);
    }
    for (const auto& [name, size] : rows)
        problems.push_back("A file of an object is missing: files/" + name);
    for (const auto& name : StaleStagedFiles(folder_ / incomingFolder, false))
        problems.push_back("A transfer that did not finish left a file: incoming/" + name);
    if (error)
        problems.push_back("The folders of the repository cannot be read: " + error.message());
    return problems;
}

} // namespace repository
