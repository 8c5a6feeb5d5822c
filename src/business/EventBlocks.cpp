#include "EventBlocks.h"

#include <algorithm>
#include <cstring>

void copyBlockText(char* field, std::size_t fieldSize, const char* text, std::size_t limit)
{
    std::memset(field, 0, fieldSize);
    if (!text)
        return;
    std::size_t n = std::min(strnlen(text, limit), fieldSize);
    // text[n] is the first byte left out (or the NUL): when it continues a
    // character, that character is left out whole.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, text, n);
}
