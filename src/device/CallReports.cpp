/*
 * Turns the card's call lines and its +CLCC answers into calls::CallTracker events and hands them
 * to the program as a callback or posted window messages. Line handlers note the engine's event
 * thread and feed lineSaid or callerLine. pollLoop runs on its own thread and submits AT+CLCC, one
 * read at a time, while a call exists or a line asks; takeList gives the parsed list to the
 * tracker. Each path that makes events takes deliver_ before state_ and drops state_ before
 * delivering, so events keep their order and no callback runs under state_.
 */
#include "device/CallReports.h"

#include "device/CallList.h"
#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "platform/WindowMessage.h"

#include <future>
#include <memory>

namespace {

// A card that refuses +CLCC this many times in a row does not list its
// calls: its lines alone tell then.
constexpr int kListRefusalsForListless = 3;

// Log excerpts: a line over 200 characters keeps its first 200, followed by "...".
std::string shortened(const std::string& text)
{
    return text.size() > 200 ? text.substr(0, 200) + "..." : text;
}

} // namespace

CallReports::~CallReports()
{
    // The poller must be joined before destruction: a std::thread still joinable when destroyed
    // calls std::terminate.
    stop();
}

void CallReports::install()
{
    // Each handler first records its thread as eventThread_; readList and pollNow compare against
    // it so they never wait for an answer on the thread that must deliver it. latest picks
    // addLatestUrcHandler for the line kinds where only the newest line matters.
    const auto add = [this](const char* prefix, std::function<void(const at::Urc&)> handler, bool latest = false) {
        auto onEventThread = [this, handler = std::move(handler)](const at::Urc& u) {
            eventThread_ = std::this_thread::get_id();
            handler(u);
        };
        if (latest)
            library_.engine().addLatestUrcHandler(prefix, std::move(onEventThread));
        else
            library_.engine().addUrcHandler(prefix, std::move(onEventThread));
    };
    // A ring repeats what the last one said: one still waiting is replaced
    // by the next, so a card that floods rings costs a few callbacks.
    const auto ring = [this](const at::Urc& u) {
        if (at::isVoiceRing(u.line))
            lineSaid(calls::CardSaid::Ring);
    };
    // RING and +CRING share one handler. Only rings that at::isVoiceRing accepts reach the
    // tracker.
    add("RING", ring, true);
    add("+CRING:", ring, true);
    add("+CLIP:", [this](const at::Urc& u) { callerLine(u, false); }, true);
    add("+CCWA:", [this](const at::Urc& u) { callerLine(u, true); }, true);
    const struct {
        const char* line;
        calls::CardSaid said;
    } progress[] = {
        {"NO CARRIER", calls::CardSaid::NoCarrier},
        {"BUSY", calls::CardSaid::Busy},
        {"NO ANSWER", calls::CardSaid::NoAnswer},
        {"NO DIALTONE", calls::CardSaid::NoDialtone},
        // The far end answered: +COLP where the card reports the connected
        // line, ^CONN on some makers' cards.
        {"+COLP:", calls::CardSaid::Connected},
        {"^CONN:", calls::CardSaid::Connected},
    };
    // Only the line's prefix counts: each maps to a fixed CardSaid, and the rest of the text is
    // not read.
    for (const auto& p : progress)
        add(p.line, [this, said = p.said](const at::Urc&) { lineSaid(said); });
    // Call-state lines some cards send on their own (a call set up, alerting,
    // ended, or their list unasked): the list says what they mean.
    for (const char* line : {"^ORIG:", "^CONF:", "^CEND:", "+CLCC:"})
        add(line, [this](const at::Urc&) { requestPoll(); });
}

void CallReports::start()
{
    {
        std::lock_guard guard(state_);
        // Starting twice does nothing. stopping_ starts true, so only a stopped instance launches
        // a poller, and a running poller_ is never overwritten.
        if (!stopping_)
            return;
        stopping_ = false;
    }
    poller_ = std::thread([this] { pollLoop(); });
}

