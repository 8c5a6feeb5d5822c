#pragma once

// Small values sysfs keeps one per file (an interface number, a byte
// counter), read as regular files with a small cap: a tree that is not what
// it should be gives nothing, never a hang or a large read.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace dialup {

// A hexadecimal value such as bInterfaceClass ("ff").
std::optional<int> readSysfsHex(const std::filesystem::path& file);

// A decimal counter such as statistics/rx_bytes.
std::optional<std::uint64_t> readSysfsCounter(const std::filesystem::path& file);

}  // namespace dialup
