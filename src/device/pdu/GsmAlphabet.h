#pragma once

// The GSM 7-bit default alphabet and its extension table (TS 23.038 6.2.1),
// between unpacked GSM codes (one per byte, 0x1B escaping the extension
// table) and Unicode. Strict: no transliteration here; what the user sees
// when a letter has no code is decided by the application.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdu {

inline constexpr std::uint8_t GsmEscape = 0x1B;

// The character of a default-alphabet code (0..127).
char16_t gsmToUnicode(std::uint8_t code);
// The character of an extension code after 0x1B; a code the extension
// table lacks reads as its default-alphabet character, as TS 23.038 asks.
char16_t gsmExtensionToUnicode(std::uint8_t code);

struct GsmCode {
    std::uint8_t code = 0;
    bool extension = false;  // sent as 0x1B, code
};
std::optional<GsmCode> unicodeToGsm(char16_t c);

// Unpacked codes to UTF-8 / UTF-16. A trailing lone escape is dropped.
std::string gsmToUtf8(std::span<const std::uint8_t> codes);
std::u16string gsmToUtf16(std::span<const std::uint8_t> codes);

// UTF-8 to unpacked codes; nullopt when a character has no code or the
// UTF-8 is broken.
std::optional<std::vector<std::uint8_t>> utf8ToGsm(std::string_view utf8);

// UTF-8 <-> UTF-16; broken sequences and lone surrogates become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// Big-endian UCS-2/UTF-16 octets <-> UTF-8; an odd last octet is dropped.
std::string ucs2ToUtf8(std::span<const std::uint8_t> octets);
std::vector<std::uint8_t> utf8ToUcs2(std::string_view utf8);

}  // namespace pdu
