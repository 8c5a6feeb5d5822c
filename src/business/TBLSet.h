#pragma once

#include "business/PbRecords.h"
#include "device/MecApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The limits of one storage and text kind from the library's field sizes;
// any kind but 2 and 4 gives fifteen zeros.
FieldLimits fieldLimitsFromSizes(const MEC_FIELD_SIZES& sizes, int kind);

// The field limits of the three storages, as the library reports the sizes
// of their fields.
class TBLSet {
public:
    using SizesQuery = std::function<MecCode(MEC_FIELD_SIZES*)>;

    // Asks the library at once (ReadFieldSizes).
    explicit TBLSet(SizesQuery query);

    // Asks again for the PC, the SIM and the card; the SIM's code if it
    // failed, else the card's, else the PC's. A storage that could not
    // tell keeps zero limits (its capacity and message entries 0).
    std::uint16_t ReadFieldSizes();
    // A copy; all zero for an unknown storage or kind.
    FieldLimits FieldLimitsFor(std::uint8_t storage, int kind) const;
    // Asks the PC's sizes and copies the characters a number may hold into
    // `characters` (NUL-terminated); their count. 0 when the library could
    // not tell.
    int NumberCharacters(char (&characters)[32]);
    // The characters as last read; empty before NumberCharacters succeeded.
    std::string numberCharacters() const;

private:
    SizesQuery query_;
    std::array<FieldLimits, pbstorage::Count> single_{};
    std::array<FieldLimits, pbstorage::Count> ucs2_{};
    char numberCharacters_[32] = {};
};
