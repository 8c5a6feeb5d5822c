/*
 * Turns emergency numbers stored as packed digits, three bytes per number, into dial strings, then
 * builds the program's list: SIM numbers without empties or duplicates, kept to kMaxNumbers, with
 * 112 and 911 added when absent.
 */
#include "device/EmergencyNumbers.h"

#include <algorithm>

namespace emergency {

std::string decodeCode(std::span<const std::uint8_t> threeBytes)
{
    std::string out;
    for (std::size_t i = 0; i < threeBytes.size() && i < 3; ++i) {
        // The low nibble comes before the high one: byte 0x21 gives "12".
        for (const int nibble : {threeBytes[i] & 0x0F, threeBytes[i] >> 4}) {
            if (nibble <= 9)
                out += static_cast<char>('0' + nibble);
            else if (nibble == 0xA)
                out += '*';
            else if (nibble == 0xB)
                out += '#';
            else
                return out;  // F ends the number; C to E are no dial digits
        }
    }
    return out;
}

std::vector<std::string> fromSimFile(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> out;
    // A trailing group shorter than three bytes is ignored, and a group that decodes to nothing is
    // skipped.
    for (std::size_t i = 0; i + 3 <= bytes.size() && out.size() < kMaxNumbers; i += 3)
        if (std::string code = decodeCode(bytes.subspan(i, 3)); !code.empty())
            out.push_back(std::move(code));
    return out;
}

std::string fromRecord(std::span<const std::uint8_t> record)
{
    // A record shorter than three bytes gives an empty number.
    return record.size() < 3 ? std::string() : decodeCode(record.first(3));
}

std::vector<std::string> programList(const std::vector<std::string>& simNumbers)
{
    std::vector<std::string> out;
    for (const std::string& number : simNumbers)
        if (!number.empty() && std::find(out.begin(), out.end(), number) == out.end())
            out.push_back(number);
    std::vector<std::string> always;
    for (const char* number : {"112", "911"})
        if (std::find(out.begin(), out.end(), number) == out.end())
            always.emplace_back(number);
    // They keep their places even when the SIM would fill the list.
    if (out.size() > kMaxNumbers - always.size())
        out.resize(kMaxNumbers - always.size());
    out.insert(out.end(), always.begin(), always.end());
    return out;
}

} // namespace emergency
