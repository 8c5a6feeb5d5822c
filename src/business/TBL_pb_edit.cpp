// The contact lists read from, and changed through, the library.

#include "business/BusinessLog.h"
#include "business/PbFit.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"
#include "device/MecCodes.h"

#include <cstring>

namespace {

// No storage holds more; a walk that goes on is the library's fault and is
// cut here.
constexpr std::size_t MaxWalk = 100000;

std::uint16_t fullCode(std::uint8_t storage)
{
    switch (storage) {
    case pbstorage::Sim:
        return pbresult::SimFull;
    case pbstorage::Card:
        return pbresult::CardFull;
    default:
        return pbresult::PcFull;
    }
}

} // namespace

std::uint16_t TBL_pb::loadList(std::uint8_t storage)
{
    clearList(storage);
    std::uint32_t count = 0;
    const bool counted = library_.getContactCount(storage, &count) == 0;
    contacts_[storage].count = counted ? static_cast<int>(std::min<std::uint32_t>(count, 0x7FFFFFFF)) : 0;

    MEC_CONTACT_RECORD record{};
    record.storage = storage;
    std::uint16_t result = library_.getFirstContact(&record);
    if (result != mec::Ok) {
        // An empty SIM phonebook is a successful load; the others say 13.
        return storage == pbstorage::Sim && result == mec::NoRecord ? pbresult::Ok : result;
    }
    std::size_t walked = 0;
    while (result == mec::Ok) {
        if (++walked > MaxWalk) {
            qCWarning(pbLog) << "storage" << storage << "lists more than" << MaxWalk << "contacts; the rest is left out";
            break;
        }
        if (record.storage != storage)
            qCWarning(pbLog) << "a contact of storage" << record.storage << "in the walk of storage" << storage << "is kept as" << storage;
        append(storage, record);
        record = MEC_CONTACT_RECORD{};
        record.storage = storage;
        result = library_.getNextContact(&record);
    }
    if (!counted)
        contacts_[storage].count = static_cast<int>(contacts_[storage].list.size());
    return pbresult::Ok;
}

std::uint16_t TBL_pb::ReloadContacts(std::uint8_t storage)
{
    switch (storage) {
    case pbstorage::Sim: {
        settings_.ReadFieldSizes();
        const std::uint16_t loaded = library_.loadContacts(pbstorage::Sim);
        return loaded != mec::Ok ? loaded : loadList(pbstorage::Sim);
    }
    case pbstorage::Card: {
        std::uint16_t result = library_.loadContacts(pbstorage::Card);
        if (result == mec::Ok)
            result = loadList(pbstorage::Card);
        const std::uint16_t groups = library_.loadGroup(pbstorage::Card);
        if (groups == mec::Ok)
            loadGroups(pbstorage::Card);
        return result != mec::Ok ? result : groups;
    }
    case pbstorage::Pc:
        // A restored store brings its own groups.
        loadGroups(pbstorage::Pc);
        return loadList(pbstorage::Pc);
    default:
        return pbresult::NoMore;
    }
}

std::uint16_t TBL_pb::AddContact(MEC_CONTACT_RECORD* record, const MEC_CONTACT_RECORD** stored)
{
    if (stored)
        *stored = nullptr;
    if (!record || !isValidPbStorage(record->storage))
        return pbresult::Ok;
    const std::uint8_t storage = record->storage;
    fitTextFields(*record, settings_.FieldLimitsFor(storage, pblimit::KindSingleByte),
                  settings_.FieldLimitsFor(storage, pblimit::KindUcs2));
    const std::int64_t capacity = settings_.FieldLimitsFor(storage, pblimit::KindSingleByte).entry[pblimit::Capacity];
    if (static_cast<std::int64_t>(contacts_[storage].count) + 1 > capacity)
        return fullCode(storage);
    const std::uint16_t result = library_.newContact(record);
    if (result != mec::Ok)
        return result;
    append(storage, *record);
    ++contacts_[storage].count;
    if (stored)
        *stored = &contacts_[storage].list.back().record;
    return pbresult::Ok;
}

std::uint16_t TBL_pb::AddContactCopy(const MEC_CONTACT_RECORD& record, std::uint8_t storage, std::uint32_t groupId,
                                     const MEC_CONTACT_RECORD** stored)
{
    MEC_CONTACT_RECORD copy = record;
    copy.storage = storage;
    copy.groupId = groupId;
    return AddContact(&copy, stored);
}

std::uint16_t TBL_pb::UpdateContact(MEC_CONTACT_RECORD* record)
{
    if (!record)
        return pbresult::NoRecordGiven;
    if (!isValidPbStorage(record->storage))
        return pbresult::NoMore;
    const std::uint8_t storage = record->storage;
    const std::uint32_t index = record->index;
    fitTextFields(*record, settings_.FieldLimitsFor(storage, pblimit::KindSingleByte),
                  settings_.FieldLimitsFor(storage, pblimit::KindUcs2));
    const std::uint16_t result = library_.setContact(index, record);
    if (result != mec::Ok)
        return result;
    Contacts& c = contacts_[storage];
    const auto node = findIndex(storage, index);
    if (node == c.list.end())
        return pbresult::Ok;
    unindexNumbers(c, *node);
    node->record = *record;
    node->record.storage = storage;
    indexNumbers(c, *node);
    c.cursor = std::next(node);
    return pbresult::Ok;
}

std::uint16_t TBL_pb::RemoveContact(const MEC_CONTACT_RECORD* record)
{
    if (!record)
        return pbresult::NoRecordGiven;
    if (!isValidPbStorage(record->storage))
        return pbresult::NoMore;
    return removeByIndex(record->index, record->storage);
}

std::uint16_t TBL_pb::removeByIndex(std::uint32_t index, std::uint8_t storage)
{
    const std::uint16_t result = library_.deleteContact(index, storage);
    if (result != mec::Ok)
        return result;
    Contacts& c = contacts_[storage];
    const auto node = findIndex(storage, index);
    if (node == c.list.end())
        return pbresult::Ok;
    if (c.cursor == node)
        ++c.cursor;
    unindexNumbers(c, *node);
    c.list.erase(node);
    --c.count;
    return pbresult::Ok;
}
