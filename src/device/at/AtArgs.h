#pragma once

// Arguments built from text that came from the user or the PC store (PIN,
// PUK, unlock code, APN, USSD string, number). Nothing that reaches a
// command line may end it or start another: quoted text is escaped the way
// TS 27.007 writes string characters that cannot stand for themselves, and
// the checks below refuse what cannot be escaped. Callers return a failure
// code when a check refuses.

#include <string>
#include <string_view>

namespace at {

// "text" with the quotes. Inside a string a backslash starts an escape on
// the cards, so '\\' goes as \5C, '"' as \22 and every control byte (CR, LF,
// Ctrl-Z, Esc, DEL, ...) as \ and its two hex digits; the card reads them
// back as the same bytes. Other bytes, ';' included, stand for themselves.
std::string quotedArg(std::string_view text);

// Whether text can go unquoted into a command: no byte that could end or
// split the line ('"', ';', control characters).
bool isSafeText(std::string_view text);

// Decimal digits only, with a length in [minLength, maxLength].
bool isDigits(std::string_view text, std::size_t minLength, std::size_t maxLength);
// A SIM PIN or PIN2: 4 to 8 digits (TS 31.101).
bool isPin(std::string_view text);
// A PUK: 8 digits.
bool isPuk(std::string_view text);
// A network unlock code (PH-NET PIN/PUK): 4 to 16 digits.
bool isUnlockCode(std::string_view text);
// A dialling number: optional leading '+', then digits, '*' and '#', at
// most 40 characters (TS 27.007 +CPBW numbers).
bool isDialNumber(std::string_view text);
// Hex digits only, even count (a PDU for +CMGS/+CMGW).
bool isHexPdu(std::string_view text);

}  // namespace at
