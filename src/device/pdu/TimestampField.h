#pragma once

// TP-SCTS, TP-DT and the absolute TP-VP (TS 23.040 9.2.3.11): seven
// octets of swapped semi-octets, the last one the time zone in quarters of
// an hour with its sign in bit 3. Reading repairs what it can and refuses
// only a stamp cut short. Internal to the codec.

#include "device/pdu/PduError.h"
#include "device/pdu/Reader.h"
#include "device/pdu/Sms.h"

#include <vector>

namespace pdu {

Error readTimestamp(Reader& reader, Timestamp& out);
Error writeTimestamp(std::vector<std::uint8_t>& out, const Timestamp& time);

}  // namespace pdu
