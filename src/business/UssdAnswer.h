#pragma once

// The data of a USSD answer as the page shows it, decoded by the answer's
// coding scheme (TS 23.038 5, cell-broadcast groups). The device library
// hands 7-bit and 8-bit answers over as text and UCS-2 ones as the hex of
// their big-endian characters. Pure.

#include <optional>
#include <string>
#include <string_view>

// nullopt when the coding scheme carries no text to show.
std::optional<std::string> ussdShownData(std::string_view data, int dcs);
