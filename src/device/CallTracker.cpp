#include "device/CallTracker.h"

#include "device/MecApi.h"

#include <algorithm>

namespace calls {

namespace {

bool isRinging(const at::CurrentCall& c)
{
    return c.stat == 4 || c.stat == 5;
}

bool isConnected(const at::CurrentCall& c)
{
    return c.stat == 0 || c.stat == 1;
}

CallEvent event(CallEvent::Kind kind)
{
    return CallEvent{kind, 0, {}};
}

CallEvent coming(const std::string& number)
{
    return CallEvent{CallEvent::Kind::Coming, 0, number};
}

CallEvent dialResult(int outcome)
{
    return CallEvent{CallEvent::Kind::DialResult, outcome, {}};
}

const at::CurrentCall* findCall(std::span<const at::CurrentCall> calls, int id)
{
    const auto it = std::find_if(calls.begin(), calls.end(), [id](const at::CurrentCall& c) { return c.id == id; });
    return it == calls.end() ? nullptr : &*it;
}

// The hold services of TS 22.030 on a list, for a card that does not list
// its calls itself.
std::vector<at::CurrentCall> held(std::vector<at::CurrentCall> list, int code)
{
    const auto anyRinging = std::any_of(list.begin(), list.end(), isRinging);
    const auto erase = [&](auto pred) { std::erase_if(list, pred); };
    switch (code) {
    case 0:  // release the held calls, or reject the waiting call
        if (anyRinging)
            erase(isRinging);
        else
            erase([](const at::CurrentCall& c) { return c.stat == 1; });
        break;
    case 1:  // release the active calls, take the waiting or else the held call
        erase([](const at::CurrentCall& c) { return c.stat == 0; });
        for (auto& c : list)
            if (anyRinging ? isRinging(c) : c.stat == 1)
                c.stat = 0;
        break;
    case 2:  // hold the active calls, take the waiting or else the held call
        for (auto& c : list) {
            if (c.stat == 0)
                c.stat = 1;
            else if (anyRinging ? isRinging(c) : c.stat == 1)
                c.stat = 0;
        }
        break;
    case 3:  // join the held calls to the conversation
        for (auto& c : list)
            if (isConnected(c)) {
                c.stat = 0;
                c.mpty = 1;
            }
        break;
    default:
        if (code > 10 && code < 20) {
            erase([id = code - 10](const at::CurrentCall& c) { return c.id == id; });
        } else if (code > 20 && code < 30) {
            for (auto& c : list)
                if (isConnected(c))
                    c.stat = c.id == code - 20 ? 0 : 1;
        }
        break;
    }
    return list;
}

} // namespace

int dialOutcome(std::optional<CardSaid> cause)
{
    switch (cause.value_or(CardSaid::NoCarrier)) {
    case CardSaid::Busy:
        return mecDial::Busy;
    case CardSaid::NoAnswer:
        return mecDial::NoAnswer;
    case CardSaid::NoDialtone:
        return mecDial::Failed;
    default:
        return mecDial::Ended;
    }
}

bool CallTracker::busy() const
{
    return !calls_.empty() || dial_ || announced_ || ringPending_;
}

CallTracker::DialState CallTracker::dialState() const
{
    DialState s;
    if (!dial_)
        return s;
    s.pending = true;
    s.id = dial_->id;
    s.otherCalls = std::any_of(calls_.begin(), calls_.end(), [&](const auto& c) { return c.first != dial_->id; });
    return s;
}

std::vector<CallEvent> CallTracker::becomeListless()
{
    if (listless_)
        return {};
    listless_ = true;
    materialize();
    // The far end may have answered while the list was still asked for;
    // the call-ending line that came after that ends the conversation.
    std::vector<CallEvent> events = standForDial();
    if (!cause_)
        return events;
    const std::vector<CallEvent> ended = diff(endedBy(*cause_));
    events.insert(events.end(), ended.begin(), ended.end());
    return events;
}

std::vector<CallEvent> CallTracker::standForDial()
{
    if (!listless_ || !dial_ || !dial_->confirmed)
        return {};
    if (dial_->id == 0) {
        Tracked t;
        t.call.id = nextSynthetic_--;
        t.call.stat = 2;
        t.mark = dial_->mark;
        calls_[t.call.id] = t;
        dial_->id = t.call.id;
    }
    return dial_->connectSaid ? dialConnected() : std::vector<CallEvent>{};
}

std::vector<CallEvent> CallTracker::dialConnected()
{
    std::vector<at::CurrentCall> now = currentList();
    for (auto& c : now)
        if (c.id == dial_->id)
            c.stat = 0;
    return diff(std::move(now));
}

void CallTracker::reset()
{
    listless_ = false;
    calls_.clear();
    dial_.reset();
    announced_.reset();
    cause_.reset();
    running_.clear();
    ringPending_ = false;
}

std::vector<CallEvent> CallTracker::lost()
{
    const bool any = busy();
    reset();
    if (!any)
        return {};
    return {event(CallEvent::Kind::Idle)};
}

std::vector<at::CurrentCall> CallTracker::currentList() const
{
    std::vector<at::CurrentCall> list;
    for (const auto& [id, t] : calls_)
        list.push_back(t.call);
    return list;
}

const at::CurrentCall* CallTracker::ringing(std::span<const at::CurrentCall> calls) const
{
    const at::CurrentCall* waiting = nullptr;
    for (const at::CurrentCall& c : calls) {
        if (c.stat == 4)
            return &c;
        if (c.stat == 5 && !waiting)
            waiting = &c;
    }
    return waiting;
}

std::string CallTracker::ringNumber() const
{
    const std::vector<at::CurrentCall> list = currentList();
    if (const at::CurrentCall* c = ringing(list))
        return c->number;
    return announced_ ? announced_->number : std::string();
}

void CallTracker::announce(const std::string& number, bool waiting)
{
    const std::vector<at::CurrentCall> list = currentList();
    if (ringing(list))
        return;  // a listed call rings again
    if (!announced_)
        announced_ = Announced{};
    if (!number.empty())
        announced_->number = number;
    announced_->waiting = announced_->waiting || waiting;
    materialize();
}

void CallTracker::materialize()
{
    // Without a list the ring stands for the call itself.
    if (!listless_ || !announced_)
        return;
    Tracked t;
    t.call.id = nextSynthetic_--;
    t.call.dir = 1;
    t.call.stat = announced_->waiting || !calls_.empty() ? 5 : 4;
    t.call.number = announced_->number;
    t.mark = announced_->mark;
    calls_[t.call.id] = t;
    announced_.reset();
}

std::vector<CallEvent> CallTracker::said(CardSaid what, const std::string& number)
{
    std::vector<CallEvent> events;
    switch (what) {
    case CardSaid::Ring:
        // The previous ring's +CLIP never came: that ring is told now.
        if (ringPending_)
            events.push_back(coming(ringNumber()));
        ringPending_ = false;
        announce({}, false);
        if (callerIdReports_)
            ringPending_ = true;
        else
            events.push_back(coming(ringNumber()));
        return events;
    case CardSaid::CallerId:
    case CardSaid::Waiting: {
        if (what == CardSaid::CallerId)
            ringPending_ = false;
        announce(number, what == CardSaid::Waiting);
        // A listless card's ringing call learns its number from the line.
        for (auto& [id, t] : calls_)
            if (isRinging(t.call) && t.call.number.empty())
                t.call.number = number;
        events.push_back(coming(number));
        return events;
    }
    case CardSaid::Connected:
        if (!dial_)
            return events;
        // Kept until a call stands for the dial: the card may turn out not
        // to list its calls after the line came.
        if (!listless_ || dial_->id == 0) {
            dial_->connectSaid = true;
            return events;
        }
        return dialConnected();
    default:
        // A call-ending line with no call known is a data call's or stale.
        if (!busy())
            return events;
        cause_ = what;
        // With a list, the next list tells which call ended.
        if (!listless_)
            return events;
        return diff(endedBy(what));
    }
}

std::vector<at::CurrentCall> CallTracker::endedBy(CardSaid what) const
{
    // A listless card does not say which call a line ends: the dial in
    // progress, else a ringing call (its caller gave up), else the
    // conversation.
    std::vector<at::CurrentCall> now = currentList();
    const auto dialled = dial_ ? calls_.find(dial_->id) : calls_.end();
    if (dialled != calls_.end() && !dialled->second.connected) {
        std::erase_if(now, [&](const at::CurrentCall& c) { return c.id == dial_->id; });
        return now;
    }
    if (what != CardSaid::NoCarrier)
        return now;
    if (std::any_of(now.begin(), now.end(), isRinging)) {
        std::erase_if(now, isRinging);
        return now;
    }
    const bool anyActive = std::any_of(now.begin(), now.end(), [](const at::CurrentCall& c) { return c.stat == 0; });
    if (!anyActive)
        return {};
    std::erase_if(now, [](const at::CurrentCall& c) { return c.stat == 0; });
    return now;
}

void CallTracker::forEachMark(const std::function<void(Mark&)>& f)
{
    for (auto& [id, t] : calls_)
        f(t.mark);
    if (dial_)
        f(dial_->mark);
    if (announced_)
        f(announced_->mark);
}

void CallTracker::markFor(const ProgramAction& action, int token)
{
    const Mark release{token, -1, false};
    const Mark take{token, -1, true};
    const auto markRinging = [&](const Mark& m) {
        for (auto& [id, t] : calls_)
            if (isRinging(t.call) && !t.connected)
                t.mark = m;
        if (announced_)
            announced_->mark = m;
    };
    const bool anyRinging = announced_ || std::any_of(calls_.begin(), calls_.end(), [](const auto& c) {
                                return isRinging(c.second.call);
                            });
    switch (action.kind) {
    case ProgramAction::Kind::Dial:
        dial_ = Dial{token};
        break;
    case ProgramAction::Kind::Answer:
        markRinging(take);
        break;
    case ProgramAction::Kind::HangUpAll:
        for (auto& [id, t] : calls_)
            t.mark = release;
        if (announced_)
            announced_->mark = release;
        if (dial_)
            dial_->mark = release;
        break;
    case ProgramAction::Kind::AbortDial:
        if (dial_) {
            dial_->mark = release;
            if (const auto it = calls_.find(dial_->id); dial_->id != 0 && it != calls_.end())
                it->second.mark = release;
        }
        break;
    case ProgramAction::Kind::Hold: {
        const int code = action.holdCode;
        if (code == 0 && anyRinging) {
            markRinging(release);
        } else if (code == 0) {
            for (auto& [id, t] : calls_)
                if (t.call.stat == 1)
                    t.mark = release;
        } else if (code == 1 || code == 2) {
            if (code == 1)
                for (auto& [id, t] : calls_)
                    if (t.call.stat == 0)
                        t.mark = release;
            markRinging(take);
        } else if (code > 10 && code < 20) {
            if (const auto it = calls_.find(code - 10); it != calls_.end())
                it->second.mark = release;
        }
        break;
    }
    }
}

int CallTracker::begin(const ProgramAction& action)
{
    const int token = nextToken_++;
    running_[token] = action;
    markFor(action, token);
    return token;
}

std::vector<at::CurrentCall> CallTracker::afterAction(const ProgramAction& action, int token) const
{
    std::vector<at::CurrentCall> now = currentList();
    switch (action.kind) {
    case ProgramAction::Kind::Answer:
        for (auto& c : now)
            if (c.stat == 4)
                c.stat = 0;
        break;
    case ProgramAction::Kind::HangUpAll:
        now.clear();
        break;
    case ProgramAction::Kind::AbortDial:
        std::erase_if(now, [&](const at::CurrentCall& c) {
            const auto it = calls_.find(c.id);
            return it != calls_.end() && it->second.mark.token == token;
        });
        break;
    case ProgramAction::Kind::Hold:
        now = held(std::move(now), action.holdCode);
        break;
    case ProgramAction::Kind::Dial:
        break;
    }
    return now;
}

std::vector<CallEvent> CallTracker::end(int token, bool accepted)
{
    const auto it = running_.find(token);
    if (it == running_.end())
        return {};  // forgotten meanwhile: the card went
    const ProgramAction action = it->second;
    running_.erase(it);
    if (!accepted) {
        forEachMark([token](Mark& m) {
            if (m.token == token)
                m = Mark{};
        });
        if (action.kind == ProgramAction::Kind::Dial && dial_ && dial_->token == token)
            dial_.reset();
        return {};
    }
    forEachMark([token](Mark& m) {
        if (m.token == token)
            m.listsLeft = kMarkLists;
    });
    std::vector<CallEvent> events;
    if (action.kind == ProgramAction::Kind::Dial && dial_ && dial_->token == token) {
        dial_->confirmed = true;
        events = standForDial();
    }
    if (listless_ && action.kind != ProgramAction::Kind::Dial)
        events = diff(afterAction(action, token));
    // A dial the program gave up has no outcome to report.
    if ((action.kind == ProgramAction::Kind::HangUpAll || action.kind == ProgramAction::Kind::AbortDial) && dial_
        && dial_->mark.token == token)
        dial_.reset();
    return events;
}

std::vector<CallEvent> CallTracker::listed(std::span<const at::CurrentCall> calls)
{
    return diff(std::vector<at::CurrentCall>(calls.begin(), calls.end()));
}

std::vector<CallEvent> CallTracker::diff(std::vector<at::CurrentCall> now)
{
    std::vector<CallEvent> events;
    bool endedByOthers = false;
    bool anyGone = false;

    // A ring that waits for its +CLIP: the list names the caller.
    if (ringPending_) {
        if (const at::CurrentCall* c = ringing(now)) {
            events.push_back(coming(c->number));
            ringPending_ = false;
        }
    }

    for (const auto& [id, t] : calls_) {
        if (findCall(now, id))
            continue;
        anyGone = true;
        const bool owned = t.mark.token != 0;
        if (dial_ && dial_->id == id && !t.connected) {
            if (!owned) {
                events.push_back(dialResult(dialOutcome(cause_)));
                endedByOthers = true;
            }
            dial_.reset();
        } else if (owned) {
            // The program's own hang-up, release or rejection.
        } else if (t.connected) {
            events.push_back(event(CallEvent::Kind::Released));
            endedByOthers = true;
        } else if (t.call.dir == 1) {
            events.push_back(event(CallEvent::Kind::Missed));
            endedByOthers = true;
        }
        // An outgoing call that never connected and was not dialled here
        // (dialled before the program started) ends without a word.
    }

    std::map<int, Tracked> next;
    for (const at::CurrentCall& c : now) {
        const auto old = calls_.find(c.id);
        const bool isNew = old == calls_.end();
        Tracked t = isNew ? Tracked{} : old->second;
        t.call = c;
        // A new incoming call is the one a ring announced, if one did.
        const bool announcedCall = isNew && c.dir == 1 && announced_;
        if (announcedCall) {
            t.mark = announced_->mark;
            announced_.reset();
        } else if (isNew && c.dir == 1 && isRinging(c)) {
            // A call no line announced (a card that sends no RING here).
            events.push_back(coming(c.number));
        }
        if (isNew && c.dir == 0 && dial_ && dial_->id == 0) {
            dial_->id = c.id;
            t.mark = dial_->mark;
        }
        if (!t.connected && isConnected(c)) {
            t.connected = true;
            const bool owned = t.mark.token != 0;
            if (t.mark.untilConnected)
                t.mark = Mark{};
            if (dial_ && dial_->id == c.id) {
                if (!owned)
                    events.push_back(dialResult(mecDial::Answered));
                dial_.reset();
            } else if ((!isNew || announcedCall) && c.dir == 1 && !owned) {
                // Connected without the program: the card's own answer.
                events.push_back(event(CallEvent::Kind::Answered));
            }
        }
        next[c.id] = t;
    }
    calls_ = std::move(next);

    if (announced_) {
        if (ringing(now)) {
            announced_.reset();  // it rang for a listed call
        } else if (++announced_->unlisted >= kUnlistedRingLists) {
            if (announced_->mark.token == 0) {
                events.push_back(event(CallEvent::Kind::Missed));
                endedByOthers = true;
            }
            announced_.reset();
        }
    }
    // No call rings any more: the ring that waited for its +CLIP is over.
    if (!announced_ && !ringing(now))
        ringPending_ = false;
    if (dial_ && dial_->confirmed && dial_->id == 0) {
        // Not listed yet: what the card said ends it, or enough lists
        // without it.
        if (cause_ || ++dial_->unlisted >= kUnlistedDialLists) {
            if (dial_->mark.token == 0) {
                events.push_back(dialResult(dialOutcome(cause_)));
                endedByOthers = true;
            }
            anyGone = true;
            dial_.reset();
        }
    }
    // A call-ending line is used by the list that shows a call gone.
    if (anyGone || !busy())
        cause_.reset();

    forEachMark([](Mark& m) {
        if (m.token != 0 && m.listsLeft > 0 && --m.listsLeft == 0)
            m = Mark{};
    });

    if (endedByOthers && !busy())
        events.push_back(event(CallEvent::Kind::Idle));
    return events;
}

} // namespace calls
