#pragma once

// Reading a scenario: a JSON file that gives the card's state at power-up.
// The format is described in README.md beside this file.

#include "device/virtualcard/CardState.h"

#include <optional>
#include <string>

namespace virtualcard {

// nullopt with a reason in error for a file that is missing, is not JSON, or
// holds a value the card cannot take (a message that cannot be encoded, an
// entry beyond a store's capacity).
std::optional<CardState> loadScenario(const std::string& path, std::string* error);
std::optional<CardState> parseScenario(const std::string& json, std::string* error);

}  // namespace virtualcard
