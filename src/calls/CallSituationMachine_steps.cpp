// The steps that wait for the card: the call events and the presses that
// come meanwhile wait for them, and the hang-up kept during a dial or an
// answer.

#include "calls/CallSituationMachine.h"

#include "calls/CallLog.h"

// A press acts on the situation the user sees. While a step waits for the
// card it waits too, behind the events that came before it, and acts only
// if no other situation was shown meanwhile: a second Dial while a dial or
// an answer waits meets the situation that came of the first, and is
// dropped. A press while the choice dialog is open is ignored: the dialog
// is about that situation.
bool CallSituationMachine::pressNow(const char* press, Then again)
{
    if (choosing_) {
        qCInfo(callsLog) << press << "ignored: the choice is open";
        return false;
    }
    if (step_ == Step::None)
        return true;
    waiting_.push_back([this, press, again = std::move(again), shown = shows_] {
        if (shows_ == shown)
            again();
        else
            qCInfo(callsLog) << press << "dropped: the situation it was pressed on is gone";
    });
    return false;
}

void CallSituationMachine::endStep()
{
    step_ = Step::None;
    runWaiting();
}

void CallSituationMachine::whenFree(Then event)
{
    if (step_ != Step::None || runningWaiting_) {
        waiting_.push_back(std::move(event));
        return;
    }
    event();
}

// In their order, until one of them waits for the card in turn.
void CallSituationMachine::runWaiting()
{
    if (runningWaiting_)
        return;
    runningWaiting_ = true;
    while (step_ == Step::None && !waiting_.empty()) {
        Then event = std::move(waiting_.front());
        waiting_.pop_front();
        event();
    }
    runningWaiting_ = false;
}

// The hang-up pressed while a dial or an answer waits means that call: once
// the card has answered, and after the events that came before the press,
// it is ended if it is still in hand (a dial or an answer not yet sent is
// not sent at all: the ringing call is then turned away). A second press
// adds nothing.
void CallSituationMachine::keepHangup()
{
    if (hangupKept_) {
        qCInfo(callsLog) << "hang-up ignored: one is kept already";
        return;
    }
    hangupKept_ = true;
    waiting_.push_back([this] {
        hangupKept_ = false;
        const CallRoles& r = slots_.roles;
        if (slots_.inUse(settingUp_) && (r.current == settingUp_ || r.incoming == settingUp_))
            HangupAction();
    });
}
