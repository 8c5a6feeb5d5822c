// The call window's drawing: each call situation as the machine shows it,
// the call time, the end-of-call text and the conference member list.

#include "calls/Ui_call_managerform.h"

#include "business/CardState.h"
#include "calls/CallDisplay.h"
#include "calls/Ui_callhangupmsgdfm.h"
#include "config/ResStringManager.h"
#include "dataconn/ConnectionStatistics.h"
#include "platform/WindowMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>

namespace {
using S = CallSituation;
// Long enough for the tones typed during a call.
constexpr int kUnlimited = 32767;
} // namespace

// Tells every listener window of the new situation, voids any open choice, stops the suffix sender
// when a new dial begins, and only then redraws, so the drawing meets a sender that is already
// stopped.
void TCall_managerform::situationShown(CallSituation situation)
{
    if (host_) {
        // The situation goes as the message's first parameter, posted, so each listener sees it
        // only after the current handling ends.
        for (QObject* window : host_->callStateListeners())
            postMessage(window, wm::WM_CALL_STATE, static_cast<std::intptr_t>(situation), 0);
    }
    // A choice made for the situation before is void.
    if (choice_)
        choice_->reject();
    // A new dial's suffix replaced the one being sent for the call before;
    // it waits for its own call's answer.
    if (isDialling(situation))
        sender_.stop();
    drawSituation(situation);
}

// Each part of the window is redrawn from the machine's state and the display entry for the
// situation, so drawing the same situation twice gives the same window.
void TCall_managerform::drawSituation(CallSituation situation)
{
    drawStateText(situation);
    drawField(situation);
    drawHold(situation);
    drawTime(situation);
    drawAudio(situation);
    HoldItemSel->setVisible(situation == S::Conference);

    const DialString& dial = machine_.dialString();
    // With no suffix pending the label is emptied; while dialling it shows the whole suffix; in
    // other situations it keeps what the sender last showed.
    if (!dial.pending)
        SpicalDTMF->clear();
    else if (isDialling(situation))
        SpicalDTMF->setText(dial.suffix);
}

void TCall_managerform::drawStateText(CallSituation situation)
{
    const CallDisplay& display = callDisplayOf(situation);
    switch (display.stateText) {
    case CallDisplay::StateText::EndCall:
        // Only a call that just ended is announced; the Delay timer takes
        // the text away again.
        if (machine_.shownSituation() != S::Idle) {
            CallStateLabel->setText(langText("CALL_LAB_STR_ENDCALL"));
            Delay.start();
        }
        break;
    case CallDisplay::StateText::Dialling:
        CallStateLabel->setText(langText(machine_.emergencyCall() ? "CALL_LAB_STR_EMERGENCY" : "CALL_LAB_STR_DIALING"));
        break;
    case CallDisplay::StateText::Key: CallStateLabel->setText(langText(display.key)); break;
    }
}

// An empty text when the role's slot is not in use, so a field or label is blanked rather than
// left showing an ended call's number.
QString TCall_managerform::roleText(CallRole role) const
{
    const CallSlots& calls = machine_.callSlots();
    const int slot = calls.roles.of(role);
    return calls.inUse(slot) ? calls.at(slot).displayText() : QString();
}

// The member list and the number field share one place: exactly one of them is visible.
void TCall_managerform::drawField(CallSituation situation)
{
    const CallDisplay::Field field = callDisplayOf(situation).field;
    const bool members = field == CallDisplay::Field::MemberList;
    CallListView->setVisible(members);
    Memo1->setVisible(!members);
    switch (field) {
    case CallDisplay::Field::Cleared: Memo1->clear(); break;
    case CallDisplay::Field::Unchanged: break;
    case CallDisplay::Field::Incoming: setNumberFieldText(roleText(RoleIncoming)); break;
    case CallDisplay::Field::Current: setNumberFieldText(roleText(RoleCurrent)); break;
    case CallDisplay::Field::MemberList:
        CallListView->clear();
        for (const QString& member : machine_.memberTexts())
            CallListView->addItem(member);
        CallListView->setToolTip(QString());
        break;
    }
    // A number to dial is 32 characters at most; the tones of a call are
    // not limited.
    const bool noCallConnected = situation == S::Idle || situation == S::Dialling || situation == S::Incoming;
    // For example, Idle, Dialling or Incoming cap the field at NumberFieldLimit; Active or
    // Conference allow up to 32767 typed tones.
    Memo1->setMaxLength(noCallConnected ? NumberFieldLimit : kUnlimited);
}

