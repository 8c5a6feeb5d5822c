#include "platform/UserFiles.h"

#include "platform/DataPaths.h"
#include "platform/RegularFile.h"
#include "platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserFiles {

namespace {

// Makes every missing folder of `path` private to the user; folders that
// are there are left as they are.
bool makePrivatePath(const QString& path, QString* error)
{
    const QString clean = QDir::cleanPath(path);
    QString built;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        built += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(built).constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = built + QStringLiteral(": cannot be made (") + QString::fromLocal8Bit(std::strerror(errno))
                    + QLatin1Char(')');
            return false;
        }
    }
    if (!QFileInfo(clean).isDir()) {
        if (error)
            *error = clean + QStringLiteral(": not a folder");
        return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return ::fsync(fd) == 0;
}

// Writes `bytes` to a temporary file beside `target` and links it in under
// the target's name: link() never replaces what is there, and a file cut
// short by a full disk is never seen under the real name.
bool createNew(const QString& target, const QByteArray& bytes)
{
    QByteArray temporary = QFile::encodeName(target) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes);
    ::close(fd);
    const bool linked = written && ::link(temporary.constData(), QFile::encodeName(target).constData()) == 0;
    ::unlink(temporary.constData());
    return linked;
}

// Takes group and others' rights from a folder or regular file of ours that
// an older start, another program or the user's umask left readable by them
// (0755, 0644); a link is not followed, anything else is left alone.
void makePrivate(const QString& path, mode_t mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))
        && (info.st_mode & 077) != 0 && ::fchmod(fd, mode) != 0)
        qWarning("%s: cannot be made private (%s)", qPrintable(path), std::strerror(errno));
    ::close(fd);
}

bool userHas(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

} // namespace

QStringList seed(const QString& factoryFolder, const QString& targetFolder)
{
    QStringList copied;
    const QDir factory(factoryFolder);
    const QStringList names = factory.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (qsizetype i = 0; i < names.size() && i < MaxFactoryFiles; ++i) {
        const QString target = targetFolder + QLatin1Char('/') + names[i];
        if (userHas(target))
            continue;
        QByteArray bytes;
        if (RegularFile::readAll(factory.filePath(names[i]), MaxFactoryFileBytes, &bytes) != RegularFile::Status::Ok)
            continue;
        if (createNew(target, bytes))
            copied << names[i];
        else
            qWarning("%s: the factory file could not be copied there", qPrintable(target));
    }
    return copied;
}

bool prepare(const DataPaths& paths, QString* error)
{
    if (!paths.isInstalled()) {
        if (RunFolder::enter())
            return true;
        if (error)
            *error = RunFolder::executableFolder() + QStringLiteral(": the program's folder cannot be entered");
        return false;
    }
    if (!makePrivatePath(paths.settingsFolder(), error) || !makePrivatePath(paths.dataFolder(), error))
        return false;
    // Folders and the store made before they were made private (settings
    // hold profile passwords, the store the messages and contacts).
    makePrivate(paths.settingsFolder(), 0700);
    makePrivate(paths.dataFolder(), 0700);
    makePrivate(paths.dataFolder() + QStringLiteral("/datacard.db"), 0600);
    seed(paths.factoryFolder(), paths.settingsFolder());
    if (QDir::setCurrent(paths.settingsFolder()))
        return true;
    if (error)
        *error = paths.settingsFolder() + QStringLiteral(": cannot be entered");
    return false;
}

} // namespace UserFiles
