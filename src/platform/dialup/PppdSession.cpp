/*
 * Follows one pppd run from its output to its reaped end and reports the outcome to a listener.
 * run() on the reader thread splits the output into lines for handleLine(), which keeps recent
 * lines, records the interface and turns IpUp into Connected; once pppd is reaped, finish() maps
 * the wait status to an error, sets ended_ and wakes waiters. terminate(), on another thread,
 * signals pppd and waits on that same condition. mutex_ guards session state and listenerMutex_
 * guards listener calls; the shown code releases mutex_ before it takes listenerMutex_, so
 * silence() blocks until a running listener call returns.
 */
#include "platform/dialup/PppdSession.h"

#include "platform/dialup/DialErrors.h"
#include "platform/dialup/DialupLog.h"
#include "platform/dialup/PppdOutput.h"

#include <csignal>

#include <sys/wait.h>

namespace dialup {

namespace {

// Each read in run() waits at most this long, so reapIfEnded() is tried about every 100 ms even
// while pppd is silent.
constexpr std::chrono::milliseconds readSlice{100};
// After pppd ended, what its children may still hold open is read this
// often at most.
constexpr int drainReads = 4;

}  // namespace

PppdSession::PppdSession(std::unique_ptr<PppdProcess> process, DialListener* listener)
    : process_(std::move(process)), listener_(listener)
{
}

// Reads and reaps in turns until a wait status arrives. Because pppd's children may keep the pipe
// open, it does not wait for end of output; instead it makes at most drainReads reads that do not
// wait, stopping early on an empty read or closed output.
void PppdSession::run()
{
    PppdLineSplitter splitter;
    const auto onLine = [this](const std::string& line) { handleLine(line); };
    bool outputEnded = false;
    std::optional<int> waitStatus;
    while (!waitStatus) {
        splitter.feed(process_->read(readSlice, &outputEnded), onLine);
        waitStatus = process_->reapIfEnded();
    }
    for (int i = 0; i < drainReads && !outputEnded; ++i) {
        const std::string rest = process_->read(std::chrono::milliseconds(0), &outputEnded);
        if (rest.empty())
            break;
        splitter.feed(rest, onLine);
    }
    splitter.finish(onLine);
    finish(*waitStatus);
}

// Runs on the reader thread. Every line goes into lastLines_, but only the first loggedLines are
// logged: the 401st line is kept, not logged.
void PppdSession::handleLine(const std::string& line)
{
    const PppdLine parsed = parsePppdLine(line);
    bool connected = false;
    {
        const std::lock_guard lock(mutex_);
        if (++lineCount_ <= loggedLines)
            dialupLogInfo("pppd: " + line);
        lastLines_.push_back(line);
        if (lastLines_.size() > keptLines)
            lastLines_.pop_front();
        if (parsed.event == PppdEvent::Interface)
            interface_ = parsed.interface;
        // Only the first IpUp while Connecting counts, and none once a hang-up was asked, so a
        // repeated IpUp or one racing terminate(asked) reports nothing.
        if (parsed.event == PppdEvent::IpUp && status_ == LinkStatus::Connecting && !hangUpAsked_) {
            status_ = LinkStatus::Connected;
            connected = true;
        }
    }
    // The listener is called after mutex_ is released, so status() and the other getters never
    // wait on a listener.
    if (connected) {
        const std::lock_guard lock(listenerMutex_);
        if (listener_)
            listener_->dialFinished(true, NoError);
    }
}

// A normal exit goes through fromPppdExit, and even exit 0 becomes LinkFailed because the link is
// down either way; death by a signal stays InternalError.
void PppdSession::finish(int waitStatus)
{
    int error = InternalError;
    if (WIFEXITED(waitStatus)) {
        error = fromPppdExit(WEXITSTATUS(waitStatus));
        if (error == NoError)
            error = LinkFailed;  // ended of its own accord: the link is gone all the same
    }
    bool wasConnected = false;
    bool asked = false;
    {
        const std::lock_guard lock(mutex_);
        wasConnected = status_ == LinkStatus::Connected;
        asked = hangUpAsked_;
        status_ = LinkStatus::NoConnection;
        ended_ = true;
        if (!asked) {
            std::string what = WIFEXITED(waitStatus) ? "pppd exited with " + std::to_string(WEXITSTATUS(waitStatus))
                                                     : "pppd was killed by signal " + std::to_string(WTERMSIG(waitStatus));
            dialupLogWarning(what + "; its last lines:");
            for (const std::string& line : lastLines_)
                dialupLogWarning("  " + line);
        }
    }
    // Wakes waitEnded() in terminate(); ended_ was set under the lock first, so no waiter misses
    // it.
    endedChanged_.notify_all();
    // An end the caller asked for is reported through reportHangUpDone(), not here.
    if (asked)
        return;
    const std::lock_guard lock(listenerMutex_);
    if (!listener_)
        return;
    if (wasConnected)
        listener_->connectionLost();
    else
        listener_->dialFinished(false, error);
}

// False on timeout; the predicate also catches an end that came before the wait started.
bool PppdSession::waitEnded(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return endedChanged_.wait_for(lock, timeout, [this] { return ended_; });
}

// hangUpAsked_ is set before the ended_ check, so an asked end is never reported as a failure.
// Returns false only when pppd is still running after killWait.
bool PppdSession::terminate(std::chrono::milliseconds termWait, std::chrono::milliseconds killWait, bool asked)
{
    {
        const std::lock_guard lock(mutex_);
        if (asked)
            hangUpAsked_ = true;
        if (ended_)
            return true;
    }
    process_->signal(SIGTERM);
    if (waitEnded(termWait))
        return true;
    dialupLogWarning("pppd did not end on SIGTERM; it is killed");
    process_->signal(SIGKILL);
    if (waitEnded(killWait))
        return true;
    dialupLogWarning("pppd did not end on SIGKILL");
    return false;
}

void PppdSession::silence()
{
    const std::lock_guard lock(listenerMutex_);
    listener_ = nullptr;
}

void PppdSession::reportHangUpDone(int result)
{
    const std::lock_guard lock(listenerMutex_);
    if (listener_)
        listener_->hangUpDone(result);
}

LinkStatus PppdSession::status() const
{
    const std::lock_guard lock(mutex_);
    return status_;
}

std::string PppdSession::interface() const
{
    const std::lock_guard lock(mutex_);
    return interface_;
}

bool PppdSession::ended() const
{
    const std::lock_guard lock(mutex_);
    return ended_;
}

}  // namespace dialup
