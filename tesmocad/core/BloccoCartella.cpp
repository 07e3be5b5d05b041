#include "core/BloccoCartella.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

// The lock is the kernel's, on the open file: it ends with the process however that ends, so
// no lock is ever left to a program that is gone, and taking it writes nothing to the disk
// (start-up does not wait for a write to reach it).
struct Blocco {
    QString folder;
    QString file;
    int fd = -1;
};

Blocco& blocco()
{
    static Blocco held;
    return held;
}

bool stessoFile(int fd, const QByteArray& path)
{
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

EsitoBlocco BloccaCartella(const QString& folder, QString* motivo)
{
    const QString path = QDir(folder).absolutePath();
    Blocco& held = blocco();
    if (held.fd >= 0 && held.folder == path)
        return EsitoBlocco::Preso;
    SbloccaCartella();
    const QString file = QDir(path).filePath(QStringLiteral("tesmocad.lock"));
    const QByteArray name = QFile::encodeName(file);
    // Each turn but the last meets a program that ended while this one took its lock.
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A lock file of another user (left by a killed program) cannot be written, and none can
        // be made in a folder this user cannot write: a lock is taken on a file opened for
        // reading all the same, as long as there is one.
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (motivo)
                *motivo = QString::fromLocal8Bit(strerror(errno));
            return EsitoBlocco::Impossibile;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            close(fd);
            return EsitoBlocco::Tenuto; // another running program holds it
        }
        // A folder whose file system keeps no locks still lets the program start, unguarded.
        // A program ending at this moment removes the file it held: the lock taken is then on
        // a file no longer in the folder, and is taken again on the file there now.
        if (!stessoFile(fd, name)) {
            close(fd);
            continue;
        }
        held.folder = path;
        held.file = file;
        held.fd = fd;
        return EsitoBlocco::Preso;
    }
    return EsitoBlocco::Tenuto;
}

void SbloccaCartella()
{
    Blocco& held = blocco();
    if (held.fd >= 0) {
        // Removed while still held, so that no other program takes a lock on a file that is
        // about to leave the folder.
        QFile::remove(held.file);
        close(held.fd);
    }
    held = Blocco{};
}
