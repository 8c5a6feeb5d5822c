#pragma once

// Arguments built from text that came from the user or the PC store (PIN,
// PUK, unlock code, APN, USSD string, number). Nothing that reaches a
// command line may end it or start another, so every builder refuses text
// with '"', ';', CR, LF, Ctrl-Z, Esc or any other control character instead
// of escaping it. Callers return a failure code when a builder refuses.

#include <optional>
#include <string>
#include <string_view>

namespace at {

// "text" with the quotes, or nullopt for text that is unsafe.
std::optional<std::string> quotedArg(std::string_view text);

// Whether text holds no byte that could end or split a command line.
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
