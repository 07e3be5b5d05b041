#include "core/BloccoCartella.h"

#include <QDir>
#include <QLockFile>

#include <memory>

namespace
{

struct Blocco {
    QString folder;
    std::unique_ptr<QLockFile> lock;
};

Blocco& blocco()
{
    static Blocco held;
    return held;
}

} // namespace

bool BloccaCartella(const QString& folder)
{
    const QString path = QDir(folder).absolutePath();
    Blocco& held = blocco();
    if (held.lock && held.folder == path)
        return true;
    SbloccaCartella();
    auto lock = std::make_unique<QLockFile>(QDir(path).filePath(QStringLiteral("tesmocad.lock")));
    // Only a lock whose process is gone is stale; a running program keeps its lock however
    // long it runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    held.folder = path;
    held.lock = std::move(lock);
    return true;
}

void SbloccaCartella()
{
    Blocco& held = blocco();
    held.lock.reset(); // unlocks
    held.folder.clear();
}
