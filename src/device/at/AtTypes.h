#pragma once

// What goes into the AT engine and what comes out of it: a command with the
// prefixes of its answer lines, and the one result every command ends with.
// Plain C++; nothing here does I/O.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace at {

using Millis = std::chrono::milliseconds;

// Settings and status queries answer within a fraction of a second on every
// card seen; a card that has not answered in 3 s is not going to.
inline constexpr Millis kDefaultTimeout{3000};
// Commands that make the SIM work: PIN and PUK checks, lock changes, file
// reads.
inline constexpr Millis kSimTimeout{10000};
// Switching the radio on or off (+CFUN) deregisters from or attaches to the
// network first.
inline constexpr Millis kRadioTimeout{15000};
// Commands that go to the network (+COPS=<mode>, +CUSD, +CMGS, +CLCK on a
// network facility) get this much.
inline constexpr Millis kNetworkTimeout{60000};
// +COPS=? scans every band of every radio system; real cards take from 20 s
// to three minutes.
inline constexpr Millis kNetworkScanTimeout{180000};

// What one command may collect before it is cut off: more than the longest
// real answer (a full message list in PDU mode, a phonebook of 1000 names).
inline constexpr std::size_t kMaxAnswerLines = 5000;
inline constexpr std::size_t kMaxAnswerBytes = 2 * 1024 * 1024;
// A report's quoted text broken over lines: at most this much is joined.
inline constexpr std::size_t kMaxQuotedTextLines = 16;
inline constexpr std::size_t kMaxQuotedTextBytes = 4096;

struct AtCommand {
    // The whole command line without the trailing CR, e.g. "AT+CSQ". It must
    // not contain CR, LF, Ctrl-Z, Esc or other control characters: the
    // engine refuses such a command (Outcome::Refused) without sending it.
    std::string text;
    // Prefixes of the information lines that answer this command, e.g.
    // {"+CSQ:"}. Every other line is unsolicited and goes to the URC
    // handlers, also when it arrives in the middle of the answer.
    std::vector<std::string> prefixes;
    // The answer has lines without a prefix (+CGSN, +CGMR, +CGMM, +CIMI,
    // ATI): such lines belong to the answer unless they look unsolicited
    // (they start with '+', '^', '*', '#' or '%', or a URC handler's prefix
    // matches them).
    bool bareLines = false;
    // Every information line is followed by one PDU line that also belongs
    // to the answer (+CMGL, +CMGR in PDU mode).
    bool pduLines = false;
    // Whether NO CARRIER, BUSY, NO ANSWER, NO DIALTONE and CONNECT end this
    // command. Unset: yes for ATD, ATA, ATO and +CGDATA; for every other
    // command those lines are unsolicited (a call ended while +CLCC ran).
    std::optional<bool> callProgressFinals;
    Millis timeout = kDefaultTimeout;
    // For +CMGS/+CMGW: after the modem's "> " prompt the engine sends this
    // (hex PDU digits, no control characters) followed by Ctrl-Z. On a
    // timeout at the prompt it sends Esc so the modem leaves text entry.
    std::optional<std::string> promptPayload;
    // Sent even when the card counts as unresponsive: the check whether it
    // answers again.
    bool probe = false;
};

enum class Outcome {
    Ok,           // OK
    Connect,      // CONNECT [text]; text in AtResult::text
    Error,        // ERROR
    CmeError,     // +CME ERROR: code (TS 27.007 9.2)
    CmsError,     // +CMS ERROR: code (TS 27.005 3.2.5)
    NoCarrier,
    Busy,
    NoAnswer,
    NoDialtone,
    Timeout,      // no final result within the command's timeout, or not
                  // sent because the card stopped answering
    TooLong,      // the answer passed kMaxAnswerLines/kMaxAnswerBytes; the
                  // rest of it is skipped
    ChannelLost,  // the port vanished or was closed, or was never open
    Refused,      // not sent: the command text or payload was unsafe
    Cancelled,    // not sent: called off while it waited (AtEngine::cancel)
};

struct AtResult {
    Outcome outcome = Outcome::ChannelLost;
    // +CME/+CMS ERROR number; -1 when the modem gave a text that has no
    // number (the text is then in `text`).
    int code = -1;
    // CONNECT's text, an unmapped verbose error text, or why a command was
    // refused or cancelled / the channel was lost.
    std::string text;
    // The information lines in the order they came, prefixes kept. With
    // AtCommand::pduLines each header line is followed by its PDU line.
    std::vector<std::string> lines;

    bool ok() const { return outcome == Outcome::Ok || outcome == Outcome::Connect; }
    // The card ended the command with a result of its own, success or
    // error: it is there and it listens.
    bool answered() const
    {
        return ok() || outcome == Outcome::Error || outcome == Outcome::CmeError || outcome == Outcome::CmsError;
    }
    // The first line starting with prefix, or nullptr.
    const std::string* line(std::string_view prefix) const;
};

const char* outcomeName(Outcome outcome);

// An unsolicited result code as a handler receives it. For the two-line
// codes (+CMT, +CDS; handler registered with a PDU line) pdu holds the
// second line.
struct Urc {
    std::string line;
    std::string pdu;
};

}  // namespace at
