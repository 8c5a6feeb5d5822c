#pragma once

// The operator-specific band setting (0 or 1) has no standard command: each
// maker's cards have their own. The card's answer to each dialect's test
// command chooses the dialect, once per card: the maker's name says little,
// since cards are sold under many names. A card that answers none of them
// has none, and the band operations say so (mec::NotSupported) rather than
// guess.

#include "device/at/AtTypes.h"
#include "device/MecApi.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class DeviceLibrary;

enum class BandDialect { None, SyscfgRoaming };

// One dialect the library speaks: the test command that tells whether the
// card speaks it too.
struct BandDialectProbe {
    BandDialect dialect;
    const char* test;    // "AT^SYSCFG=?"
    const char* prefix;  // of its answer line, "^SYSCFG:"
};

// Whether the answer to a probe's test command says the card speaks it:
// OK, with the answer line where the card gives one.
bool speaksDialect(const BandDialectProbe& probe, const at::AtResult& answer);

// The dialect chosen for the card in the port, kept until the card goes.
class BandDialectMemory {
public:
    std::optional<BandDialect> chosen() const;
    void choose(BandDialect dialect);
    // A new card (or the same one put back): asked anew.
    void forget();

private:
    mutable std::mutex lock_;
    std::optional<BandDialect> chosen_;
};

// Reads the band: 0, 1, or 2 (neither).
MecCode readBand(DeviceLibrary& library, std::uint8_t& band);
// band 0 or 1.
MecCode writeBand(DeviceLibrary& library, std::uint8_t band);
