#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// How many bytes of UTF-8 text fit in maxBytes without cutting a character
// in half: a character that would not fit whole is left out.
inline std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes)
{
    std::size_t n = std::min(text.size(), maxBytes);
    // text[n] is the first byte left out: when it continues a character,
    // that character is left out whole.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Writes text into a fixed field of a record: at most `limit` bytes (by
// default the field less one, so a NUL always follows), never more than the
// field, cut on a character boundary; the rest of the field is zero.
inline void copyRecordText(char* field, std::size_t fieldSize, std::string_view text, std::size_t limit)
{
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), utf8PrefixLength(text, std::min(limit, fieldSize)));
}

inline void copyRecordText(char* field, std::size_t fieldSize, std::string_view text)
{
    copyRecordText(field, fieldSize, text, fieldSize > 0 ? fieldSize - 1 : 0);
}
