#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Counts live blocks so a test sees whether each is freed exactly once.
struct Tracked {
    static inline std::atomic<int> alive{0};
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(Tracked&& other) noexcept : value(other.value) { ++alive; }
    ~Tracked() { --alive; }
    int value;
};

class Receiver : public QObject {
public:
    std::function<void(WindowMessage&)> onMessage;
    int handled = 0;

protected:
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
    EXPECT_EQ(r.handled, 0) << "a posted message waits for the loop";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, 1125u);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(l, 0);
}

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
        address = reinterpret_cast<std::intptr_t>(m.block<Tracked>());
        EXPECT_EQ(m.lParam(), address) << "lParam carries the block's address";
        EXPECT_EQ(m.wParam(), 7);
    };
    postMessageWithBlock(&r, wm::WM_NET_INFO, BlockParam::LParam, Tracked(42), 7);
    EXPECT_EQ(Tracked::alive, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(value, 42);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(WindowMessage, HandlerMayKeepTheBlock)
{
    Tracked::alive = 0;
    Receiver r;
    std::unique_ptr<Tracked> kept;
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
    r.reset(); // the window goes before the loop delivers
    EXPECT_EQ(Tracked::alive, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(WindowMessage, PostingWithoutAWindowFreesTheBlock)
{
    Tracked::alive = 0;
    EXPECT_FALSE(postMessageWithBlock(nullptr, wm::WM_SMS_CLASS0, BlockParam::WParam, Tracked(3)));
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_FALSE(postMessage(nullptr, wm::WM_CARD_STATE, 1, 0));
}

TEST(WindowMessage, SentFromAnotherThreadWaitsForTheReplyOnly)
{
    Receiver r;
    char libraryRecord[360] = "ussd answer";
    std::string copied;
    std::atomic<bool> senderReleased{false};
    bool releasedBeforeHandlerEnded = false;
    r.onMessage = [&](WindowMessage& m) {
        copied = reinterpret_cast<const char*>(m.lParam());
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
    EXPECT_EQ(sendMessage(&r, 3125, 21, 0), 42);
    EXPECT_EQ(r.handled, 1);
    EXPECT_EQ(sendMessage(nullptr, 3125, 21, 0), 0);
}

} // namespace
