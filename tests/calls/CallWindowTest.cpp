// The call window over the situation machine: what each situation shows,
// the end-of-call text, the call time, the situations announced, the
// member list, the choice dialog meeting a call event, the card states,
// and the finished calls and contact names through the real business
// layer in a temporary run folder.

#include "PackedField.h"
#include "CallWindowBench.h"
#include "business/PbForwarders.h"
#include "business/TBL_base.h"
#include "calls/Ui_callhangupmsgdfm.h"
#include "calls/Ui_crform.h"
#include "config/ResStringManager.h"
#include "dataconn/ConnectionStatistics.h"
#include "widgets/TImButton.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using S = CallSituation;

// The expected call-time label: the language's prefix followed by `formatDuration`; 3728 s reads
// as 01 h 02 min 08 s.
QString timeText(std::uint32_t seconds)
{
    return langText("CALL_LAB_STR_CALLTIME") + formatDuration(seconds);
}

// Installs a choice runner for the life of the object.
struct ChoiceRunner {
    // Routes every choice dialog through `runner`, which decides it before the triggering call
    // returns. The destructor removes it, so later code gets the dialog left open.
    explicit ChoiceRunner(CallChoiceRunner runner) { setCallChoiceRunner(std::move(runner)); }
    ~ChoiceRunner() { setCallChoiceRunner(nullptr); }
};

