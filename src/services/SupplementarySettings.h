#pragma once

// What the services page knows of the network's supplementary services:
// the states it last read, which reasons and facilities are still to be
// read, and the reads and writes of an apply. Draws nothing; the page shows
// what is here.
//
// The network answers each request late, so a read or an apply goes on
// from answer to answer, one card request at a time: the gate is asked
// before each request, and stop() drops what is still to come, so that a
// cancelled reading keeps what it read so far and asks nothing more.

#include "services/ServicesLibrary.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class SupplementarySettings {
public:
    // Forwarding reasons, as +CCFC numbers them.
    enum Reason : int { Unconditional = 0, Busy = 1, NoReply = 2, NotReachable = 3, ReasonCount = 4 };
    // Barring facilities in bit order.
    enum Facility : int { AO = 0, OI = 1, OX = 2, AI = 3, IR = 4, FacilityCount = 5 };
    static constexpr int AllReasons = 15;
    static constexpr int AllFacilities = 31;
    // What the page keeps of a number the network gives, and what a
    // forwarding command carries.
    static constexpr int MaxStoredNumber = 44;
    static constexpr int MaxSentNumber = 26;
    static const char* facilityCode(int facility);

    struct Forwarding {
        bool active = false;
        QString number;
        bool read = false;
    };
    struct Barring {
        bool active = false;
        bool read = false;
    };
    // A reason as the user left it on the page.
    struct ForwardingRequest {
        bool checked = false;
        QString number;
    };
    using ForwardingRequests = std::array<ForwardingRequest, ReasonCount>;
    using BarringRequests = std::array<bool, FacilityCount>;

    // Asked before each card request of a read or an apply; false stops the
    // run there, and its completion never comes.
    using Gate = std::function<bool()>;
    // The failures of a read.
    using Failures = std::function<void(int failures)>;
    // Whether the card told the state.
    using Told = std::function<void(bool told)>;

    explicit SupplementarySettings(ServicesLibrary& library);
    SupplementarySettings(const SupplementarySettings&) = delete;
    SupplementarySettings& operator=(const SupplementarySettings&) = delete;

    void setGate(Gate gate) { gate_ = std::move(gate); }

    // Nothing read, nothing pending: the state after a card state other
    // than Ready. What goes on is stopped.
    void reset();
    // The read or apply that goes on asks nothing more; its answers still
    // to come are dropped and its completion never comes.
    void stop();

    // The reasons (facilities) in the read mask, in order. A reason that
    // was read leaves the mask and is marked read; one that failed stays
    // for the next reading. `done` gets the failures.
    void readForwarding(Failures done);
    void readBarring(Failures done);
    // `done` gets false when the card did not tell.
    void readCallerPresentation(Told done);
    void readCallWaiting(Told done);

    // Whether every reason's box and number agree: a checked box needs a
    // number, an unchecked one must have none. Busy, not reachable, no
    // reply, then unconditional are looked at.
    static bool numbersComplete(const ForwardingRequests& requests);
    // Whether a checked reason has a number longer than a command carries.
    static bool numberTooLong(const ForwardingRequests& requests);
    // The reasons whose box or number differ from what was read.
    int changedReasons(const ForwardingRequests& requests) const;
    int changedFacilities(const BarringRequests& requests) const;

    // Sends the changed reasons (registration for a checked box, erasure
    // otherwise) and reads them again, then calls `done`. Returns false,
    // without calling `done`, when nothing had changed; forwardingResult()
    // says whether every command succeeded.
    bool applyForwarding(const ForwardingRequests& requests, std::function<void()> done);
    // The same for barring, with the barring password.
    bool applyBarring(const BarringRequests& requests, const QString& password, std::function<void()> done);
    // Sends the setting and reads it again; `done` gets the setting's code.
    void applyCallerPresentation(bool shown, CardDone<> done);
    void applyCallWaiting(bool on, CardDone<> done);
    // The setting kept in the settings record, sent when the SIM is ready;
    // nobody waits for its answer, and stop() does not hold it back.
    void sendCallerPresentation(std::uint8_t stored);

    const Forwarding& forwarding(int reason) const { return forwarding_[static_cast<std::size_t>(reason)]; }
    const Barring& barring(int facility) const { return barring_[static_cast<std::size_t>(facility)]; }
    bool callerShown() const { return callerShown_; }
    bool waitingOn() const { return waitingOn_; }
    int forwardingReadMask() const { return forwardingReadMask_; }
    int barringReadMask() const { return barringReadMask_; }
    bool forwardingResult() const { return forwardingResult_; }
    bool barringResult() const { return barringResult_; }
    bool applying() const { return applying_; }
    bool loaded() const { return loaded_; }
    void setLoaded(bool loaded) { loaded_ = loaded; }

private:
    // Whether the next card request may go out.
    bool mayAsk() const { return !gate_ || gate_(); }
    // `step` only while the run it was asked in goes on.
    template <class... T, class Step>
    CardDone<T...> inRun(Step step);

    void readReasonFrom(int reason, int failures, Failures done);
    void readFacilityFrom(int facility, int failures, Failures done);
    void writeReasonFrom(int reason, const ForwardingRequests& requests, std::function<void()> done);
    void writeFacilityFrom(int facility, const BarringRequests& requests, const std::string& password,
                           std::function<void()> done);

    ServicesLibrary& library_;
    Gate gate_;
    // Replaced by stop(): a completion holding an older one is dropped.
    std::shared_ptr<int> run_ = std::make_shared<int>(0);
    std::array<Forwarding, ReasonCount> forwarding_{};
    std::array<Barring, FacilityCount> barring_{};
    bool callerShown_ = false;
    bool waitingOn_ = false;
    int forwardingReadMask_ = AllReasons;
    int barringReadMask_ = AllFacilities;
    int forwardingWriteMask_ = 0;
    int barringWriteMask_ = 0;
    bool forwardingResult_ = true;
    bool barringResult_ = true;
    bool applying_ = false;
    bool loaded_ = false;
};

template <class... T, class Step>
CardDone<T...> SupplementarySettings::inRun(Step step)
{
    return [run = std::weak_ptr<int>(run_), step = std::move(step)](MecCode code, T... outputs) mutable {
        if (run.expired())
            return;
        step(code, std::move(outputs)...);
    };
}
