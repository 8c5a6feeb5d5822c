#pragma once

// The card's end of a pseudo-terminal. The client opens the slave through a
// stable symbolic link, so that a card pulled out and put back appears at the
// same path, as a udev link does for a real port. While no client has the
// slave open the card's output goes nowhere, as on a real serial port.

#include <cstddef>
#include <string>
#include <string_view>

namespace virtualcard {

class PtyPort {
public:
    explicit PtyPort(std::string linkPath);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // A new pseudo-terminal in raw mode with the link pointing at it.
    bool open(std::string* error);
    // The client sees a hang-up; removeLink makes the path vanish too.
    void close(bool removeLink);
    bool isOpen() const { return master_ >= 0; }
    int fd() const { return master_; }
    // Readable when a client has closed the slave: the hang-up itself can
    // go unseen when the client opens the port again at once.
    int closeWatchFd() const { return watch_; }
    // Whether a client closed the slave since the last call.
    bool takeCloseEvents();
    const std::string& linkPath() const { return linkPath_; }
    const std::string& slavePath() const { return slavePath_; }

    // Whether a client holds the slave open (the master reports a hang-up
    // while none does).
    bool clientPresent() const;
    // What the client wrote; empty when nothing is there.
    std::string read();
    // Sends now what the pty takes, keeps the rest for flush().
    void write(std::string_view bytes);
    bool hasPendingOutput() const { return !pending_.empty(); }
    std::size_t pendingOutput() const { return pending_.size(); }
    void flush();
    void discardOutput() { pending_.clear(); }

private:
    std::string linkPath_;
    std::string slavePath_;
    int master_ = -1;
    int watch_ = -1;
    std::string pending_;
};

}  // namespace virtualcard
