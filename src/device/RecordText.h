#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// Writes text into a fixed field of a record: at most `limit` bytes (by
// default the field less one, so a NUL always follows), never more than the
// field, cut before a UTF-8 character that would not fit whole; the rest of
// the field is zero.
inline void copyRecordText(char* field, std::size_t fieldSize, std::string_view text, std::size_t limit)
{
    std::memset(field, 0, fieldSize);
    std::size_t n = std::min({text.size(), limit, fieldSize});
    // text[n] is the first byte left out: when it continues a character,
    // that character is left out whole.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, text.data(), n);
}

inline void copyRecordText(char* field, std::size_t fieldSize, std::string_view text)
{
    copyRecordText(field, fieldSize, text, fieldSize > 0 ? fieldSize - 1 : 0);
}