TEST(CallWindowDisplay, EachSituationAsTheMachineShowsIt)
{
    // The typical calls: current 111, held 222, incoming 333, members 444
    // and 555; the window starts in the situation, before any card state.
    struct Row {
        CallSituation situation;
        const char* stateKey;  // null: the label stays empty
        const char* field;     // null: the member list replaces the field
        const char* hold;      // "", a held number, or "conference"
        bool time;
        bool earphone;
        bool microphone;       // and the mute box
        bool limited;          // 32 characters
    };
    const Row rows[] = {
        {S::Idle, nullptr, "", "", false, true, false, true},
        {S::Dialling, "CALL_LAB_STR_DIALING", "", "", false, false, false, true},
        {S::Incoming, "CALL_LAB_STR_INCOMING", "333", "", false, true, false, true},
        {S::Active, "CALL_LAB_STR_IN_USE", "111", "", true, true, true, false},
        {S::ActiveWaiting, "CALL_MSG_STR_WAITING", "333", "", false, false, false, false},
        {S::Held, "CALL_MSG_STR_HOLDING", "", "222", false, true, false, false},
        {S::HeldDialling, "CALL_LAB_STR_DIALING", "", "222", false, false, false, false},
        {S::HeldIncoming, "CALL_LAB_STR_INCOMING", "333", "222", false, false, false, false},
        {S::HeldActive, "CALL_LAB_STR_IN_USE", "111", "222", true, true, true, false},
        {S::HeldActiveWaiting, "CALL_MSG_STR_WAITING", "", "222", false, false, false, false},
        {S::Conference, "CALL_MSG_STR_MULTIPARTY", nullptr, "", true, false, false, false},
        {S::ConferenceWaiting, "CALL_MSG_STR_WAITING", "", "", false, false, false, false},
        {S::ConferenceHeldActive, "CALL_LAB_STR_IN_USE", "111", "conference", true, true, true, false},
        {S::HeldConferenceActive, "CALL_MSG_STR_MULTIPARTY", nullptr, "222", true, false, false, false},
        {S::ConferenceHeld, "CALL_MSG_STR_HOLDING", "", "conference", false, false, false, false},
        {S::ConferenceHeldDialling, "CALL_LAB_STR_DIALING", "", "conference", false, false, false, false},
        {S::ConferenceHeldIncoming, "CALL_MSG_STR_WAITING", "", "conference", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(situationName(row.situation));
        // A fresh bench for each situation, opened with no card state, so only the starting
        // situation decides what is displayed.
        CallWindowBench b;
        TCall_managerform& w = b.open(typicalState(row.situation), std::nullopt);

        // A null key means the label is empty; only Idle has one.
        EXPECT_EQ(w.CallStateLabel->text(), row.stateKey ? langText(row.stateKey) : QString());
        // Rows with a field show `Memo1` and hide the member list; Conference and
        // HeldConferenceActive do the reverse and list member A (444) before member B (555).
        if (row.field) {
            EXPECT_FALSE(w.Memo1->isHidden());
            EXPECT_TRUE(w.CallListView->isHidden());
            EXPECT_EQ(b.field(), QString::fromLatin1(row.field));
        } else {
            EXPECT_TRUE(w.Memo1->isHidden());
            EXPECT_FALSE(w.CallListView->isHidden());
            ASSERT_EQ(w.CallListView->count(), 2);
            EXPECT_EQ(w.CallListView->item(0)->text(), "444") << "member A first";
            EXPECT_EQ(w.CallListView->item(1)->text(), "555");
        }
        const QString hold = QString::fromLatin1(row.hold);
        // Empty when nothing is held; otherwise the hold prefix followed by either the held number
        // or the multiparty text when a whole conference is held.
        const QString holdText = hold.isEmpty()           ? QString()
                                 : hold == "conference" ? langText("CALL_MSG_STR_HOLD_NUMBER") + langText("CALL_MSG_STR_MULTIPARTY")
                                                          : langText("CALL_MSG_STR_HOLD_NUMBER") + hold;
        EXPECT_EQ(w.HoldCallLable->text(), holdText);
        // The time label is visible exactly when the row expects it, starting at 0 s because the
        // tick has not moved.
        EXPECT_EQ(!w.CallTimeLabel->isHidden(), row.time);
        if (row.time) {
            EXPECT_EQ(w.CallTimeLabel->text(), timeText(0));
        }
        EXPECT_EQ(w.EarphoneTrackBar->isEnabled(), row.earphone);
        EXPECT_EQ(w.MicrophoneTrackBar->isEnabled(), row.microphone);
        EXPECT_EQ(w.MuteCheckBox->isEnabled(), row.microphone);
        // The microphone bar stays hidden in every situation, even where it is enabled.
        EXPECT_TRUE(w.MicrophoneTrackBar->isHidden());
        // The hold item is offered only in a plain Conference; beside a held call it is not shown.
        EXPECT_EQ(w.HoldItemSel->isVisible(), row.situation == S::Conference);
        // The 32-character limit applies only in Idle, Dialling and Incoming, where the field
        // holds a number to dial.
        EXPECT_EQ(w.Memo1->maxLength() == 32, row.limited);
        EXPECT_EQ(w.CallTimer.isActive(), row.time) << "the call time runs while it is shown";
    }
}

TEST(CallWindowDisplay, TheWindowsTextsAndStartingControls)
{
    CallWindowBench b;
    // No card state yet, so the dial button and mute box start disabled.
    TCall_managerform& w = b.open({}, std::nullopt);
    EXPECT_EQ(w.windowTitle(), langText("Main_Calls_BTN_STR"));
    EXPECT_EQ(w.TitleLabel->text(), langText("CALL_LAB_STR_VOICECONNECTION"));
    EXPECT_EQ(w.HangupSel->text(), langText("CALL_MSG_STR_HANGUP"));
    EXPECT_EQ(w.HoldItemSel->text(), langText("CALL_MSG_STR_HOLD"));
    // This label is a fixed literal, not a language text.
    EXPECT_EQ(w.Label1->text(), "Mute  ");
    // Pictures only: named on hovering and to screen readers.
    EXPECT_EQ(w.ImButtonDial->toolTip(), langText("CALLRECORDS_BTN_STR_CRDial"));
    EXPECT_EQ(w.ImButtonDial->accessibleName(), langText("CALLRECORDS_BTN_STR_CRDial"));
    EXPECT_EQ(w.ImButtonHangup->toolTip(), langText("CALL_MSG_STR_HANGUP"));
    EXPECT_EQ(w.ImButtonHangup->accessibleName(), langText("CALL_MSG_STR_HANGUP"));
    EXPECT_FALSE(w.ImButtonDial->isEnabled()) << "no card known yet";
    EXPECT_FALSE(w.MuteCheckBox->isEnabled());
    // The earphone bar ranges from 0 to 5 and the microphone bar from 0 to 3.
    EXPECT_EQ(w.EarphoneTrackBar->maximum(), 5);
    EXPECT_EQ(w.MicrophoneTrackBar->maximum(), 3);
    // All ten digit buttons are found by the object names "ImButton0" through "ImButton9".
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_NE(w.findChild<TImButton*>(QStringLiteral("ImButton%1").arg(digit)), nullptr) << digit;
    EXPECT_EQ(w.Memo1->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(CallWindowDisplay, ADialShowsItsNumberOrNameAndItsSuffix)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, NetworkCheck);
    // Everything from "P" on is kept as the suffix; only "0301234" is dialled and shown.
    w.DialNumber(QStringLiteral("0301234P9"));
    // Delivers the posted WM_CALL_STATE, so the listener sees Dialling announced as 1.
    b.deliver();
    EXPECT_EQ(w.CallStateLabel->text(), langText("CALL_LAB_STR_DIALING"));
    EXPECT_EQ(b.field(), "0301234") << "only what is dialled";
    EXPECT_EQ(w.SpicalDTMF->text(), "P9");
    EXPECT_EQ(b.library.callsOf("dial"), std::vector<std::string>{"dial(0301234)"});
    EXPECT_EQ(b.host.actions, std::vector<std::string>{"callsPage"});
    EXPECT_EQ(b.listener.states, std::vector<std::intptr_t>{1});
    EXPECT_FALSE(w.isHidden()) << "the window came to the front";

    // The card gives up the dial: the call ended, said until the delay.
    w.DialResult(mecDial::Ended);
    EXPECT_EQ(w.CallStateLabel->text(), langText("CALL_LAB_STR_ENDCALL"));
    EXPECT_TRUE(w.SpicalDTMF->text().isEmpty());
    EXPECT_TRUE(b.field().isEmpty());
    // The bench runs no timers, so `DelayTimer` is called directly to stand for the delay's end.
    EXPECT_TRUE(w.Delay.isActive());
    w.DelayTimer();
    EXPECT_TRUE(w.CallStateLabel->text().isEmpty());

    // A call that comes before the delay is over keeps its text.
    w.DialNumber(QStringLiteral("0301234"));
    w.DialResult(mecDial::Ended);
    // An incoming call arrives before the delay ends; the later `DelayTimer` must leave its label
    // and number in place.
    w.IncomingCall(QStringLiteral("0307654"));
    w.DelayTimer();
    EXPECT_EQ(w.CallStateLabel->text(), langText("CALL_LAB_STR_INCOMING"));
    EXPECT_EQ(b.field(), "0307654");
}

TEST(CallWindowDisplay, EmergencyNumbersAreKnownOnceTheOnlineCardSettled)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, std::nullopt);
    // Online starts a pause, and the card is asked nothing until `OnlinePauseTimer` runs.
    w.CardStateChanged(Online);
    EXPECT_TRUE(w.OnlinePause.isActive());
    EXPECT_TRUE(b.library.calls.empty()) << "nothing before the pause is over";
    EXPECT_FALSE(w.IsEmergencyNumber(QStringLiteral("112")));
    // After the pause the emergency numbers are known, the earphone level is read once, and
    // dialling and the earphone bar are enabled.
    w.OnlinePauseTimer();
    EXPECT_TRUE(w.IsEmergencyNumber(QStringLiteral("112")));
    EXPECT_EQ(b.library.callsOf("readEarphone").size(), 1u);
    EXPECT_TRUE(w.ImButtonDial->isEnabled());
    EXPECT_TRUE(w.EarphoneTrackBar->isEnabled());

    // Without a SIM only an emergency number is dialled.
    w.CardStateChanged(NoSim);
    // `host.card` is kept in step with what the window was told, since the window can also ask the
    // host for the card state.
    b.host.card = NoSim;
    w.DialNumber(QStringLiteral("112"));
    EXPECT_EQ(w.CallStateLabel->text(), langText("CALL_LAB_STR_EMERGENCY"));

    // The card goes: the call is over and nothing can be dialled.
    w.CardStateChanged(NotDetected);
    b.host.card = NotDetected;
    EXPECT_EQ(w.machine().CallSituationNow(), S::Idle);
    EXPECT_FALSE(w.ImButtonDial->isEnabled());
    EXPECT_FALSE(w.EarphoneTrackBar->isEnabled());

    // A pause the card left before its end is void.
    w.CardStateChanged(Online);
    // Leaving Online before the pause ends stops it; a late `OnlinePauseTimer` then asks nothing
    // and enables nothing.
    w.CardStateChanged(Offline);
    EXPECT_FALSE(w.OnlinePause.isActive());
    b.library.calls.clear();
    w.OnlinePauseTimer();
    EXPECT_TRUE(b.library.calls.empty());
    EXPECT_FALSE(w.ImButtonDial->isEnabled());

    // A card that goes on at once (here: it has no SIM) still has its
    // emergency numbers read, and only the state it reached acts.
    CallWindowBench c;
    TCall_managerform& fast = c.open({}, std::nullopt);
    fast.CardStateChanged(Online);
    // NoSim straight after Online cancels the pause, but the emergency list is still read once;
    // the earphone level is not read.
    fast.CardStateChanged(NoSim);
    EXPECT_FALSE(fast.OnlinePause.isActive());
    EXPECT_EQ(c.library.callsOf("emergencyList").size(), 1u);
    EXPECT_TRUE(c.library.callsOf("readEarphone").empty());
    EXPECT_TRUE(fast.IsEmergencyNumber(QStringLiteral("112")));
}

