// dbbuild: builds one SQLite database of the application folder from SQL text.
//
//   dbbuild OUTPUT.mdb FILE.sql...
//
// The files run in the order given, inside one transaction, into a temporary file next to
// the output; only a complete database is renamed into place, so a failed build never
// leaves a half-filled file that a later incremental build would take as up to date.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

bool readFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Runs one script; on failure prints "file: message" the way compilers do, so the
// failing file is easy to find in the build log.
bool runScript(sqlite3* db, const std::string& name, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: error: %s\n", name.c_str(), message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

int build(const fs::path& output, int fileCount, char** files)
{
    const fs::path temp = fs::path(output).concat(".tmp");
    std::error_code ignored;
    fs::remove(output, ignored);
    fs::remove(temp, ignored);
    if (!output.parent_path().empty())
        fs::create_directories(output.parent_path(), ignored);

    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "%s: error: %s\n", temp.c_str(), db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return 1;
    }
    bool ok = runScript(db, temp.string(), "PRAGMA foreign_keys = ON; BEGIN;");
    for (int i = 0; ok && i < fileCount; ++i) {
        std::string sql;
        if (!readFile(files[i], sql)) {
            std::fprintf(stderr, "%s: error: cannot read the file\n", files[i]);
            ok = false;
            break;
        }
        ok = runScript(db, files[i], sql);
    }
    ok = ok && runScript(db, temp.string(), "COMMIT;");
    sqlite3_close(db);
    if (!ok) {
        fs::remove(temp, ignored);
        return 1;
    }
    fs::rename(temp, output);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: dbbuild OUTPUT FILE.sql...\n");
        return 2;
    }
    try {
        return build(argv[1], argc - 2, argv + 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", argv[1], e.what());
        return 1;
    }
}
