#pragma once

#include "device/MecApi.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The library's call-entry operations as the business layer calls them.
// The program uses mecCrLibrary(); a test may hand in operations of its own.
struct CrLibrary {
    std::function<MecCode(std::uint8_t kind, MEC_CALL_ENTRY*)> getFirstCallEntry;
    std::function<MecCode(MEC_CALL_ENTRY*)> getNextCallEntry;
    std::function<MecCode(MEC_CALL_ENTRY*)> saveCallEntry;
    std::function<MecCode(std::uint32_t entryId, std::uint8_t storage)> deleteCallEntry;
    std::function<MecCode(std::uint8_t kind, std::uint8_t storage)> clearCallEntries;
    std::function<MecCode(std::uint8_t kind, std::uint8_t storage, std::uint32_t* count)> getCallEntryCount;
};

// The device-control library's MEC_ operations.
CrLibrary mecCrLibrary();

// Call records: the missed, received and dialled calls and the connection
// log, all call entries of the library (kinds 1-4, storage 2). Every
// operation goes straight to the library and answers with its code; the
// lists themselves live in the windows that show them.
class TBL_Cr {
public:
    explicit TBL_Cr(CrLibrary library = mecCrLibrary()) : library_(std::move(library)) {}

    // The record's storage byte selects the storage; the record is filled.
    // Next continues from the record the last call filled; 13 at the end.
    std::uint16_t GetFirstCallEntry(std::uint8_t kind, MEC_CALL_ENTRY* record);
    std::uint16_t GetNextCallEntry(MEC_CALL_ENTRY* record);
    // record->entryId names the new entry.
    std::uint16_t SaveCallEntry(MEC_CALL_ENTRY* record);
    std::uint16_t DeleteCallEntry(std::uint32_t entryId, std::uint8_t storage);
    std::uint16_t ClearCallEntries(std::uint8_t kind, std::uint8_t storage);
    std::uint16_t GetCallEntryCount(std::uint8_t kind, std::uint8_t storage, std::uint32_t* count);

    // Every entry of a kind in a storage, oldest first, at most `limit` (a
    // library that walks on and on is stopped there): 0, also when there are
    // none; otherwise the library's code and `records` untouched.
    std::uint16_t LoadCallEntries(std::uint8_t kind, std::uint8_t storage, std::vector<MEC_CALL_ENTRY>& records,
                                  std::size_t limit);

private:
    CrLibrary library_;
};
