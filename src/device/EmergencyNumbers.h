#pragma once

// The emergency numbers of the SIM's EF_ECC (TS 51.011 10.3.27, TS 31.102
// 4.2.21): three bytes of BCD per number, the low digit first, F where the
// number ends; a SIM keeps them in a row, a USIM one per record with an
// alpha text and a category behind. Pure.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace emergency {

// The most numbers handed out: the program's list has 16 places.
constexpr std::size_t kMaxNumbers = 16;

// One number from its three bytes; empty for an unused entry (FF FF FF).
std::string decodeCode(std::span<const std::uint8_t> threeBytes);
// The numbers of a SIM's file: each three bytes, unused entries left out.
std::vector<std::string> fromSimFile(std::span<const std::uint8_t> bytes);
// The number of one USIM record (its first three bytes).
std::string fromRecord(std::span<const std::uint8_t> record);

// The list the program gets: the SIM's numbers without repeats, and 112
// and 911, which every telephone takes as emergency numbers whatever the
// SIM lists (TS 22.101 10.1.1); at most kMaxNumbers.
std::vector<std::string> programList(const std::vector<std::string>& simNumbers);

} // namespace emergency
