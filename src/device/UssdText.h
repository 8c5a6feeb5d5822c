#pragma once

// The text of a USSD answer as the program is given it, from the <str> and
// <dcs> of +CUSD (TS 27.007 7.15, coding scheme TS 23.038 5). Pure.
//
// A 7-bit answer comes as text in the card's character set, or on many
// cards as the hex of its packed septets: hex that unpacks to printable
// characters is taken for the latter and unpacked. A UCS-2 answer stays the
// hex the card sent (upper case), for the reader that decodes it. Anything
// else passes as it came, made valid UTF-8.

#include <string>
#include <string_view>

namespace ussd {

enum class Alphabet { Gsm7, Data8, Ucs2 };

// dcs < 0 (the card gave none) is the default alphabet.
Alphabet alphabetOf(int dcs);

std::string answerData(std::string_view str, int dcs);

// A request the card can be given: 1 to 133 printable ASCII characters
// other than '"' (the quoted argument has no escape).
bool isRequestText(std::string_view text);

}  // namespace ussd
