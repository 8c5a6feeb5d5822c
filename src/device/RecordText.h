#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// Writes text into a fixed field of a record the program reads: cut to
// leave room for the NUL, the rest of the field zero.
inline void CopyRecordText(char* field, std::size_t size, std::string_view text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}
