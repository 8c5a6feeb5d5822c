#pragma once

#include <QEvent>
#include <QPointer>
#include <QSemaphore>

#include <cstdint>
#include <memory>
#include <utility>

class QObject;

// Window messages: the numbers that the program's windows, its worker
// threads and the device-control library exchange. They keep their
// historical values (WM_USER is 0x400).
namespace wm {
constexpr unsigned User = 0x400;

constexpr unsigned PowerBroadcast = 536;
constexpr unsigned WM_CARD_STATE = User + 101;    // 1125
constexpr unsigned WM_CALL_STATE = User + 102;    // 1126
constexpr unsigned WM_DATA_STATE = User + 103;    // 1127
constexpr unsigned LibraryIgnored1128 = User + 104;
constexpr unsigned WM_SMS_NEW = User + 501;       // 1525
constexpr unsigned WM_SMS_REPORT = User + 502;    // 1526
constexpr unsigned WM_CALL_INCOMING = User + 503; // 1527
constexpr unsigned WM_NET_TYPE = User + 504;      // 1528
constexpr unsigned WM_NET_INFO = User + 505;      // 1529
constexpr unsigned WM_SMS_COUNTS = User + 506;    // 1530
constexpr unsigned WM_SMS_CLASS0 = User + 509;    // 1533
constexpr unsigned WM_USSD_STATE = User + 601;    // 1625
constexpr unsigned WM_USSD_FREE = User + 602;     // 1626
constexpr unsigned HangUpDone = User + 10001;     // 11025, sent by the hang-up worker
constexpr unsigned ConnectionLost = User + 10002; // 11026, sent by the disconnection watch
constexpr unsigned WM_PIN_RESULT = User + 10200;  // 11224
constexpr unsigned WM_PUK_RESULT = User + 10201;  // 11225

// Posted (3125: sent) by the device-control library to the registered window.
constexpr unsigned DevSimReady = User + 2002;       // 3026
constexpr unsigned DevCallReleased = User + 2004;   // 3028
constexpr unsigned DevCallAnswered = User + 2005;   // 3029
constexpr unsigned DevCallIdle = User + 2006;       // 3030
constexpr unsigned DevCallMissed = User + 2007;     // 3031
constexpr unsigned DevDialResult = User + 2008;     // 3032
constexpr unsigned DevUssdResult = User + 2101;     // 3125
constexpr unsigned DevStkMainMenu = User + 2201;    // 3225
constexpr unsigned DevStkSubMenu = User + 2202;     // 3226
constexpr unsigned DevStkDisplayText = User + 2203; // 3227
constexpr unsigned DevStkMainMenu2 = User + 2204;   // 3228, handled as 3225
constexpr unsigned DevStkSmsState = User + 2205;    // 3229
constexpr unsigned DevStkInputText = User + 2206;   // 3230
constexpr unsigned LibraryIgnored3231 = User + 2207;

// The dial's progress (the registered "RasDialEvent" message, or its
// fallback number): wParam the link state, lParam an error code or 0.
constexpr unsigned RasDialEvent = 52429;
constexpr std::intptr_t RasConnected = 0x2000;
constexpr std::intptr_t RasDisconnected = 0x2001;
} // namespace wm

// A heap block that travels with a message. The event owns it: the block is
// freed exactly once, when the handler takes it and lets it go, or when the
// event is destroyed unhandled (its window is gone, the loop has ended).
class MessageBlock {
public:
    virtual ~MessageBlock() = default;
};

template <class T>
class MessageBlockOf final : public MessageBlock {
public:
    explicit MessageBlockOf(T v) : value(std::move(v)) {}
    T value;
};

// Which of the two parameters carries the block's address.
enum class BlockParam { WParam, LParam };

class WindowMessage : public QEvent {
public:
    WindowMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam,
                  std::unique_ptr<MessageBlock> block = nullptr);
    ~WindowMessage() override;

    static QEvent::Type eventType();
    // The window message inside an event, or null for any other event.
    static WindowMessage* from(QEvent* event);

    unsigned message() const { return message_; }
    std::intptr_t wParam() const
    {
        settle();
        return wParam_;
    }
    std::intptr_t lParam() const
    {
        settle();
        return lParam_;
    }

    // The block carried with the message, still owned by the event.
    template <class T>
    T* block() const
    {
        settle();
        auto* b = dynamic_cast<MessageBlockOf<T>*>(block_.get());
        return b ? &b->value : nullptr;
    }
    // Moves the block out for a handler that keeps it beyond the event.
    template <class T>
    std::unique_ptr<T> takeBlock()
    {
        settle();
        auto* b = dynamic_cast<MessageBlockOf<T>*>(block_.get());
        if (!b)
            return nullptr;
        auto out = std::make_unique<T>(std::move(b->value));
        block_.reset();
        return out;
    }

    // Whether the message stands for the latest state of something and
    // still takes newer parameters (postLatestMessage): until it is delivered.
    bool latest() const { return latest_; }

    // The handler's answer to a sent message. The first reply counts and
    // releases a waiting sender at once, so the handler may go on working
    // after it. A sent message destroyed without a reply answers 0.
    void reply(std::intptr_t result);
    std::intptr_t replyValue() const { return result_; }

