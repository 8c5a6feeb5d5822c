#include "device/at/AtEngine.h"

#include "device/at/AtChannel.h"
#include "device/at/AtFields.h"
#include "device/at/AtFinal.h"
#include "device/at/EventThread.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace at {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kCtrlZ = '\x1a';
constexpr char kEsc = '\x1b';

// After a command was given up (timeout, answer too long) the card may
// still send the rest of its answer. Before the next command the engine
// asks for S3, the line-end register every V.250 modem has, and takes the
// card's answer as its own only after the value 13 came: everything before
// belongs to the command given up. A card that refuses ATS3? gives no
// value: then the line going quiet (AtEngine::kResyncSettle) ends the resync.
constexpr std::string_view kResyncCommand = "ATS3?";
constexpr Millis kResyncTimeout{2000};
// Timeouts in a row after which the card counts as unresponsive: commands
// then fail at once, until a probe finds the card answering again.
constexpr int kUnresponsiveAfter = 2;

// "013", or "13" on cards that leave out the zeros.
bool isResyncMarker(std::string_view line)
{
    while (line.size() > 2 && line.front() == '0')
        line.remove_prefix(1);
    return line == "13";
}

bool noControlBytes(std::string_view text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool isHexLine(std::string_view line)
{
    if (line.empty())
        return false;
    for (char c : line)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Whether the command starts a call or a data session, whose call-progress
// results (CONNECT, NO CARRIER, BUSY, ...) are its final results.
bool isCallCommand(std::string_view text)
{
    return hasPrefix(text, "ATD") || hasPrefix(text, "ATA") || hasPrefix(text, "ATO")
        || hasPrefix(text, "AT+CGDATA");
}

// Lines of unsolicited shape: extended result codes ("+CREG: 1", "^RSSI:5"
// on some makers' cards, "*EMRDY", "#STN", "%CSQ") and RING. Used to keep
// them out of the bare answer of +CGSN and the like.
bool looksUnsolicited(std::string_view line)
{
    if (line.empty())
        return true;
    switch (line.front()) {
    case '+': case '^': case '*': case '#': case '%':
        return true;
    default:
        return equalsNoCase(line, "RING");
    }
}

}  // namespace

struct AtEngine::Impl {
    struct Pending {
        AtCommand command;
        std::function<void(AtResult)> done;
        bool direct = false;  // run(): done only fulfils a promise
        Ticket ticket = 0;
    };
    struct Handler {
        int id;
        std::string prefix;
        UrcHandler handler;
        bool withPdu;
        bool latestOnly;  // a waiting report is replaced by a newer one
        bool quotedText;  // its quoted text may run over several lines
    };

    // Every user callback runs on this thread, in order. Declared first so
    // that it ends last: it delivers what is queued before the rest goes.
    EventThread events;

    // ---- open/close are serialised by openMutex; the rest by mutex
    std::mutex openMutex;
    std::unique_ptr<AtChannel> channel;  // changed only under openMutex, thread joined

    mutable std::mutex mutex;
    AtChannel* live = nullptr;           // the channel while its port is usable
    std::deque<Pending> queue;
    std::optional<Pending> inflight;
    Ticket nextTicket = 1;
    std::vector<std::string> answer;
    std::size_t answerBytes = 0;
    bool echoSeen = false;
    // The card may still be answering a command that was given up.
    bool needResync = false;
    bool resyncing = false;      // the command in flight waits for ATS3? first
    bool resyncMarker = false;   // ... and its value came
    // ... or the card gave an error instead, and the engine waits for the
    // line to be quiet until quietUntil.
    bool resyncSettling = false;
    Clock::time_point quietUntil;
    int timeoutsInARow = 0;
    bool unresponsive = false;
    bool awaitingPdu = false;
    bool payloadSent = false;
    Clock::time_point deadline;
    // No command waits for the card past this (the program is ending).
    std::optional<Clock::time_point> latest;
    Clock::time_point capped(Clock::time_point t) const { return latest ? std::min(t, *latest) : t; }
    std::optional<std::string> pendingUrc;  // a +CMT/+CDS header waiting for its PDU line
    std::optional<std::string> openQuote;   // a report whose quoted text goes on
    std::size_t openQuoteLines = 0;
    std::vector<Handler> handlers;
    int nextHandlerId = 1;
    LostListener lostListener;
    Trace trace;
    Stats stats;
    std::size_t droppedBefore = 0;  // dropped lines of earlier channels

    // Completes one request exactly once. Called with mutex held.
    void complete(Pending pending, AtResult result)
    {
        if (pending.direct) {
            pending.done(std::move(result));
            return;
        }
        events.post([done = std::move(pending.done), result = std::move(result)]() mutable { done(std::move(result)); });
    }

    static AtResult failure(Outcome outcome, std::string text)
    {
        AtResult r;
        r.outcome = outcome;
        r.text = std::move(text);
        return r;
    }

    void failAll(const std::string& reason)
    {
        if (inflight) {
            auto p = std::move(*inflight);
            inflight.reset();
            complete(std::move(p), failure(Outcome::ChannelLost, reason));
        }
        while (!queue.empty()) {
            auto p = std::move(queue.front());
            queue.pop_front();
            complete(std::move(p), failure(Outcome::ChannelLost, reason));
        }
    }

    Ticket enqueue(Pending pending)
    {
        std::lock_guard lock(mutex);
        const Ticket ticket = nextTicket++;
        pending.ticket = ticket;
        const auto& c = pending.command;
        if (c.text.empty() || !noControlBytes(c.text)) {
            complete(std::move(pending), failure(Outcome::Refused, "control character in the command"));
        } else if (c.promptPayload && !noControlBytes(*c.promptPayload)) {
            complete(std::move(pending), failure(Outcome::Refused, "control character in the payload"));
        } else if (!live) {
            complete(std::move(pending), failure(Outcome::ChannelLost, "the port is not open"));
        } else {
            queue.push_back(std::move(pending));
            live->wake();
        }
        return ticket;
    }

    bool cancel(Ticket ticket)
    {
        std::lock_guard lock(mutex);
        const auto it = std::find_if(queue.begin(), queue.end(), [ticket](const Pending& p) { return p.ticket == ticket; });
        if (it == queue.end())
            return false;
        Pending p = std::move(*it);
        queue.erase(it);
        complete(std::move(p), failure(Outcome::Cancelled, "not sent: cancelled"));
        return true;
    }

    // ---- on the channel thread, mutex held

    void finish(AtResult result)
    {
        auto p = std::move(*inflight);
        inflight.reset();
        answer.clear();
        resyncing = false;
        resyncSettling = false;
        if (live)
            live->setPromptExpected(false);
        complete(std::move(p), std::move(result));
    }

    void startNext()
    {
        while (!inflight && !queue.empty() && live) {
            Pending next = std::move(queue.front());
            queue.pop_front();
            if (unresponsive && !next.command.probe) {
                complete(std::move(next), failure(Outcome::Timeout, "the card does not answer"));
                continue;
            }
            inflight = std::move(next);
            answer.clear();
            answerBytes = 0;
            echoSeen = false;
            awaitingPdu = false;
            payloadSent = false;
            if (needResync) {
                resyncing = true;
                resyncMarker = false;
                resyncSettling = false;
                deadline = capped(Clock::now() + std::min(kResyncTimeout, inflight->command.timeout));
                live->discardPartialLine();
                if (!send(std::string(kResyncCommand)))
                    return;
                continue;
            }
            if (!sendInflight())
                return;  // the channel reports the loss, which fails the rest
        }
    }

    bool send(const std::string& text)
    {
        std::string error;
        if (live->write(text + "\r", &error))
            return true;
        live->markLost(error);
        return false;
    }

    bool sendInflight()
    {
        // The port is being closed under a line or wake-up still handled:
        // the close fails the command.
        if (!live)
            return false;
        resyncing = false;
        resyncSettling = false;
        echoSeen = false;
        deadline = capped(Clock::now() + inflight->command.timeout);
        // Set before the command goes out: the prompt may come at once.
        live->setPromptExpected(inflight->command.promptPayload.has_value());
        ++stats.commands;
        return send(inflight->command.text);
    }

    // The card answered something that ends a command: it is alive.
    void cardAnswered()
    {
        timeoutsInARow = 0;
        unresponsive = false;
    }

    // The command in flight is given up; what the card still sends for it
    // must not be taken for the next command's answer.
    void giveUp(Outcome outcome, std::string text)
    {
        needResync = true;
        if (live)
            live->discardPartialLine();
        finish(failure(outcome, std::move(text)));
    }

    void armDeadline()
    {
        if (!live)
            return;
        if (!inflight)
            live->setDeadline(std::nullopt);
        else
            live->setDeadline(resyncSettling ? std::min(deadline, quietUntil) : deadline);
    }

    void onWake()
    {
        std::lock_guard lock(mutex);
        if (inflight)
            deadline = capped(deadline);
        const auto now = Clock::now();
        if (inflight && resyncSettling && quietUntil <= deadline && now >= quietUntil) {
            // Quiet in time after the card's error: whatever it had still to
            // say for the command given up and for ATS3? has come.
            needResync = false;
            sendInflight();
        } else if (inflight && now >= deadline) {
            ++stats.timeouts;
            if (++timeoutsInARow >= kUnresponsiveAfter)
                unresponsive = true;
            // A modem left at the prompt would take every later command as
            // message text; Esc makes it leave text entry.
            if (!resyncing && inflight->command.promptPayload && !payloadSent && live) {
                std::string error;
                if (!live->write(std::string_view(&kEsc, 1), &error))
                    live->markLost(error);
            }
            giveUp(Outcome::Timeout, !resyncing       ? "no answer within the command's time"
                                     : resyncSettling ? "the card did not go quiet after refusing ATS3?"
                                                      : "the card did not answer ATS3?");
        }
        startNext();
        armDeadline();
    }

    void onPrompt()
    {
        std::lock_guard lock(mutex);
        if (!inflight || !inflight->command.promptPayload || payloadSent)
            return;
        payloadSent = true;
        std::string error;
        if (!live->write(*inflight->command.promptPayload + kCtrlZ, &error))
            live->markLost(error);
    }

    void dispatchUrc(const std::string& line, const std::string& pdu)
    {
        bool taken = false;
        for (const auto& h : handlers) {
            if (!hasPrefix(line, h.prefix))
                continue;
            taken = true;
            events.postReport([handler = h.handler, urc = Urc{line, pdu}] { handler(urc); }, h.latestOnly ? h.id : 0);
        }
        ++(taken ? stats.urcs : stats.unhandled);
    }

    bool wantsPdu(const std::string& line) const
    {
        for (const auto& h : handlers)
            if (h.withPdu && hasPrefix(line, h.prefix))
                return true;
        return false;
    }

    // A report whose quoted text is still open at the end of its line:
    // some cards put the line breaks of a USSD answer into it raw.
    bool opensQuotedText(const std::string& line) const
    {
        if (std::count(line.begin(), line.end(), '"') % 2 == 0)
            return false;
        for (const auto& h : handlers)
            if (h.quotedText && hasPrefix(line, h.prefix))
                return true;
        return false;
    }

    // Takes the line into the open quoted text; false when the text has
    // passed its bounds, which sends it on as far as it got and leaves the
    // line to be read as itself.
    bool continueQuotedText(const std::string& line)
    {
        if (openQuoteLines >= kMaxQuotedTextLines || openQuote->size() + line.size() >= kMaxQuotedTextBytes) {
            dispatchUrc(*openQuote, {});
            openQuote.reset();
            return false;
        }
        *openQuote += '\n';
        *openQuote += line;
        ++openQuoteLines;
        if (std::count(openQuote->begin(), openQuote->end(), '"') % 2 == 0) {
            dispatchUrc(*openQuote, {});
            openQuote.reset();
        }
        return true;
    }

    // A line that cannot be part of a report's quoted text: a final result,
    // a line of the answer the command in flight waits for, or another
    // report. A card that never closes its quote must not take the next
    // command's answer with it.
    bool endsQuotedText(const std::string& line) const
    {
        if (classifyFinal(line) || matchesHandler(line))
            return true;
        if (inflight && !resyncing)
            for (const auto& prefix : inflight->command.prefixes)
                if (hasPrefix(line, prefix))
                    return true;
        return false;
    }

    bool matchesHandler(const std::string& line) const
    {
        for (const auto& h : handlers)
            if (hasPrefix(line, h.prefix))
                return true;
        return false;
    }

    void onLine(std::string line)
    {
        std::lock_guard lock(mutex);
        // Any line, whoever it is for, says the card is not done talking.
        if (inflight && resyncSettling)
            quietUntil = Clock::now() + kResyncSettle;
        if (openQuote) {
            if (endsQuotedText(line)) {
                // What came of the text goes on as it is; the line is
                // read as itself below.
                dispatchUrc(*openQuote, {});
                openQuote.reset();
            } else if (continueQuotedText(line)) {
                return;
            }
        }
        if (pendingUrc) {
            std::string header = std::move(*pendingUrc);
            pendingUrc.reset();
            if (isHexLine(line)) {
                dispatchUrc(header, line);
                return;
            }
            // The PDU never came; the header goes out alone and this line
            // is read as itself.
            dispatchUrc(header, {});
        }
        if (inflight && handleAnswerLine(line)) {
            startNext();
            armDeadline();
            return;
        }
        if (wantsPdu(line)) {
            pendingUrc = std::move(line);
            return;
        }
        if (opensQuotedText(line)) {
            openQuote = std::move(line);
            openQuoteLines = 0;
            return;
        }
        dispatchUrc(line, {});
    }

    // True when the line belongs to the resync before the command in flight.
    bool handleResyncLine(const std::string& line)
    {
        if (!echoSeen && equalsNoCase(line, kResyncCommand)) {
            echoSeen = true;
            return true;
        }
        if (isResyncMarker(line)) {
            resyncMarker = true;
            return true;
        }
        auto f = classifyFinal(line);
        if (!f || f->callProgress)
            return false;
        // Whoever the result is for, the card answers.
        cardAnswered();
        if (resyncMarker && f->outcome == Outcome::Ok) {
            needResync = false;
            sendInflight();
            return true;
        }
        // OK before the value ends the command given up; ATS3?'s own answer
        // is still to come.
        if (f->outcome == Outcome::Ok)
            return true;
        // An error: the card refused ATS3?, or the command given up ended
        // late, with ATS3?'s answer still to come. Nothing tells which, so
        // the command goes out once the line is quiet (onWake).
        if (!resyncSettling) {
            resyncSettling = true;
            quietUntil = Clock::now() + kResyncSettle;
            // The card answered: it gets one whole quiet time, whatever is
            // left of the resync's own.
            deadline = capped(std::max(deadline, quietUntil));
        }
        return true;
    }

    // Keeps an answer line unless the answer grew past its bounds; then the
    // command fails and the rest of its answer is skipped.
    void collect(const std::string& line)
    {
        answerBytes += line.size();
        if (answer.size() < kMaxAnswerLines && answerBytes <= kMaxAnswerBytes) {
            answer.push_back(line);
            return;
        }
        ++stats.tooLong;
        giveUp(Outcome::TooLong, "the answer passed " + std::to_string(kMaxAnswerLines) + " lines or "
                                     + std::to_string(kMaxAnswerBytes) + " bytes");
    }

    // True when the line belongs to the command in flight.
    bool handleAnswerLine(const std::string& line)
    {
        if (resyncing)
            return handleResyncLine(line);
        const AtCommand& c = inflight->command;
        if (awaitingPdu) {
            awaitingPdu = false;
            // An empty slot ("+CMGR: 0,,0") comes without a PDU line; what
            // follows is then read as itself.
            if (isHexLine(line)) {
                collect(line);
                return true;
            }
        }
        if (!echoSeen && answer.empty() && equalsNoCase(line, c.text)) {
            echoSeen = true;
            return true;
        }
        if (auto f = classifyFinal(line)) {
            const bool callFinal = c.callProgressFinals.value_or(isCallCommand(c.text));
            if (!f->callProgress || callFinal) {
                cardAnswered();
                AtResult r;
                r.outcome = f->outcome;
                r.code = f->code;
                r.text = std::move(f->text);
                r.lines = std::move(answer);
                finish(std::move(r));
                return true;
            }
            return false;
        }
        for (const auto& prefix : c.prefixes) {
            if (hasPrefix(line, prefix)) {
                awaitingPdu = c.pduLines;
                collect(line);
                return true;
            }
        }
        if (c.bareLines && !looksUnsolicited(line) && !matchesHandler(line)) {
            collect(line);
            return true;
        }
        return false;
    }

    void onLost(const std::string& reason)
    {
        std::lock_guard lock(mutex);
        live = nullptr;
        pendingUrc.reset();
        openQuote.reset();
        failAll("channel lost: " + reason);
        if (lostListener)
            events.post([listener = lostListener, reason] { listener(reason); });
    }
};

AtEngine::AtEngine() : impl_(std::make_unique<Impl>()) {}

// The event thread delivers what is still queued, then ends; from a
// callback of its own it ends by itself afterwards.
AtEngine::~AtEngine()
{
    close();
}

bool AtEngine::open(const std::string& path, std::string* error)
{
    std::lock_guard openLock(impl_->openMutex);
    if (impl_->channel) {
        {
            std::lock_guard lock(impl_->mutex);
            impl_->live = nullptr;
        }
        impl_->channel->close();
        std::lock_guard lock(impl_->mutex);
        impl_->droppedBefore += impl_->channel->droppedLines();
        impl_->failAll("the port was reopened");
        impl_->channel.reset();
    }
    Impl* impl = impl_.get();
    AtChannel::Events events;
    events.line = [impl](std::string line) { impl->onLine(std::move(line)); };
    events.prompt = [impl] { impl->onPrompt(); };
    events.wake = [impl] { impl->onWake(); };
    events.lost = [impl](const std::string& reason) { impl->onLost(reason); };
    {
        // Taken as it is now; setTrace() applies from the next open().
        std::lock_guard lock(impl_->mutex);
        events.trace = impl_->trace;
    }
    auto channel = std::make_unique<AtChannel>(std::move(events));
    if (!channel->open(path, error))
        return false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->pendingUrc.reset();
        impl_->openQuote.reset();
        // A new port starts with a clean slate: nothing is left over from
        // a command given up on the old one.
        impl_->needResync = false;
        impl_->resyncing = false;
        impl_->resyncSettling = false;
        impl_->timeoutsInARow = 0;
        impl_->unresponsive = false;
        // A port that vanished in the meantime has already been reported.
        if (channel->isOpen())
            impl_->live = channel.get();
    }
    impl_->channel = std::move(channel);
    return true;
}