TEST(CallWindowDisplay, EverySituationShownIsAnnounced)
{
    CallWindowBench b;
    // A second window proves the announcement goes to every listener the host returns.
    CallStateListener second;
    b.host.listeners.append(&second);
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.DialNumber(QStringLiteral("111"));
    w.DialResult(mecDial::Answered);
    w.IncomingCall(QStringLiteral("333"));
    w.IncomingEnded();
    w.AllCallsIdle();
    b.deliver();
    // Dialling is 1, Active is 3, 4 while 333 waits, 3 again once it ends, and 0 after all calls
    // go idle.
    const std::vector<std::intptr_t> shown{1, 3, 4, 3, 0};
    EXPECT_EQ(b.listener.states, shown);
    EXPECT_EQ(second.states, shown);
    // The calls page is shown twice, then the incoming ring for 333, then a missed call at the
    // end.
    EXPECT_EQ(b.host.actions,
              (std::vector<std::string>{"callsPage", "callsPage", "incoming(333)", "missedCall"}));
}

TEST(CallWindowTime, TheCallTimeAddsWholeSecondsAndKeepsTheRest)
{
    CallWindowBench b;
    TCall_managerform& w = b.open(typicalState(S::HeldActive), std::nullopt);
    // Reads the duration stored in the call slot that currently holds `role`.
    const auto durationOf = [&w](CallRole role) {
        return w.machine().callSlots().at(w.machine().roles().of(role)).duration;
    };
    // 1500 ms gives 1 whole second, and the remaining 500 ms is kept for the next tick.
    b.tick += 1500;
    w.CallTimerTimer();
    EXPECT_EQ(w.CallTimeLabel->text(), timeText(1));
    b.tick += 700;  // with the 500 kept: 1.2 s
    w.CallTimerTimer();
    EXPECT_EQ(w.CallTimeLabel->text(), timeText(2));
    b.tick += 800;  // 0.2 + 0.8
    w.CallTimerTimer();
    EXPECT_EQ(w.CallTimeLabel->text(), timeText(3));
    EXPECT_EQ(durationOf(RoleCurrent), 3u);
    EXPECT_EQ(durationOf(RoleHeld), 3u) << "the held call goes on too";
    // A further 3 725 000 ms adds 3725 s to the 3 already counted, giving 3728.
    b.tick += 3725 * 1000;
    w.CallTimerTimer();
    EXPECT_EQ(w.CallTimeLabel->text(), timeText(3728));
    // 3728 s = 1 × 3600 + 2 × 60 + 8, shown as 01, 02 and 08 with the hour, minute and second
    // texts.
    EXPECT_EQ(timeText(3728), langText("CALL_LAB_STR_CALLTIME") + "01" + langText("DATA_LAB_STR_HOUR") + "02"
                                  + langText("DATA_LAB_STR_MINUTE") + "08" + langText("DATA_LAB_STR_SECOND"));

    // Both members of a conference; a ringing call has no time, and no
    // time is shown while a call waits beside the conference.
    CallWindowBench c;
    TCall_managerform& conference = c.open(typicalState(S::ConferenceWaiting), std::nullopt);
    c.tick += 2000;
    conference.CallTimerTimer();
    const CallSlots& calls = conference.machine().callSlots();
    // Both conference members count the 2000 ms as 2 s; the ringing call stays at 0.
    EXPECT_EQ(valueOf(calls.at(calls.roles.memberA).duration), 2u);
    EXPECT_EQ(valueOf(calls.at(calls.roles.memberB).duration), 2u);
    EXPECT_EQ(valueOf(calls.at(calls.roles.incoming).duration), 0u);
    EXPECT_TRUE(conference.CallTimeLabel->isHidden());
    // Once the waiting call ends, the time shows again; 1000 ms more gives member A 3 s.
    conference.IncomingEnded();
    c.tick += 1000;
    conference.CallTimerTimer();
    EXPECT_EQ(conference.CallTimeLabel->text(), timeText(3)) << "member A's time";
}

