#pragma once

#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include <functional>
#include <vector>

// A window that keeps what each message carried, copied by a probe the test
// gives, and lets the event free the block as a real handler does.
struct CaughtMessage {
    unsigned message;
    std::intptr_t wParam;
    std::intptr_t lParam;
    std::string text; // what the probe read from the block
};

// Base: QObject, or QWidget for a catcher that stands in for a window (one
// a dialog can disable).
template <class Base>
class MessageCatcherOf : public Base {
public:
    std::function<std::string(WindowMessage&)> probe;
    std::vector<CaughtMessage> caught;

    std::vector<CaughtMessage>& deliver()
    {
        QCoreApplication::sendPostedEvents(static_cast<QObject*>(this));
        return caught;
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (auto* m = WindowMessage::from(event))
            this->caught.push_back({m->message(), m->wParam(), m->lParam(), probe ? probe(*m) : std::string()});
    }
};

using MessageCatcher = MessageCatcherOf<QObject>;
