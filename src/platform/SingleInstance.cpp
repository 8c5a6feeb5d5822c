#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Candidate {
    QString folder;
    // The session's runtime folder is the session manager's to make.
    bool create = true;
    // A folder in the home may be shared by several hosts (a network home):
    // the lock then names the host, so copies on two hosts do not meet.
    bool sharedByHosts = false;
};

QList<Candidate> defaultCandidates()
{
    QList<Candidate> out;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        out.append({runtime, false});
    out.append({QDir::tempPath() + QStringLiteral("/datacard-%1").arg(::geteuid())});
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() && !qEnvironmentVariableIsEmpty("HOME"))
        cache = qEnvironmentVariable("HOME") + QStringLiteral("/.cache");
    if (!cache.isEmpty())
        out.append({cache + QStringLiteral("/datacard"), true, true});
    return out;
}

// Makes the folder private when it does not exist yet; an existing folder
// is never changed, only checked.
QString usableFolder(const Candidate& candidate)
{
    const QByteArray name = QFile::encodeName(candidate.folder);
    if (candidate.create && ::mkdir(name.constData(), 0700) != 0 && errno == ENOENT) {
        // The folder above (the cache folder) may not exist yet.
        QDir().mkpath(QFileInfo(candidate.folder).path());
        ::mkdir(name.constData(), 0700);
    }
    return SingleInstance::privateFolderProblem(candidate.folder);
}

QString lockName(const QString& name, bool withHost)
{
    // The guard's name holds characters that do not belong in a file name.
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString file = QStringLiteral("datacard-%1").arg(QString::fromLatin1(digest));
    if (withHost) {
        QString host = QSysInfo::machineHostName();
        host.replace(QLatin1Char('/'), QLatin1Char('_'));
        file += QLatin1Char('-') + host;
    }
    return file + QStringLiteral(".lock");
}

} // namespace

QString SingleInstance::privateFolderProblem(const QString& folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("not a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("owned by user %1").arg(info.st_uid);
    if ((info.st_mode & 0077) != 0)
        return QStringLiteral("open to other users (mode %1)").arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

SingleInstance::SingleInstance(const QString& name, const QString& folder)
{
    const QList<Candidate> candidates = folder.isEmpty() ? defaultCandidates() : QList<Candidate>{{folder}};
    for (const Candidate& candidate : candidates) {
        const QString problem = usableFolder(candidate);
        if (problem.isEmpty()) {
            path_ = QDir(candidate.folder).filePath(lockName(name, candidate.sharedByHosts));
            return;
        }
        qWarning("datacard: %s is not used for the one-copy guard: %s", qPrintable(candidate.folder),
                 qPrintable(problem));
    }
    qWarning("datacard: no private folder for the one-copy guard; running without it");
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_); // drops the lock
}

bool SingleInstance::acquire()
{
    if (fd_ >= 0 || path_.isEmpty())
        return true;
    // No link is followed and the descriptor stays out of child processes
    // (pppd, the updater): the lock must end with this process.
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path_).constData(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        qWarning("datacard: the one-copy guard %s cannot be opened (%s); running without it",
                 qPrintable(path_), std::strerror(errno));
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        qWarning("datacard: the one-copy guard %s is not a file of this user; running without it",
                 qPrintable(path_));
        ::close(fd);
        return true;
    }
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        qWarning("datacard: the one-copy guard %s cannot be locked (%s); running without it",
                 qPrintable(path_), std::strerror(error));
        return true;
    }
    fd_ = fd;
    return true;
}
