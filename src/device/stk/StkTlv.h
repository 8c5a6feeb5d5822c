#pragma once

// The tag-length-value layer of SIM toolkit data (TS 102.223 / 102.220):
// the lengths of one byte or 0x81/0x82 long forms, and a walk over the
// COMPREHENSION-TLVs of a command that never reads past its data.
// Plain C++, no Qt.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stk {

struct Tlv {
    // The tag without its "comprehension required" bit (0x81 reads as 0x01).
    // Three-byte tags (0x7F xx xx) read as 0x10000 plus their 15-bit value,
    // so they never pass for a one-byte tag.
    std::uint32_t tag = 0;
    bool required = false;
    std::span<const std::uint8_t> value;
};

// Reads a length at data[pos], moving pos past it; nullopt when it is cut
// short or uses a form other than 0x00-0x7F, 0x81 xx, 0x82 xx xx.
std::optional<std::size_t> readLength(std::span<const std::uint8_t> data, std::size_t& pos);
// Appends the shortest length form for n (at most 0xFFFF).
void appendLength(std::vector<std::uint8_t>& out, std::size_t n);

// The TLVs one after the other; nullopt when one of them runs past the end.
std::optional<std::vector<Tlv>> splitTlvs(std::span<const std::uint8_t> data);

// Tags of the data objects, comprehension bit off.
namespace tag {
inline constexpr std::uint32_t CommandDetails = 0x01;
inline constexpr std::uint32_t DeviceIdentities = 0x02;
inline constexpr std::uint32_t Result = 0x03;
inline constexpr std::uint32_t Address = 0x06;
inline constexpr std::uint32_t AlphaIdentifier = 0x05;
inline constexpr std::uint32_t SmsTpdu = 0x0B;
inline constexpr std::uint32_t TextString = 0x0D;
inline constexpr std::uint32_t Item = 0x0F;
inline constexpr std::uint32_t ItemIdentifier = 0x10;
inline constexpr std::uint32_t ResponseLength = 0x11;
inline constexpr std::uint32_t IconIdentifier = 0x1E;
inline constexpr std::uint32_t ItemIconIdentifiers = 0x1F;
}  // namespace tag

// BER-TLV tags around a whole command.
inline constexpr std::uint8_t ProactiveCommandTag = 0xD0;
inline constexpr std::uint8_t MenuSelectionTag = 0xD3;

}  // namespace stk
