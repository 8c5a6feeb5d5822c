#pragma once

// The control socket: a Unix stream socket taking one command per line and
// giving one reply line per command. A few clients at a time; each line is
// handed to the handler on the card's thread. Nothing here blocks: a client
// that does not read its replies only holds up itself.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>

namespace virtualcard {

class ControlServer {
public:
    using LineHandler = std::function<std::string(std::string_view line)>;
    using Clock = std::chrono::steady_clock;

    // Clients served at once; one more is told so and closed.
    static constexpr std::size_t MaxClients = 8;

    explicit ControlServer(LineHandler handler);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    bool listen(const std::string& path, std::string* error);
    void close();
    const std::string& path() const { return path_; }

    void addPollFds(std::vector<pollfd>& fds) const;
    void handle(const pollfd& p);
    // When the listening socket, left alone after a failed accept, is to be
    // polled again; nullopt while it is polled.
    std::optional<Clock::time_point> nextDeadline() const;

private:
    struct Client {
        std::string input;    // up to the next line end
        std::string output;   // reply not yet taken by the client
    };

    void accept();
    void readClient(int fd);
    // Runs the complete lines while the client keeps up with the replies.
    // False when the client is gone.
    bool serveLines(int fd);
    void flush(int fd);
    void dropClient(int fd);

    LineHandler handler_;
    std::string path_;
    int listen_ = -1;
    Clock::time_point acceptPausedUntil_{};
    std::map<int, Client> clients_;
};

}  // namespace virtualcard
