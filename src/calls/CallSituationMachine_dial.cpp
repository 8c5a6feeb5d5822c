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
    if (!pressNow("a dial", [this, number] { DialNumber(number); }))
        return;
    beginStep(Step::Dial);
    // Beside a held call (or conference) a further call; any other call in
    // hand makes the dial busy.
    if (situation_ == S::Held || situation_ == S::ConferenceHeld)
        placeFurtherCall(number, [this] { endStep(); });
    else
        placeCall(number, [this] { endStep(); });
}

// The earphone is checked, then the number dialled; the window shows the
// dial once the card took it.
void CallSituationMachine::placeCall(const QString& text, Then then)
{
    settingUp_ = -1;
    if (situation_ != S::Idle) {
        host_.warn("CALL_MSG_STR_BUSY", 2);
        then();
        return;
    }
    const std::optional<bool> emergency = dialAllowed(text);
    if (!emergency) {
        then();
        return;
    }
    checkEarphone([this, text, emergency = *emergency, then] {
        if (hangupKept_) {
            qCInfo(callsLog) << "hang-up pressed before the dial went out: nothing dialled";
            then();
            return;
        }
        const std::optional<std::string> dialled = takeDialSlot(text, emergency);
        if (!dialled) {
            then();
            return;
        }
        if (cardState_ == Ready) {
            host_.saveEarphoneForDialling();
            earphoneSaved_ = true;
        }
        if (dial_.pending)
            host_.setNumberFieldText(dial_.dialPart);
        library_.dial(*dialled, [this, then](MecCode code) {
            if (code != 0) {
                qCInfo(callsLog) << "dial refused, code" << code;
                show(S::Idle);
                then();
                return;
            }
            host_.showCallsPage();
            show(S::Dialling);
            tmrDial.start();
            then();
        });
    });
}

void CallSituationMachine::placeFurtherCall(const QString& text, Then then)
{
    settingUp_ = -1;
    const CallSituation from = situation_;
    const std::optional<bool> emergency = dialAllowed(text);
    const std::optional<std::string> dialled = emergency ? takeDialSlot(text, *emergency) : std::nullopt;
    if (!dialled) {
        then();
        return;
    }
    if (dial_.pending)
        host_.setNumberFieldText(dial_.dialPart);
    library_.dial(*dialled, [this, from, then](MecCode code) {
        if (code != 0) {
            qCInfo(callsLog) << "further dial refused, code" << code;
            dialledCallEnds();
            host_.warn("CALL_MSG_STR_CALLFAILED", 2);
            then();
            return;
        }
        tmrDial.start();
        host_.showCallsPage();
        show(from == S::Held ? S::HeldDialling : S::ConferenceHeldDialling);
        then();
    });
}

// Checks the text and the card: whether the number is an emergency number,
// or nothing when the dial stops here.
std::optional<bool> CallSituationMachine::dialAllowed(const QString& text)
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
    return emergency;
}

// Takes the slot of the new call; the text to give the card, or nothing
// when no slot is free.
std::optional<std::string> CallSituationMachine::takeDialSlot(const QString& text, bool emergency)
{
    const QString name = lookupName(text);
    const std::optional<int> slot = slots_.take(text, name, mecCall::Dialled);
    if (!slot) {
        host_.warn("CALL_MSG_STR_OVER_MAXCALLNUM", 1);
        return std::nullopt;
    }
    slots_.roles.current = *slot;
    settingUp_ = *slot;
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

// A failed check is said, a missing earphone shown; the call goes on either way.
void CallSituationMachine::checkEarphone(Then then)
{
    library_.checkEarphone([this, then](MecCode code, std::uint8_t present) {
        if (code != 0)
            host_.warn("PUB_MSG_STR_Fail", 2);
        else if (present == 0)
            host_.showNoEarphoneBox();
        then();
    });
}

void CallSituationMachine::DialResult(int outcome)
{
    whenFree([this, outcome] {
        beginStep(Step::CallList);
        dialResult(outcome, [this] { endStep(); });
    });
}

void CallSituationMachine::dialResult(int outcome, Then then)
{
    if (!isDialling(situation_)) {
        qCWarning(callsLog) << "dial outcome" << outcome << "without a dial, in" << situationName(situation_);
        then();
        return;
    }
    if (outcome != mecDial::Answered) {
        dialledCallEnds();
        if (outcome != mecDial::Ended)
            host_.warn("CALL_MSG_STR_CALLFAILED", 2);
        then();
        return;
    }
    tmrDial.stop();
    learnCallIds([this, then] {
        connect(slots_.roles.current, mecCall::Dialled);
        show(situation_ == S::Dialling ? S::Active
                : situation_ == S::HeldDialling ? S::HeldActive
                                                : S::ConferenceHeldActive);
        // The suffix's first tone waits for the event loop: the answered
        // call is drawn first.
        if (dial_.pending && dial_.sendingEnabled)
            host_.startDtmfSender();
        then();
    });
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
    whenFree([this] {
        beginStep(Step::Abort);
        dialTimedOut([this] { endStep(); });
    });
}

void CallSituationMachine::dialTimedOut(Then then)
{
    if (!isDialling(situation_)) {
        then();
        return;
    }
    // The card is told too, so that it does not go on calling a party the
    // program has given up.
    library_.atdAbort([this, then](MecCode code) {
        if (code != 0)
            qCWarning(callsLog) << "no answer in time; giving up the dial failed, code" << code;
        dialledCallEnds();
        then();
    });
}

void CallSituationMachine::abortDialling(Then then)
{
    host_.stopRinging();
    library_.atdAbort([this, then](MecCode code) {
        if (code != 0)
            host_.warn("CALL_MSG_STR_CALLFAILED", 2);
        else
            dialledCallEnds();
        then();
    });
}

void CallSituationMachine::hangUpAllStep()
{
    beginStep(Step::HangUp);
    hangUpAll([this] { endStep(); });
}

void CallSituationMachine::hangUpAll(Then then)
{
    library_.hangup([this, then](MecCode code) {
        host_.stopRinging();
        if (code != 0) {
            host_.warn("CALL_MSG_STR_HANGUPFAILED", 2);
            then();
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
        then();
    });
}

// --- the card ---------------------------------------------------------------

CardStateEffects CallSituationMachine::CardStateChanged(int cardState)
{
    cardState_ = cardState;
    CardStateEffects effects;
    switch (cardState) {
    case NotDetected:
    case Offline:
        // The calls end with the card; what was tracked is saved (after
        // the answer of a step that waits, which the card's going ends).
        whenFree([this] { endEveryCall(); });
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
    library_.emergencyList([this](MecCode code, const EmergencyListBytes& list) {
        if (code != 0) {
            qCWarning(callsLog) << "emergency numbers not read, code" << code;
            return;
        }
        emergency_.fill(list.data());
    });
}
