// The contact lists read from, and changed through, the library.

#include "business/BusinessLog.h"
#include "business/PbFit.h"
#include "business/TBLSet.h"
#include "business/TBL_pb.h"
#include "device/MecCodes.h"

#include <algorithm>
#include <cstring>

namespace {

// No storage holds more; a walk that goes on is the library's fault and is
// cut here.
constexpr std::size_t MaxWalk = 100000;

// The code prepareAdd answers when there is no room: SimFull, CardFull, and PcFull for any other
// storage byte.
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

// The two storages whose writes wait for the card; the PC-only public calls refuse them with
// NotPcStorage.
bool isCardStorage(std::uint8_t storage)
{
    return storage == pbstorage::Sim || storage == pbstorage::Card;
}

} // namespace

// Touches no member, only the library, so it can run on the card thread. The count is asked apart
// from the walk: a failed count leaves counted false, and takeListing then counts the contacts
// walked. Each read starts from a zeroed record that carries only the storage byte, so nothing of
// one contact is left in the next.
PbListing TBL_pb::readListing(const PbLibrary& library, std::uint8_t storage)
{
    PbListing listing;
    listing.counted = library.getContactCount(storage, &listing.count) == 0;
    MEC_CONTACT_RECORD record{};
    record.storage = storage;
    // The first read's code is kept as the listing's result; the walk ends on any code but Ok, the
    // normal end of the list included.
    std::uint16_t result = library.getFirstContact(&record);
    listing.firstCode = result;
    while (result == mec::Ok) {
        if (listing.contacts.size() >= MaxWalk) {
            qCWarning(pbLog) << "storage" << storage << "lists more than" << MaxWalk << "contacts; the rest is left out";
            break;
        }
        listing.contacts.push_back(record);
        record = MEC_CONTACT_RECORD{};
        record.storage = storage;
        result = library.getNextContact(&record);
    }
    return listing;
}

std::uint16_t TBL_pb::takeListing(std::uint8_t storage, const PbListing& listing)
{
    // Clearing first tells the list watchers and frees the old records, so pointers from
    // FirstContact or AddContact's stored argument stop being valid here.
    clearList(storage);
    for (const MEC_CONTACT_RECORD& record : listing.contacts) {
        if (record.storage != storage)
            qCWarning(pbLog) << "a contact of storage" << record.storage << "in the walk of storage" << storage << "is kept as" << storage;
        append(storage, record);
    }
    Contacts& c = contacts_[storage];
    // The library's count wins over the number walked when it gave one, capped at the int maximum:
    // a count of 3000000000 becomes 2147483647. prepareAdd compares this count, not the list's
    // size, with the capacity.
    c.count = listing.counted ? static_cast<int>(std::min<std::uint32_t>(listing.count, 0x7FFFFFFF))
                              : static_cast<int>(c.list.size());
    if (listing.firstCode == mec::Ok)
        return pbresult::Ok;
    // An empty SIM phonebook is a successful load; the others say 13.
    return storage == pbstorage::Sim && listing.firstCode == mec::NoRecord ? pbresult::Ok : listing.firstCode;
}

PbCardBook TBL_pb::readCardBook(const PbLibrary& library, std::uint8_t storage)
{
    PbCardBook book;
    book.storage = storage;
    // The list is read only after a successful load; otherwise the listing stays empty and
    // uncounted.
    book.loadCode = library.loadContacts(storage);
    if (book.loadCode == mec::Ok)
        book.listing = readListing(library, storage);
    // Only the card memory has groups here; a SIM book keeps groupsCode 0 and no groups.
    if (storage == pbstorage::Card) {
        book.groupsCode = library.loadGroup(storage);
        if (book.groupsCode == mec::Ok)
            book.groups = readGroups(library, storage);
    }
    return book;
}

std::uint16_t TBL_pb::takeCardBook(const PbCardBook& book)
{
    if (!isCardStorage(book.storage))
        return pbresult::NoMore;
    // A failed load is returned without touching the list, so the old contacts stay.
    const std::uint16_t listed = book.loadCode == mec::Ok ? takeListing(book.storage, book.listing) : book.loadCode;
    if (book.storage == pbstorage::Sim)
        return listed;
    if (book.groups)
        takeGroups(book.storage, *book.groups);
    // The list's code comes first; a failed group load shows only when the list was Ok. Groups
    // that were read are taken even when the list failed.
    return listed != mec::Ok ? listed : book.groupsCode;
}

std::uint16_t TBL_pb::ReloadContacts(std::uint8_t storage)
{
    if (isCardStorage(storage))
        return pbresult::NotPcStorage;
    if (storage != pbstorage::Pc)
        return pbresult::NoMore;
    // A restored store brings its own groups.
    loadGroups(pbstorage::Pc);
    // Groups are loaded before the contacts, and only the list's code is returned.
    return loadList(pbstorage::Pc);
}

