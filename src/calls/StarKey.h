#pragma once

// The keypad's star button, pressed several times in quick succession: once
// '*', twice '+', three times 'P', four times 'W'. Each press must come
// within the double-click time of the one before. The window runs one
// one-shot timer per stage (interval: the double-click time); the stage's
// character is typed when its timer fires, unless a further press comes
// first. Ticks are milliseconds of a clock that only goes forward (it may
// wrap).

#include <QChar>

#include <cstdint>
#include <optional>

class StarKey {
public:
    // Which timer a press leaves running.
    enum Timer { None, Single, Second, Third };

    struct Press {
        Timer stop = None;   // stop this timer
        Timer start = None;  // and start this one
        std::optional<QChar> typeNow;  // the fourth press types 'W' at once
    };

    explicit StarKey(int doubleClickMs) : interval_(doubleClickMs) {}

    // A press at `tick`. A press that comes the double-click time or later
    // after the previous one changes nothing: the running timer types its
    // character.
    Press press(std::uint32_t tick);
    // A stage's timer fired: its character, and the presses are over.
    // Nothing for a timer of no running stage.
    std::optional<QChar> fired(Timer timer);

    int presses() const { return presses_; }
    int interval() const { return interval_; }

private:
    int interval_;
    int presses_ = 0;
    std::uint32_t last_ = 0;
};
