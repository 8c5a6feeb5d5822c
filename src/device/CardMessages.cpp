/*
 * Holds the library's message state. It maps storage codes to the card's memory names and back. It
 * remembers the storage last selected so a repeat selection can be skipped. It keeps loaded lists
 * for the First/Next walk and a bounded set of messages still to report as unread. It also holds
 * the message settings, the save location and the capacities. lock_ guards all of this.
 * commandLock_ is a separate, recursive lock for callers that select a storage and then use it.
 */
#include "device/CardMessages.h"

#include "device/MecCodes.h"

#include <algorithm>

std::string CardMessages::cardStorage(std::uint8_t storage)
{
    switch (storage) {
    case mecsms::Sim: return "SM";
    case mecsms::CardMemory: return "ME";
    default: return {};
    }
}

int CardMessages::storageCode(const std::string& name)
{
    if (name == "SM")
        return mecsms::Sim;
    // Cards name their own memory "ME"; "MT" is ME and SM together, where
    // new messages land in the card memory once the SIM is full.
    if (name == "ME" || name == "MT")
        return mecsms::CardMemory;
    return -1;
}

void CardMessages::newSession()
{
    // Clearing the remembered name makes needsSelection true for any non-empty storage name until
    // selected() is called again.
    selectionUnknown();
    absent_.forget();
}

bool CardMessages::needsSelection(const std::string& name)
{
    std::lock_guard guard(lock_);
    return selectedStorage_ != name;
}

void CardMessages::selected(const std::string& name)
{
    std::lock_guard guard(lock_);
    selectedStorage_ = name;
}

void CardMessages::selectionUnknown()
{
    std::lock_guard guard(lock_);
    selectedStorage_.clear();
}

void CardMessages::setLoaded(std::uint8_t storage, std::vector<MEC_SMS_RECORD> records)
{
    // walks_ has three slots, so codes 0 to 2 are kept and anything higher is ignored.
    if (storage >= walks_.size())
        return;
    std::lock_guard guard(lock_);
    walks_[storage].records = std::move(records);
    walks_[storage].cursor = 0;
}

MecCode CardMessages::first(std::uint8_t storage, MEC_SMS_RECORD* out)
{
    if (storage >= walks_.size())
        return mec::BadArgument;
    std::lock_guard guard(lock_);
    // Restarts the walk: after a first record is returned the cursor is 1, and next() carries on
    // from there.
    walks_[storage].cursor = 0;
    Walk& walk = walks_[storage];
    if (walk.records.empty())
        return mec::NoRecord;
    *out = walk.records[walk.cursor++];
    return mec::Ok;
}

MecCode CardMessages::next(std::uint8_t storage, MEC_SMS_RECORD* out)
{
    if (storage >= walks_.size())
        return mec::BadArgument;
    std::lock_guard guard(lock_);
    Walk& walk = walks_[storage];
    if (walk.cursor >= walk.records.size())
        return mec::NoRecord;
    *out = walk.records[walk.cursor++];
    return mec::Ok;
}

std::uint8_t CardMessages::viewStatus(std::uint8_t storage, std::uint16_t index, const std::string& pdu,
                                      std::uint8_t cardStatus)
{
    // The key holds a hash of the pdu, so a different message stored later at the same index does
    // not match an earlier unread entry.
    const Unread key{storage, index, std::hash<std::string>{}(pdu)};
    std::lock_guard guard(lock_);
    if (cardStatus == mecsms::StatusUnread) {
        // Read now, so the card will say "read" from here on.
        if (unread_.size() < MaxUnread)
            unread_.insert(key);
        return cardStatus;
    }
    // The card says read, but the library saw the message unread or was told to mark it so. The
    // program keeps seeing it unread.
    if (cardStatus == mecsms::StatusRead && unread_.contains(key))
        return mecsms::StatusUnread;
    return cardStatus;
}

void CardMessages::markUnread(std::uint8_t storage, std::uint16_t index, const std::string& pdu)
{
    std::lock_guard guard(lock_);
    if (unread_.size() < MaxUnread)
        unread_.insert({storage, index, std::hash<std::string>{}(pdu)});
}

void CardMessages::markRead(std::uint8_t storage, std::uint16_t index)
{
    // Drops every remembered entry at this storage and index, whatever the message.
    forget(storage, index);
}

void CardMessages::forget(std::uint8_t storage, std::uint16_t index)
{
    std::lock_guard guard(lock_);
    // Matches on storage and index only, so entries with any digest at that slot go.
    std::erase_if(unread_, [&](const Unread& u) { return u.storage == storage && u.index == index; });
}

void CardMessages::setConfig(const MecSmsConfig& config)
{
    std::lock_guard guard(lock_);
    config_ = config;
    // The last byte is forced to zero, so smsCenter is always a terminated string even if the
    // caller filled the whole buffer.
    config_.smsCenter[sizeof config_.smsCenter - 1] = '\0';
}

MecSmsConfig CardMessages::config()
{
    std::lock_guard guard(lock_);
    return config_;
}

void CardMessages::setSaveLocation(std::uint8_t location)
{
    std::lock_guard guard(lock_);
    saveLocation_ = location;
}

std::uint8_t CardMessages::saveLocation()
{
    std::lock_guard guard(lock_);
    return saveLocation_;
}

void CardMessages::setCapacity(std::uint8_t storage, int capacity)
{
    if (storage >= capacity_.size())
        return;
    std::lock_guard guard(lock_);
    // Negative counts are stored as 0, so -5 becomes 0.
    capacity_[storage] = std::max(0, capacity);
}

int CardMessages::capacity(std::uint8_t storage)
{
    // Out-of-range storages report a capacity of 0.
    if (storage >= capacity_.size())
        return 0;
    std::lock_guard guard(lock_);
    return capacity_[storage];
}