void TBL_pb::fit(MEC_CONTACT_RECORD& record) const
{
    // Text fields are cut to the storage's limits from the settings, one set for single-byte text
    // and one for UCS-2.
    fitTextFields(record, settings_.FieldLimitsFor(record.storage, pblimit::KindSingleByte),
                  settings_.FieldLimitsFor(record.storage, pblimit::KindUcs2));
}

std::optional<std::uint16_t> TBL_pb::prepareAdd(MEC_CONTACT_RECORD& record) const
{
    const std::uint8_t storage = record.storage;
    fit(record);
    // The record is fitted even when it is then refused. Example: with a capacity of 500 and 500
    // counted, 501 > 500 gives the full code and the library is never asked.
    const std::int64_t capacity = settings_.FieldLimitsFor(storage, pblimit::KindSingleByte).entry[pblimit::Capacity];
    if (static_cast<std::int64_t>(contacts_[storage].count) + 1 > capacity)
        return fullCode(storage);
    return std::nullopt;
}

void TBL_pb::takeAdded(const MEC_CONTACT_RECORD& record)
{
    append(record.storage, record);
    // The count grows with the list, so any gap between the library's count and the walk is kept.
    ++contacts_[record.storage].count;
}

bool TBL_pb::takeUpdated(const MEC_CONTACT_RECORD& record)
{
    const std::uint8_t storage = record.storage;
    Contacts& c = contacts_[storage];
    const auto node = findIndex(storage, record.index);
    if (node == c.list.end())
        return false;
    // The number index is rebuilt around the change, since the record's numbers may differ.
    unindexNumbers(c, *node);
    node->record = record;
    indexNumbers(c, *node);
    // The cursor is set just past the updated node, so a walk resumes after it.
    c.cursor = std::next(node);
    return true;
}

bool TBL_pb::takeRemoved(std::uint32_t index, std::uint8_t storage)
{
    Contacts& c = contacts_[storage];
    const auto node = findIndex(storage, index);
    if (node == c.list.end())
        return false;
    // The cursor steps off the node before it is erased, so NextContact never reaches a freed
    // node.
    if (c.cursor == node)
        ++c.cursor;
    unindexNumbers(c, *node);
    c.list.erase(node);
    --c.count;
    return true;
}

std::uint16_t TBL_pb::AddContact(MEC_CONTACT_RECORD* record, const MEC_CONTACT_RECORD** stored)
{
    if (stored)
        *stored = nullptr;
    // A null record or unknown storage is ignored with Ok, unlike UpdateContact and RemoveContact,
    // which answer codes.
    if (!record || !isValidPbStorage(record->storage))
        return pbresult::Ok;
    if (isCardStorage(record->storage))
        return pbresult::NotPcStorage;
    if (const auto refused = prepareAdd(*record))
        return *refused;
    // The library gives the record its index; only then is it appended, so the stored copy carries
    // that index.
    const std::uint16_t result = library_.newContact(record);
    if (result != mec::Ok)
        return result;
    takeAdded(*record);
    if (stored)
        *stored = &contacts_[record->storage].list.back().record;
    return pbresult::Ok;
}

std::uint16_t TBL_pb::AddContactCopy(const MEC_CONTACT_RECORD& record, std::uint8_t storage, std::uint32_t groupId,
                                     const MEC_CONTACT_RECORD** stored)
{
    // Storage and group are replaced on a copy; the caller's record is left as it was.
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
    if (isCardStorage(record->storage))
        return pbresult::NotPcStorage;
    fit(*record);
    const std::uint16_t result = library_.setContact(record->index, record);
    if (result != mec::Ok)
        return result;
    // Whether memory held the contact is not checked: once the library took the write, the answer
    // is Ok.
    takeUpdated(*record);
    return pbresult::Ok;
}

std::uint16_t TBL_pb::RemoveContact(const MEC_CONTACT_RECORD* record)
{
    if (!record)
        return pbresult::NoRecordGiven;
    if (!isValidPbStorage(record->storage))
        return pbresult::NoMore;
    if (isCardStorage(record->storage))
        return pbresult::NotPcStorage;
    return removeByIndex(record->index, record->storage);
}

std::uint16_t TBL_pb::removeByIndex(std::uint32_t index, std::uint8_t storage)
{
    // The library is asked first and memory follows only its success; a contact the library
    // removed but memory did not hold still answers Ok.
    const std::uint16_t result = library_.deleteContact(index, storage);
    if (result != mec::Ok)
        return result;
    takeRemoved(index, storage);
    return pbresult::Ok;
}
