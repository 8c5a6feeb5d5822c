#include "RecordFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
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
} // namespace

bool readAt(const QString& path, std::size_t offset, void* data, std::size_t size)
{
    std::memset(data, 0, size);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (offset > 0 && !file.seek(static_cast<qint64>(offset)))
        return true; // shorter than the offset: nothing there, all zero
    qint64 done = 0;
    auto* out = static_cast<char*>(data);
    while (done < static_cast<qint64>(size)) {
        const qint64 n = file.read(out + done, static_cast<qint64>(size) - done);
        if (n <= 0)
            break;
        done += n;
    }
    return true;
}

bool read(const QString& path, void* record, std::size_t size)
{
    return readAt(path, 0, record, size);
}

bool write(const QString& path, const void* record, std::size_t size)
{
    // Plain system calls: every short write is seen (a buffered writer was
    // found to report a save as done when the disk took only part of it).
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const int fd = mkstemp(temp.data());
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
    ok = ok && fchmodPlain(temp) && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

} // namespace RecordFile
