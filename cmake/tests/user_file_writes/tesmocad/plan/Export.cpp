// A window that removes the user's file before it writes it anew.
#include <QFile>
#include <filesystem>

void Export(const QString& file)
{
    QFile::remove(file);
    std::filesystem::remove(file.toStdString());
    ::unlink(file.toUtf8().constData());
    std::remove(file.toUtf8().constData());
    Write(file);
}
