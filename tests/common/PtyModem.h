#pragma once

// The modem's end of a real pseudo-terminal, played by a test: it reads what
// the engine writes on the slave side and answers whatever the test wants,
// as slowly or as badly as the test wants, or hangs up.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace enginetest {

using namespace std::chrono_literals;

class PtyModem {
public:
    PtyModem();
    ~PtyModem();
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    const std::string& path() const { return path_; }
    // The test's own slave descriptor keeps the pty alive until the engine
    // has opened it; afterwards the engine's descriptor is the only one.
    void releaseSlave();
    // False when the engine's end took not all of it within limit.
    bool send(std::string_view bytes, std::chrono::milliseconds limit = 5s);
    // The next command line the engine wrote (up to its CR, CR not
    // included); nullopt when none came within timeout.
    std::optional<std::string> command(std::chrono::milliseconds timeout = 2000ms);
    // Bytes up to and including `end`; nullopt on timeout.
    std::optional<std::string> readThrough(char end, std::chrono::milliseconds timeout = 2000ms);
    // Whether bytes are already waiting (read, not yet consumed).
    bool pending();
    // Closes the master: the engine's port sees a hang-up.
    void hangUp();

private:
    bool fill(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string buffer_;
};

}  // namespace enginetest
