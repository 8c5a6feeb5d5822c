#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Whether status words end a SIM command normally (TS 51.011 9.4.1, TS
// 102.221 10.2.1): 90 00, 91 xx (a proactive command waits), 92 0x (done
// after x internal retries), 9F xx and 61 xx (xx bytes of response data).
bool simNormalEnding(int sw1, int sw2);

// Bytes of a hex answer (+CRSM); empty for text that is not even hex.
std::vector<std::uint8_t> hexBytes(const std::string& hex);

// A SIM alpha field (service provider name, phonebook names) as UTF-8: the
// GSM default alphabet one code per byte, or UCS-2 in one of the three SIM
// forms (0x80 plain, 0x81 and 0x82 with a base); 0xFF pads the field.
std::string simAlphaText(std::span<const std::uint8_t> field);
