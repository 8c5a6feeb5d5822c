#pragma once

// The call manager without its window: the three call slots and their
// roles, the call situation, the dial string and its DTMF suffix, the
// emergency numbers, and every step that changes them: placing, answering
// and ending calls, the card's call events and the hold services (+CHLD).
// The window wires its buttons, its timers and the main window's call
// messages to the operations below and does what CallHost asks.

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

    // The main window's call messages.
    void IncomingCall(const QString& number);  // WM_CALL_INCOMING
    void DialResult(int outcome);              // DevDialResult: mecDial::Ended, Answered, others failed
    void CallReleased();                       // DevCallReleased
    void CallAnswered();                       // DevCallAnswered
    void AllCallsIdle();                       // DevCallIdle
    void IncomingEnded();                      // DevCallMissed
    CardStateEffects CardStateChanged(int cardState);
    // The pause after the card went online is over: the emergency numbers.
    void OnlineSettled();

    // The call records' "call", and the two big buttons (the window
    // focuses the number field first).
    void DialNumber(const QString& number);
    void DialAction();
    void HangupAction();
    // The conference member list's pop-up items for the selected member
    // (0 A, 1 B): release it (HangupSel), or talk to it alone (HoldItemSel).
    void HangupMember(int position);
    void PrivateWithMember(int position);
    // One hold service; a negative code is refused.
    void sendHoldCommand(int code);

    // tmrDial, one shot, started by a dial that the card took.
    void tmrDialTimer();
    const QTimer& dialTimer() const { return tmrDial; }
    // CallTimer: the milliseconds since its previous tick (or its start).
    // Gives the shown call's duration, nothing when the time is hidden.
    std::optional<std::uint32_t> CallTimerTick(qint64 elapsedMs);

    // The DTMF suffix sender's reports, on the window thread.
    void dtmfPausedAtWait();
    void dtmfSuffixSent();
    DialString& dialString() { return dial_; }  // the sender shortens the suffix and extends the dial part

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
    void answer();
    void endEveryCall();
    std::vector<int> releasedByCallList();
    int releasedByRole() const;

    // Dialling (CallSituationMachine_dial.cpp).
    void placeCall(const QString& text);
    void placeFurtherCall(const QString& text);
    std::optional<std::string> prepareDial(const QString& text);
    bool cardAllowsDial(bool emergency);
    void checkEarphone();
    void dialledCallEnds();
    void abortDialling();
    void hangUpAll();

    // Hold services (CallSituationMachine_hold.cpp).
    bool confirm(const QString& question);
    void runMenu(const std::vector<CallMenuItem>& items);
    int callIdOf(CallRole role);
    void applyHold(int code);
    bool releaseOne(int slot);
    void learnCallIds();
    bool readCallList(MEC_CALL_LIST& list);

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
};
