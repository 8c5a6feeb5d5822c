/*
 * Holds one flag per storage index under a mutex. note sets a flag once and logs it, absent reads
 * it, and forget clears both. refusesStorage decides from a selection answer whether the storage
 * counts as absent. An index beyond the array reads as present and is never noted.
 */
#include "device/AbsentStorages.h"

#include "device/DeviceLog.h"

bool AbsentStorages::absent(std::uint8_t storage) const
{
    std::lock_guard guard(lock_);
    return storage < absent_.size() && absent_[storage];
}

void AbsentStorages::note(std::uint8_t storage, const std::string& what, const std::string& command,
                          const at::AtResult& result)
{
    {
        std::lock_guard guard(lock_);
        // Only the first refusal is noted and logged; the log line is built after the lock is
        // released.
        if (storage >= absent_.size() || absent_[storage])
            return;
        absent_[storage] = true;
    }
    std::string answer = at::outcomeName(result.outcome);
    // A code of -1 means the answer carried no number, so only the outcome's name is logged.
    if (result.code >= 0)
        answer += " " + std::to_string(result.code);
    logDeviceEvent("the card has no " + what + " (" + command + ": " + answer
                   + "): not asked for again until the card goes");
}

void AbsentStorages::forget()
{
    std::lock_guard guard(lock_);
    absent_ = {};
}

bool refusesStorage(const at::AtResult& result)
{
    switch (result.outcome) {
    case at::Outcome::Error:
        return true;
    case at::Outcome::CmeError:
        // 5-7 and 10-18 the SIM's state and codes, 40-48 the lock codes
        // (TS 27.007 9.2); -1 a text without a number.
        return result.code >= 0 && !(result.code >= 5 && result.code <= 18) && !(result.code >= 40 && result.code <= 48);
    case at::Outcome::CmsError:
        // 310-318 the SIM's state and codes, 515 "please wait" (TS 27.005
        // 3.2.5).
        return result.code >= 0 && !(result.code >= 310 && result.code <= 318) && result.code != 515;
    default:
        return false;
    }
}
