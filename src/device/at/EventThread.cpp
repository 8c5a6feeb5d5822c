/*
 * Runs posted callbacks one at a time on a thread of its own, in queue order, from a mutex-guarded
 * deque kept in a State that the object and the thread share. post appends a command completion;
 * postReport either overwrites a waiting report of the same nonzero key in place or appends one
 * while fewer than kMaxPendingReports wait, counting the rest as dropped. The loop pops the front
 * entry, drops the lock while the callback runs, and signals idle once the queue is empty. The
 * destructor sets stop and joins, or detaches when it runs on the thread itself.
 */
#include "device/at/EventThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace at {

struct EventThread::State {
    struct Entry {
        Task task;
        // Only entries with report set count towards pendingReports and can be replaced by key;
        // completions from post never are.
        bool report = false;
        int key = 0;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Entry> queue;
    std::size_t pendingReports = 0;
    std::size_t droppedReports = 0;
    bool running = false;  // a callback runs now
    bool stop = false;
};

// state_ is declared before thread_, so it is built first and the thread's copy of the pointer
// keeps State alive even after a detached destruction.
EventThread::EventThread()
    : state_(std::make_shared<State>()), thread_([state = state_] { loop(state); })
{
}

EventThread::~EventThread()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->wake.notify_one();
    // A thread cannot join itself; detached, the loop still empties the queue and then returns.
    if (onThread())
        thread_.detach();
    else
        thread_.join();
}

void EventThread::post(Task task)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back({std::move(task)});
    }
    state_->wake.notify_one();
}

bool EventThread::postReport(Task task, int key)
{
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        if (key != 0) {
            for (State::Entry& waiting : s.queue) {
                // The newer report takes the older one's place in the queue, so pendingReports
                // stays unchanged and replacement works even when the cap is reached.
                if (waiting.report && waiting.key == key) {
                    waiting.task = std::move(task);
                    return true;
                }
            }
        }
        if (s.pendingReports >= kMaxPendingReports) {
            ++s.droppedReports;
            return false;
        }
        ++s.pendingReports;
        s.queue.push_back({std::move(task), true, key});
    }
    s.wake.notify_one();
    return true;
}

bool EventThread::waitIdle(std::chrono::milliseconds limit)
{
    if (onThread())
        return true;
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    // running covers a callback that was already popped, so an empty queue alone does not count as
    // idle.
    return s.idle.wait_for(lock, limit, [&s] { return s.queue.empty() && !s.running; });
}

std::size_t EventThread::droppedReports() const
{
    std::lock_guard lock(state_->mutex);
    return state_->droppedReports;
}

void EventThread::loop(const std::shared_ptr<State>& state)
{
    State& s = *state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return s.stop || !s.queue.empty(); });
        // Reached with an empty queue only when stop is set: queued entries still run after stop.
        if (s.queue.empty())
            return;
        State::Entry entry = std::move(s.queue.front());
        s.queue.pop_front();
        if (entry.report)
            --s.pendingReports;
        s.running = true;
        // Unlocked so a callback can post or postReport without deadlocking on the mutex.
        lock.unlock();
        entry.task();
        // What the callback captured goes before the thread counts as idle.
        entry.task = nullptr;
        lock.lock();
        s.running = false;
        if (s.queue.empty())
            s.idle.notify_all();
    }
}

}  // namespace at