TEST(CallWindowTime, AnAnsweredCallCountsFromItsAnswer)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.DialNumber(QStringLiteral("111"));
    // 7 s pass while the call rings at the far end; no time is shown, and none is carried into the
    // answered call.
    b.tick += 7000;  // ringing at the far end
    w.CallTimerTimer();
    EXPECT_TRUE(w.CallTimeLabel->isHidden());
    w.DialResult(mecDial::Answered);
    EXPECT_EQ(w.CallTimeLabel->text(), timeText(0));
    b.tick += 1000;
    w.CallTimerTimer();
    EXPECT_EQ(w.CallTimeLabel->text(), timeText(1));
    // When all calls go idle, the call timer stops and the time label hides.
    w.AllCallsIdle();
    EXPECT_FALSE(w.CallTimer.isActive());
    EXPECT_TRUE(w.CallTimeLabel->isHidden());
}

TEST(CallWindowMembers, TheMemberListsMenuActsOnTheSelectedMember)
{
    CallWindowBench b;
    TCall_managerform& w = b.open(typicalState(S::Conference), std::nullopt);
    // Selects row 1, member B (555).
    w.CallListView->setCurrentRow(1);
    w.CallListViewClick();
    EXPECT_EQ(w.CallListView->toolTip(), langText("CALL_MSG_STR_COMMUNICATE") + " 2:555");

    // A private call with member B: B talks, A waits.
    w.HoldItemSel->trigger();
    // A single "chld(25)" is sent for the selected member, leaving 555 talking and 444 held. The
    // list is hidden and the field shows 555.
    EXPECT_EQ(b.library.callsOf("chld"), std::vector<std::string>{"chld(25)"});
    EXPECT_EQ(describe(w.machine()), "HeldActive: current=555 held=444");
    EXPECT_FALSE(w.CallListView->isVisibleTo(&w));
    EXPECT_EQ(b.field(), "555");

    // Beside a held call only the release is offered.
    CallWindowBench c;
    TCall_managerform& held = c.open(typicalState(S::HeldConferenceActive), std::nullopt);
    // Beside a held call, the hold item is hidden.
    EXPECT_FALSE(held.HoldItemSel->isVisible());
    held.CallListView->setCurrentRow(0);
    // Releasing row 0 (444) sends "chld(14)", leaving 555 current and 222 still held.
    held.HangupSel->trigger();
    EXPECT_EQ(c.library.callsOf("chld"), std::vector<std::string>{"chld(14)"});
    EXPECT_EQ(describe(held.machine()), "HeldActive: current=555 held=222");

    // Nothing selected, nothing sent.
    CallWindowBench d;
    TCall_managerform& none = d.open(typicalState(S::Conference), std::nullopt);
    // With no row selected, the hang-up item sends no `chld` at all.
    none.HangupSel->trigger();
    EXPECT_TRUE(d.library.callsOf("chld").empty());
}

