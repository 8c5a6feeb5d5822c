#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Files that are not regular files, for the tests of hostile input: a FIFO
// (a plain read of it blocks until somebody writes) and a link to /dev/zero
// (a plain read of it never ends).
namespace special {

inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool makeLink(const QString& path, const QString& target)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

inline bool makeZeroLink(const QString& path)
{
    return makeLink(path, QStringLiteral("/dev/zero"));
}

// A file of `size` bytes that takes no room on the disk.
inline bool makeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Runs `work` on a thread of its own and waits up to `ms` for it. When it has
// not finished by then, each FIFO is opened for writing once and closed,
// which ends a read blocked on it, and the answer is false: the program
// would have hung there.
inline bool finishesInTime(const std::function<void()>& work, const QStringList& fifos = {},
                           int ms = 5000)
{
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    std::thread worker([&work, finished] {
        work();
        finished->set_value();
    });
    const bool inTime = done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
    if (!inTime) {
        for (const QString& fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    worker.join();
    return inTime;
}

} // namespace special
