// A print that writes beside the user's file and cuts it.
#include <QSaveFile>
#include <QTemporaryFile>
#include <unistd.h>

inline void Print(const QString& file, int fd)
{
    QSaveFile saved(file);
    QTemporaryFile beside(file + ".XXXXXX");
    ::truncate(file.toUtf8().constData(), 0);
    ::ftruncate(fd, 0);
    char name[] = "/tmp/printXXXXXX";
    ::mkstemp(name);
}
