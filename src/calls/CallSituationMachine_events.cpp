// The card's call events: a call coming in, answered (by the Dial button or
// by the card), missed or released, every call over.

#include "calls/CallSituationMachine.h"

#include "business/CardState.h"
#include "calls/CallLog.h"
#include "device/MecApi.h"

namespace {
using S = CallSituation;
constexpr int DataConnecting = 1;

// The situation an incoming call leads to; the ringing situations stay (the
// same call rings again); nothing where a further call cannot be taken.
std::optional<CallSituation> withIncoming(CallSituation situation)
{
    switch (situation) {
    case S::Idle: return S::Incoming;
    case S::Active: return S::ActiveWaiting;
    case S::Held: return S::HeldIncoming;
    case S::HeldActive: return S::HeldActiveWaiting;
    case S::Conference: return S::ConferenceWaiting;
    case S::ConferenceHeld: return S::ConferenceHeldIncoming;
    default: return isRinging(situation) ? std::optional(situation) : std::nullopt;
    }
}

// The situation once the incoming call is connected (it becomes current).
std::optional<CallSituation> answered(CallSituation situation)
{
    switch (situation) {
    case S::Incoming: return S::Active;
    case S::HeldIncoming: return S::HeldActive;
    case S::ConferenceHeldIncoming: return S::ConferenceHeldActive;
    default: return std::nullopt;
    }
}

// The situation once the incoming call is gone.
CallSituation withoutIncoming(CallSituation situation)
{
    switch (situation) {
    case S::Incoming: return S::Idle;
    case S::ActiveWaiting: return S::Active;
    case S::HeldIncoming: return S::Held;
    case S::HeldActiveWaiting: return S::HeldActive;
    case S::ConferenceWaiting: return S::Conference;
    case S::ConferenceHeldIncoming: return S::ConferenceHeld;
    default: return situation;
    }
}
} // namespace

// --- incoming calls --------------------------------------------------------

void CallSituationMachine::IncomingCall(const QString& number)
{
    whenFree([this, number] { incomingCall(number); });
}

void CallSituationMachine::incomingCall(const QString& number)
{
    const std::optional<CallSituation> next = withIncoming(situation_);
    if (!next) {
        qCDebug(callsLog) << "incoming call ignored in" << situationName(situation_);
        return;
    }
    if (!number.isEmpty() && slots_.holdsNumber(number))
        return;  // that call is known already
    const QString name = number.isEmpty() ? host_.text("CALL_MEMO_STR_NONUM") : lookupName(number);

    // A call that already has its slot rings again: its number may only
    // now be known (a ring without a number leaves a known one alone).
    CallRoles& r = slots_.roles;
    if (r.incoming >= 0) {
        if (!number.isEmpty() || slots_.at(r.incoming).numberText().isEmpty())
            slots_.setTexts(r.incoming, number, name);
    } else {
        const std::optional<int> slot = slots_.take(number, name, mecCall::Missed);
        if (!slot) {
            host_.warn("CALL_MSG_STR_OVER_MAXCALLNUM", 1);
            return;
        }
        r.incoming = *slot;
    }
    situation_ = *next;
    // While a data connection is being set up the window stays hidden.
    if (host_.dataState() == DataConnecting)
        return;

    const bool repeated = isRinging(shown_);
    host_.showCallsPage();
    const QString fieldText = slots_.at(r.incoming).displayText();
    host_.setNumberFieldText(fieldText);
    if (shown_ != situation_)
        show(situation_);
    host_.showIncomingCall(fieldText, repeated);
}

// The ringing call answered (the earphone checked first for a call alone):
// the call ids are read before the situation changes.
void CallSituationMachine::answer(Then then)
{
    settingUp_ = slots_.roles.incoming;
    auto answerNow = [this, then] {
        if (hangupKept_) {
            qCInfo(callsLog) << "hang-up pressed before the answer went out: not answered";
            then();
            return;
        }
        host_.stopRinging();
        library_.answer([this, then](MecCode code, std::uint8_t result) {
            if (code != 0) {
                qCWarning(callsLog) << "answer refused, code" << code;
                then();
                return;
            }
            learnCallIds([this, then, result] {
                takeAnswer(result);
                then();
            });
        });
    };
    if (situation_ == S::Incoming)
        checkEarphone(answerNow);
    else
        answerNow();
}

