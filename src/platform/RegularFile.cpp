#include "platform/RegularFile.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

class Descriptor {
public:
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
};

Status failure(const QString& path, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return Status::Missing;
    qWarning("%s: cannot be read (%s)", qPrintable(path), std::strerror(error));
    return Status::Unreadable;
}

Status notRegular(const QString& path)
{
    qWarning("%s: not a regular file; it is not read", qPrintable(path));
    return Status::NotRegular;
}

// Opens a regular file for reading. The name is looked at first, so a
// device is never even opened (opening a serial port moves its modem
// lines); the descriptor is checked again, since the name may have been
// replaced in between. O_NONBLOCK keeps a FIFO from blocking the open.
Status openRegular(const QString& path, Descriptor& file, struct stat& info)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return Status::Missing;
    if (::stat(name.constData(), &info) != 0)
        return failure(path, errno);
    if (!S_ISREG(info.st_mode))
        return notRegular(path);
    do
        file.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return failure(path, errno);
    if (::fstat(file.fd, &info) != 0)
        return failure(path, errno);
    if (!S_ISREG(info.st_mode))
        return notRegular(path);
    return Status::Ok;
}

// Reads until `want` bytes are in or the file ends; -1 on a read error.
qint64 readFully(int fd, qint64 offset, char* out, qint64 want)
{
    qint64 done = 0;
    while (done < want) {
        const ssize_t n = ::pread(fd, out + done, static_cast<size_t>(want - done), offset + done);
        if (n > 0)
            done += n;
        else if (n == 0)
            break;
        else if (errno != EINTR)
            return -1;
    }
    return done;
}

Status tooLarge(const QString& path, qint64 maxBytes)
{
    qWarning("%s: larger than %lld bytes; it is not read", qPrintable(path),
             static_cast<long long>(maxBytes));
    return Status::TooLarge;
}

} // namespace

Status readAll(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    bytes->clear();
    Descriptor file;
    struct stat info {};
    if (const Status s = openRegular(path, file, info); s != Status::Ok)
        return s;
    if (info.st_size > maxBytes)
        return tooLarge(path, maxBytes);
    // Read to the end, at most one byte past the cap: a file that grew since
    // fstat (or one whose size the file system does not report) is caught.
    QByteArray data;
    qint64 done = 0;
    qint64 room = std::min<qint64>(info.st_size, maxBytes) + 1;
    for (;;) {
        data.resize(static_cast<qsizetype>(room));
        const qint64 n = readFully(file.fd, done, data.data() + done, room - done);
        if (n < 0)
            return failure(path, errno);
        done += n;
        if (done < room || room > maxBytes)
            break;
        room = std::min<qint64>(room * 2, maxBytes + 1);
    }
    if (done > maxBytes)
        return tooLarge(path, maxBytes);
    data.truncate(static_cast<qsizetype>(done));
    *bytes = std::move(data);
    return Status::Ok;
}

Status readRange(const QString& path, qint64 offset, qint64 size, QByteArray* bytes, qint64* fileSize)
{
    bytes->clear();
    if (fileSize)
        *fileSize = -1;
    Descriptor file;
    struct stat info {};
    if (const Status s = openRegular(path, file, info); s != Status::Ok)
        return s;
    if (fileSize)
        *fileSize = info.st_size;
    if (offset < 0 || size <= 0 || offset >= info.st_size)
        return Status::Ok;
    const qint64 want = std::min<qint64>(size, info.st_size - offset);
    QByteArray data(static_cast<qsizetype>(want), Qt::Uninitialized);
    const qint64 n = readFully(file.fd, offset, data.data(), want);
    if (n < 0)
        return failure(path, errno);
    data.truncate(static_cast<qsizetype>(n));
    *bytes = std::move(data);
    return Status::Ok;
}

} // namespace RegularFile
