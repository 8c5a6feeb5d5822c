#pragma once

// The call manager without its window: the three call slots and their
// roles, the call situation, the dial string and its DTMF suffix, the
// emergency numbers, and every step that changes them: placing, answering
// and ending calls, the card's call events and the hold services (+CHLD).
// The window wires its buttons, its timers and the main window's call
// messages to the operations below and does what CallHost asks.
//
// The card answers later. A step that needs the card (a dial, an answer,
// a hang-up, a hold service, the call list read after an event) asks and
// goes on in the completions; the situation changes when the card's answer
// comes. While a step waits, the call events that arrive (and the dial
// timer) wait for it and then run in their order, as they waited while the
// window itself was blocked on the card. A button pressed meanwhile waits
// too and acts only if the situation it was pressed on is still shown; the
// hang-up button during a dial or an answer means that call and ends it
// once the card has answered.

#include "calls/CallHost.h"
#include "calls/CallLibrary.h"
#include "calls/CallMenus.h"
#include "calls/CallSituation.h"
#include "calls/CallSlots.h"
#include "calls/DialString.h"
#include "calls/EmergencyList.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Where a machine starts: the window's start (no call) or, for a test, a
// situation with its calls.
struct CallState {
    CallSituation situation = CallSituation::Idle;
    CallSlots callSlots;
};

// What a new card state means for the call window's controls. Unset
// enables stay as they are. With a pause the window waits that long, then
// calls OnlineSettled(), reads the earphone level and applies the enables.
struct CardStateEffects {
    std::optional<bool> dialButton;
    std::optional<bool> earphoneBar;
    bool readEarphoneLevel = false;  // from the card
    bool volumeSetup = false;        // levels from the volume file, earphone and mute from the card
    int pauseMs = 0;
};

class CallSituationMachine {
public:
    static constexpr int DialTimeoutMs = 95000;
    static constexpr int OnlinePauseMs = 3000;
    // A call list that cannot be read is asked for this often, then the
    // call ids stay unknown.
    static constexpr int CallListAttempts = 3;

    CallSituationMachine(CallLibrary& library, CallHost& host, CallState start = {});
    CallSituationMachine(const CallSituationMachine&) = delete;
    CallSituationMachine& operator=(const CallSituationMachine&) = delete;

    // The main window's call messages; while a step waits for the card
    // they wait for it.
    void IncomingCall(const QString& number);  // WM_CALL_INCOMING
    void DialResult(int outcome);              // DevDialResult: mecDial::Ended, Answered, others failed
    void CallReleased();                       // DevCallReleased
    void CallAnswered();                       // DevCallAnswered
    void AllCallsIdle();                       // DevCallIdle
    void IncomingEnded();                      // DevCallMissed
    CardStateEffects CardStateChanged(int cardState);
    // The pause after the card went online is over: the emergency numbers
    // are asked for (they come when the card answers).
    void OnlineSettled();

    // The call records' "call", and the two big buttons (the window
    // focuses the number field first). While a step waits for the card
    // they wait for it (see above).
    void DialNumber(const QString& number);
    void DialAction();
    void HangupAction();
    // The conference member list's pop-up items for the selected member
    // (0 A, 1 B): release it (HangupSel), or talk to it alone (HoldItemSel).
    void HangupMember(int position);
    void PrivateWithMember(int position);
    // One hold service; a negative code is refused.
    void sendHoldCommand(int code);

    // tmrDial, one shot, started by a dial that the card took; its tick
    // waits for a step as a call event does.
    void tmrDialTimer();
    const QTimer& dialTimer() const { return tmrDial; }
    // CallTimer: the milliseconds since its previous tick (or its start).
    // Gives the shown call's duration, nothing when the time is hidden.
    std::optional<std::uint32_t> CallTimerTick(qint64 elapsedMs);

    // The DTMF suffix sender's reports, on the window thread.
    void dtmfPausedAtWait();
    void dtmfSuffixSent();
    DialString& dialString() { return dial_; }  // the sender shortens the suffix and extends the dial part

    // What the machine waits for the card for; Step::None when it waits
    // for nothing.
    enum class Step { None, Dial, Answer, HangUp, Abort, Hold, CallList };
    Step step() const { return step_; }
    // The call events and presses waiting for the step.
    std::size_t waitingEvents() const { return waiting_.size(); }