TEST(CallWindowChoice, TheChoiceActsOnThePickedItemUnlessACallEventCameFirst)
{
    CallWindowBench b;
    TCall_managerform& w = b.open(typicalState(S::ActiveWaiting), std::nullopt);
    {
        // The runner checks both offered items and clicks the first one, holding the active call
        // to answer the waiting one: "chld(2)".
        ChoiceRunner runner([](TCallHangupMsgDfm& dialog) {
            EXPECT_EQ(dialog.itemButtons().size(), 2u);
            EXPECT_EQ(dialog.itemButtons()[0]->text(), langText("CALL_MSG_STR_QUERY_HOLDING"));
            EXPECT_EQ(dialog.itemButtons()[1]->text(), langText("CALL_MSG_STR_QUERY_DAIL_HANGUP"));
            dialog.itemButtons()[0]->click();
            return dialog.result();
        });
        w.DialAction();
    }
    EXPECT_EQ(b.library.callsOf("chld"), std::vector<std::string>{"chld(2)"});
    EXPECT_EQ(describe(w.machine()), "HeldActive: current=333 held=111");

    CallWindowBench c;
    TCall_managerform& late = c.open(typicalState(S::ActiveWaiting), std::nullopt);
    bool closedByTheEvent = false;
    {
        ChoiceRunner runner([&](TCallHangupMsgDfm& dialog) {
            late.CallReleased();  // the active call ends while the user reads
            // The released call closes the dialog as rejected before the click, so the click that
            // follows is ignored.
            closedByTheEvent = dialog.result() == QDialog::Rejected;
            dialog.itemButtons()[0]->click();
            return dialog.result();
        });
        late.HangupAction();
    }
    EXPECT_TRUE(closedByTheEvent);
    EXPECT_TRUE(c.library.callsOf("chld").empty()) << "the pick came too late";
    // With the active call gone, only the incoming 333 remains.
    EXPECT_EQ(describe(late.machine()), "Incoming: incoming=333");
}

