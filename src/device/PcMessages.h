#pragma once

#include "device/MecApi.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/MessageTable.h"

#include <cstdint>
#include <string>
#include <vector>

// The PC storage (2) of the message operations: the messages table of the
// library's database (DeviceLibrary opens it at start-up). A database that
// cannot be opened (damaged, someone else's, not a regular file) makes
// every PC operation fail with mec::PcStoreDamaged; the file is left as it
// is.
class PcMessages {
public:
    explicit PcMessages(pcstore::Database& database) : table_(database) {}

    MecCode list(std::vector<MEC_SMS_RECORD>& out) { return table_.list(out); }
    MecCode get(std::uint16_t index, MEC_SMS_RECORD& out) { return table_.get(index, out); }
    MecCode save(MEC_SMS_RECORD& record) { return table_.save(record); }  // record.index: where it went
    MecCode remove(std::uint16_t index) { return table_.remove(index); }
    MecCode setStatus(std::uint16_t index, std::uint8_t status) { return table_.setStatus(index, status); }

private:
    pcstore::MessageTable table_;
};
