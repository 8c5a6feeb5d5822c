#include "business/TBLSet.h"

#include "business/BusinessLog.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Bits per character of the coding the flags name first: GSM 7-bit, then
// 8-bit, then UCS-2; 0 when the storage takes none of them.
int divisorOf(std::uint8_t flags)
{
    if (flags & 0x01)
        return 7;
    if (flags & 0x02)
        return 8;
    if (flags & 0x04)
        return 16;
    return 0;
}

std::int32_t perCharacter(std::uint32_t bits, std::uint8_t flags)
{
    const int divisor = divisorOf(flags);
    return divisor == 0 ? 0 : static_cast<std::int32_t>(bits / divisor);
}

std::int32_t clampToInt(std::uint32_t value)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t tag(int kind, std::uint8_t storage)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(kind) | (static_cast<std::uint32_t>(storage) << 8));
}

} // namespace

FieldLimits fieldLimitsFromSizes(const MEC_FIELD_SIZES& s, int kind)
{
    using namespace pblimit;
    FieldLimits l{};
    if (kind != KindSingleByte && kind != KindUcs2)
        return l;
    const bool sim = s.storage == pbstorage::Sim;
    l.entry[Capacity] = clampToInt(s.capacity);
    l.entry[Number] = perCharacter(s.numberBits, s.numberFlags);
    l.entry[Email] = perCharacter(s.emailBits, s.emailFlags);
    // A card claiming more number slots than a contact has gets them all.
    l.entry[NumberSlots] = std::min<std::int32_t>(s.numberSlots, 5);
    l.entry[MessageCapacity] = clampToInt(s.messageCount);
    l.entry[Tag] = tag(kind, s.storage);
    if (kind == KindSingleByte) {
        l.entry[Name] = perCharacter(s.nameBits, s.nameFlags);
        l.entry[SecondText] = perCharacter(s.secondTextBits, s.secondTextFlags);
        l.entry[Web] = perCharacter(s.webBits, s.webFlags);
        l.entry[ThirdText] = perCharacter(s.thirdTextBits, s.thirdTextFlags);
        l.entry[Note] = sim ? 0 : perCharacter(s.noteBits, s.noteFlags);
        const int divisor = divisorOf(s.messageFlags);
        l.entry[MessageSingle] = perCharacter(s.messageBits, s.messageFlags);
        // What a part of a long message loses to its header: 7 septets, 6
        // octets, 3 UCS-2 characters.
        const int header = divisor == 7 ? 7 : divisor == 8 ? 6 : divisor == 16 ? 3 : 0;
        l.entry[MessagePart] = divisor == 0 ? 0 : std::max(0, l.entry[MessageSingle] - header);
    } else {
        // A SIM name of n bytes holds (n - 1) / 2 UCS-2 characters: the
        // alpha identifier spends one byte saying it is UCS-2 (TS 51.011
        // annex B). n / 2 would let through names the SIM refuses.
        const std::int32_t simBytes = static_cast<std::int32_t>(s.nameBits / 7);
        l.entry[Name] = sim ? std::max(0, (simBytes - 1) / 2) : static_cast<std::int32_t>(s.nameBits / 16);
        l.entry[SecondText] = s.secondTextBits / 16;
        l.entry[Web] = 0;
        l.entry[ThirdText] = s.thirdTextBits / 16;
        l.entry[Note] = sim ? 0 : static_cast<std::int32_t>(s.noteBits / 16);
        l.entry[MessageSingle] = static_cast<std::int32_t>(s.messageBits / 16);
        l.entry[MessagePart] = std::max(0, l.entry[MessageSingle] - 3);
    }
    return l;
}

TBLSet::TBLSet(SizesQuery query) : query_(std::move(query))
{
    takeSizes(readSizes(query_, std::array<std::uint8_t, 1>{pbstorage::Pc}));
}

void TBLSet::readOne(const SizesQuery& query, std::uint8_t storage, Sizes& read)
{
    MEC_FIELD_SIZES sizes{};
    sizes.recordSize = sizeof sizes;
    sizes.storage = storage;
    read.codes[storage] = query ? query(&sizes) : pbresult::NoMore;
    read.sizes[storage] = sizes;
}

std::uint16_t TBLSet::takeSizes(const Sizes& read)
{
    for (std::uint8_t storage = 0; storage < pbstorage::Count; ++storage) {
        if (!read.sizes[storage] || (read.asked != 0 && read.asked < takenAt_[storage]))
            continue;
        takenAt_[storage] = read.asked;
        MEC_FIELD_SIZES sizes = *read.sizes[storage];
        if (read.codes[storage] != 0) {
            qCWarning(pbLog) << "the field sizes of storage" << storage << "are not known, code" << read.codes[storage];
            sizes = MEC_FIELD_SIZES{};
        }
        // The storage is ours, whatever the library wrote there.
        sizes.storage = storage;
        single_[storage] = fieldLimitsFromSizes(sizes, pblimit::KindSingleByte);
        ucs2_[storage] = fieldLimitsFromSizes(sizes, pblimit::KindUcs2);
    }
    if (read.codes[pbstorage::Sim] != 0)
        return read.codes[pbstorage::Sim];
    if (read.codes[pbstorage::Card] != 0)
        return read.codes[pbstorage::Card];
    return read.codes[pbstorage::Pc];
}

FieldLimits TBLSet::FieldLimitsFor(std::uint8_t storage, int kind) const
{
    if (!isValidPbStorage(storage))
        return FieldLimits{};
    if (kind == pblimit::KindSingleByte)
        return single_[storage];
    if (kind == pblimit::KindUcs2)
        return ucs2_[storage];
    return FieldLimits{};
}

int TBLSet::NumberCharacters(char (&characters)[32])
{
    MEC_FIELD_SIZES sizes{};
    sizes.recordSize = sizeof sizes;
    sizes.storage = pbstorage::Pc;
    if (!query_ || query_(&sizes) != 0) {
        characters[0] = '\0';
        return 0;
    }
    // The library's 32 bytes need not end in a NUL: the last is ours.
    std::memcpy(numberCharacters_, sizes.numberCharacters, sizeof numberCharacters_);
    numberCharacters_[sizeof numberCharacters_ - 1] = '\0';
    std::memcpy(characters, numberCharacters_, sizeof numberCharacters_);
    return static_cast<int>(std::strlen(numberCharacters_));
}

std::string TBLSet::numberCharacters() const
{
    return std::string(numberCharacters_, strnlen(numberCharacters_, sizeof numberCharacters_));
}