TEST(CallWindowChoice, TheDialogIsShownWithoutWaitingAndACallEventClosesIt)
{
    CallWindowBench b;
    TCall_managerform& w = b.open(typicalState(S::ActiveWaiting), std::nullopt);
    // No runner is installed, so `DialAction` returns while the application-modal dialog is still
    // open.
    w.DialAction();
    QPointer<TCallHangupMsgDfm> dialog = w.choiceDialog();
    ASSERT_NE(dialog, nullptr) << "DialAction returned with the dialog open";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    w.HangupAction();  // not taken while the choice is open
    EXPECT_EQ(w.choiceDialog(), dialog.data());
    // Clicking the first item only now sends "chld(2)" and clears the window's dialog pointer.
    dialog->itemButtons()[0]->click();
    EXPECT_EQ(b.library.callsOf("chld"), std::vector<std::string>{"chld(2)"});
    EXPECT_EQ(describe(w.machine()), "HeldActive: current=333 held=111");
    EXPECT_EQ(w.choiceDialog(), nullptr);
    // The dialog is removed by deferred deletion; flushing those events nulls the `QPointer`.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog goes once it answered";

    // The waiting caller gives up while the user reads: the dialog closes
    // and a pick can no longer reach it.
    CallWindowBench c;
    TCall_managerform& late = c.open(typicalState(S::ActiveWaiting), std::nullopt);
    late.HangupAction();
    QPointer<TCallHangupMsgDfm> open = late.choiceDialog();
    ASSERT_NE(open, nullptr);
    // The waiting call ending closes and forgets the dialog; a click on it afterwards sends
    // nothing.
    late.IncomingEnded();
    EXPECT_EQ(late.choiceDialog(), nullptr);
    EXPECT_FALSE(open->isVisible());
    open->itemButtons()[0]->click();
    EXPECT_TRUE(c.library.callsOf("chld").empty());
    EXPECT_EQ(describe(late.machine()), "Active: current=111");
    // The next press is taken again.
    late.HangupAction();
    EXPECT_EQ(c.library.callsOf("hangup"), std::vector<std::string>{"hangup"});
}

