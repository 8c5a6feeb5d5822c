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

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) > 0)
                continue;
        }
        return;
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
    return true;
}

void ControlServer::close()
{
    for (const auto& [fd, partial] : clients_)
        ::close(fd);
    clients_.clear();
    if (listen_ >= 0) {
        ::close(listen_);
        listen_ = -1;
        ::unlink(path_.c_str());
    }
}

void ControlServer::addPollFds(std::vector<pollfd>& fds) const
{
    if (listen_ >= 0)
        fds.push_back({listen_, POLLIN, 0});
    for (const auto& [fd, partial] : clients_)
        fds.push_back({fd, POLLIN, 0});
}

void ControlServer::handle(const pollfd& p)
{
    if (p.revents == 0)
        return;
    if (p.fd == listen_)
        accept();
    else if (clients_.contains(p.fd))
        readClient(p.fd);
}

void ControlServer::accept()
{
    for (;;) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        clients_[fd] = {};
    }
}

void ControlServer::readClient(int fd)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            dropClient(fd);
            return;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        std::string& partial = clients_[fd];
        partial.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = partial.find('\n')) != std::string::npos) {
            std::string line = partial.substr(0, end);
            partial.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            // The handler may close the server (shutdown); answer first.
            const std::string reply = handler_(line);
            writeAll(fd, reply + "\n");
            if (!clients_.contains(fd))
                return;
        }
        if (partial.size() > MaxControlLine) {
            partial.clear();
            writeAll(fd, "ERROR line too long\n");
        }
    }
}

void ControlServer::dropClient(int fd)
{
    ::close(fd);
    clients_.erase(fd);
}

}  // namespace virtualcard
