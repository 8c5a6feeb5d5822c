/*
 * Builds the choice-dialog items for the Dial and hang-up buttons from shared item constants. Each
 * item ties a language key to a +CHLD code, to the release of one call role, or to hanging up
 * every call. Situations that offer no choice get an empty list.
 */
#include "calls/CallMenus.h"

namespace {
CallMenuItem hold(const char* key, int code) { return {key, CallMenuItem::Hold, code}; }
CallMenuItem release(const char* key, CallRole role) { return {key, CallMenuItem::ReleaseCall, 0, role}; }
// Code 0 is the +CHLD code that rejects a waiting call.
const CallMenuItem reject = hold("CALL_MSG_STR_REJECT_CALL", 0);
const CallMenuItem all{"CALL_MSG_STR_HANGUP_ALL", CallMenuItem::HangUpAll};
const CallMenuItem current = release("CALL_MSG_STR_HANGUP_CURRENT_CALL", RoleCurrent);
const CallMenuItem held = release("CALL_MSG_STR_HANGUP_HOLD_CALL", RoleHeld);
const CallMenuItem memberA = release("CALL_MSG_STR_HANGUP_CURRENT_CALLA", RoleMemberA);
const CallMenuItem memberB = release("CALL_MSG_STR_HANGUP_CURRENT_CALLB", RoleMemberB);
// The held-member items reuse the member roles, because the conference situations carry only
// RoleMemberA and RoleMemberB whether or not the conference is held.
const CallMenuItem heldA = release("CALL_MSG_STR_HANGUP_HOLD_CALLA", RoleMemberA);
const CallMenuItem heldB = release("CALL_MSG_STR_HANGUP_HOLD_CALLB", RoleMemberB);
// Releasing the active call (single or the conference) takes the held one.
const CallMenuItem currentByCode = hold("CALL_MSG_STR_HANGUP_CURRENT_CALL", 1);
} // namespace

std::vector<CallMenuItem> dialMenu(CallSituation situation)
{
    // Code 2 holds the active call and answers the waiting one; code 1 ends the active call and
    // answers it.
    if (situation == CallSituation::ActiveWaiting || situation == CallSituation::ConferenceWaiting)
        return {hold("CALL_MSG_STR_QUERY_HOLDING", 2), hold("CALL_MSG_STR_QUERY_DAIL_HANGUP", 1)};
    return {};
}

std::vector<CallMenuItem> hangupMenu(CallSituation situation)
{
    // The item order becomes the button order. Situations with one call or none fall to the empty
    // default.
    switch (situation) {
    case CallSituation::ActiveWaiting: return {reject, current, all};
    case CallSituation::HeldIncoming: return {reject, held, all};
    case CallSituation::HeldActive: return {held, current, all};
    case CallSituation::HeldActiveWaiting: return {reject, current, held, all};
    case CallSituation::Conference: return {memberA, memberB, all};
    case CallSituation::ConferenceWaiting: return {reject, memberA, memberB, all};
    // Both situations that mix a conference with a single call release the active side by code 1
    // instead of by the current call's role.
    case CallSituation::ConferenceHeldActive: return {currentByCode, heldA, heldB, all};
    case CallSituation::HeldConferenceActive: return {memberA, memberB, currentByCode, all};
    case CallSituation::ConferenceHeld: return {heldA, heldB, all};
    case CallSituation::ConferenceHeldIncoming: return {reject, heldA, heldB, all};
    default: return {};
    }
}
