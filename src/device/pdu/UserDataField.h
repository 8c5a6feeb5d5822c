#pragma once

// TP-UDL and TP-UD (TS 23.040 9.2.3.16, 9.2.3.24): the length counts
// septets for uncompressed default-alphabet text and octets otherwise; text
// after a header starts on the next septet boundary. Internal to the codec.

#include "device/pdu/PduError.h"
#include "device/pdu/Reader.h"
#include "device/pdu/Sms.h"

#include <vector>

namespace pdu {

// The user data is the last field: it has to end where the PDU ends, or
// where only SIM record filler (0xFF) follows.
Error readUserData(Reader& reader, const DataCoding& coding, bool hasHeader, UserData& out);

// Appends TP-UDL and TP-UD.
Error writeUserData(std::vector<std::uint8_t>& out, const DataCoding& coding, const UserData& data);

// Whether TP-UDL counts septets under this coding.
bool septetCoded(const DataCoding& coding);

}  // namespace pdu
