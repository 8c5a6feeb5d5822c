#pragma once

// A message text on its way to the library: coded in the GSM 7-bit
// alphabet when every character has a code, else as UCS-2; measured in its
// kind's units (septets, an extension character counting two, or UTF-16
// units); cut into parts of the per-part limit when one message cannot
// hold it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SmsTextParts {
    bool sevenBit = false;
    int length = 0;       // septets or UTF-16 units
    bool isLong = false;  // longer than one message
    // Each part as the library takes it: unpacked GSM codes, or UTF-8 of
    // at most 320 bytes cut on a character boundary.
    std::vector<std::string> parts;
};

// The single-message and per-part limits of a text kind (2: 7-bit, 4: UCS-2).
struct SmsKindLimits {
    int single;
    int perPart;
};
using SmsKindLimitsLookup = std::function<SmsKindLimits(int kind)>;

// At most SmsTextLimit bytes of utf8 are taken, cut on a character boundary.
// gsmCodes: 7-bit text goes as GSM codes (UCS-2 text always as UTF-8).
// 0, or 6 when the text cannot be coded (not UTF-8, or more than 255
// parts under the limits given).
std::uint16_t cutSmsText(std::string_view utf8, const SmsKindLimitsLookup& limits, bool gsmCodes,
                         SmsTextParts& out);
