#pragma once

// Packing of 7-bit codes into octets (TS 23.038 6.1.2.1.1). fillBits is the
// number of zero bits in front of the first septet, the padding that puts
// text after a user data header on a septet boundary.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pdu {

// Octets that count septets take after fillBits padding bits.
constexpr std::size_t packedLength(std::size_t septets, unsigned fillBits = 0)
{
    return (septets * 7 + fillBits + 7) / 8;
}

std::vector<std::uint8_t> packSeptets(std::span<const std::uint8_t> codes, unsigned fillBits = 0);
// nullopt when octets are too few for count septets.
std::optional<std::vector<std::uint8_t>> unpackSeptets(std::span<const std::uint8_t> octets,
                                                        std::size_t count, unsigned fillBits = 0);

}  // namespace pdu
