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
