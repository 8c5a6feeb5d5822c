#pragma once

#include "device/MecApi.h"
#include "device/pcstore/Database.h"

#include <cstdint>
#include <mutex>
#include <vector>

// The PC storage (2) of the phonebook operations: the contacts and groups
// of the library's database, and the First/Next walks over them.
class PcContacts {
public:
    explicit PcContacts(pcstore::Database& database) : database_(database) {}

    MecCode count(std::uint32_t& out);
    MecCode first(MEC_CONTACT_RECORD* out);
    MecCode next(MEC_CONTACT_RECORD* out);
    MecCode add(MEC_CONTACT_RECORD& record);  // record.index: where it went
    MecCode update(std::uint32_t index, const MEC_CONTACT_RECORD& record);
    MecCode remove(std::uint32_t index);

    MecCode firstGroup(MEC_GROUP_RECORD* out);
    MecCode nextGroup(MEC_GROUP_RECORD* out);
    MecCode saveGroup(const MEC_GROUP_RECORD& record);
    MecCode renameGroup(const MEC_GROUP_RECORD& record);
    MecCode removeGroup(std::uint32_t groupId);

private:
    pcstore::Database& database_;
};
