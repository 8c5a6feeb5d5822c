#pragma once

// The serial channel: a SerialPort, a LineFramer and the one thread that
// reads the port. The thread polls the port and a wake-up pipe, so close()
// returns at once whatever the card does. Everything the channel reports
// (lines, the prompt, a wake-up, the loss of the port) is reported on that
// thread; the AT engine runs its state machine there.
//
// The port is lost when a read gives end-of-file or EIO, or poll reports a
// hang-up or an error: a USB card pulled out, the virtual card unplugged.
// The thread then closes the port, reports `lost` once and ends.

#include "device/at/LineFramer.h"
#include "device/at/SerialPort.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace at {

class AtChannel {
public:
    using Clock = std::chrono::steady_clock;

    struct Events {
        std::function<void(std::string line)> line;
        std::function<void()> prompt;
        // After wake() from any thread, or when the deadline passed.
        std::function<void()> wake;
        // Once, when the port is gone; the port is already closed.
        std::function<void(const std::string& reason)> lost;
        // Raw traffic for a log: true = to the card. May be empty.
        std::function<void(bool out, std::string_view bytes)> trace;
    };

    explicit AtChannel(Events events);
    ~AtChannel();  // close()
    AtChannel(const AtChannel&) = delete;
    AtChannel& operator=(const AtChannel&) = delete;

    // Opens the port and starts the reader thread.
    bool open(const std::string& path, std::string* error = nullptr);
    // Stops and joins the thread, closes the port. No `lost` report. Must
    // not be called on the channel's own thread.
    void close();
    bool isOpen() const { return running_.load(); }

    // From any thread: makes the channel thread call events.wake soon.
    void wake();

    // Only on the channel thread (from an Events callback):
    bool write(std::string_view bytes, std::string* error = nullptr);
    void setDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
    void setPromptExpected(bool expected) { framer_.setPromptExpected(expected); }
    // Forgets the line the card has begun but not ended: the rest of an
    // answer to a command that was given up.
    void discardPartialLine() { framer_.reset(); }
    bool onChannelThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // The port failed on a write: ends the thread after the current callback
    // and reports `lost`.
    void markLost(const std::string& reason);

    std::size_t droppedLines() const { return dropped_.load(); }

private:
    void run();
    void drainWakePipe();

    Events events_;
    SerialPort port_;
    LineFramer framer_;
    std::thread thread_;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::optional<Clock::time_point> deadline_;
    std::optional<std::string> lostReason_;
    std::atomic<std::size_t> dropped_{0};
};

}  // namespace at
