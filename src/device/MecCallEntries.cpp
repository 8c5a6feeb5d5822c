// Call-entry operations: the missed, received and dialled calls and the
// connection log, all kept on the PC (storage 2) in the library's
// database. The card's own call lists (storages 0 and 1) are not read:
// they answer mec::NotSupported, as the card memory's groups do.

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"

namespace {

pcstore::CallEntryTable& table()
{
    return DeviceLibrary::instance().callEntries();
}

// Ok for the PC; NotSupported for the card's lists; BadArgument otherwise.
MecCode storageCode(std::uint8_t storage)
{
    if (storage == mecsms::Pc)
        return mec::Ok;
    return storage == mecsms::Sim || storage == mecsms::CardMemory ? mec::NotSupported : mec::BadArgument;
}

}  // namespace

MecCode MEC_GetFirstCallEntry(std::uint8_t kind, MEC_CALL_ENTRY* record)
{
    if (!record)
        return mec::BadArgument;
    if (const MecCode code = storageCode(record->storage))
        return code;
    return table().first(kind, *record);
}

MecCode MEC_GetNextCallEntry(MEC_CALL_ENTRY* record)
{
    if (!record)
        return mec::BadArgument;
    if (const MecCode code = storageCode(record->storage))
        return code;
    // The place of the walk is the record the last First or Next filled.
    return table().next(*record, *record);
}

MecCode MEC_SaveCallEntry(MEC_CALL_ENTRY* record)
{
    if (!record)
        return mec::BadArgument;
    if (const MecCode code = storageCode(record->storage))
        return code;
    return table().save(*record);
}

MecCode MEC_DeleteCallEntry(std::uint32_t entryId, std::uint8_t storage)
{
    if (const MecCode code = storageCode(storage))
        return code;
    return table().remove(entryId);
}

MecCode MEC_ClearCallEntries(std::uint8_t kind, std::uint8_t storage)
{
    if (const MecCode code = storageCode(storage))
        return code;
    return table().clear(kind);
}

MecCode MEC_GetCallEntryCount(std::uint8_t kind, std::uint8_t storage, std::uint32_t* count)
{
    if (!count)
        return mec::BadArgument;
    if (const MecCode code = storageCode(storage))
        return code;
    return table().count(kind, *count);
}
