#pragma once

// The short messages kept on the PC (storage 2), one MEC_SMS_RECORD per
// row of the messages table. Every change is one transaction of the
// Database: a crash or a full disk leaves either the whole message or none
// of it. Outputs are written only on success.

#include "device/MecApi.h"
#include "device/pcstore/Database.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace pcstore {

class MessageTable {
public:
    static constexpr int MaxIndex = 65535;
    // The whole text field: a UTF-8 text may take more than the 255 bytes
    // its length byte can say (mecSmsTextBytes).
    static constexpr int MaxTextLength = int(sizeof(MEC_SMS_RECORD::text));

    explicit MessageTable(Database& database) : database_(database) {}

    // Every message, by index, each with storage 2. A row the program
    // cannot have written (edited by hand) is left out and logged.
    MecCode list(std::vector<MEC_SMS_RECORD>& records) const;
    // mec::NoRecord when there is no message at index.
    MecCode get(std::uint16_t index, MEC_SMS_RECORD& record) const;
    // Files the message at one more than the highest index in use, or at
    // the lowest free index once 65535 is taken; mec::StorageFull when all
    // 65535 are. The record then holds its index and storage 2.
    // mec::BadArgument for a status outside 1-5. The record's index and
    // storage are not read.
    MecCode save(MEC_SMS_RECORD& record);
    MecCode remove(std::uint16_t index);
    MecCode setStatus(std::uint16_t index, std::uint8_t status);
    MecCode count(int& messages) const;

private:
    Database& database_;
};

} // namespace pcstore
