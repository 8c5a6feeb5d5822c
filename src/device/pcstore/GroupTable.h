#pragma once

// The contact groups kept on the PC (storage 2), one MEC_GROUP_RECORD per
// row. The business layer hands out the ids (the PC's from 2009 on); the
// store only keeps them apart. Deleting a group leaves its contacts: the
// business layer removes the members itself. Outputs are written only on
// success.

#include "device/MecApi.h"
#include "device/pcstore/Database.h"

#include <cstdint>
#include <vector>

namespace pcstore {

class GroupTable {
public:
    explicit GroupTable(Database& database) : database_(database) {}

    // Every group, by id, each with storage 2 and recordSize 0 (as a group
    // read from a storage has it). A row edited beyond what a record holds
    // is left out and logged.
    MecCode list(std::vector<MEC_GROUP_RECORD>& records) const;
    // Keeps a new group under record.groupId; mec::BadArgument for an id in
    // use or 0 (which means "no group" on a contact). A name with no NUL is
    // cut to 32 bytes.
    MecCode save(const MEC_GROUP_RECORD& record);
    // Gives group record.groupId the record's name; mec::NoRecord when
    // there is no such group.
    MecCode rename(const MEC_GROUP_RECORD& record);
    MecCode remove(std::uint32_t groupId);

private:
    Database& database_;
};

} // namespace pcstore
