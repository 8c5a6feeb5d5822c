#pragma once

// The call manager's one code for the whole call situation: which of the
// (at most three) calls is dialling, ringing, active, held or in the
// conference. The code goes out with WM_CALL_STATE; 0 means no call.

#include <cstdint>

enum class CallSituation : std::uint8_t {
    Idle = 0,                // no call
    Dialling = 1,            // current being dialled
    Incoming = 2,            // incoming ringing
    Active = 3,              // current connected
    ActiveWaiting = 4,       // current connected, incoming waiting
    Held = 5,                // held
    HeldDialling = 6,        // held, current being dialled
    HeldIncoming = 7,        // held, incoming waiting
    HeldActive = 8,          // held, current connected
    HeldActiveWaiting = 9,   // held, current connected, incoming waiting
    Conference = 10,         // conference A+B active
    ConferenceWaiting = 11,  // conference A+B active, incoming waiting
    ConferenceHeldActive = 12,   // conference A+B held, current connected
    HeldConferenceActive = 13,   // held single call, conference A+B active
    ConferenceHeld = 14,         // conference A+B held
    ConferenceHeldDialling = 15, // conference A+B held, current being dialled
    ConferenceHeldIncoming = 16, // conference A+B held, incoming waiting
};

constexpr int CallSituationCount = 17;

// The roles a situation gives its calls; every other role index is -1.
enum CallRole : std::uint8_t {
    RoleCurrent = 1,
    RoleHeld = 2,
    RoleIncoming = 4,
    RoleMemberA = 8,
    RoleMemberB = 16,
};
std::uint8_t rolesOf(CallSituation situation);

// The name as the code calls it ("HeldActiveWaiting"), for logs and tests.
const char* situationName(CallSituation situation);

// A call rings or waits: 2, 4, 7, 9, 11 and 16. A further notification in
// one of these is the same call ringing again.
bool isRinging(CallSituation situation);
// The ringing situations in which the buttons stop the ring first (all but
// ConferenceHeldIncoming, whose only button action answers anyway).
bool stopsRingingFirst(CallSituation situation);
// A call of ours is being dialled: 1, 6 and 15.
bool isDialling(CallSituation situation);
// The conference exists: 10 and above.
bool hasConference(CallSituation situation);
