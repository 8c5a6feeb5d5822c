#pragma once

#include <cstdint>

namespace pdu {

enum class Error : std::uint8_t {
    None = 0,
    BadHex,          // odd number of digits or a character that is not hex
    Truncated,       // the data ends inside a field
    LengthMismatch,  // a length disagrees with the data around it
    BadValue,        // a field holds a value the standards do not allow
    Unsupported,     // valid, but not a kind this codec handles (none today)
    TooLong,         // encoding: the user data or an address does not fit
};

const char* errorText(Error error);

}  // namespace pdu