void CallReports::stop()
{
    {
        std::lock_guard guard(state_);
        // Set under state_ so the poller's waits, takeList and deliver all see it; from here on no
        // event goes out.
        stopping_ = true;
    }
    wake_.notify_all();
    if (poller_.joinable())
        poller_.join();
    std::lock_guard guard(state_);
    tracker_.reset();
}

void CallReports::newSession()
{
    std::lock_guard guard(state_);
    tracker_.reset();
    // Caller-ID reports count as on until noteCallerIdReports says otherwise, so a RING waits for
    // its +CLIP. The refusal counters restart, so each card is judged anew.
    tracker_.setCallerIdReports(true);
    listRefusals_ = 0;
    unreadableLogged_ = false;
    chupRefused_ = false;
    speakerRange_.reset();
}

void CallReports::cardGone()
{
    // deliver_ is taken before state_ so these events cannot interleave with another path's. It is
    // recursive, so a callback that calls back into this object can take it again.
    std::lock_guard<std::recursive_mutex> order(deliver_);
    std::vector<calls::CallEvent> events;
    {
        std::lock_guard guard(state_);
        events = tracker_.lost();
    }
    if (!events.empty())
        logDeviceEvent("the card went during a call: every call is over");
    deliver(events);
}

int CallReports::begin(const calls::ProgramAction& action)
{
    int token = 0;
    {
        std::lock_guard guard(state_);
        token = tracker_.begin(action);
    }
    // Wakes the poller: a Dial makes the tracker busy, so the loop leaves its idle wait.
    wake_.notify_all();
    return token;
}

void CallReports::end(int token, bool accepted)
{
    std::lock_guard<std::recursive_mutex> order(deliver_);
    std::vector<calls::CallEvent> events;
    {
        std::lock_guard guard(state_);
        events = tracker_.end(token, accepted);
        // What the command changed shows in the next list.
        pollWanted_ = pollWanted_ || (accepted && !tracker_.listless() && tracker_.busy());
    }
    wake_.notify_all();
    deliver(events);
}

void CallReports::said(calls::CardSaid what)
{
    lineSaid(what);
}

calls::CallTracker::DialState CallReports::dialState()
{
    std::lock_guard guard(state_);
    return tracker_.dialState();
}

void CallReports::lineSaid(calls::CardSaid what, const std::string& number)
{
    std::lock_guard<std::recursive_mutex> order(deliver_);
    std::vector<calls::CallEvent> events;
    {
        std::lock_guard guard(state_);
        events = tracker_.said(what, number);
        // A call-ending line leaves a cause pending, and a connect line changes a dial; the next
        // list settles either. Example: NO CARRIER in a conversation makes causePending() true,
        // the poller wakes, and the list without the call uses up the cause.
        const bool listWanted = tracker_.causePending() || what == calls::CardSaid::Connected;
        pollWanted_ = pollWanted_ || (listWanted && !tracker_.listless() && tracker_.busy());
    }
    wake_.notify_all();
    deliver(events);
}

std::string CallReports::fitNumber(const std::string& raw, int type, const std::string& line)
{
    static const std::string kind = "a caller's number that cannot be called back, shown as withheld";
    std::string number = calls::callerNumber(raw, type);
    // A number that was given but cannot be called back is logged and reported empty, as withheld.
    // An empty or usable number calls endReportFailures for this kind.
    if (number.empty() && !raw.empty())
        logReportFailure(kind, shortened(line));
    else
        endReportFailures(kind);
    return number;
}

void CallReports::callerLine(const at::Urc& urc, bool waiting)
{
    if (waiting) {
        at::WaitingCall call;
        static const std::string kind = "a waiting-call report that cannot be read";
        if (!at::parseCcwa(urc.line, call)) {
            logReportFailure(kind, shortened(urc.line));
            return;
        }
        endReportFailures(kind);
        // Class 1 is voice; a waiting data or fax call is not for the telephone.
        if (call.classx != 0 && (call.classx & 1) == 0)
            return;
        lineSaid(calls::CardSaid::Waiting, fitNumber(call.number, call.type, urc.line));
        return;
    }
    static const std::string kind = "a caller report that cannot be read";
    at::CallerId caller;
    if (!at::parseClip(urc.line, caller)) {
        // The ring is told without its number at the next ring or list.
        logReportFailure(kind, shortened(urc.line));
        return;
    }
    endReportFailures(kind);
    lineSaid(calls::CardSaid::CallerId, fitNumber(caller.number, caller.type, urc.line));
}

