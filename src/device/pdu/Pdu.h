#pragma once

// Decoding and encoding of whole PDUs as AT+CMGL/+CMGR/+CMT/+CDS hand them
// out and AT+CMGS/+CMGW take them: the service-centre address (TS 24.011)
// followed by the TPDU (TS 23.040). Errors come back as values; nothing
// here throws on bad input, and the decoder never reads outside its input.

#include "device/pdu/PduError.h"
#include "device/pdu/Sms.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdu {

struct Decoded {
    Error error = Error::None;
    std::size_t offset = 0;  // where in the PDU the error was found
    Sms sms;
    bool ok() const { return error == Error::None; }
};

// pdu starts with the service-centre address.
Decoded decode(std::span<const std::uint8_t> pdu);
Decoded decodeHex(std::string_view hex);
// A bare TPDU, without the service-centre address in front.
Decoded decodeTpdu(std::span<const std::uint8_t> tpdu);

struct Encoded {
    Error error = Error::None;
    std::vector<std::uint8_t> bytes;  // service-centre address + TPDU
    std::size_t tpduLength = 0;       // the length AT+CMGS/+CMGW want
    std::string hex() const;
    bool ok() const { return error == Error::None; }
};

Encoded encode(const Sms& sms);

}  // namespace pdu
