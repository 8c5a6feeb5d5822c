#pragma once

// Lets the window thread's event loop run until a condition holds: what
// the card thread hands back arrives as posted events. The limit only ends
// a test that would otherwise hang; no test relies on its length.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

inline bool pumpEventsUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