void CallReports::requestPoll()
{
    {
        std::lock_guard guard(state_);
        pollWanted_ = true;
    }
    wake_.notify_all();
}

void CallReports::submitPoll(std::function<void(bool)> done)
{
    // The answer runs onList on the event thread, then done with whether a list was read; done may
    // be empty.
    library_.engine().submit({.text = "AT+CLCC", .prefixes = {"+CLCC:"}},
                             [this, done = std::move(done)](const at::AtResult& result) {
                                 const bool read = onList(result);
                                 if (done)
                                     done(read);
                             });
}

bool CallReports::onList(const at::AtResult& result)
{
    // Records the event thread before taking the list, so later reads from callbacks there are
    // recognised.
    eventThread_ = std::this_thread::get_id();
    return takeList(result);
}

at::AtResult CallReports::readList()
{
    const at::AtCommand command{.text = "AT+CLCC", .prefixes = {"+CLCC:"}};
    // On the event thread, waiting on a future would block the thread that must deliver the
    // answer. library_.run is used instead, and its answer is not given to the tracker.
    if (std::this_thread::get_id() == eventThread_.load())
        return library_.run(command);
    auto read = std::make_shared<std::promise<at::AtResult>>();
    std::future<at::AtResult> result = read->get_future();
    const std::thread::id caller = std::this_thread::get_id();
    library_.engine().submit(command, [this, read, caller](const at::AtResult& r) {
        // A command refused at once completes on the caller's thread, which
        // is not the event thread.
        if (std::this_thread::get_id() == caller)
            takeList(r);
        else
            onList(r);
        read->set_value(r);
    });
    // Elsewhere the command goes through submit, so its answer is taken in order with the card's
    // lines. This call blocks until the callback has followed the list. The shared promise keeps
    // the callback valid past this frame.
    return result.get();
}

bool CallReports::takeList(const at::AtResult& result)
{
    std::lock_guard<std::recursive_mutex> order(deliver_);
    std::vector<calls::CallEvent> events;
    bool read = false;
    {
        std::lock_guard guard(state_);
        // After stop, or once the card is listless, answers are ignored and read as false.
        if (stopping_ || tracker_.listless())
            return false;
        std::vector<at::CurrentCall> listed;
        if (!result.ok()) {
            // Only refusals that look like an unknown command count. The third in a row
            // (kListRefusalsForListless) makes the tracker listless; after that takeList returns
            // early, so the switch and its log happen once. Any list that is read sets the count
            // back to 0.
            if (mayBeUnknownCommand(result) && ++listRefusals_ == kListRefusalsForListless) {
                logDeviceEvent("the card does not list its calls (AT+CLCC " + std::string(at::outcomeName(result.outcome))
                               + "): calls are followed by what the card says");
                events = tracker_.becomeListless();
            }
        } else if (!at::parseClcc(result.lines, listed)) {
            // Once per call, not on every read of a card that always says it so.
            if (!std::exchange(unreadableLogged_, true))
                logUnreadableAnswer({.text = "AT+CLCC"}, result);
        } else {
            read = true;
            listRefusals_ = 0;
            // A listed number unfit to call back is logged at most once per call, through the same
            // unreadableLogged_ flag; voiceCalls then reports it empty.
            for (const at::CurrentCall& call : listed)
                if (!call.number.empty() && calls::callerNumber(call.number, call.type).empty()
                    && !std::exchange(unreadableLogged_, true))
                    logDeviceEvent("a listed call's number that cannot be called back, listed as withheld: "
                                   + shortened(call.number));
            events = tracker_.listed(calls::voiceCalls(listed));
            // Cleared once no call is left, so the next call can log once again.
            if (!tracker_.busy())
                unreadableLogged_ = false;
        }
    }
    // Delivered with state_ released but deliver_ still held, so a handler that calls back into
    // this object does not deadlock on the non-recursive state_.
    deliver(events);
    return read;
}

