// The contact groups: the PC's table (up to 20 made here), the card's seven
// slots and the SIM's one nameless group.

#include "business/TBL_pb.h"
#include "device/MecCodes.h"

#include <algorithm>
#include <cstring>

namespace {

// The name ends at the first NUL or at the field's end, so a full unterminated name is read whole.
std::string_view nameOf(const MEC_GROUP_RECORD& group)
{
    return std::string_view(group.name, strnlen(group.name, sizeof group.name));
}

void setName(MEC_GROUP_RECORD& group, std::string_view name)
{
    std::memset(group.name, 0, sizeof group.name);
    // The field is zeroed, then at most its size less one byte is copied, so the name always ends
    // in a NUL and a longer one is cut.
    std::memcpy(group.name, name.data(), std::min(name.size(), sizeof group.name - 1));
}

} // namespace

std::vector<MEC_GROUP_RECORD> TBL_pb::readGroups(const PbLibrary& library, std::uint8_t storage)
{
    const std::size_t room = storage == pbstorage::Pc ? pbgroup::PcSlots : pbgroup::CardSlots;
    std::vector<MEC_GROUP_RECORD> groups;
    MEC_GROUP_RECORD record{};
    record.storage = storage;
    if (library.getFirstGroup(&record) == mec::Ok)
        groups.push_back(record);
    // A failed first read still lets the walk ask for the next group.
    while (groups.size() < room) {
        record = MEC_GROUP_RECORD{};
        record.storage = storage;
        if (library.getNextGroup(&record) != mec::Ok)
            break;
        groups.push_back(record);
    }
    return groups;
}

void TBL_pb::takeGroups(std::uint8_t storage, const std::vector<MEC_GROUP_RECORD>& groups)
{
    MEC_GROUP_RECORD* table = storage == pbstorage::Pc ? pcGroups_.data() : cardGroups_.data();
    const int room = storage == pbstorage::Pc ? pbgroup::PcSlots : pbgroup::CardSlots;
    int& count = storage == pbstorage::Pc ? pcGroupCount_ : cardGroupCount_;
    // The whole table is zeroed first, so no slot past the new count keeps an old group.
    std::fill(table, table + room, MEC_GROUP_RECORD{});
    count = 0;
    for (MEC_GROUP_RECORD group : groups) {
        if (count >= room)
            break;
        // The storage byte is set to the table's own, whatever the library put there.
        group.storage = storage;
        // The library's 33 bytes need not end in a NUL: the last is ours.
        group.name[sizeof group.name - 1] = '\0';
        table[count++] = group;
    }
}

const MEC_GROUP_RECORD* TBL_pb::GroupTable(std::uint8_t storage, int* count) const
{
    int n = 0;
    const MEC_GROUP_RECORD* table = nullptr;
    switch (storage) {
    case pbstorage::Sim:
        table = &simGroup_;
        // The SIM always shows its one group, simGroup_, which is never filled here, so its name
        // stays empty.
        n = 1;
        break;
    case pbstorage::Card:
        table = cardGroups_.data();
        // The card count reads 0 while the first slot's name is empty, whatever cardGroupCount_
        // says.
        n = cardGroups_[0].name[0] == '\0' ? 0 : cardGroupCount_;
        break;
    case pbstorage::Pc:
        table = pcGroups_.data();
        n = pcGroupCount_;
        break;
    default:
        break;
    }
    if (count)
        *count = n;
    return table;
}

int TBL_pb::GroupTable(std::uint8_t storage, MEC_GROUP_RECORD* table, int room) const
{
    int count = 0;
    const MEC_GROUP_RECORD* groups = GroupTable(storage, &count);
    if (!groups || !table || room <= 0)
        return 0;
    // The copy is cut to room: with 7 card groups and room 3, the first 3 are copied and 3
    // returned.
    count = std::min(count, room);
    std::copy(groups, groups + count, table);
    return count;
}

std::uint16_t TBL_pb::GroupName(std::uint32_t groupId, std::uint8_t storage, MEC_GROUP_RECORD* record) const
{
    if (!record)
        return pbresult::NoMore;
    record->storage = storage;
    record->groupId = groupId;
    // The record is filled before the storage is checked, so even a refused SIM or unknown storage
    // gets its storage, id and empty name.
    std::memset(record->name, 0, sizeof record->name);
    const MEC_GROUP_RECORD* table = nullptr;
    int count = 0;
    if (storage == pbstorage::Card) {
        // All seven slots: the count says nothing of a partly read table.
        table = cardGroups_.data();
        count = pbgroup::CardSlots;
    } else if (storage == pbstorage::Pc) {
        table = pcGroups_.data();
        count = pcGroupCount_;
    } else {
        return pbresult::NoMore;
    }
    const auto end = table + count;
    const auto hit = std::find_if(table, end, [groupId](const MEC_GROUP_RECORD& g) { return g.groupId == groupId; });
    if (hit == end)
        return pbresult::NoMore;
    setName(*record, nameOf(*hit));
    return pbresult::Ok;
}

