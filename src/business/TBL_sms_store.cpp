// The store's lists read from, and changed on, the card and the PC store.
// The library may take a while to answer; the lists are locked only
// around the changes, never while it works.

#include "business/BusinessLog.h"
#include "business/TBL_sms.h"
#include "device/MecCodes.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A storage holds at most 65535 messages (its indexes are 16-bit); a walk
// that goes on beyond that is the library's fault and is cut there.
constexpr std::size_t MaxWalk = 65536;

} // namespace

std::uint16_t TBL_sms::LoadStorage(std::uint8_t storage)
{
    if (!isValidSmsStorage(storage))
        return smsresult::InvalidStorage;
    std::uint16_t result = MEC_LoadMessages(storage);
    if (result != mec::Ok && result != mec::NoRecord)
        return result;
    if (storage == mecsms::CardMemory) {
        // The card's messages and the PC's are listed together by the
        // screens, so the PC list is read again with them.
        ReloadList(mecsms::CardMemory);
        result = ReloadList(mecsms::Pc);
    } else {
        result = ReloadList(storage);
    }
    return result == mec::NoRecord ? smsresult::Ok : result;
}

std::uint16_t TBL_sms::ReloadList(std::uint8_t storage)
{
    if (!isValidSmsStorage(storage))
        return smsresult::InvalidStorage;
    {
        std::lock_guard guard(lock_);
        lists_[storage].clear();
        recountLocked(storage);
    }
    std::vector<MEC_SMS_RECORD> walked;
    MEC_SMS_RECORD record{};
    record.storage = storage;
    std::uint16_t result = MEC_GetFirstMessage(0, &record);
    if (result != mec::Ok)
        return result;
    walked.push_back(record);
    while (result == mec::Ok) {
        if (walked.size() >= MaxWalk) {
            qCWarning(smsLog) << "storage" << storage << "lists more than" << MaxWalk << "messages; the rest is left out";
            break;
        }
        record = MEC_SMS_RECORD{};
        record.storage = storage;
        result = MEC_GetNextMessage(&record);
        if (result == mec::Ok)
            walked.push_back(record);
    }

    std::lock_guard guard(lock_);
    // A message that arrived during the walk is listed already.
    std::unordered_set<std::uint16_t> arrived;
    for (const auto& r : lists_[storage]) {
        arrived.insert(r->index);
        for (const SmsPartEntry& e : r->parts) {
            if (e.present != 0)
                arrived.insert(e.index);
        }
    }
    for (const MEC_SMS_RECORD& m : walked) {
        if (m.storage != storage) {
            qCWarning(smsLog) << "a message of storage" << m.storage << "in the walk of storage" << storage << "is left out";
            continue;
        }
        if (!arrived.contains(m.index))
            storeLocked(smsRecordFromDevice(m));
    }
    mergeLocked(storage);
    recountLocked(storage);
    return result;
}

void TBL_sms::dropPartLocked(std::uint8_t storage, std::uint16_t index)
{
    MessageList& list = lists_[storage];
    const auto holder = std::find_if(list.begin(), list.end(),
                                     [&](const auto& r) { return isJoined(*r) && holdsIndex(*r, index); });
    if (holder == list.end())
        return;
    SMS_RECORD& r = **holder;
    for (SmsPartEntry& e : r.parts) {
        if (e.present != 0 && e.index == index)
            e = SmsPartEntry{};
    }
    if (usedParts(r) == 0) {
        list.erase(holder);
        return;
    }
    // The entry is known by the index of a part it still holds, so that
    // joining it again does not bring the deleted part back.
    if (r.index == index) {
        for (const SmsPartEntry& e : r.parts) {
            if (e.present != 0) {
                r.index = e.index;
                r.partNumber = e.sequence;
                break;
            }
        }
    }
}

std::uint16_t TBL_sms::RemoveMessage(const SMS_RECORD* record, int* partsRemoved)
{
    int removed = 0;
    if (!partsRemoved)
        partsRemoved = &removed;
    *partsRemoved = 0;
    if (!record)
        return smsresult::NoRecordGiven;
    const std::uint8_t storage = record->storage;
    if (!isValidSmsStorage(storage))
        return smsresult::InvalidStorage;
    if (isJoined(*record)) {
        for (const SmsPartEntry& e : record->parts) {
            if (e.present == 0)
                continue;
            const std::uint16_t result = MEC_DeleteMessage(e.index, storage);
            std::lock_guard guard(lock_);
            if (result != mec::Ok) {
                // The parts deleted so far stay deleted; the rest is one
                // entry again.
                mergeLocked(storage);
                recountLocked(storage);
                return result;
            }
            ++*partsRemoved;
            dropPartLocked(storage, e.index);
        }
        std::lock_guard guard(lock_);
        recountLocked(storage);
        return smsresult::Ok;
    }
    const std::uint16_t result = MEC_DeleteMessage(record->index, storage);
    if (result != mec::Ok)
        return result;
    *partsRemoved = 1;
    std::lock_guard guard(lock_);
    std::erase_if(lists_[storage], [&](const auto& r) { return !isJoined(*r) && r->index == record->index; });
    recountLocked(storage);
    return smsresult::Ok;
}

std::uint16_t TBL_sms::MarkMessage(const SMS_RECORD* record, int read)
{
    if (!record)
        return smsresult::NoRecordGiven;
    const std::uint8_t storage = record->storage;
    if (!isValidSmsStorage(storage))
        return smsresult::InvalidStorage;
    const std::uint8_t flag = read != 0 ? 1 : 0;
    const std::uint8_t status = read != 0 ? mecsms::StatusRead : mecsms::StatusUnread;
    std::uint16_t result = mec::Ok;
    if (record->longMessage != 0) {
        if (usedParts(*record) == 0)
            return smsresult::NoPartListed;
        // Every part is marked; the entry changes only when all of them did.
        for (const SmsPartEntry& e : record->parts) {
            if (e.present == 0)
                continue;
            const std::uint16_t code = MEC_SetMessageStatus(e.index, flag, storage);
            if (code != mec::Ok)
                result = code;
        }
    } else {
        result = MEC_SetMessageStatus(record->index, flag, storage);
    }
    if (result != mec::Ok)
        return result;
    std::lock_guard guard(lock_);
    for (const auto& r : lists_[storage]) {
        if (r->index == record->index)
            r->status = status;
    }
    return smsresult::Ok;
}
