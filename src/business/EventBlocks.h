#pragma once

#include <array>
#include <cstdint>
#include <string>

// The fixed blocks that device events carry to the main window. Texts are
// NUL-padded; a text that fills its field has no NUL, so readers go through
// blockText().

// A delivery report: 61 bytes.
struct DeliveryReportBlock {
    std::uint8_t result;  // 0 delivered, anything else delayed
    char number[36];      // at most 32 characters
    char time[24];        // at most 24 bytes
};
static_assert(sizeof(DeliveryReportBlock) == 61);

// A class 0 (flash) message: 200 bytes.
struct FlashMessageBlock {
    char number[36];  // at most 32 characters
    char text[164];   // at most 160 bytes
};
static_assert(sizeof(FlashMessageBlock) == 200);

// The text of a field that may lack its NUL.
template <std::size_t N>
std::string blockText(const char (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string(field, n);
}
