// A tool that puts files in place by moving and linking them.
#include <QFile>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

void PutInPlace(const char* made, const char* path)
{
    std::rename(made, path);
    ::renameat(AT_FDCWD, made, AT_FDCWD, path);
    std::filesystem::rename(made, path);
    QFile::rename(made, path);
    ::link(made, path);
    ::symlink(made, path);
    std::filesystem::create_hard_link(made, path);
}
