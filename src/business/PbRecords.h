#pragma once

// The contact store's codes and the field limits of a storage: what the
// store, the contact editor and the message editor bound their texts by.

#include <cstdint>

namespace pbstorage {
constexpr std::uint8_t Sim = 0;
constexpr std::uint8_t Card = 1;  // the card's own phonebook memory
constexpr std::uint8_t Pc = 2;
constexpr int Count = 3;
} // namespace pbstorage

inline bool isValidPbStorage(std::uint8_t storage)
{
    return storage <= pbstorage::Pc;
}

// The store's own result codes; the library's codes pass through unchanged.
namespace pbresult {
constexpr std::uint16_t Ok = 0;
constexpr std::uint16_t NoRecordGiven = 0xFFFF;  // -1 in 16 bits
constexpr std::uint16_t NotFound = 5;
constexpr std::uint16_t NoMore = 13;             // no contact or group
constexpr std::uint16_t GroupsFull = 17;         // also: no PC contact to take a group's members from
constexpr std::uint16_t PcFull = 4400;
constexpr std::uint16_t CardFull = 4401;
constexpr std::uint16_t SimFull = 4402;
constexpr std::uint16_t NotPcStorage = 5003;
} // namespace pbresult

// Groups: the PC's table, the card's, and the SIM's one nameless group.
namespace pbgroup {
constexpr int PcSlots = 200;
constexpr int PcMostCreated = 20;
constexpr int CardSlots = 7;
constexpr std::uint32_t SimGroupId = 0xFF08;
constexpr std::uint32_t LowestPcId = 2009;
constexpr std::uint32_t RecordSize = 42;
} // namespace pbgroup

// Fifteen limits of one storage and text kind (2: single-byte text, in
// characters of 7 or 8 bits; 4: UCS-2 text, in UTF-16 units).
struct FieldLimits {
    std::int32_t entry[15];
};
static_assert(sizeof(FieldLimits) == 60);

namespace pblimit {
constexpr int KindSingleByte = 2;
constexpr int KindUcs2 = 4;
constexpr int Capacity = 0;
constexpr int Name = 2;
constexpr int Number = 3;
constexpr int SecondText = 4;
constexpr int Web = 5;
constexpr int ThirdText = 6;
constexpr int Email = 7;
constexpr int Note = 8;
constexpr int NumberSlots = 9;
constexpr int MessageSingle = 10;
constexpr int MessagePart = 11;
constexpr int MessageCapacity = 12;
constexpr int Tag = 14;  // first byte the kind, second the storage
} // namespace pblimit
