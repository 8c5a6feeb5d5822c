#pragma once

// The control socket: a Unix stream socket taking one command per line and
// giving one reply line per command. Any number of clients; each line is
// handed to the handler on the card's thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>

namespace virtualcard {

class ControlServer {
public:
    using LineHandler = std::function<std::string(std::string_view line)>;

    explicit ControlServer(LineHandler handler);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    bool listen(const std::string& path, std::string* error);
    void close();
    const std::string& path() const { return path_; }

    void addPollFds(std::vector<pollfd>& fds) const;
    void handle(const pollfd& p);

private:
    void accept();
    void readClient(int fd);
    void dropClient(int fd);

    LineHandler handler_;
    std::string path_;
    int listen_ = -1;
    std::map<int, std::string> clients_;   // fd -> partial line
};

}  // namespace virtualcard
