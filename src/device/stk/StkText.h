#pragma once

// The texts of toolkit commands as UTF-8: alpha identifiers (SIM alpha
// coding: default alphabet one code a byte, or UCS-2 behind 0x80, 0x81,
// 0x82) and text strings (a data coding scheme byte, then packed 7-bit,
// 8-bit default alphabet or UCS-2), and the text string of an answer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stk {

// Data coding schemes of a text string (TS 23.038, as toolkit texts use them).
inline constexpr std::uint8_t DcsPacked = 0x00;
inline constexpr std::uint8_t DcsGsm8 = 0x04;
inline constexpr std::uint8_t DcsUcs2 = 0x08;

// Codes outside the alphabet read as '?'; trailing 0xFF filler is dropped.
std::string alphaToUtf8(std::span<const std::uint8_t> value);
// A text string's value: DCS byte then data; nullopt for an unknown coding.
// An empty value is the null text.
std::optional<std::string> textStringToUtf8(std::span<const std::uint8_t> value);

// The value of a text string TLV for an answer: DCS byte then the text in
// that coding; nullopt when the text has a character the coding lacks.
std::optional<std::vector<std::uint8_t>> textStringValue(std::uint8_t dcs, std::string_view utf8);

}  // namespace stk
