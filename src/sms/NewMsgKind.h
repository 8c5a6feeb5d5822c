#pragma once

// The kinds of the new-event popup and what each one shows.
namespace newmsg {
constexpr int NewMessage = 1;
constexpr int IncomingCall = 2;
constexpr int LowBattery = 10;   // short notices, the main window's battery warnings
constexpr int EmptyBattery = 11;
} // namespace newmsg

struct NewMsgLook {
    bool smsButton = false;
    bool callButtons = false; // answer and reject
    int closeAfterMs = 0;     // 0: the close timer does not run
    bool notice = false;      // the text alone fills the body
    bool freesItself = false; // deleted by its close timer
    bool tellsRelease = false; // the main window keeps it until it closes
};

NewMsgLook newMsgLook(int kind);
