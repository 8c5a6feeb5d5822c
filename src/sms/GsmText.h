#pragma once

// How a message text is coded on its way to the card: the GSM-alphabet
// test, the conversion between UTF-16 and unpacked GSM codes (one code per
// byte, as the device library takes 7-bit text) and measuring a text.
// Texts are UTF-8 in this program.
//
// This is the application's own table, more forgiving than the wire
// alphabet: accented letters without a GSM code go out as their base letter
// (the recipient sees "a" for "á"), and Ä and Ñ count as having no code, so
// a text with them goes out as UCS-2.

#include <cstddef>
#include <string>
#include <string_view>

namespace GsmText {

enum TextKind : int {
    NoText = -1,
    Ucs2Text = 0,
    SevenBitText = 1,
};

// 1 when every UTF-16 unit of the text passes, 0 when one does not, -1 for
// no text (nullptr) or bytes that are not UTF-8. An empty text passes.
int alphabetTest(const char* utf8Text);
int alphabetTest(std::u16string_view text);

// UTF-16 to unpacked GSM codes. out must hold two bytes per input unit,
// else -1 and nothing is written; otherwise the number of codes written, an
// extension character taking two (0x1B and its code). A unit without a
// code gives a blank.
int toGsmCodes(std::u16string_view text, unsigned char* out, std::size_t outSize);

// The reverse: codes below 0x80 through the GSM table, 0x1B and a code
// through the extension table, a byte from 0x80 up as a blank.
std::u16string FromGsmCodes(const unsigned char* codes, std::size_t count);
std::string fromGsmCodesUtf8(const unsigned char* codes, std::size_t count);

// Length of a text of the given kind: septets for 7-bit text (an extension
// character counts two), UTF-16 units for UCS-2 text; -1 when the text
// cannot be measured (no text, not UTF-8, or an unknown kind).
int measureText(const char* utf8Text, int kind);

// Messages a text of length needs under the two limits of its kind.
int partsNeeded(int length, int singleLimit, int partLimit);

}  // namespace GsmText
