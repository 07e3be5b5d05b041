// A store that writes the user's database where the user named it.
#include <sqlite3.h>

inline void Keep(const std::string& path, sqlite3* db)
{
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "ATTACH ? AS copy", nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("VACUUM INTO '" + path + "'").c_str(), nullptr, nullptr, nullptr);
}
