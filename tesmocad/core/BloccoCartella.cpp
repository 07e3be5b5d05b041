#include "core/BloccoCartella.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{

// The lock is the kernel's, on the open file: it ends with the process however that ends, so
// no lock is ever left to a program that is gone, and taking it writes nothing to the disk
// (start-up does not wait for a write to reach it).
struct Lucchetto {
    QString file;
    int fd = -1;
    dev_t dev = 0; // of the folder it guards
    ino_t ino = 0;
};

struct Blocco {
    QString folder; // the application folder, as asked
    std::vector<Lucchetto> held;
    std::vector<Lucchetto> databases; // the lock on each database itself (file left empty)
    bool tutti = false;               // every folder's lock is held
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

void lascia(const Lucchetto& lucchetto)
{
    // Removed while still held, so that no other program takes a lock on a file that is about
    // to leave the folder.
    QFile::remove(lucchetto.file);
    close(lucchetto.fd);
}

// Takes the lock of one folder, given by its real path.
EsitoBlocco prendi(const QString& realFolder, Lucchetto& taken, QString* motivo)
{
    const QString file = QDir(realFolder).filePath(QStringLiteral("tesmocad.lock"));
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
        taken.file = file;
        taken.fd = fd;
        return EsitoBlocco::Preso;
    }
    return EsitoBlocco::Tenuto;
}

// Takes the lock of each database in `folder` on the database itself, whatever name or link
// leads to it: a database shared by two application folders (a symbolic link to it, a hard
// link) is one file, and its lock keeps the second program out as the folder's lock does for a
// folder shared whole. SQLite locks with fcntl, which the kernel keeps apart from flock: the
// lock held here does not stand in the way of this program's own reads and writes.
EsitoBlocco prendiDatabases(const QString& folder, std::vector<Lucchetto>& held)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // not readable: the program cannot open it either
        struct stat info {
        };
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            continue;
        }
        // One database reached twice is locked once: a second lock on it by this process,
        // through another open file, would meet the first.
        bool already = false;
        for (const Lucchetto& l : held)
            already = already || (l.dev == info.st_dev && l.ino == info.st_ino);
        if (already) {
            close(fd);
            continue;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool tenuto = errno == EWOULDBLOCK;
            close(fd);
            if (tenuto)
                return EsitoBlocco::Tenuto;
            continue; // a file system that keeps no locks lets the program start, unguarded
        }
        Lucchetto taken;
        taken.fd = fd;
        taken.dev = info.st_dev;
        taken.ino = info.st_ino;
        held.push_back(taken);
    }
    return EsitoBlocco::Preso;
}

} // namespace

QStringList CartelleScritte()
{
    return {QStringLiteral("Progetti"), QStringLiteral("Archivi")};
}

EsitoBlocco BloccaCartella(const QString& folder, QString* motivo)
{
    const QString path = QDir(folder).absolutePath();
    Blocco& state = blocco();
    if (state.tutti && state.folder == path)
        return EsitoBlocco::Preso;
    SbloccaCartella();
    QStringList folders{path};
    for (const QString& below : CartelleScritte())
        if (QFileInfo(QDir(path).filePath(below)).isDir())
            folders << QDir(path).filePath(below);

    EsitoBlocco esito = EsitoBlocco::Preso;
    for (const QString& each : folders) {
        // The folder where the files are, whatever link or mount leads there: one folder
        // reached twice is locked once (a second lock on it by this process would meet the first).
        const QString real = QFileInfo(each).canonicalFilePath();
        struct stat info {
        };
        if (real.isEmpty() || stat(QFile::encodeName(real).constData(), &info) != 0)
            continue; // gone meanwhile: nothing there to guard
        bool already = false;
        for (const Lucchetto& l : state.held)
            already = already || (l.dev == info.st_dev && l.ino == info.st_ino);
        if (already)
            continue;
        // A folder below that this user cannot write, with no lock file in it, holds nothing
        // this program writes (a database is written through files made beside it): there is
        // nothing to guard.
        if (each != path && !QFileInfo(real).isWritable() &&
            !QFileInfo::exists(QDir(real).filePath(QStringLiteral("tesmocad.lock"))))
            continue;
        Lucchetto taken;
        taken.dev = info.st_dev;
        taken.ino = info.st_ino;
        QString why;
        switch (prendi(real, taken, &why)) {
        case EsitoBlocco::Preso:
            state.held.push_back(taken);
            break;
        case EsitoBlocco::Tenuto:
            SbloccaCartella();
            return EsitoBlocco::Tenuto;
        case EsitoBlocco::Impossibile:
            if (esito == EsitoBlocco::Preso && motivo)
                *motivo = why;
            esito = EsitoBlocco::Impossibile;
            break;
        }
    }
    for (const QString& each : folders)
        if (prendiDatabases(each, state.databases) == EsitoBlocco::Tenuto) {
            SbloccaCartella();
            return EsitoBlocco::Tenuto;
        }
    state.folder = path;
    state.tutti = esito == EsitoBlocco::Preso;
    return esito;
}

void SbloccaCartella()
{
    Blocco& state = blocco();
    for (const Lucchetto& l : state.held)
        lascia(l);
    for (const Lucchetto& l : state.databases)
        close(l.fd);
    state = Blocco{};
}
