#pragma once

#include "business/PbRecords.h"
#include "device/MecApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The limits of one storage and text kind from the library's field sizes;
// any kind but 2 and 4 gives fifteen zeros.
FieldLimits fieldLimitsFromSizes(const MEC_FIELD_SIZES& sizes, int kind);

// The field limits of the three storages, as the library reports the sizes
// of their fields.
class TBLSet {
public:
    using SizesQuery = std::function<MecCode(MEC_FIELD_SIZES*)>;

    // What the library told of the storages asked: their sizes and codes.
    struct Sizes {
        std::array<std::optional<MEC_FIELD_SIZES>, pbstorage::Count> sizes{};
        std::array<MecCode, pbstorage::Count> codes{};
        // When it was asked (stamp()): a read asked earlier that answers
        // later does not undo a newer one. 0: taken whatever came before.
        std::uint64_t asked = 0;
    };

    // Asks the library at once for the PC's sizes, which need no card; the
    // SIM's and the card's come once the SIM is ready (ReadFieldSizes).
    explicit TBLSet(SizesQuery query);

    // Asks again for the PC, the SIM and the card; the SIM's code if it
    // failed, else the card's, else the PC's. A storage that could not
    // tell keeps zero limits (its capacity and message entries 0).
    std::uint16_t ReadFieldSizes()
    {
        Sizes read = readSizes(query_, kAllStorages);
        read.asked = stamp();
        return takeSizes(read);
    }
    // The two halves of ReadFieldSizes: the asking, which waits for the
    // card (the card thread), and the taking, which changes the limits
    // (the window thread).
    static constexpr std::array<std::uint8_t, 3> kAllStorages = {pbstorage::Pc, pbstorage::Sim, pbstorage::Card};
    template <std::size_t N>
    static Sizes readSizes(const SizesQuery& query, const std::array<std::uint8_t, N>& storages)
    {
        Sizes read;
        for (const std::uint8_t storage : storages)
            readOne(query, storage, read);
        return read;
    }
    std::uint16_t takeSizes(const Sizes& read);
    const SizesQuery& query() const { return query_; }
    // Numbers a read as it is asked (the window thread).
    std::uint64_t stamp() { return ++stamps_; }
    // A copy; all zero for an unknown storage or kind.
    FieldLimits FieldLimitsFor(std::uint8_t storage, int kind) const;
    // Asks the PC's sizes and copies the characters a number may hold into
    // `characters` (NUL-terminated); their count. 0 when the library could
    // not tell.
    int NumberCharacters(char (&characters)[32]);
    // The characters as last read; empty before NumberCharacters succeeded.
    std::string numberCharacters() const;

private:
    static void readOne(const SizesQuery& query, std::uint8_t storage, Sizes& read);

    SizesQuery query_;
    std::uint64_t stamps_ = 0;
    std::array<std::uint64_t, pbstorage::Count> takenAt_{};
    std::array<FieldLimits, pbstorage::Count> single_{};
    std::array<FieldLimits, pbstorage::Count> ucs2_{};
    char numberCharacters_[32] = {};
};