TEST(CallWindowWaits, TheWindowAnswersClicksWhileTheCardHasNotAnswered)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, Ready);
    // Builds an active call to 111, then clears every log so only the following commands are
    // checked.
    w.DialNumber(QStringLiteral("111"));
    w.DialResult(mecDial::Answered);
    b.forget();
    b.library.hold = true;
    // With answers held, the hold step stays pending while the clicks below come in.
    w.machine().sendHoldCommand(2);
    ASSERT_EQ(b.library.callsOf("chld"), std::vector<std::string>{"chld(2)"});

    // The keypad types (and its tone is asked for), the mute box and the
    // volume bar take their clicks.
    w.ImButton[5]->click();
    b.deliver();
    EXPECT_EQ(b.field(), "1115");
    w.MuteCheckBox->click();
    EXPECT_TRUE(w.MuteCheckBox->isChecked());
    // One Right key raises the earphone level from 2 to 3.
    QTest::keyClick(w.EarphoneTrackBar, Qt::Key_Right);
    EXPECT_EQ(w.EarphoneTrackBar->value(), 3);
    // All four commands go out in the order clicked, without waiting for the hold's answer.
    EXPECT_EQ(b.library.calls, (std::vector<std::string>{"chld(2)", "dtmf(5)", "mute(1)", "earphone(3)"}));
    EXPECT_EQ(w.CallStateLabel->text(), langText("CALL_LAB_STR_IN_USE")) << "the call is as the card left it";

    // The card refuses the mute and the level: the box and the bar go back
    // when it says so.
    b.library.codes["mute"] = mec::Timeout;
    b.library.codes["earphone"] = mec::Timeout;
    b.library.hold = false;
    b.library.answerHeld();
    // On release, the hold succeeds (Held 111). The refused mute and level put the box and bar
    // back to unchecked and 2, with one box each in the order asked.
    EXPECT_EQ(describe(w.machine()), "Held: held=111");
    EXPECT_EQ(w.CallStateLabel->text(), langText("CALL_MSG_STR_HOLDING"));
    EXPECT_FALSE(w.MuteCheckBox->isChecked());
    EXPECT_EQ(w.EarphoneTrackBar->value(), 2);
    EXPECT_EQ(b.boxTexts(), (std::vector<QString>{langText("PUB_MSG_STR_Fail"),
                                                  langText("CALL_MSG_STR_EARPHONEVOLFAILED")}));
}

TEST(CallWindowBoxes, NoEarphoneOpensOneBoxThatItsButtonCloses)
{
    CallWindowBench b;
    // The library reports no earphone present.
    b.library.earphonePresent = 0;
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.DialNumber(QStringLiteral("111"));
    TMessageBoxForm* box = w.earphoneBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), langText("CALL_MSG_STR_EARPHONEUNINSERTED"));
    // The box is non-modal, so the dial goes ahead while it is shown.
    EXPECT_EQ(box->mode(), MsgButtonMode::MSG_BUTTON_NOMODAL);
    EXPECT_EQ(w.machine().CallSituationNow(), S::Dialling) << "the call goes on";

    w.DialResult(mecDial::Ended);
    w.DialNumber(QStringLiteral("111"));
    // A second dial without an earphone reuses the box already open instead of opening another.
    EXPECT_EQ(w.earphoneBox(), box) << "one box at a time";

    // The OK button closes the box; once the deferred deletion runs, the window no longer holds
    // it.
    box->OkImButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.earphoneBox(), nullptr);
}

