/*
 * Keeps the short messages of the PC, the SIM and the card memory as lists of owned records, one
 * list per storage, behind a single mutex that is taken by every public call that reads or changes
 * the lists, counts or cursors. Records come in through StoreFromDevice, long messages are joined
 * by MergeLongMessages, and Recount then rebuilds the folder counts and posts WM_SMS_COUNTS to the
 * window. A walk starts with FirstMessage, which sets the folder and storage filter and resets
 * that storage's cursor, and goes on with NextMessage; each handed-out copy gets its contact name
 * outside the lock. Field limits and capacities come from a lookup that can be replaced and falls
 * back on built-in defaults.
 */
#include "business/TBL_sms.h"

#include "business/BusinessLog.h"
#include "config/AllConfigFile.h"
#include "platform/RecordText.h"
#include "platform/WindowMessage.h"

#include <cstring>

Q_LOGGING_CATEGORY(smsLog, "datacard.sms")

TBL_sms::TBL_sms(WindowLookup window)
    : window_(std::move(window)), limits_(&TBL_sms::defaultLimits), numberCharacters_("0123456789+*#")
{
}

// The lists go in the order PC, SIM, card memory.
TBL_sms::~TBL_sms()
{
    lists_[mecsms::Pc].clear();
    lists_[mecsms::Sim].clear();
    lists_[mecsms::CardMemory].clear();
}

// The first two values are the characters of a single message and of each part of a long one,
// UCS-2 or otherwise; the capacity, zero at first, is set by storage.
TBL_sms::Limits TBL_sms::defaultLimits(std::uint8_t storage, int kind)
{
    // Until the card's own capacities are known: a SIM has at most 255
    // message records; for the card memory the card itself refuses what
    // does not fit (a full storage fails the save).
    Limits l = kind == KindUcs2 ? Limits{70, 67, 0} : Limits{160, 153, 0};
    l.capacity = storage == mecsms::Sim ? 255 : 65535;
    return l;
}

void TBL_sms::setLimits(LimitsLookup lookup)
{
    // An empty lookup brings back the defaults, so limits_ is never empty and limits can call it
    // unchecked.
    limits_ = lookup ? std::move(lookup) : LimitsLookup(&TBL_sms::defaultLimits);
}

void TBL_sms::setContactLookup(ContactLookup lookup)
{
    contactName_ = std::move(lookup);
}

void TBL_sms::setSettings(AllConfigFile* settings)
{
    settings_ = settings;
}

void TBL_sms::setNumberCharacters(std::string characters)
{
    numberCharacters_ = std::move(characters);
}

QObject* TBL_sms::window() const
{
    // Without a window lookup there is no window, and null is what the posts receive.
    return window_ ? window_() : nullptr;
}

TBL_sms::Limits TBL_sms::limits(std::uint8_t storage, int kind) const
{
    return limits_(storage, kind);
}

SmsKindLimits TBL_sms::messageLimits(int kind) const
{
    // The message lengths always come from the card memory's limits, whatever storage a message is
    // in.
    const Limits l = limits(mecsms::CardMemory, kind);
    return SmsKindLimits{l.single, l.perPart};
}

SmsKindLimitsLookup TBL_sms::kindLimits() const
{
    return [this](int kind) { return messageLimits(kind); };
}

AllConfigFile& TBL_sms::settings() const
{
    // Without settings given, the general settings are used.
    return settings_ ? *settings_ : generalSettings();
}

void TBL_sms::StoreFromDevice(const MEC_SMS_RECORD& record)
{
    std::lock_guard guard(lock_);
    // The device record is converted before it is stored; storeLocked drops a record of an unknown
    // storage without a word.
    storeLocked(smsRecordFromDevice(record));
}

void TBL_sms::storeLocked(const SMS_RECORD& record)
{
    if (!isValidSmsStorage(record.storage))
        return;
    lists_[record.storage].push_back(std::make_unique<SMS_RECORD>(record));
}

void TBL_sms::MergeLongMessages(std::uint8_t storage)
{
    std::lock_guard guard(lock_);
    mergeLocked(storage);
}

void TBL_sms::mergeLocked(std::uint8_t storage)
{
    if (isValidSmsStorage(storage))
        mergeLongMessages(lists_[storage]);
}

void TBL_sms::Recount(std::uint8_t storage)
{
    std::lock_guard guard(lock_);
    recountLocked(storage);
}

void TBL_sms::recountLocked(std::uint8_t storage)
{
    if (!isValidSmsStorage(storage))
        return;
    Counts counts;
    for (const auto& r : lists_[storage]) {
        // Only folders Inbox through Draft are counted, each in slot folder less one.
        if (r->folder < smsfolder::Inbox || r->folder > smsfolder::Draft)
            continue;
        // As the network counts them: a joined message is as many messages
        // as it has parts here.
        counts.folder[r->folder - 1] += isJoined(*r) ? usedParts(*r) : 1;
    }
    // grandTotal_ adds the stored sums of all three storages, so a storage not recounted since its
    // last change adds its old numbers.
    counts.sum = counts.folder[0] + counts.folder[1] + counts.folder[2];
    counts_[storage] = counts;
    grandTotal_ = counts_[0].sum + counts_[1].sum + counts_[2].sum;
    postMessage(window(), wm::WM_SMS_COUNTS, 0, 0);
}

