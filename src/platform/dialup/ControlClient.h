#pragma once

// A client of the virtual card's control socket: one command line out, one
// reply line back, every step bounded in time and the reply in size, so that
// a card that hangs or talks without end cannot hold up the caller.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace dialup {

// The reply line (without its line end), or nothing when the socket cannot
// be reached, the reply does not come within timeout or exceeds maxReply.
std::optional<std::string> controlRequest(const std::string& socketPath, const std::string& line,
                                          std::chrono::milliseconds timeout,
                                          std::size_t maxReply = 4096);

}  // namespace dialup
