/*
 * Holds the rules of the PIN and PUK entry: which text counts as a code, and which language keys
 * name the faults of what was entered. It also gives each mode's captions and the message and
 * value sent when a start-up code is entered or cancelled. Security modes get no answer message.
 */
#include "app/PasswordRules.h"

#include "platform/WindowMessage.h"

namespace {
bool isPuk(PasswordMode mode)
{
    return mode == PasswordMode::SecurityPuk || mode == PasswordMode::StartupPuk;
}
} // namespace

bool isCodeText(const QString& text)
{
    // Empty text passes, since the loop never runs; length faults come from codeFailures. Only
    // ASCII digits are accepted.
    if (text.size() > password::MaxCodeLength)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::vector<const char*> codeFailures(PasswordMode mode, const QString& first, const QString& second)
{
    std::vector<const char*> keys;
    if (mode == PasswordMode::NewPin) {
        // Every check speaks for itself, so an empty first code and a filled
        // second one give two messages.
        if (first.isEmpty() || second.isEmpty())
            keys.push_back("Main_PINNotEnter_STR");
        else if (first.size() < password::MinCodeLength || second.size() < password::MinCodeLength)
            keys.push_back("Main_PINLessEnter_STR");
        if (first != second)
            keys.push_back("Main_PINNotAccord_STR");
        return keys;
    }
    const bool puk = isPuk(mode);
    // Outside NewPin only the first code is checked; the second is ignored.
    if (first.isEmpty())
        keys.push_back(puk ? "Main_PUKNotEnter_STR" : "Main_PINNotEnter_STR");
    else if (first.size() < password::MinCodeLength)
        keys.push_back(puk ? "Main_PUKLessEnter_STR" : "Main_PINLessEnter_STR");
    return keys;
}

const char* firstCaptionKey(PasswordMode mode)
{
    switch (mode) {
    case PasswordMode::SecurityPuk:
    case PasswordMode::StartupPuk:
        return "Main_EnterPUK_STR";
    case PasswordMode::NewPin:
        return "Main_EnterNewPIN_STR";
    case PasswordMode::StartupPin:
        return "Main_EnterPIN_STR";
    case PasswordMode::SecurityPin:
        // SecurityPin has no first caption, so it falls through to null.
        break;
    }
    return nullptr;
}

const char* secondCaptionKey(PasswordMode mode)
{
    return mode == PasswordMode::NewPin ? "Main_EnterNewPIN2_STR" : nullptr;
}

std::optional<PasswordAnswer> enteredAnswer(PasswordMode mode)
{
    if (mode == PasswordMode::StartupPin)
        return PasswordAnswer{wm::WM_PIN_RESULT, password::PinEntered};
    if (mode == PasswordMode::StartupPuk)
        return PasswordAnswer{wm::WM_PUK_RESULT, password::PukEntered};
    return std::nullopt;
}

std::optional<PasswordAnswer> cancelledAnswer(PasswordMode mode)
{
    if (mode == PasswordMode::StartupPin)
        return PasswordAnswer{wm::WM_PIN_RESULT, password::PinCancelled};
    if (mode == PasswordMode::StartupPuk)
        return PasswordAnswer{wm::WM_PUK_RESULT, password::PukCancelled};
    return std::nullopt;
}

bool isStandardEmergencyNumber(const QString& text)
{
    return text == QLatin1String("112") || text == QLatin1String("911");
}

bool cancelsForEmergency(const QString& code, const QString& callNumber, const EmergencyCheck& isEmergency)
{
    // An empty check falls back to 112 and 911. Either the code or the call number matching is
    // enough, and an empty one never matches.
    const EmergencyCheck& check = isEmergency ? isEmergency : EmergencyCheck(isStandardEmergencyNumber);
    return (!code.isEmpty() && check(code)) || (!callNumber.isEmpty() && check(callNumber));
}
