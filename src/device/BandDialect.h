#pragma once

// The operator-specific band setting (0 or 1) has no standard command: each
// maker's cards have their own. The card's +CGMI answer chooses the dialect;
// a card of a maker not listed here has none, and the band operations say
// so (mec::NotSupported) rather than guess.

#include "device/MecApi.h"

#include <cstdint>
#include <string_view>

class DeviceLibrary;

enum class BandDialect { None, SyscfgRoaming };

// The dialect of the maker named by a +CGMI answer.
BandDialect bandDialectOf(std::string_view manufacturer);

// Reads the card's maker and then its band: 0, 1, or 2 (neither).
MecCode readBand(DeviceLibrary& library, std::uint8_t& band);
// band 0 or 1.
MecCode writeBand(DeviceLibrary& library, std::uint8_t band);
