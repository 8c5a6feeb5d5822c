/*
 * Maps each call situation to a fixed row of display instructions, held in one table indexed by
 * the situation's numeric code, so the rows must stay in the enum's order. callDisplayOf looks a
 * situation up in that table and never reads outside it. Rows whose earphone or
 * microphone-and-mute entry is unset leave those controls as they were.
 */
#include "calls/CallDisplay.h"

#include <array>

namespace {
using D = CallDisplay;
using T = D::StateText;
using F = D::Field;
using H = D::Hold;
using Time = D::Time;
// An empty optional, written in the table where the earphone or microphone-and-mute control keeps
// its current state instead of being switched on or off.
constexpr std::optional<bool> Same;

// In the order of the situation codes.
const std::array<CallDisplay, CallSituationCount> Displays{{
    {T::EndCall, nullptr, F::Cleared, H::Cleared, Time::Hidden, Same, false},                      // Idle
    {T::Dialling, nullptr, F::Unchanged, H::Cleared, Time::Unchanged, false, false},               // Dialling
    {T::Key, "CALL_LAB_STR_INCOMING", F::Incoming, H::Cleared, Time::Unchanged, true, false},      // Incoming
    {T::Key, "CALL_LAB_STR_IN_USE", F::Current, H::Cleared, Time::Shown, true, true},              // Active
    {T::Key, "CALL_MSG_STR_WAITING", F::Incoming, H::Cleared, Time::Hidden, Same, Same},           // ActiveWaiting
    {T::Key, "CALL_MSG_STR_HOLDING", F::Cleared, H::HeldCall, Time::Hidden, true, false},          // Held
    {T::Dialling, nullptr, F::Unchanged, H::HeldCall, Time::Unchanged, false, false},              // HeldDialling
    {T::Key, "CALL_LAB_STR_INCOMING", F::Incoming, H::HeldCall, Time::Hidden, Same, Same},         // HeldIncoming
    {T::Key, "CALL_LAB_STR_IN_USE", F::Current, H::HeldCall, Time::Shown, true, true},             // HeldActive
    {T::Key, "CALL_MSG_STR_WAITING", F::Unchanged, H::HeldCall, Time::Hidden, Same, Same},         // HeldActiveWaiting
    {T::Key, "CALL_MSG_STR_MULTIPARTY", F::MemberList, H::Cleared, Time::Shown, Same, Same},       // Conference
    {T::Key, "CALL_MSG_STR_WAITING", F::Unchanged, H::Cleared, Time::Hidden, Same, Same},          // ConferenceWaiting
    {T::Key, "CALL_LAB_STR_IN_USE", F::Current, H::Conference, Time::Shown, true, true},           // ConferenceHeldActive
    {T::Key, "CALL_MSG_STR_MULTIPARTY", F::MemberList, H::HeldCall, Time::Shown, Same, Same},      // HeldConferenceActive
    {T::Key, "CALL_MSG_STR_HOLDING", F::Cleared, H::Conference, Time::Hidden, Same, Same},         // ConferenceHeld
    {T::Dialling, nullptr, F::Unchanged, H::Conference, Time::Unchanged, false, false},            // ConferenceHeldDialling
    {T::Key, "CALL_MSG_STR_WAITING", F::Unchanged, H::Conference, Time::Hidden, Same, Same},       // ConferenceHeldIncoming
}};
} // namespace

const CallDisplay& callDisplayOf(CallSituation situation)
{
    const auto code = static_cast<std::size_t>(situation);
    // A code at or beyond the table's size, such as one cast from a value past the last situation,
    // falls back to row 0, the Idle row, instead of reading past the array.
    return Displays[code < Displays.size() ? code : 0];
}
