#pragma once

// The AT command engine: a queue with one command in flight, a timeout per
// command, the "> " prompt of +CMGS/+CMGW, final results from one table,
// and unsolicited result codes told apart from answers by prefix.
//
//     at::AtEngine engine;
//     engine.addUrcHandler("+CREG:", [](const at::Urc& u) { ... });
//     engine.addUrcHandler("+CMT:", [](const at::Urc& u) { /* u.pdu */ }, true);
//     engine.setLostListener([] { /* the port is gone */ });
//     if (!engine.open("/dev/ttyUSB2", &error)) ...
//     at::AtResult r = engine.run({.text = "AT+CSQ", .prefixes = {"+CSQ:"}});
//     at::Csq csq;
//     if (r.ok() && at::parseCsq(*r.line("+CSQ:"), csq)) ...
//
// Threads: the channel's reader thread runs the state machine; a second
// thread of the engine (the event thread, alive as long as the engine) runs
// every callback given to it: submit()'s completions, the URC handlers and
// the lost listener, in the order the card caused them. Unsolicited codes
// waiting for that thread are bounded (EventThread.h): a card that floods
// them loses some, never the program's memory.
//
// A command that timed out or whose answer passed its bounds is given up.
// Before the next command the engine resynchronises with the card (ATS3?,
// whose answer no other command has), so that the rest of the old answer
// can never complete the new command. A card that refuses ATS3? (ERROR,
// +CME ERROR) has answered all the same: it counts as answering, and as
// nobody can tell its refusal from the late end of the old command, the
// next command goes out once the line has been quiet for kResyncSettle
// (any line starts that wait again), within the resync's own time; a card
// that never goes quiet fails the command with Timeout, as a silent one
// does.
//
// submit() and run() give each command a ticket; cancel() takes a command
// that still waits in the queue out of it and completes it with Cancelled.
// A command written to the card (or whose resync has begun) runs to its
// end. A callback may call run(), submit() or cancel(); run() blocks only
// its caller. Every command completes exactly once: with the card's final
// result, Timeout, ChannelLost, Refused or Cancelled. When the port
// vanishes, the command in flight and all queued ones fail with ChannelLost
// at once, and later ones at once too, until open() succeeds again. open()
// and close() may be called from any thread, callbacks included.

#include "device/at/AtTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace at {

class AtEngine {
public:
    using Completion = std::function<void(const AtResult&)>;
    using UrcHandler = std::function<void(const Urc&)>;
    using LostListener = std::function<void(const std::string& reason)>;
    using Trace = std::function<void(bool toCard, std::string_view bytes)>;
    // Names a command for cancel(); never 0, never given twice.
    using Ticket = std::uint64_t;
    // Gets the ticket of run()'s command, once, on run()'s thread, after the
    // command was queued and before run() blocks.
    using Queued = std::function<void(Ticket)>;

    // How long the line must stay quiet after a card refused ATS3? before
    // the next command goes out. A card answers its commands in order and
    // ATS3? costs it nothing, so what is still to come for the command given
    // up or for ATS3? follows the refusal closely; a command sent into that
    // would take it for its own answer. (A card that needed longer than this
    // to refuse ATS3? after ending the old command with an error would still
    // hand that refusal to the next command: nothing on the line tells the
    // two errors apart.)
    static constexpr Millis kResyncSettle{300};

    AtEngine();
    ~AtEngine();
    AtEngine(const AtEngine&) = delete;
    AtEngine& operator=(const AtEngine&) = delete;

    // Opens the port (closing a previous one first, whose commands fail with
    // ChannelLost). Also the way back after the port was lost.
    bool open(const std::string& path, std::string* error = nullptr);
    // Closes the port; pending commands fail with ChannelLost. The lost
    // listener is not told (it is for ports that vanish).
    void close();
    bool isOpen() const;

    // No command, the one in flight included, waits for the card past
    // `latest`: it ends with Timeout then (the program is ending and gives
    // the card a bounded time). std::nullopt lifts the limit.
    void limitWaits(std::optional<std::chrono::steady_clock::time_point> latest);

    // Queues the command; `done` runs once on the event thread.
    Ticket submit(AtCommand command, Completion done);
    // Queues the command and blocks the calling thread until its result.
    AtResult run(const AtCommand& command);
    // The same, handing the command's ticket to `queued` first, so that
    // another thread can cancel the blocked run. `queued` may call cancel()
    // itself (for a cancel asked for before the ticket was known).
    AtResult run(const AtCommand& command, const Queued& queued);
    // Takes the command out of the queue when it has not been written to the
    // card yet and completes it at once with Outcome::Cancelled (`done` on
    // the event thread; a blocked run() returns). False, and nothing
    // changes, when the command is in flight (its resync included) or done,
    // or the ticket was never given.
    bool cancel(Ticket ticket);

    // A handler for the unsolicited lines starting with prefix ("+CREG:",
    // "RING", "+CMTI:"). withPdu: the code is followed by a PDU line (+CMT,
    // +CDS), delivered together in Urc::pdu. Lines no handler takes are
    // dropped. Returns an id for removeUrcHandler. Handlers stay across
    // reopens.
    int addUrcHandler(std::string prefix, UrcHandler handler, bool withPdu = false);
    // For reports of a state where only the newest counts (registration):
    // a report still waiting for the event thread is replaced by a newer
    // one instead of queued behind it.
    int addLatestUrcHandler(std::string prefix, UrcHandler handler);
    // For reports whose quoted text some cards break over several lines
    // (+CUSD): the lines up to the closing quote come as one, joined by
    // "\n", at most kMaxQuotedTextLines more lines. A final result (OK,
    // ERROR, +CME ERROR:, +CMS ERROR:, NO CARRIER, ...), a line with a
    // prefix of the command in flight and a line another handler takes
    // always end the text: the report goes on as far as it got and the line
    // is read as itself, so a card that never closes its quote cannot
    // swallow the next command's answer.
    int addQuotedTextUrcHandler(std::string prefix, UrcHandler handler);
    void removeUrcHandler(int id);

    // Told once per opened port when it vanishes (EOF, EIO, hang-up).
    void setLostListener(LostListener listener);
    // Raw bytes both ways, on the reader thread; keep it quick. Takes effect
    // from the next open().
    void setTrace(Trace trace);

    // False after timeouts in a row: commands then fail at once with
    // Timeout, without being sent, except probes (AtCommand::probe). Any
    // result from the card, or a reopen, makes it true again.
    bool answering() const;
    // Waits until no callback runs and none waits, at most `limit`; true
    // when that is so. Returns at once when called from a callback.
    bool waitForCallbacks(Millis limit);

    struct Stats {
        std::size_t commands = 0;        // commands written to the card
        std::size_t timeouts = 0;
        std::size_t tooLong = 0;         // answers cut off at their bounds
        std::size_t urcs = 0;            // unsolicited lines handed to a handler
        std::size_t unhandled = 0;       // unsolicited lines nobody wanted
        std::size_t droppedReports = 0;  // unsolicited lines beyond the event queue's bound
        std::size_t droppedLines = 0;    // garbage, binary and over-long lines
    };
    Stats stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace at
