#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(windowQueueLog, "datacard.window")
} // namespace

// What waits for the windows: the count of posted messages, and the
// latest-state messages still open to newer parameters.
struct WindowQueue {
    std::mutex lock;
    std::size_t pending = 0;
    std::size_t dropped = 0;
    std::size_t droppedInARow = 0;  // since the last post that went through
    std::map<std::pair<const QObject*, unsigned>, WindowMessage*> latest;

    static WindowQueue& instance()
    {
        // Never destroyed: messages may still go after main() has returned.
        static auto* queue = new WindowQueue;
        return *queue;
    }

    // What a post that was refused, or that went through after refusals,
    // leaves to be logged once the lock is let go.
    struct Note {
        bool firstRefusal = false;
        std::size_t caughtUpAfter = 0;
        void log() const
        {
            if (firstRefusal)
                qCWarning(windowQueueLog).noquote()
                    << "the windows are behind:" << kMaxPendingMessages
                    << "messages wait; more are left out until they catch up";
            if (caughtUpAfter > 0)
                qCWarning(windowQueueLog).noquote()
                    << "the windows caught up;" << caughtUpAfter << "messages were left out";
        }
    };

    // Takes the message into the count, or refuses it at the bound.
    // Called with the lock held.
    bool admit(WindowMessage& event, Note& note)
    {
        if (pending >= kMaxPendingMessages) {
            ++dropped;
            note.firstRefusal = droppedInARow++ == 0;
            return false;
        }
        ++pending;
        event.queued_ = true;
        note.caughtUpAfter = std::exchange(droppedInARow, 0);
        return true;
    }

    static void replace(WindowMessage& waiting, WindowMessage& newer)
    {
        waiting.wParam_ = newer.wParam_;
        waiting.lParam_ = newer.lParam_;
        waiting.block_ = std::move(newer.block_);
    }

    static void markLatest(WindowMessage& event, const QObject* target)
    {
        event.latest_ = true;
        event.target_ = target;
    }
};

WindowMessage::WindowMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam,
                             std::unique_ptr<MessageBlock> block)
    : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam),
      block_(std::move(block))
{
}

WindowMessage::~WindowMessage()
{
    // An unhandled sent message must not leave its sender waiting forever.
    reply(0);
    settle();
    if (queued_) {
        WindowQueue& queue = WindowQueue::instance();
        std::lock_guard guard(queue.lock);
        --queue.pending;
    }
}

void WindowMessage::settle() const
{
    if (!latest_ || settled_)
        return;
    settled_ = true;
    WindowQueue& queue = WindowQueue::instance();
    std::lock_guard guard(queue.lock);
    const auto entry = queue.latest.find({target_, message_});
    if (entry != queue.latest.end() && entry->second == this)
        queue.latest.erase(entry);
}

QEvent::Type WindowMessage::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowMessage* WindowMessage::from(QEvent* event)
{
    if (!event || event->type() != eventType())
        return nullptr;
    auto* message = static_cast<WindowMessage*>(event);
    // Its delivery has begun: what comes later is a message of its own.
    message->settle();
    return message;
}

void WindowMessage::reply(std::intptr_t result)
{
    if (replied_)
        return;
    replied_ = true;
    result_ = result;
    if (sender_) {
        sender_->result = result;
        sender_->done.release();
    }
}

std::size_t pendingWindowMessages()
{
    WindowQueue& queue = WindowQueue::instance();
    std::lock_guard guard(queue.lock);
    return queue.pending;
}

std::size_t droppedWindowMessages()
{
    WindowQueue& queue = WindowQueue::instance();
    std::lock_guard guard(queue.lock);
    return queue.dropped;
}

bool postMessageEvent(QObject* target, std::unique_ptr<WindowMessage> event)
{
    if (!target)
        return false;
    WindowQueue& queue = WindowQueue::instance();
    WindowQueue::Note note;
    bool admitted = false;
    {
        std::lock_guard guard(queue.lock);
        admitted = queue.admit(*event, note);
        // A latest-state message of the same number still waiting takes
        // nothing more: what comes after this one must not overtake it.
        if (admitted)
            queue.latest.erase({target, event->message()});
    }
    note.log();
    if (!admitted)
        return false;
    // Qt owns a posted event from here on and deletes it, with its block,
    // also when the window is destroyed before the event is delivered.
    QCoreApplication::postEvent(target, event.release());
    return true;
}

LatestPost postLatestMessage(QObject* target, unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    return postLatestMessageEvent(target, std::make_unique<WindowMessage>(message, wParam, lParam));
}

LatestPost postLatestMessageEvent(QObject* target, std::unique_ptr<WindowMessage> event)
{
    if (!target)
        return LatestPost::NotPosted;
    WindowQueue& queue = WindowQueue::instance();
    WindowQueue::Note note;
    bool admitted = false;
    {
        std::lock_guard guard(queue.lock);
        const std::pair<const QObject*, unsigned> key{target, event->message()};
        // The window has not begun to handle the waiting one: it takes the
        // newer state (settle() takes it out of the map under this lock).
        if (const auto waiting = queue.latest.find(key); waiting != queue.latest.end()) {
            WindowQueue::replace(*waiting->second, *event);
            return LatestPost::Merged;
        }
        admitted = queue.admit(*event, note);
        if (admitted) {
            WindowQueue::markLatest(*event, target);
            queue.latest[key] = event.get();
        }
    }
    note.log();
    if (!admitted)
        return LatestPost::NotPosted;
    QCoreApplication::postEvent(target, event.release());
    return LatestPost::Posted;
}

bool postMessage(QObject* target, unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    return postMessageEvent(target, std::make_unique<WindowMessage>(message, wParam, lParam));
}

std::intptr_t sendMessage(QObject* target, unsigned message, std::intptr_t wParam,
                          std::intptr_t lParam)
{
    if (!target)
        return 0;
    if (target->thread() == QThread::currentThread()) {
        WindowMessage event(message, wParam, lParam);
        QCoreApplication::sendEvent(target, &event);
        return event.replyValue();
    }
    auto event = std::make_unique<WindowMessage>(message, wParam, lParam);
    auto state = std::make_shared<WindowMessage::SendState>();
    event->sender_ = state;
    QCoreApplication::postEvent(target, event.release());
    state->done.acquire();
    return state->result;
}
