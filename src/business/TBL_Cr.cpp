/*
 * Binds the call-entry operations to a CrLibrary, by default the MEC_ functions, and hands each
 * call straight to it. Any null record or count pointer is answered with mec::BadArgument and the
 * library is not called. LoadCallEntries walks the library's first/next cursor into a local list
 * and gives it to the caller only when the walk ends well.
 */
#include "business/TBL_Cr.h"

#include "device/MecCodes.h"

CrLibrary mecCrLibrary()
{
    return CrLibrary{
        &MEC_GetFirstCallEntry, &MEC_GetNextCallEntry, &MEC_SaveCallEntry,
        &MEC_DeleteCallEntry,   &MEC_ClearCallEntries, &MEC_GetCallEntryCount,
    };
}

std::uint16_t TBL_Cr::GetFirstCallEntry(std::uint8_t kind, MEC_CALL_ENTRY* record)
{
    return record ? library_.getFirstCallEntry(kind, record) : mec::BadArgument;
}

std::uint16_t TBL_Cr::GetNextCallEntry(MEC_CALL_ENTRY* record)
{
    return record ? library_.getNextCallEntry(record) : mec::BadArgument;
}

std::uint16_t TBL_Cr::SaveCallEntry(MEC_CALL_ENTRY* record)
{
    return record ? library_.saveCallEntry(record) : mec::BadArgument;
}

std::uint16_t TBL_Cr::DeleteCallEntry(std::uint32_t entryId, std::uint8_t storage)
{
    return library_.deleteCallEntry(entryId, storage);
}

std::uint16_t TBL_Cr::ClearCallEntries(std::uint8_t kind, std::uint8_t storage)
{
    return library_.clearCallEntries(kind, storage);
}

std::uint16_t TBL_Cr::GetCallEntryCount(std::uint8_t kind, std::uint8_t storage, std::uint32_t* count)
{
    return count ? library_.getCallEntryCount(kind, storage, count) : mec::BadArgument;
}

std::uint16_t TBL_Cr::LoadCallEntries(std::uint8_t kind, std::uint8_t storage, std::vector<MEC_CALL_ENTRY>& records,
                                      std::size_t limit)
{
    std::vector<MEC_CALL_ENTRY> found;
    MEC_CALL_ENTRY r{};
    r.storage = storage;
    std::uint16_t code = GetFirstCallEntry(kind, &r);
    // The walk stops at the first code other than Ok, or once `limit` entries are held; with a
    // limit of 0 the first entry is still asked but nothing is kept.
    while (code == mec::Ok && found.size() < limit) {
        found.push_back(r);
        code = GetNextCallEntry(&r);
    }
    // NoRecord marks the list's end: an empty storage gives Ok and an empty list, and a walk cut
    // off at `limit` also gives Ok.
    if (code != mec::Ok && code != mec::NoRecord)
        return code;
    records = std::move(found);
    return mec::Ok;
}
