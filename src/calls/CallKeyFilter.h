#pragma once

// What the call window's number field lets through: each typed character
// (keyboard or keypad button) and each key going down, by the call
// situation and the state of DTMF sending.

#include "calls/CallSituation.h"

#include <QChar>

struct NumberFieldState {
    CallSituation situation = CallSituation::Idle;
    bool sendingEnabled = false;  // DTMF sending, from Dialling until Idle or ConferenceHeld
    bool suffixPending = false;   // a dial string's P/W suffix waits to be sent
    int length = 0;               // characters in the field now
};

enum class KeyVerdict {
    Pass,          // into the field
    PassWithTone,  // into the field, and sent as a DTMF tone
    Drop,
    DropTooLong,   // dropped; the number is full ("CALL_MSG_STR_TOOLONGNUM")
    Dial,          // Enter: the Dial button's action; the character goes nowhere
};

constexpr char16_t BackspaceCharacter = 8;
constexpr char16_t EnterCharacter = 13;
// The number field holds at most this many characters while a number is entered.
constexpr int NumberFieldLimit = 32;

// The situations in which the field takes a number to dial.
bool isNumberEntry(CallSituation situation);

KeyVerdict filterCharacter(const NumberFieldState& field, QChar c);

// The key-down filter: the keys that may reach the field at all. Backspace
// and Delete only while a number is entered; nothing while dialling or
// ringing, or while DTMF sending is off.
bool keyDownAllowed(const NumberFieldState& field, int qtKey);
