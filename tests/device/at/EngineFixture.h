#pragma once

// The engine over a real pseudo-terminal, the test playing the modem: the
// fixture and the recorder the engine tests share.

#include "device/at/AtEngine.h"
#include "device/at/EventThread.h"

#include "PtyModem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace enginetest {

using namespace std::chrono_literals;
using at::AtCommand;
using at::AtResult;
using at::Outcome;
using Clock = std::chrono::steady_clock;

inline const std::string kPdu = "0011000B916407281553F80000AA0AE8329BFD4697D9EC37";

// A literal with NULs in it, whole.
template <std::size_t N>
std::string raw(const char (&s)[N])
{
    return std::string(s, N - 1);
}

// What the engine's callbacks saw, with a wait for a count under a deadline.
class Recorder {
public:
    void add(std::string s)
    {
        // Notified under the lock: once a waiter has seen the item, this
        // call no longer touches the recorder.
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(s));
        cv_.notify_all();
    }
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = 2000ms)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return items_.size() >= count; });
    }
    std::vector<std::string> items()
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> items_;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(engine.open(modem.path(), &error)) << error;
        modem.releaseSlave();
    }

    // ticket: where submit()'s ticket goes, for cancel().
    std::future<AtResult> start(AtCommand command, at::AtEngine::Ticket* ticket = nullptr)
    {
        auto promise = std::make_shared<std::promise<AtResult>>();
        auto future = promise->get_future();
        const auto given = engine.submit(std::move(command), [promise](const AtResult& r) { promise->set_value(r); });
        if (ticket)
            *ticket = given;
        return future;
    }

    // Runs after every callback queued so far on the engine's event thread.
    void flushEvents()
    {
        std::promise<void> done;
        engine.submit({.text = "AT"}, [&](const AtResult&) { done.set_value(); });
        // While the port is open this costs one round trip.
        if (engine.isOpen()) {
            EXPECT_EQ(modem.command(), "AT");
            modem.send("\r\nOK\r\n");
        }
        done.get_future().wait();
    }

    PtyModem modem;
    // What the callbacks record; outlives the engine, which calls into it.
    Recorder urcs;
    Recorder lost;
    Recorder completions;
    at::AtEngine engine;
};

}  // namespace enginetest
