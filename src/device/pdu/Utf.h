#pragma once

// UTF-8 and UTF-16 steps shared by the alphabet conversions; internal to
// the codec.

#include <cstddef>
#include <string>
#include <string_view>

namespace pdu {

inline constexpr char32_t InvalidCodePoint = 0xFFFFFFFF;
inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// The code point at pos, advancing pos; InvalidCodePoint (pos moved past
// the bad byte) for a broken, overlong or surrogate sequence.
char32_t nextCodePoint(std::string_view utf8, std::size_t& pos);

// The code point of a UTF-16 unit and the one after it (0 at the end);
// index moves past a surrogate pair. A lone surrogate gives U+FFFD.
char32_t nextUtf16CodePoint(char16_t unit, char16_t following, std::size_t& index);

void appendUtf8(std::string& out, char32_t c);
void appendUtf16(std::u16string& out, char32_t c);

}  // namespace pdu
