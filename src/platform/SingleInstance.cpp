#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>

#include <unistd.h>

SingleInstance::SingleInstance(const QString& name, const QString& folder)
{
    QString dir = folder;
    // The login session's runtime folder: one guard per user session.
    if (dir.isEmpty())
        dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/datacard-%1").arg(getuid());
    QDir().mkpath(dir);
    // The guard's name holds characters that do not belong in a file name.
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    path_ = QDir(dir).filePath(QStringLiteral("datacard-%1.lock").arg(QString::fromLatin1(digest)));
}

bool SingleInstance::acquire()
{
    if (lock_)
        return true;
    auto lock = std::make_unique<QLockFile>(path_);
    // A lock is never stale by age: only a dead owner frees it.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}
