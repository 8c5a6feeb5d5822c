#pragma once

// The dial-up service's error codes, one table for both backends. pppd's
// exit statuses (pppd(8), EXIT STATUS) map onto them.

#include <string>

namespace dialup {

enum DialError : int {
    NoError = 0,
    NoDialer = 1,          // pppd is not installed or cannot be started
    PortUnavailable = 2,   // the modem port cannot be opened or is in use
    NoAnswer = 3,          // the dial failed: no CONNECT (NO CARRIER, ERROR)
    LineBusy = 4,
    AuthFailed = 5,        // the peer refused the user name or password
    NegotiationFailed = 6, // PPP came up but IP could not be agreed
    HungUp = 7,            // the modem hung up
    TimedOut = 8,          // no answer within the dial's time limit
    NotPermitted = 9,      // pppd refused: permissions, options
    BadEntry = 10,         // the entry cannot be written or read
    Cancelled = 11,
    InternalError = 12,
    LinkFailed = 13,       // the link went down for another reason
};

// The English text of a code, empty for an unknown one.
std::string dialErrorText(int code);

// A pppd exit status as one of the codes above.
DialError fromPppdExit(int status);

}  // namespace dialup
