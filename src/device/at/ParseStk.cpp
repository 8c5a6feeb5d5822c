#include "device/at/ParseStk.h"

#include "device/at/AtFields.h"
#include "device/pdu/Hex.h"

#include <string>

namespace at {

namespace {

// Hex digits with blanks allowed between octets; false for anything else,
// an odd count, or more than kMaxStkCommandBytes.
bool hexBytes(std::string_view text, std::vector<std::uint8_t>& out)
{
    std::string digits;
    for (const char c : text) {
        if (c != ' ')
            digits += c;
        else if (digits.size() % 2 != 0)
            return false;  // a blank inside an octet
    }
    if (digits.size() > 2 * kMaxStkCommandBytes)
        return false;
    auto bytes = pdu::fromHex(digits);
    if (!bytes)
        return false;
    out = std::move(*bytes);
    return true;
}

}  // namespace

bool parseCusatp(std::string_view line, std::vector<std::uint8_t>& command)
{
    const auto fields = fieldsAfter(line, "+CUSATP:");
    std::string text;
    if (!fields || fields->size() != 1 || !(*fields)[0].toText(text))
        return false;
    std::vector<std::uint8_t> bytes;
    if (!hexBytes(text, bytes) || bytes.empty())
        return false;
    command = std::move(bytes);
    return true;
}

bool parseCusate(std::string_view line, Cusate& out)
{
    const auto fields = fieldsAfter(line, "+CUSATE:");
    if (!fields || fields->empty() || fields->size() > 2)
        return false;
    Cusate answer;
    std::string text;
    if (!(*fields)[0].empty() && (!(*fields)[0].toText(text) || !hexBytes(text, answer.response)))
        return false;
    if (!optionalInt(*fields, 1, 0, answer.busy) || answer.busy < 0 || answer.busy > 2)
        return false;
    out = std::move(answer);
    return true;
}

}  // namespace at
