#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdu {

// Upper-case hex, as AT+CMGS and +CMGW expect it.
std::string toHex(std::span<const std::uint8_t> bytes);
// nullopt for an odd length or a character that is not a hex digit.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view hex);

}  // namespace pdu