void AtEngine::close()
{
    std::lock_guard openLock(impl_->openMutex);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->live = nullptr;
    }
    if (!impl_->channel)
        return;
    impl_->channel->close();
    std::lock_guard lock(impl_->mutex);
    impl_->droppedBefore += impl_->channel->droppedLines();
    impl_->failAll("the port was closed");
    impl_->pendingUrc.reset();
    impl_->openQuote.reset();
    impl_->channel.reset();
}

void AtEngine::limitWaits(std::optional<std::chrono::steady_clock::time_point> latest)
{
    std::lock_guard lock(impl_->mutex);
    impl_->latest = latest;
    // The channel thread takes the new limit to the command in flight.
    if (impl_->live)
        impl_->live->wake();
}

bool AtEngine::isOpen() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->live != nullptr;
}

AtEngine::Ticket AtEngine::submit(AtCommand command, Completion done)
{
    Impl::Pending p;
    p.command = std::move(command);
    p.done = [done = std::move(done)](AtResult r) {
        if (done)
            done(r);
    };
    return impl_->enqueue(std::move(p));
}

AtResult AtEngine::run(const AtCommand& command)
{
    return run(command, {});
}

AtResult AtEngine::run(const AtCommand& command, const Queued& queued)
{
    auto promise = std::make_shared<std::promise<AtResult>>();
    auto future = promise->get_future();
    Impl::Pending p;
    p.command = command;
    p.direct = true;
    p.done = [promise](AtResult r) { promise->set_value(std::move(r)); };
    const Ticket ticket = impl_->enqueue(std::move(p));
    // Outside the engine's lock: the hook may cancel at once.
    if (queued)
        queued(ticket);
    return future.get();
}

