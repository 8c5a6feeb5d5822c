// Placing calls: the number and card-state checks, the dial and its
// outcome, the dial timer, aborting and hanging up; and the card state.

#include "calls/CallSituationMachine.h"

#include "business/CardState.h"
#include "calls/CallLog.h"
#include "device/MecApi.h"

namespace {
using S = CallSituation;
constexpr int DataConnected = 3;
} // namespace

void CallSituationMachine::DialNumber(const QString& number)
{
    // Beside a held call (or conference) a further call; any other call in
    // hand makes the dial busy.
    if (situation_ == S::Held || situation_ == S::ConferenceHeld)
        placeFurtherCall(number);
    else
        placeCall(number);
}

void CallSituationMachine::placeCall(const QString& text)
{
    if (situation_ != S::Idle) {
        host_.warn("CALL_MSG_STR_BUSY", 2);
        return;
    }
    const std::optional<std::string> dialled = prepareDial(text);
    if (!dialled)
        return;
    if (cardState_ == Ready) {
        host_.saveEarphoneForDialling();
        earphoneSaved_ = true;
    }
    if (dial_.pending)
        host_.setNumberFieldText(dial_.dialPart);
    if (const MecCode code = library_.dial(*dialled)) {
        qCInfo(callsLog) << "dial refused, code" << code;
        show(S::Idle);
        return;
    }
    host_.showCallsPage();
    show(S::Dialling);
    tmrDial.start();
}

void CallSituationMachine::placeFurtherCall(const QString& text)
{
    const CallSituation from = situation_;
    const std::optional<std::string> dialled = prepareDial(text);
    if (!dialled)
        return;
    if (dial_.pending)
        host_.setNumberFieldText(dial_.dialPart);
    if (const MecCode code = library_.dial(*dialled)) {
        qCInfo(callsLog) << "further dial refused, code" << code;
        dialledCallEnds();
        host_.warn("CALL_MSG_STR_CALLFAILED", 2);
        return;
    }
    tmrDial.start();
    host_.showCallsPage();
    show(from == S::Held ? S::HeldDialling : S::ConferenceHeldDialling);
}

// Checks the text and the card, takes the slot of the new call; the text
// to give the card, or nothing when the dial stops here.
std::optional<std::string> CallSituationMachine::prepareDial(const QString& text)
{
    const CallSituation from = situation_;
    switch (checkNumber(text)) {
    case NumberCheck::Empty: host_.openCallRecords(); return std::nullopt;
    case NumberCheck::Invalid:
        host_.warn("CALL_MSG_STR_INVALIDNUM", 2);
        show(from);
        return std::nullopt;
    case NumberCheck::TooLong:
        host_.warn("CALL_MSG_STR_TOOLONGNUM", 2);
        show(from);
        return std::nullopt;
    case NumberCheck::Valid: break;
    }
    const bool emergency = IsEmergencyNumber(text);
    if (!cardAllowsDial(emergency))
        return std::nullopt;
    if (from == S::Idle) {
        // The earphone check may show a box; a call event meanwhile wins.
        const std::uint64_t before = shows_;
        checkEarphone();
        if (shows_ != before || situation_ != from)
            return std::nullopt;
    }

    const QString name = lookupName(text);
    const std::optional<int> slot = slots_.take(text, name, mecCall::Dialled);
    if (!slot) {
        host_.warn("CALL_MSG_STR_OVER_MAXCALLNUM", 1);
        return std::nullopt;
    }
    slots_.roles.current = *slot;
    emergencyCall_ = emergency;
    dial_.paused = false;
    dial_.split(text);
    host_.setNumberFieldText(slots_.at(*slot).displayText());
    return (dial_.pending ? dial_.dialPart : text).toStdString();
}

bool CallSituationMachine::cardAllowsDial(bool emergency)
{
    const int s = cardState_;
    if (s == NotDetected) {
        host_.warn("PUB_BTN_STR_NETCARDUNINSET", 2);
        return false;
    }
    if (emergency)
        return s == NoSim || s == 5 || s == Online || (s >= WaitPin && s <= Ready);
    if (s == NoSim)
        host_.warn("PUB_BTN_STR_SIMCARDUNINSET", 2);
    return s == NetworkCheck || s == Ready;
}

