#pragma once

// Lets the window thread run until the card client has handed back every
// answer it was asked for: what a window asked of the card has then come
// back and been shown.

#include "Pump.h"
#include "business/CardClient.h"

inline bool settleCard(int limitMs = 10000)
{
    return pumpEventsUntil([] { return cardClient().pending() == 0; }, limitMs);
}

// Lets the window thread run until the card thread has ended all the work
// queued before, also work whose answer was given up (a no-op request goes
// behind it, in order): the library can then be shut down safely.
inline bool drainCard(int limitMs = 10000)
{
    bool ran = false;
    cardClient().run(nullptr, [] {}, [&ran] { ran = true; });
    return pumpEventsUntil([&ran] { return ran; }, limitMs);
}
