/*
 * Turns the card state into the code the SIM waits for, and maps that state to the error a
 * SIM-dependent command gets. simPinState decides by a fixed precedence, pinStateText names the
 * state for +CPIN, and simCmeError and simCmsError give the CME and CMS forms.
 */
#include "device/virtualcard/SimRules.h"

namespace virtualcard {

// NoSim and SimFailure have no text and fall to the default, which returns null, so callers must
// test for it.
const char* pinStateText(PinState state)
{
    switch (state) {
    case PinState::Ready:
        return "READY";
    case PinState::SimPin:
        return "SIM PIN";
    case PinState::SimPuk:
        return "SIM PUK";
    case PinState::PhNetPin:
        return "PH-NET PIN";
    case PinState::PhNetPuk:
        return "PH-NET PUK";
    default:
        return nullptr;
    }
}

// Checks run in a fixed order and the first that applies wins. That order is: no SIM, PUK attempts
// used up (failure), PIN attempts used up (PUK), PIN enabled but not given, then the network lock.
// A verified PIN does not hide an exhausted PIN counter.
PinState simPinState(const CardState& card, bool pinVerified)
{
    const Sim& sim = card.sim;
    if (!sim.present)
        return PinState::NoSim;
    if (sim.pukAttempts <= 0)
        return PinState::SimFailure;
    if (sim.pinAttempts <= 0)
        return PinState::SimPuk;
    if (sim.pinEnabled && !pinVerified)
        return PinState::SimPin;
    const NetLock& lock = card.netLock;
    if (lock.supported && lock.enabled) {
        const std::string home = sim.homeNetwork();
        // The lock passes only when the Sim's home network is in the list; an empty list locks the
        // card whenever the lock is enabled.
        bool allowed = false;
        for (const auto& network : lock.networks)
            allowed = allowed || network == home;
        // Remaining lock attempts choose between the network key and its unblocking key; at 0 or
        // below it asks for the PUK.
        if (!allowed)
            return lock.attempts > 0 ? PinState::PhNetPin : PinState::PhNetPuk;
    }
    return PinState::Ready;
}

// Every lock state outranks busy, so busy only shows once the SIM is Ready.
std::optional<Final> simCmeError(PinState state, bool busy)
{
    switch (state) {
    case PinState::Ready:
        break;
    case PinState::NoSim:
        return Final::cmeError(cme::SimNotInserted);
    case PinState::SimPin:
        return Final::cmeError(cme::SimPinRequired);
    case PinState::SimPuk:
        return Final::cmeError(cme::SimPukRequired);
    case PinState::PhNetPin:
        return Final::cmeError(cme::NetPinRequired);
    case PinState::PhNetPuk:
        return Final::cmeError(cme::NetPukRequired);
    case PinState::SimFailure:
        return Final::cmeError(cme::SimFailure);
    }
    if (busy)
        return Final::cmeError(cme::SimBusy);
    return std::nullopt;
}

std::optional<Final> simCmsError(PinState state, bool busy)
{
    switch (state) {
    case PinState::Ready:
        break;
    case PinState::NoSim:
        return Final::cmsError(cms::SimNotInserted);
    case PinState::SimPin:
        return Final::cmsError(cms::SimPinRequired);
    case PinState::SimPuk:
        return Final::cmsError(cms::SimPukRequired);
    // The CMS side has one code for both network-lock states.
    case PinState::PhNetPin:
    case PinState::PhNetPuk:
        return Final::cmsError(cms::PhSimPinRequired);
    case PinState::SimFailure:
        return Final::cmsError(cms::SimFailure);
    }
    if (busy)
        return Final::cmsError(cms::SimBusy);
    return std::nullopt;
}

}  // namespace virtualcard