bool AtEngine::cancel(Ticket ticket)
{
    return impl_->cancel(ticket);
}

int AtEngine::addUrcHandler(std::string prefix, UrcHandler handler, bool withPdu)
{
    std::lock_guard lock(impl_->mutex);
    const int id = impl_->nextHandlerId++;
    impl_->handlers.push_back({id, std::move(prefix), std::move(handler), withPdu, false, false});
    return id;
}

int AtEngine::addQuotedTextUrcHandler(std::string prefix, UrcHandler handler)
{
    std::lock_guard lock(impl_->mutex);
    const int id = impl_->nextHandlerId++;
    impl_->handlers.push_back({id, std::move(prefix), std::move(handler), false, false, true});
    return id;
}

int AtEngine::addLatestUrcHandler(std::string prefix, UrcHandler handler)
{
    std::lock_guard lock(impl_->mutex);
    const int id = impl_->nextHandlerId++;
    impl_->handlers.push_back({id, std::move(prefix), std::move(handler), false, true, false});
    return id;
}

void AtEngine::removeUrcHandler(int id)
{
    std::lock_guard lock(impl_->mutex);
    std::erase_if(impl_->handlers, [id](const Impl::Handler& h) { return h.id == id; });
}

void AtEngine::setLostListener(LostListener listener)
{
    std::lock_guard lock(impl_->mutex);
    impl_->lostListener = std::move(listener);
}

void AtEngine::setTrace(Trace trace)
{
    std::lock_guard lock(impl_->mutex);
    impl_->trace = std::move(trace);
}

AtEngine::Stats AtEngine::stats() const
{
    std::lock_guard lock(impl_->mutex);
    Stats s = impl_->stats;
    s.droppedReports = impl_->events.droppedReports();
    s.droppedLines = impl_->droppedBefore;
    if (impl_->channel)
        s.droppedLines += impl_->channel->droppedLines();
    return s;
}

}  // namespace at

namespace at {

bool AtEngine::answering() const
{
    std::lock_guard lock(impl_->mutex);
    return !impl_->unresponsive;
}

bool AtEngine::waitForCallbacks(Millis limit)
{
    return impl_->events.waitIdle(limit);
}

}  // namespace at
