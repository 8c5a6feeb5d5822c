#pragma once

// The network's rules: which radio systems +WS46 allows, the technology of
// the serving cell, roaming, the registration state +CREG/+CGREG show and
// when they report a change, automatic operator selection. Pure functions
// of the card's state.

#include "device/virtualcard/CardState.h"

#include <string>

namespace virtualcard {

struct Registration {
    int stat = 0;     // +CREG <stat>
    int act = -1;
    bool cell = false;
    bool operator==(const Registration&) const = default;
};

bool actAllowed(const Network& network, int act);
// The technology the card uses on op: -1 when none it may use is offered.
int currentAct(const Network& network, const Operator& op);
bool roaming(const CardState& card);

// mayRegister: the radio is on, the SIM ready and the client has not
// deregistered (+COPS=2).
Registration registration(const CardState& card, bool mayRegister);

// The +CREG (packet: +CGREG) line for <n>; the answer to the read form
// carries <n> itself, the unsolicited one does not.
std::string registrationLine(const Network& network, const Registration& r, int n, bool packet,
                             bool unsolicited);

// Whether <n> asks for an unsolicited line on the move from last to now.
bool registrationReported(int n, const Registration& last, const Registration& now);

// Automatic selection: sets (or clears) network.registered.
void selectAutomatically(Network& network);

}  // namespace virtualcard
