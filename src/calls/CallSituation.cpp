/*
 * Answers questions about a call situation: which call roles exist in it as a bit set, its name
 * for the log, and whether it rings, dials or involves a conference. isRinging and
 * stopsRingingFirst are derived from rolesOf, so changing a situation's roles changes them as
 * well. hasConference relies instead on every conference situation being numbered from Conference
 * onwards.
 */
#include "calls/CallSituation.h"

std::uint8_t rolesOf(CallSituation situation)
{
    constexpr std::uint8_t Members = RoleMemberA | RoleMemberB;
    switch (situation) {
    case CallSituation::Idle: return 0;
    case CallSituation::Dialling: return RoleCurrent;
    case CallSituation::Incoming: return RoleIncoming;
    case CallSituation::Active: return RoleCurrent;
    case CallSituation::ActiveWaiting: return RoleCurrent | RoleIncoming;
    case CallSituation::Held: return RoleHeld;
    case CallSituation::HeldDialling: return RoleHeld | RoleCurrent;
    case CallSituation::HeldIncoming: return RoleHeld | RoleIncoming;
    case CallSituation::HeldActive: return RoleHeld | RoleCurrent;
    case CallSituation::HeldActiveWaiting: return RoleHeld | RoleCurrent | RoleIncoming;
    case CallSituation::Conference: return Members;
    case CallSituation::ConferenceWaiting: return Members | RoleIncoming;
    case CallSituation::ConferenceHeldActive: return Members | RoleCurrent;
    case CallSituation::HeldConferenceActive: return Members | RoleHeld;
    // ConferenceHeld carries the same roles as Conference, so the bits alone do not tell whether
    // the members are held.
    case CallSituation::ConferenceHeld: return Members;
    case CallSituation::ConferenceHeldDialling: return Members | RoleCurrent;
    case CallSituation::ConferenceHeldIncoming: return Members | RoleIncoming;
    }
    // Reached only for a value that matches no enumerator, such as one cast from an integer.
    return 0;
}

const char* situationName(CallSituation situation)
{
    switch (situation) {
    case CallSituation::Idle: return "Idle";
    case CallSituation::Dialling: return "Dialling";
    case CallSituation::Incoming: return "Incoming";
    case CallSituation::Active: return "Active";
    case CallSituation::ActiveWaiting: return "ActiveWaiting";
    case CallSituation::Held: return "Held";
    case CallSituation::HeldDialling: return "HeldDialling";
    case CallSituation::HeldIncoming: return "HeldIncoming";
    case CallSituation::HeldActive: return "HeldActive";
    case CallSituation::HeldActiveWaiting: return "HeldActiveWaiting";
    case CallSituation::Conference: return "Conference";
    case CallSituation::ConferenceWaiting: return "ConferenceWaiting";
    case CallSituation::ConferenceHeldActive: return "ConferenceHeldActive";
    case CallSituation::HeldConferenceActive: return "HeldConferenceActive";
    case CallSituation::ConferenceHeld: return "ConferenceHeld";
    case CallSituation::ConferenceHeldDialling: return "ConferenceHeldDialling";
    case CallSituation::ConferenceHeldIncoming: return "ConferenceHeldIncoming";
    }
    // As in rolesOf, a value outside the enumerators gets a placeholder name instead of a null
    // pointer.
    return "?";
}

bool isRinging(CallSituation situation)
{
    return (rolesOf(situation) & RoleIncoming) != 0;
}

bool stopsRingingFirst(CallSituation situation)
{
    // Every ringing situation except ConferenceHeldIncoming, which rings by its roles but is
    // excluded here.
    return isRinging(situation) && situation != CallSituation::ConferenceHeldIncoming;
}

bool isDialling(CallSituation situation)
{
    return situation == CallSituation::Dialling || situation == CallSituation::HeldDialling
        || situation == CallSituation::ConferenceHeldDialling;
}

bool hasConference(CallSituation situation)
{
    // Depends on the enum's order: every situation from Conference through ConferenceHeldIncoming
    // has the member roles, and none before it does. A situation without a conference added after
    // Conference would be counted as having one.
    return static_cast<int>(situation) >= static_cast<int>(CallSituation::Conference);
}