int TBL_sms::FolderCount(std::uint8_t folder, std::uint8_t storage) const
{
    if (!isValidSmsStorage(storage))
        return 0;
    std::lock_guard guard(lock_);
    // Folder 0 means every folder: the storage's sum.
    if (folder == 0)
        return counts_[storage].sum;
    if (folder >= smsfolder::Inbox && folder <= smsfolder::Draft)
        return counts_[storage].folder[folder - 1];
    return 0;
}

int TBL_sms::GrandTotal() const
{
    std::lock_guard guard(lock_);
    return grandTotal_;
}

std::uint16_t TBL_sms::FirstMessage(SMS_RECORD* record)
{
    if (!record)
        return smsresult::NoRecordGiven;
    {
        std::lock_guard guard(lock_);
        // The filter comes from the caller's record; folder 0 hands out every folder. An unknown
        // storage keeps no cursor, and the walk answers NoMore.
        filterFolder_ = record->folder;
        filterStorage_ = record->storage;
        if (isValidSmsStorage(filterStorage_))
            cursors_[filterStorage_] = 0;
    }
    return handOut(record);
}

std::uint16_t TBL_sms::NextMessage(SMS_RECORD* record)
{
    if (!record)
        return smsresult::NoRecordGiven;
    return handOut(record);
}

std::uint16_t TBL_sms::handOut(SMS_RECORD* record)
{
    {
        std::lock_guard guard(lock_);
        record->folder = filterFolder_;
        record->storage = filterStorage_;
        if (!isValidSmsStorage(filterStorage_))
            return smsresult::NoMore;
        const MessageList& list = lists_[filterStorage_];
        std::size_t& cursor = cursors_[filterStorage_];
        // The cursor lives per storage, so NextMessage goes on where the last call stopped,
        // skipping records of other folders.
        while (cursor < list.size() && filterFolder_ != 0 && list[cursor]->folder != filterFolder_)
            ++cursor;
        if (cursor >= list.size())
            return smsresult::NoMore;
        *record = *list[cursor++];
    }
    // The phonebook is asked outside the lock: only the copy gets the name.
    std::memset(record->contactName, 0, sizeof record->contactName);
    if (contactName_ && record->number[0] != '\0') {
        // The number is read up to its field's size even without a NUL, and the name is asked only
        // for a non-empty number.
        const std::string name = contactName_(std::string(record->number, strnlen(record->number, sizeof record->number)));
        copyRecordText(record->contactName, sizeof record->contactName, name);
    }
    return smsresult::Ok;
}

const SMS_RECORD* TBL_sms::findLocked(std::uint16_t index, std::uint8_t storage) const
{
    if (!isValidSmsStorage(storage))
        return nullptr;
    for (const auto& r : lists_[storage]) {
        // A joined message answers for every index it holds, so the index of any part finds the
        // whole message.
        if (isJoined(*r) ? holdsIndex(*r, index) : r->index == index)
            return r.get();
    }
    return nullptr;
}

bool TBL_sms::FindByIndex(std::uint16_t index, std::uint8_t storage, SMS_RECORD* found) const
{
    std::lock_guard guard(lock_);
    const SMS_RECORD* r = findLocked(index, storage);
    if (r && found)
        *found = *r;
    return r != nullptr;
}

std::uint16_t TBL_sms::CheckCapacity(std::uint8_t storage, int toAdd) const
{
    if (!isValidSmsStorage(storage))
        return smsresult::Ok;
    // Asked before the lock is taken: the limits may come from the card.
    const int capacity = limits(storage, KindSevenBit).capacity & 0xFFFF;
    int sum = 0;
    {
        std::lock_guard guard(lock_);
        sum = counts_[storage].sum;
    }
    if (capacity >= toAdd + sum)
        return smsresult::Ok;
    switch (storage) {
    case mecsms::Sim:
        return smsresult::SimFull;
    case mecsms::CardMemory:
        return smsresult::CardFull;
    default:
        return smsresult::PcFull;
    }
}

std::vector<SMS_RECORD> TBL_sms::List(std::uint8_t storage) const
{
    std::vector<SMS_RECORD> out;
    if (!isValidSmsStorage(storage))
        return out;
    std::lock_guard guard(lock_);
    // Copies are taken under the lock, so the vector returned does not change with the lists.
    out.reserve(lists_[storage].size());
    for (const auto& r : lists_[storage])
        out.push_back(*r);
    return out;
}
