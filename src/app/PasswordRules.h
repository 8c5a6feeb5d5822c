#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the code dialog is asked for; the number is fixed when it is made.
enum class PasswordMode {
    SecurityPin = 1, // PIN asked by the security settings; the caller sets the caption
    SecurityPuk = 2, // PUK asked by the security settings
    NewPin = 3,      // a new PIN, typed twice
    StartupPin = 4,  // the SIM asks for its PIN after the card came online
    StartupPuk = 5,  // the SIM asks for its PUK
};

namespace password {
constexpr int MaxCodeLength = 8;
// Shorter codes are refused before the card sees them. A PUK has 8 digits on
// every SIM, but a short one is left for the card to refuse: the main window
// shows that failure.
constexpr int MinCodeLength = 4;

// Start-up answers to the main window, posted as WM_PIN_RESULT/WM_PUK_RESULT.
constexpr int PinEntered = 100;
constexpr int PinCancelled = 102;
constexpr int PukEntered = 104;
constexpr int PukCancelled = 106;
} // namespace password

// What a code edit may hold: nothing, or ASCII digits only, at most
// MaxCodeLength of them. A sign or a blank reads as part of a number but is
// never part of a code, and the card refuses it.
bool isCodeText(const QString& text);

// The language keys of the messages a press of OK shows, in their order;
// empty when the codes pass.
std::vector<const char*> codeFailures(PasswordMode mode, const QString& first, const QString& second);

// Captions of the two codes (null: left to the caller, or not shown).
const char* firstCaptionKey(PasswordMode mode);
const char* secondCaptionKey(PasswordMode mode);

// A message for the main window: which one and its wParam.
struct PasswordAnswer {
    unsigned message;
    int wParam;
};
// What a start-up dialog posts when its code passes or when it is cancelled;
// nothing for the modes the security settings run modally.
std::optional<PasswordAnswer> enteredAnswer(PasswordMode mode);
std::optional<PasswordAnswer> cancelledAnswer(PasswordMode mode);

// Tells whether a text is an emergency number.
using EmergencyCheck = std::function<bool(const QString&)>;

// The numbers every network takes as emergency calls; used until the call
// manager, which knows the SIM's own list, gives its check.
bool isStandardEmergencyNumber(const QString& text);

// Cancel closes the dialog without an answer when the code edit or the call
// manager's number field holds an emergency number, so that it can be
// dialled. An empty text never counts; without a check of the call manager's
// the standard numbers do.
bool cancelsForEmergency(const QString& code, const QString& callNumber, const EmergencyCheck& isEmergency);
