#pragma once

// The TE character set of +CSCS: how strings of names and addresses travel
// between the card and its client. Inside, the card keeps UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace virtualcard {

enum class Charset { Gsm, Ira, Ucs2 };

std::optional<Charset> charsetFromName(std::string_view name);
const char* charsetName(Charset charset);

// UTF-8 to the TE set. A character the set lacks becomes '?', as a modem
// does when a UCS-2 name is read in IRA.
std::string toTe(Charset charset, std::string_view utf8);
// The TE set to UTF-8; nullopt for bytes the set does not allow (bad hex in
// UCS2, 8-bit bytes in IRA or GSM).
std::optional<std::string> fromTe(Charset charset, std::string_view text);

// Bytes a name takes as a SIM alpha identifier (TS 51.011 annex B): one per
// default-alphabet code when every character has one, else the 0x80 UCS-2
// form, a coding byte and two per character.
std::size_t alphaLength(std::string_view utf8);

}  // namespace virtualcard
