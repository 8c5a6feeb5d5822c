#pragma once

// The call entries kept on the PC (storage 2): missed, received and
// dialled calls (kinds 1-3) and the connection log (kind 4), one
// MEC_CALL_ENTRY per row of the call_entries table. Every change is one
// transaction of the Database; outputs are written only on success.
//
// Entries of a kind come oldest first: by their date and time (the six
// numbers as stored, so a date no calendar holds still has its place),
// then by id. Each kind is bounded: saving past its limit drops the oldest
// other entries of that kind in the same transaction, never the new one.

#include "device/MecApi.h"
#include "device/pcstore/Database.h"

#include <cstdint>
#include <vector>

namespace pcstore {

class CallEntryTable {
public:
    // What the call-records page shows against a capacity of 50.
    static constexpr int CallLimit = 50;
    // Years of daily connections; the log page drops what is older than
    // two months whenever it is opened.
    static constexpr int ConnectionLimit = 5000;
    static int limitOf(std::uint8_t kind);
    static bool validKind(std::uint8_t kind) { return kind >= 1 && kind <= 4; }

    explicit CallEntryTable(Database& database) : database_(database) {}

    // The oldest entry of kind; mec::NoRecord when the kind has none.
    MecCode first(std::uint8_t kind, MEC_CALL_ENTRY& out) const;
    // The entry of after.kind that follows after's date, time and id;
    // mec::NoRecord when there is none. after need not exist any more.
    MecCode next(const MEC_CALL_ENTRY& after, MEC_CALL_ENTRY& out) const;
    // Every entry of kind, oldest first.
    MecCode list(std::uint8_t kind, std::vector<MEC_CALL_ENTRY>& out) const;
    MecCode count(std::uint8_t kind, std::uint32_t& out) const;
    // Files the entry (kind 1-4, finite byte counts, else mec::BadArgument)
    // under a new id, never one used before; record.entryId and storage 2
    // are then set. Its own entryId, storage and record size are not read.
    MecCode save(MEC_CALL_ENTRY& record);
    // mec::NoRecord when there is no entry with that id.
    MecCode remove(std::uint32_t entryId);
    MecCode clear(std::uint8_t kind);

private:
    // The first readable entry of kind from `where` on (the key in
    // ?2..?8); rows no record can carry are passed over and logged.
    MecCode firstFrom(std::uint8_t kind, const char* where, const MEC_CALL_ENTRY* after, MEC_CALL_ENTRY& out) const;

    Database& database_;
};

} // namespace pcstore
