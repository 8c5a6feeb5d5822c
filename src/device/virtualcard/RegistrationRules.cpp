/*
 * Pure rules of registration worked out from a CardState: the +WS46 filter on technologies, the
 * serving technology of an operator, the +CREG/+CGREG state and its line, when a change is
 * reported, and automatic operator selection. registration builds on currentAct, which builds on
 * actAllowed, and selectAutomatically sets the operator that registration looks up; callers keep
 * the previous Registration to pass to registrationReported.
 */
#include "device/virtualcard/RegistrationRules.h"

#include <cstdio>

namespace virtualcard {

bool actAllowed(const Network& network, int act)
{
    // ws46 12 drops UTRAN technologies and 22 keeps only them; every other value allows all.
    switch (network.ws46) {
    case 12:
        return !isUtran(act);
    case 22:
        return isUtran(act);
    default:
        return true;
    }
}

int currentAct(const Network& network, const Operator& op)
{
    // A forced technology (a control command, a manual selection) holds
    // while the operator offers its family, GSM or UTRAN.
    const auto forced = network.act;
    // The forced technology is returned as it is once op offers any technology of its family, even
    // if op lists a different member of that family.
    if (forced && actAllowed(network, *forced)) {
        for (const int act : op.acts) {
            if (isUtran(act) == isUtran(*forced))
                return *forced;
        }
    }
    // Otherwise the last allowed entry of op.acts wins, so the order the scenario lists them in
    // sets the preference.
    int best = -1;
    for (const int act : op.acts) {
        if (actAllowed(network, act))
            best = act;
    }
    return best;
}

bool roaming(const CardState& card)
{
    return card.network.forceRoaming || card.network.registered != card.sim.homeNetwork();
}

Registration registration(const CardState& card, bool mayRegister)
{
    Registration r;
    if (!mayRegister)
        return r;
    const Network& network = card.network;
    switch (network.service) {
    case Service::Searching:
        r.stat = 2;
        return r;
    case Service::None:
        return r;
    case Service::Denied:
        r.stat = 3;
        return r;
    case Service::Unknown:
        r.stat = 4;
        return r;
    case Service::Normal:
        break;
    }
    const Operator* op = network.find(network.registered);
    const int act = op ? currentAct(network, *op) : -1;
    // Normal service without a known operator, or with no technology it may use, shows as
    // searching, stat 2.
    if (!op || act < 0) {
        r.stat = 2;
        return r;
    }
    r.stat = roaming(card) ? 5 : 1;
    r.act = act;
    r.cell = true;
    return r;
}

std::string registrationLine(const Network& network, const Registration& r, int n, bool packet,
                             bool unsolicited)
{
    std::string line = packet ? "+CGREG: " : "+CREG: ";
    if (!unsolicited)
        line += std::to_string(n) + ",";
    line += std::to_string(r.stat);
    // Only <n>=2 adds LAC and cell: a UTRAN cell shows 28 bits in eight hex digits, any other 16
    // bits in four, e.g. cell 0x12345 gives "2345".
    if (n == 2 && r.cell) {
        char cell[64];
        if (isUtran(r.act))
            std::snprintf(cell, sizeof cell, ",\"%04X\",\"%08X\",%d", network.lac,
                          static_cast<unsigned>(network.cellId & 0x0FFFFFFF), r.act);
        else
            std::snprintf(cell, sizeof cell, ",\"%04X\",\"%04X\",%d", network.lac,
                          static_cast<unsigned>(network.cellId & 0xFFFF), r.act);
        line += cell;
    }
    return line;
}

bool registrationReported(int n, const Registration& last, const Registration& now)
{
    const bool statChanged = now.stat != last.stat;
    const bool cellChanged = now.act != last.act || now.cell != last.cell;
    // <n>=1 reports a new stat only, <n>=2 also a new technology or cell presence, and any other
    // <n> reports nothing.
    return (n == 1 && statChanged) || (n == 2 && (statChanged || cellChanged));
}

// The network the scenario names when it offers an allowed radio system,
// else the first other one that is not forbidden.
void selectAutomatically(Network& network)
{
    const Operator* preferred = network.find(network.automatic);
    if (preferred && !preferred->forbidden && currentAct(network, *preferred) >= 0) {
        network.registered = preferred->numeric;
        return;
    }
    for (const Operator& op : network.operators) {
        if (!op.forbidden && currentAct(network, op) >= 0) {
            network.registered = op.numeric;
            return;
        }
    }
    network.registered.clear();
}

}  // namespace virtualcard
