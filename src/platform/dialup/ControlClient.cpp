/*
 * Sends one command line over a non-blocking Unix stream socket and reads back one reply line,
 * with a single deadline covering the send and every wait for the reply. waitFor polls the
 * descriptor until that deadline, retrying after signals, and Socket closes the descriptor on
 * every return path, including each early failure.
 */
#include "platform/dialup/ControlClient.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace dialup {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for events on fd until deadline; false when the time is up or the
// wait fails.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        // Recomputed on each pass so that retries after EINTR never wait past the deadline; a
        // remainder under one millisecond truncates to 0 and ends the wait as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> controlRequest(const std::string& socketPath, const std::string& line,
                                          std::chrono::milliseconds timeout, std::size_t maxReply)
{
    sockaddr_un address{};
    // The path must fit together with its terminating NUL, so a 108-byte sun_path takes at most
    // 107 characters; a line holding a newline would reach the card as two commands.
    if (socketPath.size() >= sizeof address.sun_path || line.find('\n') != std::string::npos)
        return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    Socket socket;
    if (socket.fd() < 0)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    // The size plus one copies the NUL as well.
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // A Unix socket connects at once or not at all (EAGAIN: its backlog is full).
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;

    const std::string out = line + "\n";
    std::size_t sent = 0;
    while (sent < out.size()) {
        // MSG_NOSIGNAL makes a peer that has closed yield EPIPE, which ends here, instead of a
        // SIGPIPE that would stop the program.
        const ssize_t n = ::send(socket.fd(), out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(socket.fd(), POLLOUT, deadline))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }

    std::string reply;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.append(buffer, static_cast<std::size_t>(n));
            // Anything after the first newline is dropped.
            const std::size_t end = reply.find('\n');
            if (end != std::string::npos) {
                reply.resize(end);
                // With maxReply 4096, a line of exactly 4096 bytes is returned and one of 4097
                // gives nothing.
                return end <= maxReply ? std::optional(reply) : std::nullopt;
            }
            // Without a newline yet, reading stops once the buffer passes maxReply, so at most
            // maxReply plus 512 bytes are ever held.
            if (reply.size() > maxReply)
                return std::nullopt;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(socket.fd(), POLLIN, deadline))
                return std::nullopt;
        } else {
            // n is 0 when the card closed the socket, or negative for any other failure.
            return std::nullopt;   // closed before the line ended
        }
    }
}

}  // namespace dialup
