#pragma once

// How the call window shows each call situation: the state label, the
// number field or the conference member list, the hold line, the call
// time and the audio controls.

#include "calls/CallSituation.h"

#include <optional>

struct CallDisplay {
    enum class StateText {
        EndCall,   // "CALL_LAB_STR_ENDCALL" after a call, else unchanged
        Dialling,  // "CALL_LAB_STR_DIALING", or "CALL_LAB_STR_EMERGENCY" for an emergency number
        Key,       // the text of `key`
    };
    enum class Field {
        Cleared,
        Unchanged,   // as the dial or the ringing call left it
        Incoming,    // the ringing call's name or number
        Current,     // the current call's name or number
        MemberList,  // the conference members in place of the field
    };
    enum class Hold {
        Cleared,
        HeldCall,    // "CALL_MSG_STR_HOLD_NUMBER" and the held call's name or number
        Conference,  // "CALL_MSG_STR_HOLD_NUMBER" and "CALL_MSG_STR_MULTIPARTY"
    };
    enum class Time { Unchanged, Hidden, Shown };

    StateText stateText;
    const char* key;
    Field field;
    Hold hold;
    Time time;
    // Unset: as they are. The earphone bar in Idle depends on the card.
    std::optional<bool> earphone;
    std::optional<bool> microphoneAndMute;
};

const CallDisplay& callDisplayOf(CallSituation situation);
