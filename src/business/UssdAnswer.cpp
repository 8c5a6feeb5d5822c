#include "business/UssdAnswer.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"

#include <algorithm>
#include <cctype>

namespace {

// The card hands UCS-2 over as the hex of its big-endian characters; an odd
// hex digit at the end is no octet and an odd octet no character: both
// are left out.
std::string ucs2HexToText(std::string_view hex)
{
    const bool isHex = std::all_of(hex.begin(), hex.end(),
                                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    // A card that sent text instead of hex: the text is shown as it came.
    if (!isHex)
        return std::string(hex);
    const auto octets = pdu::fromHex(hex.substr(0, hex.size() - hex.size() % 2));
    return octets ? pdu::ucs2ToUtf8(*octets) : std::string(hex);
}

// The text without its first `count` bytes, and without the rest of a
// character those cut into.
std::string_view dropFront(std::string_view text, std::size_t count)
{
    std::size_t from = std::min(count, text.size());
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
        ++from;
    return text.substr(from);
}

}  // namespace

std::optional<std::string> ussdShownData(std::string_view data, int dcs)
{
    // A scheme outside one octet is none the network defines: the data is
    // shown as it came.
    if (dcs < 0 || dcs > 0xFF)
        return std::string(data);
    const int group = dcs >> 4;
    const int low = dcs & 0xF;
    switch (group) {
    case 0x1:
        // 0x10: the default alphabet, the text opened by its language and a
        // CR (three characters). 0x11: UCS-2 opened by the language in two
        // octets, the four hex digits before the characters.
        if (low == 0)
            return std::string(dropFront(data, 3));
        if (low == 1)
            return ucs2HexToText(dropFront(data, 4));
        return std::string(data);
    case 0x4: case 0x5: case 0x6: case 0x7:
        if (low >= 8 && low <= 11)
            return ucs2HexToText(data);
        return std::string(data);
    case 0xE:
        return std::nullopt;
    case 0xF:
        // 8-bit data of the message-class group is not text; its 7-bit
        // half is.
        if (low & 0x4)
            return std::nullopt;
        return std::string(data);
    default:
        return std::string(data);
    }
}

