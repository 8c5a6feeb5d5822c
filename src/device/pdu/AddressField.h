#pragma once

// The address fields: TP-OA/TP-DA/TP-RA of TS 23.040 9.1.2.5 (length in
// digits) and the service-centre address of TS 24.011 8.2.5.1 (length in
// octets). Internal to the codec.

#include "device/pdu/PduError.h"
#include "device/pdu/Reader.h"
#include "device/pdu/Sms.h"

#include <vector>

namespace pdu {

Error readAddress(Reader& reader, Address& out);
Error readServiceCentre(Reader& reader, Address& out);

Error writeAddress(std::vector<std::uint8_t>& out, const Address& address);
Error writeServiceCentre(std::vector<std::uint8_t>& out, const Address& address);

}  // namespace pdu
