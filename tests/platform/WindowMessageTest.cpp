/*
 * Tests a message layer over Qt events that addresses QObject receivers like windows. postMessage
 * and postMessageWithBlock queue a WindowMessage, and it runs only when posted events are sent. An
 * optional block is owned by the message: it is freed after the handler, when the receiver dies,
 * or when the post is refused, unless the handler takes it. sendMessage blocks a caller on another
 * thread until reply() or until the message is dropped, and runs at once on the receiver's own
 * thread. Latest-state posts merge while they wait, and every queue shares one global bound.
 */
#include "platform/WindowMessage.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts live blocks so a test sees whether each is freed exactly once.
struct Tracked {
    // One counter shared by every test, so tests that count blocks reset it first. A leftover
    // count from an earlier test would break their equality checks.
    static inline std::atomic<int> alive{0};
    explicit Tracked(int v) : value(v) { ++alive; }
    // Moves count as well. Posting Tracked(42) briefly makes two live objects, the temporary and
    // the one moved into the message. When the call returns, only the moved one is left, giving 1.
    Tracked(Tracked&& other) noexcept : value(other.value) { ++alive; }
    ~Tracked() { --alive; }
    int value;
};

class Receiver : public QObject {
public:
    std::function<void(WindowMessage&)> onMessage;
    int handled = 0;

protected:
    // WindowMessage::from gives null for any other event type, so handled counts only window
    // messages.
    void customEvent(QEvent* event) override
    {
        if (auto* m = WindowMessage::from(event)) {
            ++handled;
            if (onMessage)
                onMessage(*m);
        }
    }
};

TEST(WindowMessage, PostedMessageCarriesItsNumberAndParameters)
{
    Receiver r;
    unsigned seen = 0;
    std::intptr_t w = 0, l = 0;
    r.onMessage = [&](WindowMessage& m) { seen = m.message(); w = m.wParam(); l = m.lParam(); };
    ASSERT_TRUE(postMessage(&r, wm::WM_CARD_STATE, 12, 0));
    // Posting only queues the message. The handler cannot run until sendPostedEvents dispatches
    // it.
    EXPECT_EQ(r.handled, 0) << "a posted message waits for the loop";
    QCoreApplication::sendPostedEvents();
    // message() returns the number of wm::WM_CARD_STATE as posted, checked here against its fixed
    // value.
    EXPECT_EQ(seen, 1125u);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(l, 0);
}

// These constants must keep these exact values.
TEST(WindowMessage, KeepsTheHistoricalNumbers)
{
    EXPECT_EQ(wm::WM_SMS_NEW, 1525u);
    EXPECT_EQ(wm::WM_SMS_CLASS0, 1533u);
    EXPECT_EQ(wm::WM_USSD_FREE, 1626u);
    EXPECT_EQ(wm::DevSimReady, 3026u);
    EXPECT_EQ(wm::DevUssdResult, 3125u);
    EXPECT_EQ(wm::LibraryIgnored3231, 3231u);
    EXPECT_EQ(wm::WM_PIN_RESULT, 11224u);
    EXPECT_EQ(wm::WM_PUK_RESULT, 11225u);
}

