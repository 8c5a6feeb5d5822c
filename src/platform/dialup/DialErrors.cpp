#include "platform/dialup/DialErrors.h"

#include <array>
#include <utility>

namespace dialup {

namespace {

struct ErrorRow {
    int code;
    const char* text;
};

constexpr std::array errorTexts{
    ErrorRow{NoDialer, "The dial-up program (pppd) is not installed or cannot be started."},
    ErrorRow{PortUnavailable, "The modem port of the data card cannot be opened or is in use."},
    ErrorRow{NoAnswer, "The data card could not set up the connection."},
    ErrorRow{LineBusy, "The network is busy. Please try again later."},
    ErrorRow{AuthFailed, "The user name or password was refused."},
    ErrorRow{NegotiationFailed, "The connection could not be set up: the network did not agree on the IP settings."},
    ErrorRow{HungUp, "The data card hung up."},
    ErrorRow{TimedOut, "The connection could not be set up in time."},
    ErrorRow{NotPermitted, "The dial-up program may not use the modem. Please check its permissions."},
    ErrorRow{BadEntry, "The connection settings cannot be written."},
    ErrorRow{Cancelled, "The connection was cancelled."},
    ErrorRow{InternalError, "The dial-up program failed."},
    ErrorRow{LinkFailed, "The connection was lost."},
};

// pppd(8), EXIT STATUS.
constexpr std::array<std::pair<int, DialError>, 21> pppdExits{{
    {0, NoError},            // detached or ended as asked
    {1, InternalError},      // fatal error
    {2, NotPermitted},       // bad options
    {3, NotPermitted},       // not setuid root, not privileged
    {4, NoDialer},           // the kernel has no PPP
    {5, Cancelled},          // SIGINT, SIGTERM or SIGHUP
    {6, PortUnavailable},    // the port could not be locked
    {7, PortUnavailable},    // the port could not be opened
    {8, NoAnswer},           // the connect script failed
    {9, InternalError},      // the pty command could not be run
    {10, NegotiationFailed}, // PPP negotiation failed
    {11, AuthFailed},        // the peer failed to authenticate itself
    {12, LinkFailed},        // idle timeout
    {13, LinkFailed},        // connect time limit
    {14, InternalError},     // callback negotiated
    {15, LinkFailed},        // the peer stopped answering echo requests
    {16, HungUp},            // the modem hung up
    {17, NegotiationFailed}, // loopback detected
    {18, InternalError},     // the init script failed
    {19, AuthFailed},        // we failed to authenticate to the peer
    {20, InternalError},     // other
}};

}  // namespace

std::string dialErrorText(int code)
{
    for (const auto& row : errorTexts) {
        if (row.code == code)
            return row.text;
    }
    return {};
}

DialError fromPppdExit(int status)
{
    for (const auto& [exit, error] : pppdExits) {
        if (exit == status)
            return error;
    }
    return InternalError;
}

}  // namespace dialup
