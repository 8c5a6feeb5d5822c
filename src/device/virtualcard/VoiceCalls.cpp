/*
 * Keeps the card's voice calls in a vector sorted by index. It applies the transitions of
 * dialling, answering, incoming and waiting calls, far-end events, hang-ups and hold codes. Local
 * commands name calls by index, reused through freeIndex. Far-end events name them by serial,
 * which only grows, so an event for an ended call cannot hit a newer call at the same index.
 * Operations that remove or regroup calls, releaseAll aside, end in settle().
 */
#include "device/virtualcard/VoiceCalls.h"

#include <algorithm>

namespace virtualcard {

namespace {

// Dialling and Alerting are the two setup states of an outgoing call.
bool inSetup(const Call& call)
{
    return call.stat == CallStat::Dialling || call.stat == CallStat::Alerting;
}

bool isRinging(const Call& call)
{
    return call.stat == CallStat::Incoming || call.stat == CallStat::Waiting;
}

}  // namespace

// Accepts "0" to "3", and "1x" or "2x" with x from 1 to 9: "12" gives n = 1, x = 2, while "10",
// "31" and "4" are refused. x = 0 means no call is named.
std::optional<HoldCode> parseHoldCode(std::string_view text)
{
    if (text.empty() || text.size() > 2 || text[0] < '0' || text[0] > '3')
        return std::nullopt;
    HoldCode code{text[0] - '0', 0};
    if (text.size() == 2) {
        // Only release (1x) and private communication (2x) name a call.
        if ((code.n != 1 && code.n != 2) || text[1] < '1' || text[1] > '9')
            return std::nullopt;
        code.x = text[1] - '0';
    }
    return code;
}

// Sorts by index and gives calls without a serial the next free one, leaving nextSerial_ above
// every serial. If it starts at 1 and the calls in index order have serials 5 and 0, they become 5
// and 6, and the next is 7.
VoiceCalls::VoiceCalls(std::vector<Call> calls)
    : calls_(std::move(calls))
{
    std::sort(calls_.begin(), calls_.end(), [](const Call& a, const Call& b) { return a.index < b.index; });
    for (Call& call : calls_) {
        if (call.serial == 0)
            call.serial = nextSerial_;
        nextSerial_ = std::max(nextSerial_, call.serial + 1);
    }
}

// Returned pointers point into calls_ and go stale on the next insert or erase; callers turn them
// back into iterators through at().
const Call* VoiceCalls::find(int index) const
{
    for (const Call& call : calls_) {
        if (call.index == index)
            return &call;
    }
    return nullptr;
}

const Call* VoiceCalls::bySerial(std::uint64_t serial) const
{
    for (const Call& call : calls_) {
        if (call.serial == serial)
            return &call;
    }
    return nullptr;
}

// dial never adds a second call in setup, so this is the one dial under way.
const Call* VoiceCalls::dialled() const
{
    for (const Call& call : calls_) {
        if (inSetup(call))
            return &call;
    }
    return nullptr;
}

const Call* VoiceCalls::ringing() const
{
    for (const Call& call : calls_) {
        if (isRinging(call))
            return &call;
    }
    return nullptr;
}

bool VoiceCalls::hasActive() const
{
    return count(CallStat::Active) > 0;
}

std::vector<Call>::iterator VoiceCalls::at(int index)
{
    return std::find_if(calls_.begin(), calls_.end(), [index](const Call& c) { return c.index == index; });
}

// Lowest index from 1 to MaxCalls not in use; 0 when all are taken.
int VoiceCalls::freeIndex() const
{
    for (int index = 1; index <= MaxCalls; ++index) {
        if (!find(index))
            return index;
    }
    return 0;
}

std::size_t VoiceCalls::count(CallStat stat) const
{
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [stat](const Call& c) { return c.stat == stat; }));
}

void VoiceCalls::set(CallStat from, CallStat to)
{
    for (Call& call : calls_) {
        if (call.stat == from)
            call.stat = to;
    }
}

