/*
 * Wraps the master side of a pseudo-terminal. Reads go into buffer_ through fill, which polls
 * until a condition on the buffer holds; readThrough, command and pending take from that buffer,
 * so bytes that come after one line stay there for the next call. send writes in a loop against
 * the non-blocking master until everything is written or a deadline passes.
 */
#include "PtyModem.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace enginetest {

PtyModem::PtyModem()
{
    char name[256] = {};
    termios raw{};
    ::cfmakeraw(&raw);
    // Raw mode keeps the line discipline from echoing or translating CR, so each side sees exactly
    // the bytes written; the master is then made non-blocking so the reads and writes below never
    // stall.
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
}

PtyModem::~PtyModem() { hangUp(); }

void PtyModem::releaseSlave()
{
    if (slave_ >= 0)
        ::close(slave_);
    slave_ = -1;
}

void PtyModem::hangUp()
{
    releaseSlave();
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

bool PtyModem::send(std::string_view bytes, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!bytes.empty() && master_ >= 0) {
        // A write may take only part of the bytes; the rest stays in the view for the next pass.
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Nobody reads the other end (the port was closed): give up in time.
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 20);
        } else {
            return false;
        }
    }
    // Also false when the master was closed before all the bytes went out.
    return bytes.empty();
}

bool PtyModem::fill(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char chunk[512];
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || master_ < 0)
            return false;
        pollfd p{master_, POLLIN, 0};
        // A poll timeout or error loops back, where the deadline check ends the wait.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n > 0)
            buffer_.append(chunk, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return true;
}

std::optional<std::string> PtyModem::readThrough(char end, std::chrono::milliseconds timeout)
{
    if (!fill([&] { return buffer_.find(end) != std::string::npos; }, timeout))
        return std::nullopt;
    const auto at = buffer_.find(end);
    std::string out = buffer_.substr(0, at + 1);
    // Only the bytes through the first `end` are taken; anything after it stays in buffer_ for the
    // next call.
    buffer_.erase(0, at + 1);
    return out;
}

std::optional<std::string> PtyModem::command(std::chrono::milliseconds timeout)
{
    auto line = readThrough('\r', timeout);
    if (line)
        line->pop_back();
    return line;
}

bool PtyModem::pending()
{
    char chunk[512];
    ssize_t n;
    // The master is non-blocking, so the loop ends at the first read that finds nothing (EAGAIN)
    // without waiting.
    while (master_ >= 0 && (n = ::read(master_, chunk, sizeof chunk)) > 0)
        buffer_.append(chunk, static_cast<std::size_t>(n));
    return !buffer_.empty();
}

}  // namespace enginetest
