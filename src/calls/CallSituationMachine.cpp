// Showing a situation and keeping the slots; the call timer and the DTMF
// sender's reports. The steps are in _steps.cpp, the call events in
// _events.cpp, dialling in _dial.cpp, the buttons and hold services in
// _hold.cpp.

#include "calls/CallSituationMachine.h"

#include "business/CardState.h"
#include "calls/CallLog.h"
#include "device/MecApi.h"

#include <algorithm>
#include <cstdint>

namespace {
using S = CallSituation;

// The shown call: the one whose duration the window displays.
int shownSlot(CallSituation situation, const CallRoles& r)
{
    // Only a connected single call or a conference shows a duration; in the conference situations
    // member A's time stands for the whole conference, and every dialling, ringing or held-only
    // situation gives -1, so no time is shown.
    switch (situation) {
    case S::Active:
    case S::ActiveWaiting:
    case S::HeldActive:
    case S::HeldActiveWaiting:
    case S::ConferenceHeldActive: return r.current;
    case S::Conference:
    case S::HeldConferenceActive: return r.memberA;
    default: return -1;
    }
}
} // namespace

// The shown slot is worked out from the start situation, so a machine started in a situation with
// calls shows a duration before its first show().
CallSituationMachine::CallSituationMachine(CallLibrary& library, CallHost& host, CallState start)
    : library_(library)
    , host_(host)
    , situation_(start.situation)
    , shown_(start.situation)
    , slots_(start.callSlots)
{
    // There is one timeout per dial: placeCall and placeFurtherCall start the timer once the card
    // has taken the dial, and an answer, an end or Idle stops it.
    tmrDial.setSingleShot(true);
    tmrDial.setInterval(DialTimeoutMs);
    QObject::connect(&tmrDial, &QTimer::timeout, &tmrDial, [this] { tmrDialTimer(); });
    slots_.roles.shown = shownSlot(situation_, slots_.roles);
}

// --- showing and the slots ----------------------------------------------

void CallSituationMachine::setSituation(CallSituation situation)
{
    // Only the role indexes that the new situation does not use are reset to -1; the slots behind
    // them stay in use, which show() then logs as a slot without a role.
    situation_ = situation;
    CallRoles& r = slots_.roles;
    const std::uint8_t used = rolesOf(situation);
    for (CallRole role : {RoleCurrent, RoleHeld, RoleIncoming, RoleMemberA, RoleMemberB})
        if (!(used & role))
            r.of(role) = -1;
}

void CallSituationMachine::show(CallSituation situation)
{
    setSituation(situation);
    // The stale-answer check depends on this counter, so it must be bumped before
    // host_.situationShown() can open anything.
    ++shows_;
    // The earphone went to level 2 for the dial; it comes back however the
    // dial ends.
    if (earphoneSaved_ && situation != S::Dialling) {
        earphoneSaved_ = false;
        host_.restoreEarphoneLevel();
    }
    if (situation == S::Dialling)
        dial_.sendingEnabled = true;
    if (situation == S::Idle || situation == S::ConferenceHeld)
        dial_.sendingEnabled = false;
    // Idle resets everything. The DTMF sender is stopped only while a suffix is pending and not
    // paused at a wait, because only then is it running.
    if (situation == S::Idle) {
        tmrDial.stop();
        if (dial_.pending && !dial_.paused)
            host_.stopDtmfSender();
        dial_.dropSuffix();
        slots_.clearAll();
        rejected_ = false;
        emergencyCall_ = false;
    } else {
        for (int i = 0; i < CallSlots::Count; ++i)
            if (slots_.inUse(i) && !slots_.roles.roleOf(i))
                qCWarning(callsLog) << "call slot" << i << "has no role in" << situationName(situation);
    }
    slots_.roles.shown = shownSlot(situation, slots_.roles);
    // A call that has just been connected starts with a zero remainder, so its first second counts
    // from the connect.
    if (situation == S::Active && slots_.roles.shown >= 0 && slots_.at(slots_.roles.shown).duration == 0)
        tickRemainderMs_ = 0;
    host_.situationShown(situation);
    shown_ = situation;
}

