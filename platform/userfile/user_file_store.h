// A file its owner writes in place rather than through the one writer of users' files, because it
// is the program's own store and no file a user named: a database with the journals its engine
// keeps beside it, a layer's table edited in place, a log appended to, the registry, the settings.
// The owner declares it before it writes; the tests' file watch (tests/file_watch.h) then lets the
// store and the files beside it whose names begin with its own (journals, locks, the temporary
// files a save renames over it) be written in place, and nothing else. Outside the tests a
// declaration costs one failed look-up per process.
#pragma once

#include <filesystem>

namespace userfile
{

void DeclareStore(const std::filesystem::path& file);

} // namespace userfile
