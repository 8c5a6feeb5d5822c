#include "device/pdu/Septets.h"

namespace pdu {

std::vector<std::uint8_t> packSeptets(std::span<const std::uint8_t> codes, unsigned fillBits)
{
    std::vector<std::uint8_t> octets(packedLength(codes.size(), fillBits), 0);
    std::size_t bit = fillBits;
    for (const std::uint8_t code : codes) {
        const unsigned septet = code & 0x7Fu;
        const std::size_t index = bit / 8;
        const unsigned shift = bit % 8;
        octets[index] = static_cast<std::uint8_t>(octets[index] | (septet << shift));
        // A septet starting past bit 1 spills into the next octet.
        if (shift > 1)
            octets[index + 1] = static_cast<std::uint8_t>(septet >> (8 - shift));
        bit += 7;
    }
    return octets;
}

std::optional<std::vector<std::uint8_t>> unpackSeptets(std::span<const std::uint8_t> octets,
                                                        std::size_t count, unsigned fillBits)
{
    if (fillBits > 7 || packedLength(count, fillBits) > octets.size())
        return std::nullopt;
    std::vector<std::uint8_t> codes(count);
    std::size_t bit = fillBits;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t index = bit / 8;
        const unsigned shift = bit % 8;
        unsigned value = octets[index] >> shift;
        if (shift > 1)
            value |= static_cast<unsigned>(octets[index + 1]) << (8 - shift);
        codes[i] = static_cast<std::uint8_t>(value & 0x7Fu);
        bit += 7;
    }
    return codes;
}

}  // namespace pdu
