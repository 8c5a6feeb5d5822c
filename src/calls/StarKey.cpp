#include "calls/StarKey.h"

StarKey::Press StarKey::press(std::uint32_t tick)
{
    Press out;
    if (presses_ == 0) {
        presses_ = 1;
        last_ = tick;
        out.start = Single;
        return out;
    }
    if (static_cast<std::uint32_t>(tick - last_) >= static_cast<std::uint32_t>(interval_))
        return out;  // too late for this series; the running timer ends it
    last_ = tick;
    switch (presses_++) {
    case 1: out.stop = Single; out.start = Second; break;
    case 2: out.stop = Second; out.start = Third; break;
    default:
        out.stop = Third;
        out.typeNow = QChar(u'W');
        presses_ = 0;
        break;
    }
    return out;
}

std::optional<QChar> StarKey::fired(Timer timer)
{
    // The timer of the stage the presses reached: 1 Single, 2 Second, 3 Third.
    if (presses_ == 0 || presses_ != static_cast<int>(timer))
        return std::nullopt;
    presses_ = 0;
    switch (timer) {
    case Second: return QChar(u'+');
    case Third: return QChar(u'P');
    default: return QChar(u'*');
    }
}
