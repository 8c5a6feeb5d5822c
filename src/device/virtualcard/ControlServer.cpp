#include "device/virtualcard/ControlServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace virtualcard {

namespace {

// A line longer than this is no command; the client is answered and its
// buffer cleared so it cannot make the card hold unbounded input.
constexpr std::size_t MaxControlLine = 64 * 1024;
// A failed accept (no descriptor or memory left) leaves the connection
// queued and the socket readable: polling it again at once would spin.
constexpr auto AcceptBackoff = std::chrono::milliseconds(200);
// A flood of connections is taken a few at a time so that the card's port
// is served in between.
constexpr int MaxAcceptsPerRound = 16;

// What the socket takes now: the count sent (0 when it is full), or -1 when
// the client has gone.
ssize_t sendNow(int fd, std::string_view text)
{
    for (;;) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

}  // namespace

ControlServer::ControlServer(LineHandler handler)
    : handler_(std::move(handler))
{
}

ControlServer::~ControlServer()
{
    close();
}

bool ControlServer::listen(const std::string& path, std::string* error)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        if (error)
            *error = "control socket path too long: " + path;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        if (error)
            *error = "control socket " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    listen_ = fd;
    path_ = path;
    acceptPausedUntil_ = {};
    return true;
}

void ControlServer::close()
{
    for (const auto& [fd, client] : clients_) {
        // A last reply (to "shutdown") goes out if the socket takes it.
        if (!client.output.empty())
            sendNow(fd, client.output);
        ::close(fd);
    }
    clients_.clear();
    if (listen_ >= 0) {
        ::close(listen_);
        listen_ = -1;
        ::unlink(path_.c_str());
    }
}

void ControlServer::addPollFds(std::vector<pollfd>& fds) const
{
    // A client with a reply still to take is not read from until it has
    // taken it: what it sends meanwhile waits in its own socket.
    for (const auto& [fd, client] : clients_)
        fds.push_back({fd, static_cast<short>(client.output.empty() ? POLLIN : POLLOUT), 0});
    // Last, so that clients that have gone free their places before new
    // ones are counted against the limit.
    if (listen_ >= 0 && Clock::now() >= acceptPausedUntil_)
        fds.push_back({listen_, POLLIN, 0});
}

std::optional<ControlServer::Clock::time_point> ControlServer::nextDeadline() const
{
    if (listen_ >= 0 && Clock::now() < acceptPausedUntil_)
        return acceptPausedUntil_;
    return std::nullopt;
}

void ControlServer::handle(const pollfd& p)
{
    if (p.revents == 0)
        return;
    if (p.fd == listen_) {
        accept();
        return;
    }
    const auto it = clients_.find(p.fd);
    if (it == clients_.end())
        return;
    if (it->second.output.empty()) {
        readClient(p.fd);
        return;
    }
    flush(p.fd);
    const auto after = clients_.find(p.fd);
    // Lines that waited behind the reply run now.
    if (after != clients_.end() && after->second.output.empty())
        serveLines(p.fd);
}

void ControlServer::accept()
{
    for (int i = 0; i < MaxAcceptsPerRound; ++i) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                acceptPausedUntil_ = Clock::now() + AcceptBackoff;
            return;
        }
        if (clients_.size() >= MaxClients) {
            sendNow(fd, "ERROR too many control clients\n");
            ::close(fd);
            continue;
        }
        clients_[fd] = {};
    }
}

void ControlServer::readClient(int fd)
{
    char buffer[4096];
    for (;;) {
        const auto it = clients_.find(fd);
        if (it == clients_.end() || !it->second.output.empty())
            return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            dropClient(fd);
            return;
        }
        it->second.input.append(buffer, static_cast<std::size_t>(n));
        if (!serveLines(fd))
            return;
    }
}

bool ControlServer::serveLines(int fd)
{
    for (;;) {
        auto it = clients_.find(fd);
        if (it == clients_.end())
            return false;
        Client& client = it->second;
        if (!client.output.empty())
            return true;
        const std::size_t end = client.input.find('\n');
        if (end == std::string::npos) {
            if (client.input.size() > MaxControlLine) {
                client.input.clear();
                client.output = "ERROR line too long\n";
                flush(fd);
            }
            return clients_.contains(fd);
        }
        std::string line = client.input.substr(0, end);
        client.input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string reply = handler_(line);
        // The handler may have closed the server (shutdown).
        it = clients_.find(fd);
        if (it == clients_.end())
            return false;
        it->second.output = std::move(reply) + "\n";
        flush(fd);
    }
}

void ControlServer::flush(int fd)
{
    const auto it = clients_.find(fd);
    if (it == clients_.end())
        return;
    std::string& output = it->second.output;
    while (!output.empty()) {
        const ssize_t n = sendNow(fd, output);
        if (n < 0) {
            dropClient(fd);
            return;
        }
        if (n == 0)
            return;
        output.erase(0, static_cast<std::size_t>(n));
    }
}

void ControlServer::dropClient(int fd)
{
    ::close(fd);
    clients_.erase(fd);
}

}  // namespace virtualcard