TEST(WindowMessage, BlockIsFreedOnceAfterTheHandler)
{
    Tracked::alive = 0;
    Receiver r;
    int value = 0;
    std::intptr_t address = 0;
    r.onMessage = [&](WindowMessage& m) {
        value = m.block<Tracked>()->value;
        // BlockParam::LParam puts the block's address in lParam, and the extra argument 7 goes to
        // wParam.
        address = reinterpret_cast<std::intptr_t>(m.block<Tracked>());
        EXPECT_EQ(m.lParam(), address) << "lParam carries the block's address";
        EXPECT_EQ(m.wParam(), 7);
    };
    postMessageWithBlock(&r, wm::WM_NET_INFO, BlockParam::LParam, Tracked(42), 7);
    EXPECT_EQ(Tracked::alive, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(value, 42);
    // The block is freed right after the handler returns, so the count drops from 1 to 0.
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(WindowMessage, HandlerMayKeepTheBlock)
{
    Tracked::alive = 0;
    Receiver r;
    std::unique_ptr<Tracked> kept;
    // takeBlock hands ownership to the unique_ptr, so the message frees nothing and the count
    // stays at 1 until reset.
    r.onMessage = [&](WindowMessage& m) { kept = m.takeBlock<Tracked>(); };
    postMessageWithBlock(&r, wm::WM_SMS_NEW, BlockParam::WParam, Tracked(5));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, 5);
    EXPECT_EQ(Tracked::alive, 1);
    kept.reset();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(WindowMessage, BlockOfAnUnhandledMessageIsFreedWithItsWindow)
{
    Tracked::alive = 0;
    auto r = std::make_unique<Receiver>();
    postMessageWithBlock(r.get(), wm::WM_SMS_REPORT, BlockParam::WParam, Tracked(1));
    postMessageWithBlock(r.get(), wm::WM_SMS_REPORT, BlockParam::WParam, Tracked(2));
    EXPECT_EQ(Tracked::alive, 2);
    // Destroying a QObject discards its pending posted events. Both messages are destroyed with
    // their blocks, and the later sendPostedEvents finds nothing.
    r.reset(); // the window goes before the loop delivers
    EXPECT_EQ(Tracked::alive, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(WindowMessage, PostingWithoutAWindowFreesTheBlock)
{
    Tracked::alive = 0;
    // A refused post still consumes the moved-in block and frees it.
    EXPECT_FALSE(postMessageWithBlock(nullptr, wm::WM_SMS_CLASS0, BlockParam::WParam, Tracked(3)));
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_FALSE(postMessage(nullptr, wm::WM_CARD_STATE, 1, 0));
}

TEST(WindowMessage, SentFromAnotherThreadWaitsForTheReplyOnly)
{
    Receiver r;
    // The record belongs to the sending thread. The handler copies it through lParam while the
    // sender is still blocked.
    char libraryRecord[360] = "ussd answer";
    std::string copied;
    std::atomic<bool> senderReleased{false};
    bool releasedBeforeHandlerEnded = false;
    r.onMessage = [&](WindowMessage& m) {
        copied = reinterpret_cast<const char*>(m.lParam());
        // The reply frees the sender at once. The loop then waits up to about two seconds to show
        // the sender finished before this handler did.
        m.reply(255);
        // The sender is free as soon as the reply is given.
        for (int i = 0; i < 2000 && !senderReleased; ++i)
            QThread::msleep(1);
        releasedBeforeHandlerEnded = senderReleased;
    };
    std::intptr_t result = 0;
    std::thread library([&] {
        result = sendMessage(&r, wm::DevUssdResult, 0, reinterpret_cast<std::intptr_t>(libraryRecord));
        senderReleased = true;
    });
    // The sending thread queued the message to this thread, so only pumping here can deliver it.
    while (r.handled == 0)
        QCoreApplication::sendPostedEvents(&r);
    library.join();
    EXPECT_EQ(result, 255);
    EXPECT_EQ(copied, "ussd answer");
    EXPECT_TRUE(releasedBeforeHandlerEnded);
}

TEST(WindowMessage, UnhandledSentMessageReleasesTheSender)
{
    Receiver r;
    std::atomic<bool> done{false};
    std::intptr_t result = -1;
    std::thread library([&] {
        result = sendMessage(&r, wm::DevUssdResult, 0, 0);
        done = true;
    });
    // Drop the queued message undelivered, as happens when its window goes.
    while (!done) {
        // Removing the queued event destroys the message undelivered. That must release the
        // blocked sender with result 0.
        QCoreApplication::removePostedEvents(&r, WindowMessage::eventType());
        std::this_thread::yield();
    }
    library.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(r.handled, 0);
}

TEST(WindowMessage, SentOnTheWindowThreadRunsAtOnce)
{
    Receiver r;
    r.onMessage = [](WindowMessage& m) { m.reply(m.wParam() * 2); };
    // On the receiver's thread the handler runs inside the call: 21 * 2 = 42. A null receiver
    // gives 0 and runs nothing.
    EXPECT_EQ(sendMessage(&r, 3125, 21, 0), 42);
    EXPECT_EQ(r.handled, 1);
    EXPECT_EQ(sendMessage(nullptr, 3125, 21, 0), 0);
}

// A report that stands for the latest state: however many come while the
// window is busy, it hears one, carrying the newest, and every block given
// is freed once.
TEST(WindowMessage, LatestStateMessagesMergeWhileTheyWait)
{
    Receiver ring, other;
    std::vector<int> seen;
    ring.onMessage = [&](WindowMessage& m) {
        if (auto block = m.takeBlock<Tracked>())
            seen.push_back(m.message() == wm::WM_CALL_INCOMING ? block->value : -block->value);
    };
    other.onMessage = ring.onMessage;
    // The pending count is global, so the check is made against this baseline.
    const std::size_t before = pendingWindowMessages();
    EXPECT_EQ(postLatestMessageWithBlock(&ring, wm::WM_CALL_INCOMING, BlockParam::LParam, Tracked(0)),
              LatestPost::Posted);
    std::thread library([&] {
        // Every post from this thread merges into the first queued message, and each replaced
        // block is freed. That is why only three blocks are alive afterwards.
        for (int i = 1; i <= 3000; ++i)
            EXPECT_EQ(postLatestMessageWithBlock(&ring, wm::WM_CALL_INCOMING, BlockParam::LParam, Tracked(i)),
                      LatestPost::Merged);
    });
    library.join();
    // Another number, another window: messages of their own.
    EXPECT_EQ(postLatestMessageWithBlock(&ring, wm::DevUssdResult, BlockParam::LParam, Tracked(7)), LatestPost::Posted);
    EXPECT_EQ(postLatestMessageWithBlock(&other, wm::WM_CALL_INCOMING, BlockParam::LParam, Tracked(8)),
              LatestPost::Posted);
    EXPECT_EQ(pendingWindowMessages(), before + 3);
    EXPECT_EQ(Tracked::alive, 3);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ring.handled, 2);
    EXPECT_EQ(other.handled, 1);
    // Incoming-call values are recorded as they are, and others are negated: the merged 3000, then
    // -7, then 8.
    EXPECT_EQ(seen, (std::vector<int>{3000, -7, 8}));
    EXPECT_EQ(pendingWindowMessages(), before);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(WindowMessage, ALatestStateMessageBeingHandledTakesNothingMore)
{
    Receiver r;
    std::vector<std::intptr_t> seen;
    r.onMessage = [&](WindowMessage& m) {
        seen.push_back(m.wParam());
        // A newer state that comes while the window handles the last one is
        // a message of its own, not lost in the one being handled.
        if (m.wParam() == 1) {
            // Once being handled, the message no longer accepts merges, so this post is queued
            // anew. The second sendPostedEvents below delivers it.
            EXPECT_EQ(postLatestMessage(&r, wm::WM_NET_TYPE, 2), LatestPost::Posted);
        }
    };
    EXPECT_EQ(postLatestMessage(&r, wm::WM_NET_TYPE, 1), LatestPost::Posted);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{1, 2}));

    // One dropped undelivered (its window went) takes nothing more either.
    {
        // gone dies at the closing brace. Its dropped message frees the block and leaves nothing
        // open for later merges.
        Receiver gone;
        EXPECT_EQ(postLatestMessageWithBlock(&gone, wm::WM_NET_TYPE, BlockParam::LParam, Tracked(1)),
                  LatestPost::Posted);
    }
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(postLatestMessage(&r, wm::WM_NET_TYPE, 3), LatestPost::Posted);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen.back(), 3);
}

TEST(WindowMessage, APlainMessageClosesTheLatestStateMessageBeforeIt)
{
    Receiver r;
    std::vector<std::intptr_t> seen;
    r.onMessage = [&](WindowMessage& m) { seen.push_back(m.wParam()); };
    EXPECT_EQ(postLatestMessage(&r, wm::DevUssdResult, 1), LatestPost::Posted);
    // The plain message ends merging into value 1. Value 3 starts a new latest-state message, and
    // 4 replaces it, giving 1, 2, 4.
    EXPECT_TRUE(postMessage(&r, wm::DevUssdResult, 2));
    // Later than the plain one: it must not overtake it.
    EXPECT_EQ(postLatestMessage(&r, wm::DevUssdResult, 3), LatestPost::Posted);
    EXPECT_EQ(postLatestMessage(&r, wm::DevUssdResult, 4), LatestPost::Merged);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{1, 2, 4}));
}

