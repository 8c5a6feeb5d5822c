#pragma once

// The card's message commands as the operations and the arrival reports
// share them. Each runs under CardMessages' command lock where it selects
// a storage and then uses it, so that an arrival read on the event thread
// never lands in the middle of a listing.

#include "device/MecApi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace messages {

// The card's read and write storages set to the storage code's (0, 1).
MecCode selectStorage(std::uint8_t storage);
// Every message of a card storage, as the program sees it.
MecCode listCard(std::uint8_t storage, std::vector<MEC_SMS_RECORD>& out);
// One message of a card storage, and its PDU (hex) as the card gave it.
MecCode readCard(std::uint8_t storage, std::uint16_t index, MEC_SMS_RECORD& out, std::string* pduHex = nullptr);
// Files a message in a card storage; out: its index.
MecCode writeCard(std::uint8_t storage, const MEC_SMS_RECORD& record, std::uint16_t& index);
MecCode deleteCard(std::uint8_t storage, std::uint16_t index);

}  // namespace messages
