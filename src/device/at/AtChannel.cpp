/*
 * Runs the one reader thread for a serial port. open() makes a nonblocking wake-up pipe, opens the
 * port, clears the framer, deadline and loss reason, then starts run(). run() polls the port and
 * the pipe, passes bytes to the framer, which reports lines and the prompt, then calls events.wake
 * after each round. When the port fails, run() closes it and reports lost once. close() sets
 * stopping_, wakes the thread and joins it.
 */
#include "device/at/AtChannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace at {

// The prompt callback clears the expectation before it reports, so another prompt needs
// setPromptExpected(true) again. The third callback counts the lines the framer drops.
AtChannel::AtChannel(Events events)
    : events_(std::move(events)),
      framer_({[this](std::string line) {
                   if (events_.line)
                       events_.line(std::move(line));
               },
               [this] {
                   framer_.setPromptExpected(false);
                   if (events_.prompt)
                       events_.prompt();
               },
               [this] { ++dropped_; }})
{
}

AtChannel::~AtChannel() { close(); }

bool AtChannel::open(const std::string& path, std::string* error)
{
    close();
    // Nonblocking so that wake() never stalls the caller and drainWakePipe's loop ends once the
    // pipe is empty.
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        if (error)
            *error = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    if (!port_.open(path, error)) {
        ::close(wakePipe_[0]);
        ::close(wakePipe_[1]);
        // Reset to -1 so that wake() and close() skip a pipe that is already closed.
        wakePipe_[0] = wakePipe_[1] = -1;
        return false;
    }
    framer_.reset();
    framer_.setPromptExpected(false);
    deadline_.reset();
    lostReason_.reset();
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void AtChannel::close()
{
    if (thread_.joinable()) {
        stopping_ = true;
        wake();
        // A thread cannot join itself, so the port and pipe stay open here. run() closes the port
        // once its loop sees stopping_.
        if (onChannelThread())
            return;  // the thread ends by itself; the owner joins it later
        thread_.join();
    }
    port_.close();
    for (int& fd : wakePipe_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    running_ = false;
}

void AtChannel::wake()
{
    if (wakePipe_[1] >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake-up; nothing is lost.
        [[maybe_unused]] const ssize_t n = ::write(wakePipe_[1], &byte, 1);
    }
}

void AtChannel::drainWakePipe()
{
    char buffer[64];
    while (::read(wakePipe_[0], buffer, sizeof buffer) > 0) {
    }
}

bool AtChannel::write(std::string_view bytes, std::string* error)
{
    if (events_.trace)
        events_.trace(true, bytes);
    // A port that takes nothing for two seconds is as good as gone.
    return port_.writeAll(bytes, std::chrono::seconds(2), error);
}

void AtChannel::markLost(const std::string& reason)
{
    if (!lostReason_)
        lostReason_ = reason;
}

void AtChannel::run()
{
    char buffer[1024];
    while (!stopping_ && !lostReason_) {
        int timeout = -1;
        if (deadline_) {
            // Rounded up so that poll does not return just short of the deadline and spin. A
            // deadline 1.2 ms away waits 2 ms, one already past gives 0, and the 60000 ms cap
            // keeps the value in int range because the loop recomputes it each round.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
            timeout = left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 60000));
        }
        pollfd fds[2] = {{port_.fd(), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            markLost(std::string("poll failed: ") + std::strerror(errno));
            break;
        }
        // Emptied before stopping_ is checked, so a wake-up is not seen again on the next poll.
        if (fds[1].revents & POLLIN)
            drainWakePipe();
        if (stopping_)
            break;
        if (fds[0].revents & POLLIN) {
            // Read until the port is empty; a hang-up shows as EOF or EIO.
            for (;;) {
                const ssize_t n = ::read(port_.fd(), buffer, sizeof buffer);
                if (n > 0) {
                    const std::string_view bytes(buffer, static_cast<std::size_t>(n));
                    if (events_.trace)
                        events_.trace(false, bytes);
                    framer_.feed(bytes);
                    // A callback may have marked the port lost, for example after a failed write,
                    // or close() may have begun. Either way, the bytes left on the port are not
                    // read.
                    if (lostReason_ || stopping_)
                        break;
                    continue;
                }
                if (n == 0) {
                    markLost("the port closed");
                } else if (errno == EINTR) {
                    continue;
                } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    markLost(std::string("read failed: ") + std::strerror(errno));
                }
                break;
            }
        }
        // A hang-up with nothing left to read, or with data but no EOF yet:
        // either way the port is gone and poll would report it forever.
        if (!lostReason_ && !stopping_ && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            markLost("the port hung up");
        if (lostReason_ || stopping_)
            break;
        // Called after every round, whether the pipe, data or the deadline ended the poll.
        if (events_.wake)
            events_.wake();
    }
    port_.close();
    // A loss during close() is not reported. running_ goes false before lost runs, so isOpen()
    // already says false inside the callback.
    if (lostReason_ && !stopping_) {
        running_ = false;
        if (events_.lost)
            events_.lost(*lostReason_);
    }
}

}  // namespace at
