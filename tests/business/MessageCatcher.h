#pragma once

#include "platform/WindowMessage.h"

#include <QCoreApplication>
#include <QObject>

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

class MessageCatcher : public QObject {
public:
    std::function<std::string(WindowMessage&)> probe;
    std::vector<CaughtMessage> caught;

    std::vector<CaughtMessage>& deliver()
    {
        QCoreApplication::sendPostedEvents(this);
        return caught;
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (auto* m = WindowMessage::from(event))
            caught.push_back({m->message(), m->wParam(), m->lParam(), probe ? probe(*m) : std::string()});
    }
};