// A multiparty group left with one member stops being multiparty: after one of two conference
// parties hangs up, the remaining call loses the flag.
void VoiceCalls::settle()
{
    for (const CallStat group : {CallStat::Active, CallStat::Held}) {
        const auto members = std::count_if(calls_.begin(), calls_.end(), [group](const Call& c) {
            return c.stat == group && c.multiparty;
        });
        if (members == 1) {
            for (Call& call : calls_) {
                if (call.stat == group)
                    call.multiparty = false;
            }
        }
    }
    // A waiting call left on its own becomes an ordinary incoming call.
    if (calls_.size() == 1 && calls_.front().stat == CallStat::Waiting)
        calls_.front().stat = CallStat::Incoming;
}

std::optional<int> VoiceCalls::dial(const std::string& number, int type, bool emergency)
{
    const int index = freeIndex();
    // Refused when every index is taken, a dial is already in setup or a call rings.
    if (index == 0 || dialled() || ringing())
        return std::nullopt;
    // Active calls go on hold for the new dial, but not when calls are already held, since only
    // one held group can exist.
    if (hasActive()) {
        if (count(CallStat::Held) > 0)
            return std::nullopt;
        set(CallStat::Active, CallStat::Held);
    }
    Call call;
    call.index = index;
    call.dir = 0;
    call.stat = CallStat::Dialling;
    call.number = number;
    call.type = type;
    call.emergency = emergency;
    call.serial = nextSerial_++;
    // Inserting after the last lower index keeps calls_ sorted.
    calls_.insert(std::upper_bound(calls_.begin(), calls_.end(), index,
                                   [](int i, const Call& c) { return i < c.index; }),
                  std::move(call));
    return index;
}

bool VoiceCalls::answer()
{
    const Call* ring = ringing();
    // Answers only with no active call and no dial in setup; a waiting call beside an active one
    // needs hold code 1 or 2 instead.
    if (!ring || hasActive() || dialled())
        return false;
    at(ring->index)->stat = CallStat::Active;
    return true;
}

void VoiceCalls::releaseAll()
{
    calls_.clear();
}

// Applies one hold code to the list. It returns false when the code does not fit the current
// calls, and nothing has changed by then. Every accepted code ends in settle().
bool VoiceCalls::hold(HoldCode code)
{
    const Call* ring = ringing();
    const bool active = hasActive();
    const bool held = count(CallStat::Held) > 0;
    switch (code.n) {
    case 0:
        // A waiting (or ringing) call is turned away as busy first; else the
        // held calls end.
        if (ring) {
            calls_.erase(at(ring->index));
        } else if (held) {
            std::erase_if(calls_, [](const Call& c) { return c.stat == CallStat::Held; });
        } else {
            return false;
        }
        break;
    case 1:
        if (code.x != 0) {
            // Release one call. Cards take any call here, not only an active
            // one: a held call, the dial in progress, a waiting call.
            const auto it = at(code.x);
            if (it == calls_.end())
                return false;
            calls_.erase(it);
            break;
        }
        // A held call cannot come back while a dial is under way.
        if (dialled() || (!active && !ring && !held))
            return false;
        // Code 1 without a call ends every active call, then answers the ringing call if there is
        // one, else resumes the held ones.
        std::erase_if(calls_, [](const Call& c) { return c.stat == CallStat::Active; });
        if (ring)
            at(ring->index)->stat = CallStat::Active;
        else
            set(CallStat::Held, CallStat::Active);
        break;
    case 2:
        if (dialled())
            return false;
        if (code.x != 0) {
            // Private communication with one party of the multiparty call;
            // the others are held, so no other held call may exist.
            const auto it = at(code.x);
            // On success the named call is left alone, active and out of the conference, and the
            // other members form the held group.
            if (it == calls_.end() || it->stat != CallStat::Active || !it->multiparty || held)
                return false;
            set(CallStat::Active, CallStat::Held);
            it->stat = CallStat::Active;
            it->multiparty = false;
            break;
        }
        if (ring) {
            // Accepting a waiting call holds the active ones: not beside
            // calls already held (one held group at a time).
            if (active && held)
                return false;
            set(CallStat::Active, CallStat::Held);
            at(ring->index)->stat = CallStat::Active;
        } else if (held) {
            // Swap.
            for (Call& call : calls_) {
                if (call.stat == CallStat::Active)
                    call.stat = CallStat::Held;
                else if (call.stat == CallStat::Held)
                    call.stat = CallStat::Active;
            }
        } else if (active) {
            set(CallStat::Active, CallStat::Held);
        } else {
            return false;
        }
        break;
    case 3: {
        if (dialled() || !active || !held)
            return false;
        // Joining is refused once active and held calls together exceed MaxConference.
        if (count(CallStat::Active) + count(CallStat::Held) > static_cast<std::size_t>(MaxConference))
            return false;
        for (Call& call : calls_) {
            if (call.stat == CallStat::Held || call.stat == CallStat::Active) {
                call.stat = CallStat::Active;
                call.multiparty = true;
            }
        }
        break;
    }
    default:
        return false;
    }
    settle();
    return true;
}

