#pragma once

#include "device/MecApi.h"
#include "device/pcstore/ContactTable.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/GroupTable.h"

#include <cstdint>
#include <mutex>
#include <vector>

// The PC storage (2) of the phonebook operations: the contacts and groups
// of the library's database, and the First/Next walks over them (each walk
// reads the table when it starts).
class PcContacts {
public:
    explicit PcContacts(pcstore::Database& database) : contacts_(database), groups_(database) {}

    MecCode count(std::uint32_t& out);
    MecCode first(MEC_CONTACT_RECORD* out);
    MecCode next(MEC_CONTACT_RECORD* out);
    MecCode add(MEC_CONTACT_RECORD& record) { return contacts_.add(record); }  // record.index: where it went
    MecCode update(std::uint32_t index, const MEC_CONTACT_RECORD& record) { return contacts_.update(index, record); }
    MecCode remove(std::uint32_t index) { return contacts_.remove(index); }

    MecCode firstGroup(MEC_GROUP_RECORD* out);
    MecCode nextGroup(MEC_GROUP_RECORD* out);
    MecCode saveGroup(const MEC_GROUP_RECORD& record) { return groups_.save(record); }
    MecCode renameGroup(const MEC_GROUP_RECORD& record) { return groups_.rename(record); }
    MecCode removeGroup(std::uint32_t groupId) { return groups_.remove(groupId); }

private:
    pcstore::ContactTable contacts_;
    pcstore::GroupTable groups_;
    std::mutex lock_;
    std::vector<MEC_CONTACT_RECORD> contactWalk_;
    std::size_t contactCursor_ = 0;
    std::vector<MEC_GROUP_RECORD> groupWalk_;
    std::size_t groupCursor_ = 0;
};
