#pragma once

// The user data header (TS 23.040 9.2.3.24): a length octet and a run of
// information elements. Concatenation is read; everything else is kept as
// it came so that a message re-encodes unchanged. Internal to the codec.

#include "device/pdu/PduError.h"
#include "device/pdu/Sms.h"

#include <span>
#include <vector>

namespace pdu {

// header holds the elements only, without the length octet.
Error parseHeader(std::span<const std::uint8_t> header, UserData& out);

// The whole header with its length octet; empty when the user data has no
// header. An element longer than a length octet can say gives TooLong.
Error buildHeader(const UserData& data, std::vector<std::uint8_t>& out);

}  // namespace pdu
