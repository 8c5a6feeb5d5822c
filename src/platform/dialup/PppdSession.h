#pragma once

// One run of pppd, shared by the dialer, its reader thread and a hang-up
// worker, so that none of them depends on another's lifetime: a dialer
// destroyed while pppd will not die leaves the session to its reader.

#include "platform/dialup/DialupService.h"
#include "platform/dialup/PppdProcess.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace dialup {

class PppdSession {
public:
    PppdSession(std::unique_ptr<PppdProcess> process, DialListener* listener);

    // The reader thread: follows pppd's output until it has ended and is
    // reaped, then reports the outcome.
    void run();

    // Ends pppd: SIGTERM, up to termWait for it to end, then SIGKILL and up
    // to killWait; true when it has ended. With `asked`, the end is the
    // caller's and the reader reports neither a failed dial nor a lost line.
    bool terminate(std::chrono::milliseconds termWait, std::chrono::milliseconds killWait, bool asked);

    // No listener call starts after this returns.
    void silence();
    void reportHangUpDone(int result);

    LinkStatus status() const;
    std::string interface() const;
    bool ended() const;
    pid_t pid() const { return process_->pid(); }

    // What pppd said last, for the log of a failed dial.
    static constexpr std::size_t keptLines = 32;
    static constexpr std::size_t loggedLines = 400;

private:
    void handleLine(const std::string& line);
    void finish(int waitStatus);
    bool waitEnded(std::chrono::milliseconds timeout);

    std::unique_ptr<PppdProcess> process_;

    mutable std::mutex mutex_;
    std::condition_variable endedChanged_;
    LinkStatus status_ = LinkStatus::Connecting;
    std::string interface_;
    bool ended_ = false;
    bool hangUpAsked_ = false;
    std::deque<std::string> lastLines_;
    std::size_t lineCount_ = 0;

    // Held while a listener call runs, so silence() waits for it to end.
    std::mutex listenerMutex_;
    DialListener* listener_;
};

}  // namespace dialup
