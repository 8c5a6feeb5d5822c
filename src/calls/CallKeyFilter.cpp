/*
 * Decides, for each typed character and each key going down, whether the number field takes it,
 * working only from a snapshot of the situation, the DTMF state and the field's length.
 */
#include "calls/CallKeyFilter.h"

#include "calls/DialString.h"

#include <Qt>

namespace {
using S = CallSituation;
}

bool isNumberEntry(CallSituation situation)
{
    return situation == S::Idle || situation == S::Held || situation == S::ConferenceHeld;
}

KeyVerdict filterCharacter(const NumberFieldState& field, QChar c)
{
    // Enter dials in every situation, before any situation or length check.
    if (c == QChar(EnterCharacter))
        return KeyVerdict::Dial;
    if (isNumberEntry(field.situation)) {
        // Backspace is tested before the limit, so a field already holding 32 characters can still
        // be shortened.
        if (c == QChar(BackspaceCharacter))
            return KeyVerdict::Pass;
        if (field.length >= NumberFieldLimit)
            return KeyVerdict::DropTooLong;
        return isDialCharacter(c) ? KeyVerdict::Pass : KeyVerdict::Drop;
    }
    if (isDialling(field.situation))
        return KeyVerdict::Drop;
    // During a call the field collects the tones sent; a suffix being sent
    // owns it.
    if (!field.sendingEnabled || field.suffixPending || !isDialCharacter(c))
        return KeyVerdict::Drop;
    // Only a dial character during a call reaches here; tone characters also go out as DTMF, the
    // others only enter the field.
    return isToneCharacter(c) ? KeyVerdict::PassWithTone : KeyVerdict::Pass;
}

bool keyDownAllowed(const NumberFieldState& field, int qtKey)
{
    if (isNumberEntry(field.situation))
        return true;
    if (field.situation == S::Dialling || field.situation == S::Incoming || !field.sendingEnabled)
        return false;
    return qtKey != Qt::Key_Delete && qtKey != Qt::Key_Backspace;
}
