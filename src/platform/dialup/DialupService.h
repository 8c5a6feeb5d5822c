#pragma once

// The dial-up service: what the Internet page needs to bring the card's
// packet-data connection up and down, whatever carries it. Two backends:
// PppdDialer runs pppd on a real card's modem port; VirtualDialer dials the
// virtual card's modem port and reads its traffic counters.
//
// The page calls every operation on its window thread. Operations return at
// once; what happens later (the dial's outcome, the end of a hang-up, a link
// that drops) is reported through DialListener, from any thread: the
// listener posts it to its window, so every state change happens there.

#include "platform/dialup/DialErrors.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace dialup {

// The card's modem as the service found it: a port that takes ATD and PPP.
struct ModemDevice {
    std::string name;   // shown in the log; for pppd the tty path
    std::string port;   // the tty the dial goes through
};

using Ipv4 = std::array<std::uint8_t, 4>;

// The connection entry, built from the default connection profile.
struct DialEntry {
    std::string name;       // profile name; the entry is deleted by it
    std::string number;     // e.g. "*99#"
    std::string user;
    std::string password;
    bool chap = false;      // else PAP
    bool specificDns = false;
    Ipv4 dns{};
    Ipv4 altDns{};
    bool specificAddress = false;   // the PDP address is set on the card itself
};

// Bytes since the counters were last cleared, as the computer sees them.
struct TrafficCounters {
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
};

// How a connection stands when asked.
enum class LinkStatus {
    NoConnection,   // nothing dialled, or the connection is over
    Connecting,
    Connected,
};

class DialListener {
public:
    virtual ~DialListener() = default;
    // The dial ended: connected, or failed with an error (DialError, or a
    // backend code that errorText explains).
    virtual void dialFinished(bool connected, int error) = 0;
    // A hang-up asked for by hangUp() is over; 0 or an error code.
    virtual void hangUpDone(int result) = 0;
    // An established connection ended without being asked to: the card
    // hung up, the link dropped, the card went away.
    virtual void connectionLost() = 0;
};

class DialupService {
public:
    virtual ~DialupService() = default;

    // The card's modem, or nothing when the card offers none.
    virtual std::optional<ModemDevice> findModem() = 0;
    // A connection that is already up on the card's modem (brought up
    // outside this program, or left from before); adopting it makes it this
    // service's connection.
    virtual bool adoptActiveConnection() = 0;

    // Writes what the dial needs (pppd: the peers file, chat script and
    // secrets, readable by the owner only); 0 or an error code.
    virtual int writeEntry(const DialEntry& entry, const ModemDevice& modem) = 0;
    // Removes what writeEntry wrote; true when nothing of the entry is left.
    virtual bool deleteEntry(const std::string& name) = 0;

    // Starts dialling the entry written last; 0 when the dial is under way
    // (the outcome comes through listener->dialFinished), else an error.
    virtual int dial(const DialEntry& entry, DialListener* listener) = 0;
    // Cancels a dial or ends the connection, on a worker thread; the outcome
    // comes through hangUpDone. Harmless when nothing is up.
    virtual void hangUp() = 0;
    virtual LinkStatus status() const = 0;

    // The traffic of the current connection; false when there is none.
    virtual bool counters(TrafficCounters* counters) = 0;
    // Starts the counters again from zero.
    virtual void clearCounters() = 0;

    // The text of an error code; empty for a code the service does not know.
    virtual std::string errorText(int code) const = 0;
};

}  // namespace dialup
