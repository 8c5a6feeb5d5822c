#pragma once

// Which picture list the tray shows, animated or at one index, and the
// hint it gives. The main window draws it; the notifications and the
// card-state machine change it.

#include "business/CardState.h"

#include <QString>

enum class TrayList { Main, NewSms, IncomingCall, Internet };

class TrayState {
public:
    static constexpr int FrameMs = 800;

    TrayList list() const { return list_; }
    int index() const { return index_; }
    bool animating() const { return animating_; }

    // One picture of a list, still.
    void show(TrayList list, int index);
    // The pictures of a list one after the other (FrameMs each).
    void animate(TrayList list);
    // The next frame of an animation; the list's picture count wraps it.
    void tick(int pictureCount);

    // The hint for the card state; null (keep the hint) where the card
    // state and the list say nothing. ringing: a call rings now; dialUp:
    // the dial-up window's status text, empty when there is none.
    static QString hint(CardState state, TrayList list, int index, bool ringing, const QString& dialUp);

private:
    TrayList list_ = TrayList::Main;
    int index_ = 0;
    bool animating_ = false;
};
