// Archives written by hand for loading tests: the bytes a cache or a printer of another
// session would have left.
#pragma once

#include "cs/framework/archive.h"
#include "cs/framework/file.h"

#include <QTemporaryDir>

#include <functional>
#include <string>

namespace printing_test
{
// Writes with `write` into a file of `dir` and answers its path.
inline std::u16string WriteArchive(const QTemporaryDir& dir, const std::function<void(CArchive&)>& write)
{
    const std::u16string path = dir.filePath("archive.bin").toStdU16String();
    CFile file;
    file.Open(path, CFile::modeCreate | CFile::modeWrite);
    CArchive archive(&file, CArchive::store);
    write(archive);
    return path;
}

// Loads `object` from the file at `path`; the CS code of the load.
template <class Load> auto LoadArchive(const std::u16string& path, Load load)
{
    CFile file;
    file.Open(path, CFile::modeRead);
    CArchive archive(&file, CArchive::load);
    return load(archive);
}

inline void WriteClass(CArchive& archive, const char* name)
{
    archive.WriteString(std::u16string(name, name + std::char_traits<char>::length(name)));
}
} // namespace printing_test