    CallSituation CallSituationNow() const { return situation_; }
    bool IsEmergencyNumber(const QString& number) const { return emergency_.contains(number); }

    CallSituation shownSituation() const { return shown_; }
    const CallSlots& callSlots() const { return slots_; }
    const CallRoles& roles() const { return slots_.roles; }
    const DialString& dialString() const { return dial_; }
    const EmergencyList& emergencyList() const { return emergency_; }
    bool rejectedMark() const { return rejected_; }
    bool answerIgnored() const { return answerIgnored_; }
    // The call being dialled is an emergency call.
    bool emergencyCall() const { return emergencyCall_; }
    int cardState() const { return cardState_; }
    std::optional<std::uint32_t> shownDuration() const;
    // The member list's entries, A first (name or number).
    std::vector<QString> memberTexts() const;

private:
    using Then = std::function<void()>;

    // Steps (CallSituationMachine_steps.cpp).
    bool pressNow(const char* press, Then again);
    void beginStep(Step step) { step_ = step; }
    void endStep();
    // Runs an event now, or after the step that waits for the card.
    void whenFree(Then event);
    void runWaiting();
    void keepHangup();

    // Showing and the slots (CallSituationMachine.cpp).
    void show(CallSituation situation);
    void setSituation(CallSituation situation);
    void release(int slot);
    void releaseAsReceived(int slot);
    void releaseConference();
    void releaseEveryCall();
    void connect(int slot, std::uint8_t kind);
    QString lookupName(const QString& number) const;
    void dropSuffix();

    // Call events (CallSituationMachine_events.cpp).
    void answer(Then then);
    void takeAnswer(std::uint8_t result);
    void incomingCall(const QString& number);
    void callAnswered(Then then);
    void incomingEnded();
    void callReleased(Then then);
    void releaseGone(const std::vector<int>& gone);
    void endEveryCall();
    void releasedByCallList(std::function<void(std::vector<int>)> then);
    int releasedByRole() const;

    // Dialling (CallSituationMachine_dial.cpp).
    void placeCall(const QString& text, Then then);
    void placeFurtherCall(const QString& text, Then then);
    std::optional<bool> dialAllowed(const QString& text);
    bool cardAllowsDial(bool emergency);
    std::optional<std::string> takeDialSlot(const QString& text, bool emergency);
    void checkEarphone(Then then);
    void dialResult(int outcome, Then then);
    void dialledCallEnds();
    void dialTimedOut(Then then);
    void abortDialling(Then then);
    void hangUpAllStep();
    void hangUpAll(Then then);

    // Hold services (CallSituationMachine_hold.cpp).
    // `confirmed` runs when the user said yes and no call event showed
    // another situation meanwhile.
    void confirm(const QString& question, Then confirmed);
    void runMenu(const std::vector<CallMenuItem>& items);
    void menuChosen(const CallMenuItem& item);
    void callIdOf(CallRole role, std::function<void(int)> then);
    void holdCommand(int code, Then then);
    void releaseByCallId(CallRole role, Then then);
    void applyHold(int code);
    bool releaseOne(int slot);
    void learnCallIds(Then then);
    void readCallList(std::function<void(std::optional<MEC_CALL_LIST>)> then, int attempt = 0);

    CallLibrary& library_;
    CallHost& host_;
    CallSituation situation_;
    CallSituation shown_;
    CallSlots slots_;
    DialString dial_;
    EmergencyList emergency_;
    QTimer tmrDial;
    int cardState_ = 0;
    bool rejected_ = false;
    bool answerIgnored_ = false;
    bool emergencyCall_ = false;
    bool earphoneSaved_ = false;
    qint64 tickRemainderMs_ = 0;
    // Counts the situations shown: an answer to a box that was open while
    // a call event showed another one is stale.
    std::uint64_t shows_ = 0;
    Step step_ = Step::None;
    // The events (and a kept hang-up) waiting for the step, in their order.
    std::deque<Then> waiting_;
    bool runningWaiting_ = false;
    bool hangupKept_ = false;
    // The choice dialog is open; its answer comes later.
    bool choosing_ = false;
    // The slot of the call the last dial or answer set up: a kept hang-up
    // acts only while that call is the current one.
    int settingUp_ = -1;
};