private:
    friend std::intptr_t sendMessage(QObject*, unsigned, std::intptr_t, std::intptr_t);
    friend struct WindowQueue;
    // A latest-state message stops taking newer parameters once its
    // delivery begins (or it goes undelivered).
    void settle() const;
    struct SendState {
        QSemaphore done;
        std::intptr_t result = 0;
    };

    unsigned message_;
    std::intptr_t wParam_;
    std::intptr_t lParam_;
    std::unique_ptr<MessageBlock> block_;
    std::shared_ptr<SendState> sender_;
    std::intptr_t result_ = 0;
    bool replied_ = false;
    bool queued_ = false;          // counted among the messages waiting for windows
    bool latest_ = false;
    const QObject* target_ = nullptr;  // of a latest-state message
    mutable bool settled_ = false; // window thread only
};

// Messages posted to windows and not yet delivered are bounded: a card that
// floods its reports, or a window that falls behind, must not grow the
// program without end. Past kMaxPendingMessages a post is refused (the
// message and its block are freed), logged once with the count of what was
// left out when the windows have caught up.
constexpr std::size_t kMaxPendingMessages = 1024;
// Posted messages still waiting for their windows (or being handled now).
std::size_t pendingWindowMessages();
// Posts refused for the bound since the program started.
std::size_t droppedWindowMessages();

// Posts a message to a window; returns false (and frees nothing but what it
// was given) when there is no window or the bound is reached.
bool postMessage(QObject* target, unsigned message, std::intptr_t wParam = 0,
                 std::intptr_t lParam = 0);

// Posts a message with a heap block; the chosen parameter holds the block's
// address, the other one `otherParam`. Without a window the block is freed.
template <class T>
bool postMessageWithBlock(QObject* target, unsigned message, BlockParam where, T value,
                          std::intptr_t otherParam = 0);

// Sends a message and waits until the window's handler has replied (or has
// finished). From the window's own thread the handler runs at once. Returns
// the handler's reply; 0 when the window does not exist.
std::intptr_t sendMessage(QObject* target, unsigned message, std::intptr_t wParam,
                          std::intptr_t lParam);

// Out-of-line part of postMessageWithBlock.
bool postMessageEvent(QObject* target, std::unique_ptr<WindowMessage> event);

// For a message that stands for the latest state of something (the caller
// of a ringing call, the network's newest USSD answer): while one of the
// same number to the same window still waits, it takes these parameters and
// this block (the old block is freed) instead of a second message being
// queued. So a window hears at most one such message per number at a time,
// carrying the newest state, however often the state changed meanwhile. A
// plain message of the same number (postMessage) closes the waiting one:
// later states come after it, in order.
enum class LatestPost { Posted, Merged, NotPosted };
LatestPost postLatestMessage(QObject* target, unsigned message, std::intptr_t wParam = 0,
                             std::intptr_t lParam = 0);
template <class T>
LatestPost postLatestMessageWithBlock(QObject* target, unsigned message, BlockParam where, T value,
                                      std::intptr_t otherParam = 0);
// Out-of-line part of postLatestMessageWithBlock.
LatestPost postLatestMessageEvent(QObject* target, std::unique_ptr<WindowMessage> event);

template <class T>
bool postMessageWithBlock(QObject* target, unsigned message, BlockParam where, T value,
                          std::intptr_t otherParam)
{
    auto block = std::make_unique<MessageBlockOf<T>>(std::move(value));
    const auto address = reinterpret_cast<std::intptr_t>(&block->value);
    const std::intptr_t w = where == BlockParam::WParam ? address : otherParam;
    const std::intptr_t l = where == BlockParam::LParam ? address : otherParam;
    return postMessageEvent(target, std::make_unique<WindowMessage>(message, w, l, std::move(block)));
}

template <class T>
LatestPost postLatestMessageWithBlock(QObject* target, unsigned message, BlockParam where, T value,
                                      std::intptr_t otherParam)
{
    auto block = std::make_unique<MessageBlockOf<T>>(std::move(value));
    const auto address = reinterpret_cast<std::intptr_t>(&block->value);
    const std::intptr_t w = where == BlockParam::WParam ? address : otherParam;
    const std::intptr_t l = where == BlockParam::LParam ? address : otherParam;
    return postLatestMessageEvent(target, std::make_unique<WindowMessage>(message, w, l, std::move(block)));
}
