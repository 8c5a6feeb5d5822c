#pragma once

// What the services page knows of the network's supplementary services:
// the states it last read, which reasons and facilities are still to be
// read, and the reads and writes of an apply. Draws nothing; the page shows
// what is here.

#include "services/ServicesLibrary.h"

#include <QString>

#include <array>
#include <cstdint>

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

    explicit SupplementarySettings(ServicesLibrary& library);

    // Nothing read, nothing pending: the state after a card state other
    // than Ready.
    void reset();

    // The reasons (facilities) in the read mask, in order. A reason that
    // was read leaves the mask and is marked read; one that failed stays
    // for the next reading. Returns the failures.
    int readForwarding();
    int readBarring();
    // false when the card did not tell.
    bool readCallerPresentation();
    bool readCallWaiting();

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
    // otherwise) and reads them again. Returns whether anything had
    // changed; forwardingResult() says whether every command succeeded.
    bool applyForwarding(const ForwardingRequests& requests);
    // The same for barring, with the barring password.
    bool applyBarring(const BarringRequests& requests, const QString& password);
    MecCode applyCallerPresentation(bool shown);
    MecCode applyCallWaiting(bool on);
    // The setting kept in the settings record, sent when the SIM is ready.
    MecCode sendCallerPresentation(std::uint8_t stored);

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
    ServicesLibrary& library_;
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