void CallSituationMachine::takeAnswer(std::uint8_t result)
{
    CallRoles& r = slots_.roles;
    const int incoming = r.incoming;
    if (result == 1) {
        r.current = incoming;
        r.incoming = -1;
        connect(incoming, mecCall::Received);
        show(*answered(situation_));
        return;
    }
    if (slots_.inUse(incoming))
        slots_.at(incoming).kind = mecCall::Received;
    release(incoming);
    r.incoming = -1;
    show(withoutIncoming(situation_));
    if (result == 2)
        host_.warn("CALL_MSG_STR_ANSWERFAILED", 2);
}

void CallSituationMachine::CallAnswered()
{
    whenFree([this] {
        beginStep(Step::CallList);
        callAnswered([this] { endStep(); });
    });
}

void CallSituationMachine::callAnswered(Then then)
{
    const std::optional<CallSituation> next = answered(situation_);
    // Only a ringing call that nobody has answered yet; the card may report
    // the answer that answer() has already taken in.
    if (!next || slots_.roles.incoming < 0) {
        qCDebug(callsLog) << "call answered by the card ignored in" << situationName(situation_);
        then();
        return;
    }
    learnCallIds([this, then, next = *next] {
        CallRoles& r = slots_.roles;
        host_.stopRinging();
        r.current = r.incoming;
        r.incoming = -1;
        connect(r.current, mecCall::Received);
        show(next);
        then();
    });
}

void CallSituationMachine::IncomingEnded()
{
    whenFree([this] { incomingEnded(); });
}

void CallSituationMachine::incomingEnded()
{
    answerIgnored_ = true;
    CallRoles& r = slots_.roles;
    if (r.incoming < 0) {
        qCDebug(callsLog) << "end of a ringing call ignored in" << situationName(situation_);
        return;
    }
    host_.showMissedCall();
    release(r.incoming);
    r.incoming = -1;
    show(withoutIncoming(situation_));
}

// --- calls that end --------------------------------------------------------

void CallSituationMachine::CallReleased()
{
    whenFree([this] {
        beginStep(Step::CallList);
        callReleased([this] { endStep(); });
    });
}

void CallSituationMachine::callReleased(Then then)
{
    answerIgnored_ = true;
    dropSuffix();
    releasedByCallList([this, then](std::vector<int> gone) {
        if (gone.empty()) {
            if (const int slot = releasedByRole(); slot >= 0)
                gone.push_back(slot);
            else
                qCWarning(callsLog) << "a call ended in" << situationName(situation_) << "but none can be named";
        }
        releaseGone(gone);
        then();
    });
}

void CallSituationMachine::releaseGone(const std::vector<int>& gone)
{
    for (int slot : gone)
        if (!releaseOne(slot))
            qCWarning(callsLog) << "ended call in slot" << slot << "has no place in" << situationName(situation_);
    show(situation_);
}

// Which call the card no longer lists: those with a known id that are gone,
// or else the one call without an id when the list names nothing new.
void CallSituationMachine::releasedByCallList(std::function<void(std::vector<int>)> then)
{
    if (cardState_ != Ready) {
        then({});
        return;
    }
    readCallList([this, then](std::optional<MEC_CALL_LIST> read) {
        if (!read) {
            then({});
            return;
        }
        const MEC_CALL_LIST& list = *read;
        auto listed = [&list](int id) {
            for (int i = 0; i < list.count; ++i)
                if (list.calls[i].index == id)
                    return true;
            return false;
        };
        std::vector<int> gone;
        std::vector<int> unnamed;
        for (int i = 0; i < CallSlots::Count; ++i) {
            if (!slots_.inUse(i))
                continue;
            const int id = slots_.at(i).callId;
            if (id < 0)
                unnamed.push_back(i);
            else if (!listed(id))
                gone.push_back(i);
        }
        if (!gone.empty()) {
            then(gone);
            return;
        }
        bool newcomer = false;
        for (int i = 0; i < list.count; ++i)
            newcomer = newcomer || slots_.withCallId(list.calls[i].index) < 0;
        then(unnamed.size() == 1 && !newcomer ? unnamed : std::vector<int>{});
    });
}

// Without the card's word: the current call, or the only call that is
// neither current nor a conference member.
int CallSituationMachine::releasedByRole() const
{
    const CallRoles& r = slots_.roles;
    if (r.current >= 0)
        return r.current;
    switch (situation_) {
    case S::Incoming: return r.incoming;
    case S::Held:
    case S::HeldIncoming: return r.held;
    default: return -1;
    }
}

void CallSituationMachine::AllCallsIdle()
{
    whenFree([this] { endEveryCall(); });
}

// The card has no call any more: whatever is still tracked is saved.
void CallSituationMachine::endEveryCall()
{
    dropSuffix();
    tmrDial.stop();
    releaseEveryCall();
    show(S::Idle);
}