// The real business layer in the bench's run folder: its PC contacts give
// the names, and the call records page stores the finished calls.
class CallWindowRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts the real business layer; the assert stops the test if it produced no root.
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        // The records page reads its clock from `end`, so the stored times are fixed.
        page = std::make_unique<TCrForm>(businessRoot()->cr(), nullptr);
        page->setClock([this] { return end; });
    }
    void TearDown() override
    {
        // The window goes first, since it was given the page, and both go before the business
        // layer shuts down.
        b.window.reset();
        page.reset();
        ShutdownBusinessLayer();
    }
    // "number duration" of the one record of a kind, or "-".
    std::string recordOf(std::uint8_t kind)
    {
        MEC_CALL_ENTRY record{};
        record.storage = mecsms::Pc;
        // Reads the first PC-stored record of this kind; "-" when there is none.
        if (businessRoot()->cr().GetFirstCallEntry(kind, &record) != mec::Ok)
            return "-";
        MEC_CALL_ENTRY next = record;
        // There must be exactly one record of the kind, so reading the next one must report
        // NoRecord.
        EXPECT_EQ(businessRoot()->cr().GetNextCallEntry(&next), mec::NoRecord) << "one record of kind " << int(kind);
        return std::string(record.text) + " " + std::to_string(record.duration);
    }

    CallWindowBench b;
    std::unique_ptr<TCrForm> page;
    QDateTime end{QDate(2026, 5, 1), QTime(10, 1, 5)};
};

TEST_F(CallWindowRecords, FinishedCallsAreRecordedByKind)
{
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.setCallRecords(page.get());

    // Calls that never connected end when they are given up.
    b.clock = end;
    // A ring that ends unanswered is stored as missed, with duration 0.
    w.IncomingCall(QStringLiteral("13800000001"));
    w.IncomingEnded();
    w.IncomingCall(QStringLiteral("13800000002"));
    w.HangupAction();  // turned away: a call received, of no length
    // The dial starts 65 s before `end` and is released at `end`, so its record says 65.
    b.clock = end.addSecs(-65);
    w.DialNumber(QStringLiteral("13800000003"));
    w.DialResult(mecDial::Answered);
    b.clock = end;
    w.CallReleased();

    EXPECT_EQ(recordOf(mecCall::Missed), "13800000001 0");
    EXPECT_EQ(recordOf(mecCall::Received), "13800000002 0");
    EXPECT_EQ(recordOf(mecCall::Dialled), "13800000003 65");
}

TEST_F(CallWindowRecords, TheCallerIsNamedFromTheContacts)
{
    // A contact stored on the PC whose first number matches the first ring below.
    MEC_CONTACT_RECORD alice{};
    std::strcpy(alice.name, "Alice");
    std::strcpy(alice.numbers[0].number, "13800000001");
    alice.storage = pbstorage::Pc;
    ASSERT_EQ(pbAddContact(&alice), 0);

    TCall_managerform& w = b.open({}, NetworkCheck);
    w.IncomingCall(QStringLiteral("13800000001"));
    // The field and the host's ring action both carry the contact's name instead of the number.
    EXPECT_EQ(b.field(), "Alice");
    EXPECT_EQ(b.host.actions.back(), "incoming(Alice)");
    // Answering keeps the name in the field.
    w.CallAnswered();
    EXPECT_EQ(b.field(), "Alice");
    w.IncomingCall(QStringLiteral("13800000009"));
    EXPECT_EQ(b.field(), "13800000009") << "no contact: the number";
    w.IncomingCall(QString());
    EXPECT_EQ(b.field(), "13800000009") << "a ring without a number keeps the ringing call's";
}

} // namespace
