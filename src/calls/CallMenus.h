#pragma once

// What the Dial and hang-up buttons offer in the situations where several
// calls exist side by side: the items of the choice dialog, in order, and
// the call service each one stands for.

#include "calls/CallSituation.h"

#include <vector>

struct CallMenuItem {
    enum Action {
        Hold,         // the +CHLD code `code`
        ReleaseCall,  // +CHLD=1x for the call of `role` (code 10 + its id)
        HangUpAll,
    };
    const char* key;  // the item's language key
    Action action;
    int code = 0;
    CallRole role = RoleCurrent;

    bool operator==(const CallMenuItem&) const = default;
};

// The Dial button's choice in ActiveWaiting and ConferenceWaiting; empty in
// every other situation.
std::vector<CallMenuItem> dialMenu(CallSituation situation);
// The hang-up button's choice where it offers one; empty elsewhere.
std::vector<CallMenuItem> hangupMenu(CallSituation situation);
