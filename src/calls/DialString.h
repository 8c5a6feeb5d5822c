#pragma once

// A number as the user dials it: what the card dials, and the pause/wait
// suffix sent as tones once the call is answered.

#include <QChar>
#include <QString>

// 0-9, '*', '#', '+', 'P' and 'W' (upper case only).
bool isDialCharacter(QChar c);
// A dial character that is a DTMF tone of its own: 0-9, '*' and '#'. '+',
// 'P' and 'W' are no tones.
bool isToneCharacter(QChar c);

enum class NumberCheck {
    Valid,
    Empty,     // nothing to dial: the call records are shown instead
    Invalid,   // a character that is no dial character, or nothing before the P or W
    TooLong,   // more than 32 characters
};
NumberCheck checkNumber(const QString& text);

// The dial string split at its first P or W, and the state of sending the
// suffix (the sender runs on its own; it reports back through the machine).
struct DialString {
    QString dialPart;  // before the P or W; what is dialled when a suffix is pending
    QString suffix;    // from the P or W to the end
    bool pending = false;         // the suffix waits to be sent
    bool sendingEnabled = false;  // from showing Dialling until Idle or ConferenceHeld is shown
    bool paused = false;          // the sender stopped at a W until the Dial button

    // Splits at the first P or W; without one both parts are empty.
    void split(const QString& text);
    // The suffix is dropped: nothing pending, nothing paused.
    void dropSuffix();
};