void TCall_managerform::drawHold(CallSituation situation)
{
    switch (callDisplayOf(situation).hold) {
    case CallDisplay::Hold::Cleared: HoldCallLable->clear(); break;
    case CallDisplay::Hold::HeldCall:
        HoldCallLable->setText(langText("CALL_MSG_STR_HOLD_NUMBER") + roleText(RoleHeld));
        break;
    case CallDisplay::Hold::Conference:
        HoldCallLable->setText(langText("CALL_MSG_STR_HOLD_NUMBER") + langText("CALL_MSG_STR_MULTIPARTY"));
        break;
    }
}

// Idle stops the timer. Active resets the base when no time has been counted yet, so a call with
// 42 seconds shown keeps counting on. Other shown situations start the timer only if it is not
// already running.
void TCall_managerform::drawTime(CallSituation situation)
{
    const CallDisplay::Time time = callDisplayOf(situation).time;
    if (situation == S::Idle) {
        CallTimer.stop();
    } else if (situation == S::Active) {
        // A call connected just now counts from now.
        startCallTimer(machine_.shownDuration().value_or(0) == 0);
    } else if (time == CallDisplay::Time::Shown && !CallTimer.isActive()) {
        startCallTimer(true);
    }
    if (time == CallDisplay::Time::Hidden)
        CallTimeLabel->hide();
    else if (time == CallDisplay::Time::Shown)
        drawCallTime(machine_.shownDuration());
}

// In Idle the earphone bar follows the card state; elsewhere an empty optional in the display
// entry leaves that control as it was.
void TCall_managerform::drawAudio(CallSituation situation)
{
    const CallDisplay& display = callDisplayOf(situation);
    if (situation == S::Idle) {
        const int card = mainCardState();
        EarphoneTrackBar->setEnabled(card != NotDetected && card != Detected && card != Offline);
    } else if (display.earphone) {
        EarphoneTrackBar->setEnabled(*display.earphone);
    }
    if (display.microphoneAndMute) {
        MicrophoneTrackBar->setEnabled(*display.microphoneAndMute);
        MuteCheckBox->setEnabled(*display.microphoneAndMute);
    }
}

// The base is also taken whenever the timer was stopped, so the first tick never counts the time
// the timer stood still.
void TCall_managerform::startCallTimer(bool resetBase)
{
    if (resetBase || !CallTimer.isActive())
        tickBase_ = ticks_();
    if (!CallTimer.isActive())
        CallTimer.start();
}

void TCall_managerform::drawCallTime(std::optional<std::uint32_t> seconds)
{
    if (!seconds) {
        CallTimeLabel->hide();
        return;
    }
    CallTimeLabel->setText(langText("CALL_LAB_STR_CALLTIME") + formatDuration(*seconds));
    CallTimeLabel->show();
}

// Each tick hands the machine only the milliseconds since the tick before and moves the base on;
// when the machine returns no duration, the label is hidden.
void TCall_managerform::CallTimerTimer()
{
    const std::uint32_t now = ticks_();
    // Unsigned subtraction still gives the right gap across a wrap: with a base of 0xFFFFFF00 and
    // a tick of 0x100, the gap is 0x200, which is 512 ms.
    const std::uint32_t elapsed = now - tickBase_;  // the tick count may wrap
    tickBase_ = now;
    drawCallTime(machine_.CallTimerTick(elapsed));
}

// Runs once, because it stops itself, and clears the end-of-call text only if no new call has
// begun meanwhile.
void TCall_managerform::DelayTimer()
{
    Delay.stop();
    if (machine_.CallSituationNow() == S::Idle)
        CallStateLabel->clear();
}

// --- the conference member list -----------------------------------------------

void TCall_managerform::CallListViewClick()
{
    // A row below zero means no member is selected.
    const int row = CallListView->currentRow();
    if (row < 0)
        return;
    // Members are numbered from one in the tooltip, so row 0 shows as 1.
    CallListView->setToolTip(langText("CALL_MSG_STR_COMMUNICATE") + QStringLiteral(" ") + QString::number(row + 1)
                             + QStringLiteral(":") + CallListView->item(row)->text());
}

// The row index is the member's place in memberTexts, because drawField fills the list in that
// order.
void TCall_managerform::HangupSelClick()
{
    if (const int row = CallListView->currentRow(); row >= 0)
        machine_.HangupMember(row);
}

// Same row-to-member rule as hanging up: the list order is the machine's member order.
void TCall_managerform::HoldItemSelClick()
{
    if (const int row = CallListView->currentRow(); row >= 0)
        machine_.PrivateWithMember(row);
}
