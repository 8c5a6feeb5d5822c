// The one door to the card: work on the card thread in order, completions
// on the window thread, and none of them where nobody waits any more.

#include "Pump.h"
#include "business/CardClient.h"

#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Holds the card thread inside a work item until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(lock_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(guard, [this] { return open_; });
    }
    void waitEntered()
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return entered_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    bool entered_ = false;
};

// What ran on the card thread, in order; written there, read after the
// completions came.
struct Trail {
    std::mutex lock;
    std::vector<std::string> ran;
    void add(std::string what)
    {
        std::lock_guard guard(lock);
        ran.push_back(std::move(what));
    }
    std::vector<std::string> take()
    {
        std::lock_guard guard(lock);
        return ran;
    }
};

TEST(CardClient, WorkRunsOnTheCardThreadInOrderAndCompletesOnTheWindowThread)
{
    CardClient client;
    QObject window;
    Trail trail;
    std::vector<int> completed;
    bool offWindowThread = true;
    bool onWindowThread = true;
    QThread* const windowThread = QThread::currentThread();
    for (int i = 0; i < 5; ++i)
        client.request(
            &window,
            [&, i] {
                offWindowThread = offWindowThread && QThread::currentThread() != windowThread;
                trail.add(std::to_string(i));
                return i * 10;
            },
            [&](int result) {
                onWindowThread = onWindowThread && QThread::currentThread() == windowThread;
                completed.push_back(result);
                // Asked from a completion: behind everything queued.
                if (result == 0)
                    client.request(&window, [&] { trail.add("late"); return 99; },
                                   [&](int late) { completed.push_back(late); });
            });
    ASSERT_TRUE(pumpEventsUntil([&] { return completed.size() == 6; }));
    EXPECT_EQ(completed, (std::vector<int>{0, 10, 20, 30, 40, 99}));
    EXPECT_EQ(trail.take(), (std::vector<std::string>{"0", "1", "2", "3", "4", "late"}));
    EXPECT_TRUE(offWindowThread);
    EXPECT_TRUE(onWindowThread);
    EXPECT_EQ(client.pending(), 0u);
    EXPECT_EQ(client.workRun(), 6u);
}

// The card thread is held inside the first request while the window
// cancels, closes and abandons what waits behind it.
TEST(CardClient, WhatIsCancelledOrWhoseWindowWentNeitherRunsNorCompletes)
{
    struct Case {
        const char* name;
        std::function<void(CardClient&, CardClient::Ticket, std::unique_ptr<QObject>&)> drop;
    };
    const Case cases[] = {
        {"cancelled", [](CardClient& c, CardClient::Ticket t, auto&) { EXPECT_TRUE(c.cancel(t)); }},
        {"its window closed", [](CardClient&, CardClient::Ticket, auto& window) { window.reset(); }},
        {"cancelled for its window", [](CardClient& c, CardClient::Ticket, auto& w) { c.cancelFor(w.get()); }},
        {"abandoned", [](CardClient& c, CardClient::Ticket, auto&) { c.abandon(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CardClient client;
        QObject keeper;
        auto window = std::make_unique<QObject>();
        Gate gate;
        Trail trail;
        std::vector<std::string> completed;
        client.run(&keeper, [&] { gate.wait(); trail.add("held"); }, [&] { completed.push_back("held"); });
        const CardClient::Ticket dropped = client.request(
            window.get(), [&] { trail.add("dropped"); return 1; },
            [&](int) { completed.push_back("dropped"); });
        gate.waitEntered();
        row.drop(client, dropped, window);
        // The next request shows that the queue went on past the dropped one.
        client.run(&keeper, [&] { trail.add("after"); }, [&] { completed.push_back("after"); });
        gate.open();
        if (std::string(row.name) == "abandoned") {
            // Abandoning drops what was asked before it, the held one too.
            ASSERT_TRUE(pumpEventsUntil([&] { return completed.size() == 1; }));
            EXPECT_EQ(completed, (std::vector<std::string>{"after"}));
        } else {
            ASSERT_TRUE(pumpEventsUntil([&] { return completed.size() == 2; }));
            EXPECT_EQ(completed, (std::vector<std::string>{"held", "after"}));
        }
        EXPECT_EQ(trail.take(), (std::vector<std::string>{"held", "after"}));
        EXPECT_FALSE(client.cancel(dropped));
        EXPECT_EQ(client.pending(), 0u);
    }
}

TEST(CardClient, WorkAlreadyBegunRunsToItsEndButItsResultIsDropped)
{
    CardClient client;
    QObject window;
    Gate gate;
    Trail trail;
    bool completed = false;
    const CardClient::Ticket ticket = client.request(
        &window, [&] { gate.wait(); trail.add("finished"); return 1; }, [&](int) { completed = true; });
    gate.waitEntered();
    EXPECT_TRUE(client.cancel(ticket));
    gate.open();
    bool marker = false;
    client.run(&window, [] {}, [&] { marker = true; });
    ASSERT_TRUE(pumpEventsUntil([&] { return marker; }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(trail.take(), (std::vector<std::string>{"finished"}));
}

TEST(CardClient, StopWaitsOnlyAsLongAsItIsToldAndTakesNothingAfterwards)
{
    CardClient client;
    QObject window;
    Gate gate;
    bool completed = false;
    client.run(&window, [&] { gate.wait(); }, [&] { completed = true; });
    gate.waitEntered();
    // The card thread is inside an operation: stop gives up.
    EXPECT_FALSE(client.stop(std::chrono::milliseconds(50)));
    gate.open();
    EXPECT_TRUE(client.stop(std::chrono::milliseconds(10000)));
    bool ranAfterStop = false;
    const CardClient::Ticket late = client.run(&window, [&] { ranAfterStop = true; }, [&] { completed = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(ranAfterStop);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(client.isPending(late));
}

}  // namespace