void CallSituationMachine::release(int index)
{
    // A role index of -1 or a free slot is ignored, so callers may pass roles that are unset.
    if (!slots_.inUse(index))
        return;
    CallSlot& slot = slots_.at(index);
    // A call that was never connected takes the time of its end as its start time.
    if (slot.status == callStatus::SettingUp)
        slot.startTime = CallTime::of(host_.now());
    // The rejected mark applies to one release only and is cleared here.
    if (rejected_) {
        rejected_ = false;
        slot.kind = mecCall::Received;
    }
    host_.saveCallRecord(slot.kind, slot.startTime.toDateTime(), slot.numberText());
    slots_.clear(index);
}

void CallSituationMachine::releaseAsReceived(int index)
{
    if (!slots_.inUse(index))
        return;
    // The mark is set only for a slot that is in use; otherwise it would be left behind for the
    // next release.
    rejected_ = true;
    release(index);
}

void CallSituationMachine::releaseConference()
{
    release(slots_.roles.memberA);
    release(slots_.roles.memberB);
    // release() frees only the slots, so the member roles are cleared here.
    slots_.roles.memberA = slots_.roles.memberB = -1;
}

void CallSituationMachine::releaseEveryCall()
{
    CallRoles& r = slots_.roles;
    // The loop walks the role fields through pointers so that each one can be reset after its call
    // is saved.
    for (int* role : {&r.current, &r.held, &r.incoming}) {
        release(*role);
        *role = -1;
    }
    releaseConference();
}

void CallSituationMachine::connect(int index, std::uint8_t kind)
{
    if (!slots_.inUse(index))
        return;
    CallSlot& slot = slots_.at(index);
    slot.kind = kind;
    slot.status = callStatus::Connected;
    slot.startTime = CallTime::of(host_.now());
    slot.duration = 0;
}

QString CallSituationMachine::lookupName(const QString& number) const
{
    // "0" is never looked up and gets an empty name.
    return number == QLatin1String("0") ? QString() : host_.contactName(number);
}

void CallSituationMachine::dropSuffix()
{
    if (dial_.pending && !dial_.paused)
        host_.stopDtmfSender();
    dial_.dropSuffix();
}

std::optional<std::uint32_t> CallSituationMachine::shownDuration() const
{
    const int shown = slots_.roles.shown;
    // Nothing is returned when no slot is shown or the shown call is not yet connected.
    if (!slots_.inUse(shown) || slots_.at(shown).status != callStatus::Connected)
        return std::nullopt;
    // A copy: the slots are packed, and the optional would bind a reference.
    const std::uint32_t duration = slots_.at(shown).duration;
    return duration;
}

std::vector<QString> CallSituationMachine::memberTexts() const
{
    std::vector<QString> texts;
    for (int member : {slots_.roles.memberA, slots_.roles.memberB})
        if (slots_.inUse(member))
            texts.push_back(slots_.at(member).displayText());
    return texts;
}
// --- the call timer and the DTMF sender's reports -------------------------

std::optional<std::uint32_t> CallSituationMachine::CallTimerTick(qint64 elapsedMs)
{
    // A negative interval counts as zero, and the carry keeps part-seconds. For example, a
    // remainder of 400 plus 1700 ms gives 2100 ms: 2 seconds are added and 100 ms are kept.
    const qint64 total = tickRemainderMs_ + std::max<qint64>(elapsedMs, 0);
    const auto seconds = static_cast<std::uint32_t>(std::min<qint64>(total / 1000, UINT32_MAX));
    tickRemainderMs_ = total % 1000;
    const CallRoles& r = slots_.roles;
    std::vector<int> timed{r.current, r.held};
    // Member slots are timed only while a conference exists.
    if (hasConference(situation_)) {
        timed.push_back(r.memberA);
        timed.push_back(r.memberB);
    }
    for (int index : timed)
        if (slots_.inUse(index) && slots_.at(index).status == callStatus::Connected)
            slots_.at(index).duration += seconds;
    return shownDuration();
}

void CallSituationMachine::dtmfPausedAtWait()
{
    // Paused means the sender is not running, so later ends must not stop it.
    dial_.paused = true;
}

void CallSituationMachine::dtmfSuffixSent()
{
    // Once the suffix has been sent in full, dropping it keeps dropSuffix() and show(Idle) from
    // stopping the sender again.
    dial_.dropSuffix();
}
