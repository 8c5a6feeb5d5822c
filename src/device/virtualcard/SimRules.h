#pragma once

// The SIM's rules: which code it asks for (PIN, PUK, the network lock's
// control key), and the error a command that needs the SIM gets meanwhile.
// Pure functions of the card's state.

#include "device/virtualcard/AtResult.h"
#include "device/virtualcard/CardState.h"

#include <optional>

namespace virtualcard {

enum class PinState { Ready, SimPin, SimPuk, PhNetPin, PhNetPuk, NoSim, SimFailure };
// The code as +CPIN names it; null for the states +CPIN answers with an error.
const char* pinStateText(PinState state);

// pinVerified: the PIN was given in this session.
PinState simPinState(const CardState& card, bool pinVerified);

// The error for a command that needs the SIM unlocked and loaded, or
// nullopt; busy: the SIM still reads its files after the unlock.
std::optional<Final> simCmeError(PinState state, bool busy);
std::optional<Final> simCmsError(PinState state, bool busy);

}  // namespace virtualcard
