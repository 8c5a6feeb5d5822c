#pragma once

#include <cstdint>

// The main window's card state; every window that talks to the card reads it.
enum CardState : std::uint8_t {
    CardStateUnknown = 0,
    NotDetected = 1,
    Detected = 2,
    ModeCheck = 3,
    NoSim = 4,
    Online = 6,
    Offline = 7,
    WaitPin = 8,
    WaitPuk = 9,
    PinCancelled = 10,
    NetworkCheck = 11,
    Ready = 12,
    NetLockCheck = 13,
    NetLockCheckOffline = 14,
    NetLockWait = 15,
    NetUnlockPrompt = 16,
    NetUnlockPrompt2 = 17,
    NetUnlockPrompt3 = 18,
    NetUnlockPromptOffline = 19,
    NetUnlockPromptOffline2 = 20,
    NetUnlockPromptOffline3 = 21,
    NetLockedOut = 22,
};
