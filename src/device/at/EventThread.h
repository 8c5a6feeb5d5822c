#pragma once

// The engine's event thread: runs the callbacks it is given one at a time,
// in the order they were posted. What the card causes by itself (unsolicited
// codes) is bounded: at most kMaxPendingReports wait at a time, later ones
// are dropped and counted, and a report posted under a key replaces the one
// of the same key that still waits, so a card that floods one kind of report
// costs one callback, not one per line. Completions of commands are never
// dropped: every command completes exactly once.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace at {

class EventThread {
public:
    using Task = std::function<void()>;
    static constexpr std::size_t kMaxPendingReports = 256;

    EventThread();
    // Runs what is still queued, then ends. Called on the thread itself (a
    // callback that destroys the engine), the thread ends by itself later.
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    // A command's completion: always queued.
    void post(Task task);
    // An unsolicited report. key 0: queued unless kMaxPendingReports wait;
    // another key: replaces a waiting report of the same key. False when
    // the report was dropped.
    bool postReport(Task task, int key = 0);

    // Blocks until nothing waits and no callback runs, or until `limit`
    // passed; true when idle. Returns at once on the thread itself.
    bool waitIdle(std::chrono::milliseconds limit);
    bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    std::size_t droppedReports() const;

private:
    // Shared with the thread, which may outlive this object (see above).
    struct State;
    static void loop(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace at
