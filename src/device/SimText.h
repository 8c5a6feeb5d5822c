#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Bytes of a hex answer (+CRSM); empty for text that is not even hex.
std::vector<std::uint8_t> hexBytes(const std::string& hex);

// A SIM alpha field (service provider name, phonebook names) as UTF-8: the
// GSM default alphabet one code per byte, or UCS-2 in one of the three SIM
// forms (0x80 plain, 0x81 and 0x82 with a base); 0xFF pads the field.
std::string simAlphaText(std::span<const std::uint8_t> field);
