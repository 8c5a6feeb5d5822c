#pragma once

// Parsers of the SIM toolkit lines (TS 27.007 8.52-8.54): the proactive
// command the card passes on, and the answer to an envelope. Same rules
// as the other parsers: output only on success, no I/O.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace at {

// A proactive command is at most a few hundred bytes; more is a card gone
// wrong and is refused rather than kept.
inline constexpr std::size_t kMaxStkCommandBytes = 1024;

// +CUSATP: <proactive_command>   the command as hex, quoted or not. Taken
// in lower case and with blanks between the digits too, as some cards
// send it.
bool parseCusatp(std::string_view line, std::vector<std::uint8_t>& command);

// +CUSATE: <envelope_response>[,<busy>]   busy: 0 the UICC took it,
// 1 busy, 2 busy with an error. The response may be empty.
struct Cusate {
    std::vector<std::uint8_t> response;
    int busy = 0;
    bool operator==(const Cusate&) const = default;
};
bool parseCusate(std::string_view line, Cusate& out);

}  // namespace at