std::optional<int> VoiceCalls::incoming(const std::string& number, int type, bool waitingService)
{
    const int index = freeIndex();
    // Refused when the indices are full, a call already rings, or calls exist and the waiting
    // service is off. A call arriving beside others is Waiting, otherwise Incoming.
    if (index == 0 || ringing() || (!calls_.empty() && !waitingService))
        return std::nullopt;
    Call call;
    call.index = index;
    call.dir = 1;
    call.stat = calls_.empty() ? CallStat::Incoming : CallStat::Waiting;
    call.number = number;
    call.type = type;
    call.serial = nextSerial_++;
    calls_.insert(std::upper_bound(calls_.begin(), calls_.end(), index,
                                   [](int i, const Call& c) { return i < c.index; }),
                  std::move(call));
    return index;
}

// Far-end events look calls up by serial, since an index may already belong to a newer call; alert
// only moves Dialling to Alerting.
bool VoiceCalls::alert(std::uint64_t serial)
{
    const Call* call = bySerial(serial);
    if (!call || call->stat != CallStat::Dialling)
        return false;
    at(call->index)->stat = CallStat::Alerting;
    return true;
}

bool VoiceCalls::farAnswer(std::uint64_t serial)
{
    const Call* call = bySerial(serial);
    if (!call || !inSetup(*call))
        return false;
    at(call->index)->stat = CallStat::Active;
    return true;
}

bool VoiceCalls::endDialled(std::uint64_t serial)
{
    const Call* call = bySerial(serial);
    if (!call || !inSetup(*call))
        return false;
    // Only a call still in setup is removed here; an active call is left to hangUp.
    calls_.erase(at(call->index));
    settle();
    return true;
}

std::optional<Ending> VoiceCalls::hangUp(int index)
{
    const auto it = at(index);
    if (it == calls_.end())
        return std::nullopt;
    const bool wasActive = it->stat == CallStat::Active;
    const bool wasDialled = inSetup(*it);
    calls_.erase(it);
    settle();
    // NoCarrier when a setup call ended or the last active call went; releasing a held call beside
    // an active one is Silent.
    return wasDialled || (wasActive && !hasActive()) ? Ending::NoCarrier : Ending::Silent;
}

Ending VoiceCalls::hangUpAll(bool keepEmergency)
{
    bool wasActive = false;
    bool wasDialled = false;
    // With keepEmergency, emergency calls stay and are not counted, so a surviving active
    // emergency call makes the result Silent.
    std::erase_if(calls_, [&](const Call& c) {
        if (keepEmergency && c.emergency)
            return false;
        wasActive = wasActive || c.stat == CallStat::Active;
        wasDialled = wasDialled || inSetup(c);
        return true;
    });
    settle();
    return wasDialled || (wasActive && !hasActive()) ? Ending::NoCarrier : Ending::Silent;
}

// Removes the ringing or waiting call; false when none rings.
bool VoiceCalls::cancel()
{
    const Call* ring = ringing();
    if (!ring)
        return false;
    calls_.erase(at(ring->index));
    settle();
    return true;
}

}  // namespace virtualcard
