// More ways of writing the user's notes in place, each found; a read of them is not.
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

void SaveNotesCopy(const std::string& path, const char* mode, Database& database)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0644));
    std::fstream(path, std::ios::out) << "notes";
    std::fclose(std::fopen(path.c_str(), mode));
    std::fclose(std::fopen(path.c_str(), "r+b"));
    std::filesystem::copy_file("draft", path, std::filesystem::copy_options::overwrite_existing);
    QFile::copy("draft", QString::fromStdString(path));
    database.exec("VACUUM INTO '" + path + "'");
    ::close(creat(path.c_str(), 0644));
    std::fclose(std::fopen(path.c_str(), "rb"));
    std::ifstream read(path);
}