// A window that falls behind: the messages waiting for it stop at the bound,
// what is left out is freed, and the log says so once, then the count.
TEST(WindowMessage, MessagesWaitingForWindowsAreBounded)
{
    LogCapture log;
    Receiver r;
    const std::size_t before = pendingWindowMessages();
    const std::size_t droppedBefore = droppedWindowMessages();
    // room is how many more fit under the global bound. Posting room + 500 must refuse exactly
    // 500, each freeing its block, which leaves room blocks alive.
    const std::size_t room = kMaxPendingMessages - before;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < room + 500; ++i)
        refused += postMessageWithBlock(&r, wm::WM_SMS_NEW, BlockParam::WParam, Tracked(1)) ? 0 : 1;
    EXPECT_EQ(refused, 500u);
    EXPECT_EQ(pendingWindowMessages(), kMaxPendingMessages);
    EXPECT_EQ(droppedWindowMessages(), droppedBefore + 500);
    EXPECT_EQ(static_cast<std::size_t>(Tracked::alive), room);
    // A latest-state message finds no room either.
    EXPECT_EQ(postLatestMessage(&r, wm::WM_CALL_INCOMING), LatestPost::NotPosted);
    // Only the first refusal is logged, not one line per refused message.
    EXPECT_EQ(LogCapture::count("datacard.window", "behind"), 1);

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(static_cast<std::size_t>(r.handled), room);
    EXPECT_EQ(pendingWindowMessages(), before);
    EXPECT_TRUE(postMessage(&r, wm::WM_SMS_NEW));
    // Once there is room again, the next accepted post logs the total left out: 500 refused blocks
    // plus the refused latest-state post make 501.
    EXPECT_EQ(LogCapture::count("datacard.window", "501 messages were left out"), 1);
    EXPECT_EQ(LogCapture::lines("datacard.window").size(), 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Tracked::alive, 0);
}

} // namespace
