#include "platform/RecordFile.h"

#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordFile {

namespace {
// mkstemp makes the file private; record files get the usual permissions.
bool fchmodPlain(const QByteArray& file)
{
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(file.constData(), 0666 & ~mask) == 0;
}

// Renames without ever replacing an existing file.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: check, then rename.
    struct stat info {};
    if (::lstat(to.constData(), &info) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

QMutex keptMutex;
QStringList kept;
} // namespace

ReadResult read(const QString& path, void* record, std::size_t size)
{
    std::memset(record, 0, size);
    QByteArray bytes;
    // One byte more than a record is enough to see that the file is too long.
    qint64 fileSize = -1;
    switch (RegularFile::readRange(path, 0, static_cast<qint64>(size) + 1, &bytes, &fileSize)) {
    case RegularFile::Status::Ok:
        break;
    case RegularFile::Status::NotRegular:
        return ReadResult::Damaged;
    default:
        return ReadResult::CannotOpen;
    }
    if (fileSize != static_cast<qint64>(size) || bytes.size() != static_cast<qsizetype>(size)) {
        qWarning("%s: %lld bytes where a record has %zu; the file is damaged", qPrintable(path),
                 static_cast<long long>(fileSize), size);
        return ReadResult::Damaged;
    }
    std::memcpy(record, bytes.constData(), size);
    return ReadResult::Ok;
}

bool readAt(const QString& path, std::size_t offset, void* data, std::size_t size)
{
    std::memset(data, 0, size);
    QByteArray bytes;
    if (RegularFile::readRange(path, static_cast<qint64>(offset), static_cast<qint64>(size), &bytes)
        != RegularFile::Status::Ok)
        return false;
    std::memcpy(data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool write(const QString& path, const void* record, std::size_t size, Access access)
{
    // Plain system calls: every short write is seen (a buffered writer was
    // found to report a save as done when the disk took only part of it).
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const char*>(record);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && (access == Access::OwnerOnly || fchmodPlain(temp)) && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

QString keepAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString candidate = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        if (renameNoReplace(QFile::encodeName(path), QFile::encodeName(candidate))) {
            qWarning("%s: damaged; kept as %s", qPrintable(path), qPrintable(candidate));
            const QMutexLocker lock(&keptMutex);
            kept.append(candidate);
            return candidate;
        }
        if (errno != EEXIST)
            break;
    }
    qWarning("%s: damaged, and it could not be kept aside (%s)", qPrintable(path), std::strerror(errno));
    return {};
}

QStringList takeKeptAside()
{
    const QMutexLocker lock(&keptMutex);
    return std::exchange(kept, {});
}

int removeLeftovers(const QString& folder, const QStringList& recordNames)
{
    if (recordNames.isEmpty())
        return 0;
    QStringList names;
    for (const QString& name : recordNames)
        names << QRegularExpression::escape(name);
    // mkstemp's six letters and digits after the record's own name.
    const QRegularExpression leftover(QStringLiteral("^(?:%1)\\.[A-Za-z0-9]{6}$").arg(names.join('|')));

    const int dirFd = ::open(QFile::encodeName(folder).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!leftover.match(QFile::decodeName(entry->d_name)).hasMatch())
            continue;
        // Looked at without following a link; only our own plain files go.
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace RecordFile