std::uint32_t TBL_pb::NextGroupId(std::uint8_t storage) const
{
    if (storage != pbstorage::Pc)
        return 0;
    // Starting one below LowestPcId makes an empty table give LowestPcId. Example: ids 2009 and
    // 2012 present give 2013; gaps are never reused.
    std::uint32_t highest = pbgroup::LowestPcId - 1;
    for (int i = 0; i < pcGroupCount_; ++i) {
        // By value: the packed records' ids lie off their alignment, and
        // std::max would take a reference to one.
        const std::uint32_t id = pcGroups_[i].groupId;
        highest = std::max(highest, id);
    }
    return highest + 1;
}

std::uint16_t TBL_pb::AddGroup(MEC_GROUP_RECORD* record)
{
    if (!record || record->storage != pbstorage::Pc)
        return pbresult::NotPcStorage;
    // The limit is checked and the id chosen here, before the library is asked; the group enters
    // the table only after the library saved it.
    if (pcGroupCount_ >= pbgroup::PcMostCreated)
        return pbresult::GroupsFull;
    record->groupId = NextGroupId(pbstorage::Pc);
    // The last name byte is forced to NUL before the library sees the name.
    record->name[sizeof record->name - 1] = '\0';
    const std::uint16_t result = library_.saveGroup(record);
    if (result != mec::Ok)
        return result;
    pcGroups_[pcGroupCount_++] = *record;
    return pbresult::Ok;
}

std::uint16_t TBL_pb::RenameGroup(const MEC_GROUP_RECORD& record)
{
    // A copy is sent, so the caller's record keeps its bytes.
    MEC_GROUP_RECORD sent = record;
    sent.name[sizeof sent.name - 1] = '\0';
    const std::uint16_t result = library_.setGroup(&sent);
    if (result != mec::Ok)
        return result;
    // The card's table is kept in step too: its screens show the new name.
    MEC_GROUP_RECORD* table = nullptr;
    int count = 0;
    if (sent.storage == pbstorage::Pc) {
        table = pcGroups_.data();
        count = pcGroupCount_;
    } else if (sent.storage == pbstorage::Card) {
        table = cardGroups_.data();
        count = pbgroup::CardSlots;
    }
    // For a storage other than the PC or the card, table is null and count 0, so memory is
    // untouched and the library's Ok is still returned.
    const auto end = table + count;
    const auto hit = std::find_if(table, end, [&sent](const MEC_GROUP_RECORD& g) { return g.groupId == sent.groupId; });
    if (hit != end)
        setName(*hit, nameOf(sent));
    return pbresult::Ok;
}

std::uint16_t TBL_pb::RemoveGroup(std::uint32_t groupId, std::uint8_t storage)
{
    if (storage != pbstorage::Pc)
        return pbresult::NotPcStorage;
    const std::uint16_t result = library_.deleteGroup(groupId, storage);
    if (result != mec::Ok)
        return result;
    const auto end = pcGroups_.begin() + pcGroupCount_;
    const auto hit = std::find_if(pcGroups_.begin(), end, [groupId](const MEC_GROUP_RECORD& g) { return g.groupId == groupId; });
    // A group the library deleted but the table did not hold still answers Ok.
    if (hit == end)
        return pbresult::Ok;
    // Later groups move down one place to keep the table packed, and the freed last slot is
    // zeroed.
    std::move(hit + 1, end, hit);
    pcGroups_[--pcGroupCount_] = MEC_GROUP_RECORD{};
    return pbresult::Ok;
}

std::uint16_t TBL_pb::RemoveGroupMembers(std::uint32_t groupId, std::uint8_t storage)
{
    if (storage != pbstorage::Pc)
        return pbresult::NoMore;
    const ContactList& list = contacts_[pbstorage::Pc].list;
    if (list.empty())
        return pbresult::GroupsFull;
    // Collected first: each removal changes the list.
    std::vector<std::uint32_t> members;
    // Members are found in the PC list in memory, by each record's group id.
    for (const Node& n : list) {
        if (n.record.groupId == groupId)
            members.push_back(n.record.index);
    }
    if (members.empty())
        return pbresult::NoMore;
    std::uint16_t result = pbresult::Ok;
    // Every removal is tried; result keeps the first code that is not Ok. Example: Ok, then X,
    // then Y gives X.
    for (std::uint32_t index : members) {
        const std::uint16_t removed = removeByIndex(index, pbstorage::Pc);
        if (result == pbresult::Ok)
            result = removed;
    }
    return result;
}
