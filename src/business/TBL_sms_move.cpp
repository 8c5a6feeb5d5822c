// Moving a message between the SIM and the PC so that it ends in exactly
// one place. The card can go at any moment of a move (pulled out, a
// crash): the copy is written first, and the original leaves only once the
// copy is there; an original that will not leave takes the copy back out.

#include "business/BusinessLog.h"
#include "business/TBL_sms.h"
#include "device/MecCodes.h"

#include <algorithm>

TBL_sms::MoveOutcome TBL_sms::MoveStored(const SMS_RECORD& original, const StoredText& prepared)
{
    MoveOutcome outcome;
    const std::uint8_t target = prepared.record.storage;
    std::vector<std::uint16_t> saved;
    outcome.code = WriteStored(prepared, &saved);
    outcome.copied = !saved.empty();
    if (outcome.code != smsresult::Ok) {
        // Part of a long message, or a copy that did not read back: out
        // again, the original is still whole.
        if (!saved.empty() && RemoveStored(target, saved) != smsresult::Ok)
            outcome.copyKept = true;
        return outcome;
    }

    int partsRemoved = 0;
    outcome.code = RemoveMessage(&original, &partsRemoved);
    if (outcome.code == smsresult::Ok)
        return outcome;
    // No answer in time may mean the card did remove it; part of a joined
    // original gone means the copy is the one whole message. Either way
    // the copy stays: twice rather than never.
    if (partsRemoved > 0 || outcome.code == mec::Timeout) {
        qCWarning(smsLog) << "message" << original.index << "of storage" << original.storage
                          << "may not have left it (code" << outcome.code << "); its copy in storage" << target
                          << "is kept";
        outcome.copyKept = true;
        return outcome;
    }
    if (RemoveStored(target, saved) != smsresult::Ok)
        outcome.copyKept = true;
    return outcome;
}

std::uint16_t TBL_sms::RemoveStored(std::uint8_t storage, const std::vector<std::uint16_t>& indexes)
{
    if (!isValidSmsStorage(storage))
        return smsresult::InvalidStorage;
    std::uint16_t result = smsresult::Ok;
    for (const std::uint16_t index : indexes) {
        const std::uint16_t code = MEC_DeleteMessage(index, storage);
        if (code != mec::Ok && code != mec::NoRecord) {
            qCWarning(smsLog) << "message" << index << "of storage" << storage
                              << "was to go again and could not (code" << code << ")";
            result = code;
            continue;
        }
        std::lock_guard guard(lock_);
        std::erase_if(lists_[storage], [&](const auto& r) { return !isJoined(*r) && r->index == index; });
        dropPartLocked(storage, index);
    }
    std::lock_guard guard(lock_);
    recountLocked(storage);
    return result;
}
