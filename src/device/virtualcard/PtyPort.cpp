#include "device/virtualcard/PtyPort.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace virtualcard {

namespace {

// Output the client does not read is kept up to this much, then dropped, so
// a stalled client cannot make the card grow without bound.
constexpr std::size_t MaxPendingOutput = 1 << 20;

std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

PtyPort::PtyPort(std::string linkPath)
    : linkPath_(std::move(linkPath))
{
}

PtyPort::~PtyPort()
{
    close(true);
}

bool PtyPort::open(std::string* error)
{
    close(false);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) {
        if (error)
            *error = errnoText("posix_openpt");
        return false;
    }
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        if (error)
            *error = errnoText("pseudo-terminal set-up");
        ::close(master);
        return false;
    }
    // A fresh pty echoes and translates line ends; a client that does not
    // set the line up itself (cat, a quick script) must still see the card's
    // bytes unchanged, so the slave starts raw. The settings stay with the
    // pty after this descriptor closes; a client may change them.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        if (error)
            *error = errnoText("open slave");
        ::close(master);
        return false;
    }
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::close(slave);

    // Replace the link atomically so that a client never finds the path
    // missing while the card is plugged in.
    const std::string temporary = linkPath_ + ".new";
    ::unlink(temporary.c_str());
    if (::symlink(name, temporary.c_str()) != 0 || ::rename(temporary.c_str(), linkPath_.c_str()) != 0) {
        if (error)
            *error = errnoText("link to the pty");
        ::unlink(temporary.c_str());
        ::close(master);
        return false;
    }
    master_ = master;
    slavePath_ = name;
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && ::inotify_add_watch(watch_, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(watch_);
        watch_ = -1;
    }
    pending_.clear();
    return true;
}

void PtyPort::close(bool removeLink)
{
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    if (watch_ >= 0) {
        ::close(watch_);
        watch_ = -1;
    }
    pending_.clear();
    if (removeLink)
        ::unlink(linkPath_.c_str());
}

bool PtyPort::clientPresent() const
{
    if (master_ < 0)
        return false;
    pollfd p{master_, 0, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & POLLHUP) == 0;
}

bool PtyPort::takeCloseEvents()
{
    if (watch_ < 0)
        return false;
    bool closed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watch_, buffer, sizeof buffer);
        if (n <= 0)
            return closed;
        closed = true;
    }
}

std::string PtyPort::read()
{
    std::string out;
    if (master_ < 0)
        return out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN: nothing more; EIO: the client has gone.
        return out;
    }
}

void PtyPort::write(std::string_view bytes)
{
    if (master_ < 0)
        return;
    if (pending_.size() + bytes.size() > MaxPendingOutput)
        return;
    pending_.append(bytes);
    flush();
}

void PtyPort::flush()
{
    while (!pending_.empty() && master_ >= 0) {
        const ssize_t n = ::write(master_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EIO)
            pending_.clear();  // nobody on the line any more
        return;
    }
}

}  // namespace virtualcard
