#include "device/pdu/PduError.h"

namespace pdu {

const char* errorText(Error error)
{
    switch (error) {
    case Error::None: return "no error";
    case Error::BadHex: return "not an even number of hex digits";
    case Error::Truncated: return "the PDU ends inside a field";
    case Error::LengthMismatch: return "a length does not match the data";
    case Error::BadValue: return "a field holds an impossible value";
    case Error::Unsupported: return "message type not supported";
    case Error::TooLong: return "the user data or an address is too long";
    }
    return "unknown error";
}

}  // namespace pdu
