#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QThread>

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
}

QEvent::Type WindowMessage::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowMessage* WindowMessage::from(QEvent* event)
{
    return event && event->type() == eventType() ? static_cast<WindowMessage*>(event) : nullptr;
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

bool postMessageEvent(QObject* target, std::unique_ptr<WindowMessage> event)
{
    if (!target)
        return false;
    // Qt owns a posted event from here on and deletes it, with its block,
    // also when the window is destroyed before the event is delivered.
    QCoreApplication::postEvent(target, event.release());
    return true;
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