void CallSituationMachine::checkEarphone()
{
    std::uint8_t present = 1;
    if (library_.checkEarphone(present) != 0)
        host_.warn("PUB_MSG_STR_Fail", 2);
    else if (present == 0)
        host_.showNoEarphoneBox();
}

void CallSituationMachine::DialResult(int outcome)
{
    if (!isDialling(situation_)) {
        qCWarning(callsLog) << "dial outcome" << outcome << "without a dial, in" << situationName(situation_);
        return;
    }
    if (outcome != mecDial::Answered) {
        dialledCallEnds();
        if (outcome != mecDial::Ended)
            host_.warn("CALL_MSG_STR_CALLFAILED", 2);
        return;
    }
    if (dial_.pending && dial_.sendingEnabled)
        host_.startDtmfSender();
    tmrDial.stop();
    learnCallIds();
    connect(slots_.roles.current, mecCall::Dialled);
    show(situation_ == S::Dialling ? S::Active
            : situation_ == S::HeldDialling ? S::HeldActive
                                            : S::ConferenceHeldActive);
}

// The dialled call is over before it was answered; its suffix goes with it.
void CallSituationMachine::dialledCallEnds()
{
    tmrDial.stop();
    dropSuffix();
    release(slots_.roles.current);
    slots_.roles.current = -1;
    switch (situation_) {
    case S::Dialling: show(S::Idle); break;
    case S::HeldDialling: show(S::Held); break;
    case S::ConferenceHeldDialling: show(S::ConferenceHeld); break;
    default: show(situation_); break;
    }
}

void CallSituationMachine::tmrDialTimer()
{
    tmrDial.stop();
    if (!isDialling(situation_))
        return;
    // The card is told too, so that it does not go on calling a party the
    // program has given up.
    if (const MecCode code = library_.atdAbort())
        qCWarning(callsLog) << "no answer in time; giving up the dial failed, code" << code;
    dialledCallEnds();
}

void CallSituationMachine::abortDialling()
{
    host_.stopRinging();
    if (library_.atdAbort() != 0) {
        host_.warn("CALL_MSG_STR_CALLFAILED", 2);
        return;
    }
    dialledCallEnds();
}

void CallSituationMachine::hangUpAll()
{
    const MecCode code = library_.hangup();
    host_.stopRinging();
    if (code != 0) {
        host_.warn("CALL_MSG_STR_HANGUPFAILED", 2);
        return;
    }
    dropSuffix();
    tmrDial.stop();
    CallRoles& r = slots_.roles;
    release(r.current);
    release(r.held);
    // A ringing or waiting call turned away is a call received.
    releaseAsReceived(r.incoming);
    releaseConference();
    r.current = r.held = r.incoming = -1;
    show(S::Idle);
}

// --- the card ---------------------------------------------------------------

CardStateEffects CallSituationMachine::CardStateChanged(int cardState)
{
    cardState_ = cardState;
    CardStateEffects effects;
    switch (cardState) {
    case NotDetected:
    case Offline:
        // The calls end with the card; what was tracked is saved.
        endEveryCall();
        effects.dialButton = false;
        effects.earphoneBar = false;
        break;
    case Detected: effects.dialButton = true; break;
    case ModeCheck:
    case WaitPin:
    case WaitPuk:
        effects.dialButton = true;
        effects.earphoneBar = true;
        break;
    case Online:
        effects.pauseMs = OnlinePauseMs;
        effects.readEarphoneLevel = true;
        effects.dialButton = true;
        effects.earphoneBar = true;
        break;
    case PinCancelled:
        effects.readEarphoneLevel = true;
        effects.dialButton = true;
        effects.earphoneBar = true;
        break;
    case NetworkCheck:
    case Ready:
        if (host_.dataState() != DataConnected) {
            effects.volumeSetup = true;
            effects.dialButton = true;
            effects.earphoneBar = true;
        }
        break;
    default: break;
    }
    return effects;
}

void CallSituationMachine::OnlineSettled()
{
    char list[MecEmergencyListSize] = {};
    if (const MecCode code = library_.emergencyList(list)) {
        qCWarning(callsLog) << "emergency numbers not read, code" << code;
        return;
    }
    emergency_.fill(list);
}