void CallReports::deliver(const std::vector<calls::CallEvent>& events)
{
    for (const calls::CallEvent& e : events) {
        {
            std::lock_guard guard(state_);
            // stopping_ is checked before each event, so stop() cuts a batch off partway. state_
            // is released before the callback or post.
            if (stopping_)
                return;
        }
        using Kind = calls::CallEvent::Kind;
        switch (e.kind) {
        case Kind::Coming:
            // The callback is loaded afresh for each event; with none registered, the Coming event
            // is dropped.
            if (auto callback = library_.callCallComing.load())
                callback(e.number.c_str());
            break;
        case Kind::DialResult:
            postMessage(library_.appWindow(), wm::DevDialResult, e.outcome, 0);
            break;
        case Kind::Released:
            postMessage(library_.appWindow(), wm::DevCallReleased, 0, 0);
            break;
        case Kind::Answered:
            postMessage(library_.appWindow(), wm::DevCallAnswered, 0, 0);
            break;
        case Kind::Missed:
            postMessage(library_.appWindow(), wm::DevCallMissed, 0, 0);
            break;
        case Kind::Idle:
            postMessage(library_.appWindow(), wm::DevCallIdle, 0, 0);
            break;
        }
    }
}

bool CallReports::pollNow()
{
    // On the event thread, waiting would block delivery of the answer, so the poller is only asked
    // to read.
    if (std::this_thread::get_id() == eventThread_.load()) {
        requestPoll();
        return false;
    }
    {
        std::lock_guard guard(state_);
        if (stopping_ || tracker_.listless())
            return false;
    }
    auto read = std::make_shared<std::promise<bool>>();
    std::future<bool> result = read->get_future();
    submitPoll([read](bool ok) { read->set_value(ok); });
    // Blocks until the submitted list has been taken and its events delivered.
    return result.get();
}

bool CallReports::polling()
{
    std::lock_guard guard(state_);
    return !stopping_ && !tracker_.listless() && tracker_.busy();
}

void CallReports::pollLoop()
{
    std::unique_lock guard(state_);
    while (!stopping_) {
        // Idle: nothing is read until a call exists or a line asks.
        wake_.wait(guard, [this] { return stopping_ || pollWanted_ || (tracker_.busy() && !tracker_.listless()); });
        if (!pollWanted_)
            wake_.wait_for(guard, kCallPollInterval, [this] { return stopping_ || pollWanted_; });
        if (stopping_)
            break;
        const bool wanted = std::exchange(pollWanted_, false);
        // Checked again after waking: a listless card, or no call and no request, goes back to
        // waiting.
        if (tracker_.listless() || (!wanted && !tracker_.busy()))
            continue;
        // state_ is released while the command runs, because takeList takes it on the event
        // thread.
        guard.unlock();
        // One read at a time: the engine completes every command once.
        auto read = std::make_shared<std::promise<bool>>();
        std::future<bool> done = read->get_future();
        submitPoll([read](bool ok) { read->set_value(ok); });
        // The engine completes every command once, so this wait ends.
        done.wait();
        guard.lock();
    }
}

void CallReports::noteCallerIdReports(bool on)
{
    std::lock_guard guard(state_);
    tracker_.setCallerIdReports(on);
}

bool CallReports::hangUpWithAth()
{
    std::lock_guard guard(state_);
    return chupRefused_;
}

void CallReports::noteChupRefused()
{
    std::lock_guard guard(state_);
    // Only the first refusal in a session is logged; newSession clears the flag.
    if (!std::exchange(chupRefused_, true))
        logDeviceEvent("the card does not take AT+CHUP: calls are hung up with ATH");
}

std::optional<at::LevelRange> CallReports::speakerRange()
{
    std::lock_guard guard(state_);
    // Empty until a range is noted, and again after newSession.
    return speakerRange_;
}

void CallReports::noteSpeakerRange(at::LevelRange range)
{
    std::lock_guard guard(state_);
    speakerRange_ = range;
}
