// The members of Modem that keep the session beside the card's state: the
// SIM and registration rules applied to this session, +CFUN, the outbox and
// the faults. The line engine is in Modem.cpp.

#include "device/virtualcard/Modem.h"

#include "device/virtualcard/VoiceLine.h"

namespace virtualcard {

void Modem::startSession()
{
    settings_ = Settings{};
    session_ = Session{};
    session_.cfun = state_.startOnline ? 1 : 4;
    // A card that boots with the PIN off reads its SIM files right away.
    if (pinState() == PinState::Ready && state_.sim.present)
        session_.simBusyUntil = Clock::now() + std::chrono::milliseconds(state_.sim.busyMs);
    lastCs_ = registration();
    lastPs_ = lastCs_;
}

void Modem::setFunctionality(int fun, bool restart)
{
    if (restart) {
        // The card starts again: its calls are gone with the old session.
        voice_->powerOff();
        const int copsMode = session_.copsMode;
        settings_ = Settings{};
        session_ = Session{};
        session_.copsMode = copsMode;
    }
    session_.cfun = fun;
    networkChanged();
}

bool Modem::acknowledge()
{
    // Only under +CSMS=1, and only while a message waits for it.
    if (settings_.csms != 1 || !session_.ackPending)
        return false;
    session_.ackPending = false;
    return true;
}

void Modem::simUnlocked()
{
    session_.simBusyUntil = Clock::now() + std::chrono::milliseconds(state_.sim.busyMs);
    networkChanged();
}

Registration Modem::registration() const
{
    const bool mayRegister = session_.cfun == 1 && pinState() == PinState::Ready && session_.copsMode != 2;
    return virtualcard::registration(state_, mayRegister);
}

std::string Modem::registrationLine(bool packet, bool unsolicited) const
{
    const int n = packet ? settings_.cgreg : settings_.creg;
    return virtualcard::registrationLine(state_.network, registration(), n, packet, unsolicited);
}

void Modem::networkChanged()
{
    const Registration now = registration();
    const auto report = [&](bool packet, Registration& last) {
        const bool reported = registrationReported(packet ? settings_.cgreg : settings_.creg, last, now);
        last = now;
        if (reported)
            urc({registrationLine(packet, true)});
    };
    report(false, lastCs_);
    report(true, lastPs_);
    voice_->serviceChanged();
}

void Modem::recordSent(OutboxEntry entry)
{
    // A client sending without end must not grow the card.
    if (outbox_.size() >= MaxOutbox)
        outbox_.erase(outbox_.begin());
    outbox_.push_back(std::move(entry));
}

bool Modem::addFaultRule(FaultRule rule)
{
    if (faults_.rules.size() >= MaxFaultRules)
        return false;
    faults_.rules.push_back(std::move(rule));
    return true;
}

}  // namespace virtualcard
