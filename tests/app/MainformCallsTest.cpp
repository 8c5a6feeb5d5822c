// The call pages in the main window, through the real device library on the
// virtual card: the call records behind their button and the missed-call
// indicator.

#include "MainformCardFixture.h"

#include "CardSettle.h"

#include "business/CardClient.h"
#include "business/PbForwarders.h"
#include "calls/Ui_call_managerform.h"
#include "calls/Ui_callhangupmsgdfm.h"
#include "calls/Ui_crform.h"
#include "dataconn/Ui_data_connectform.h"
#include "sms/Ui_newmsgfrm.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QListWidget>
#include <QTreeWidget>

#include <cstring>

namespace {

// The main window on a card without a PIN, ready, the far ends waiting for
// the control socket.
class MainformCalls : public MainformCard {
protected:
    // Starts the virtual card with its SIM PIN switched off and waits for Ready. It then starts
    // the window's timers and checks that the call window exists. Last it sends "call plan
    // manual", after which the tests drive the far end with their own control commands. A reply
    // starting with OK is the success mark (rfind from 0 is a starts-with test).
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_NE(main->Call_managerform, nullptr);
        ASSERT_EQ(control("call plan manual").rfind("OK", 0), 0u);
    }
    TCall_managerform* calls() const { return main->Call_managerform; }
    // The tests below see 0 with no call, 1 once the card took a dial, 2 for an incoming call and
    // 3 once answered. They see 4 with a second caller waiting, 8 with one held and one active,
    // and 10 in a conference.
    int situation() const { return calls()->CallSituationNow(); }
    // Reads the card's call list now, so that no test waits for its poll.
    bool reachSituation(int wanted)
    {
        // Each pump polls the card's call list first, so the situation is judged on the card's
        // state now.
        return pumpUntil([&] {
            DeviceLibrary::instance().calls().pollNow();
            return situation() == wanted;
        });
    }
    // Switches the record page to the kind and joins columns 1, 2 and 4 of each row with '|'. For
    // example, a dialled 10086 with no contact name reads "|10086|…", with column 1 empty.
    QStringList records(std::uint8_t kind)
    {
        main->CrForm->ShowKind(kind);
        QStringList rows;
        for (int i = 0; i < main->CrForm->LvCallRecord->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = main->CrForm->LvCallRecord->topLevelItem(i);
            rows << row->text(1) + "|" + row->text(2) + "|" + row->text(4);
        }
        return rows;
    }
    QJsonObject cardState()
    {
        const std::string reply = control("state");
        // The control reply carries its JSON after some leading text, so the object is parsed from
        // the first '{' on.
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    }
    QString cardDtmf() { return cardState().value("dtmf").toString(); }
    // The card's calls as "<idx>:<stat>[m]:<number>" in its order, one space
    // apart; stat as +CLCC gives it (0 active, 1 held), m for a conference
    // member.
    std::string cardCalls()
    {
        QStringList calls;
        // Two calls, the first held, read "1:1:13800000001 2:0:13800000002", and an empty list
        // gives "".
        for (const QJsonValue& v : cardState().value("calls").toArray()) {
            const QJsonObject c = v.toObject();
            calls << QString("%1:%2%3:%4")
                         .arg(c["idx"].toInt())
                         .arg(c["stat"].toInt())
                         .arg(c["mpty"].toInt() ? "m" : "")
                         .arg(c["number"].toString());
        }
        return calls.join(' ').toStdString();
    }
};

TEST_F(MainformCalls, DialAnsweredTonesHangUpAndOneDialledRecord)
{
    startReady();
    main->CallButton->click();
    ASSERT_TRUE(calls()->isVisible());
    EXPECT_EQ(main->Label_Caption->text(), langText("Main_Calls_BTN_STR"));
    calls()->Memo1->setText(QStringLiteral("10086"));
    calls()->DialAction();
    // DialAction returns before the card took the dial, so the situation is still 0 here.
    EXPECT_EQ(situation(), 0) << "dialling once the card took the dial";
    ASSERT_TRUE(pumpUntil([&] { return situation() == 1; }));
    // The window's call state changes only when the posted message is handled, hence the pump.
    ASSERT_TRUE(pumpUntil([&] { return main->callState() == 1; })) << "WM_CALL_STATE arrives as a message";
    EXPECT_FALSE(main->InternetButton->isEnabled()) << "the tools wait while a call is set up";

    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    EXPECT_EQ(calls()->CallStateLabel->text(), langText("CALL_LAB_STR_IN_USE"));
    // Keypad clicks during an answered call are sent as tones, which the card adds to its dtmf
    // text.
    for (const char key : {'1', '2', '3'})
        calls()->keypadClick(QLatin1Char(key));
    ASSERT_TRUE(pumpUntil([&] { return cardDtmf().endsWith("123"); })) << cardDtmf().toStdString();

    calls()->HangupAction();
    ASSERT_TRUE(reachSituation(0));
    const QStringList dialled = records(mecCall::Dialled);
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_TRUE(dialled[0].startsWith("|10086|")) << dialled[0].toStdString();
}

TEST_F(MainformCalls, IncomingFromAContactAnsweredThenEndedByTheCallerIsReceived)
{
    startReady();
    // A contact kept on the PC storage, so the incoming number is shown under the name Alice.
    MEC_CONTACT_RECORD alice{};
    std::strcpy(alice.name, "Alice");
    std::strcpy(alice.numbers[0].number, "13800000001");
    alice.storage = pbstorage::Pc;
    ASSERT_EQ(pbAddContact(&alice), 0);
    main->show();
    // Minimised, so that the incoming call also brings up the pop-up.
    main->setWindowState(Qt::WindowMinimized);

    ASSERT_EQ(control("call in 13800000001").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(2));
    EXPECT_TRUE(calls()->isVisibleTo(main.get())) << "the call window is the page shown";
    EXPECT_EQ(calls()->Memo1->text(), "Alice");
    ASSERT_NE(main->callPopup(), nullptr);
    EXPECT_TRUE(main->callPopup()->text().contains("Alice")) << "the pop-up of a minimised window names him too";
    // Brought back by the desktop, the window still shows the call.
    main->setWindowState(Qt::WindowNoState);
    // The predicate never holds; this only lets events run for 100 before the window is checked.
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(calls()->isVisible());

    // On an incoming call, Dial answers it.
    calls()->DialAction();
    ASSERT_TRUE(reachSituation(3));
    // The far end hangs up call 1, so the record is a received call ended by the caller.
    ASSERT_EQ(control("call hangup 1").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(0));
    const QStringList received = records(mecCall::Received);
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received[0].startsWith("Alice|13800000001|")) << received[0].toStdString();
}

// The call's popup and the new message's stand one above the other at the
// screen's corner, whichever came first.
TEST_F(MainformCalls, TheCallAndMessagePopupsStackInEitherOrder)
{
    // Each pass builds a fresh window and card, and ends by destroying the window and draining the
    // card so that the next order starts clean.
    for (const bool messageFirst : {true, false}) {
        startReady();
        main->hide();
        // A failed ASSERT inside these lambdas leaves only the lambda, so the popups are checked
        // again after both have run.
        const auto message = [&] {
            ASSERT_EQ(control("sms +8613912345678 Running late").rfind("OK stored", 0), 0u);
            ASSERT_TRUE(pumpUntil([&] { return main->newMessagePopup() != nullptr; }));
        };
        const auto call = [&] {
            ASSERT_EQ(control("call in 13800000001").rfind("OK", 0), 0u);
            ASSERT_TRUE(reachSituation(2));
            ASSERT_NE(main->callPopup(), nullptr);
        };
        if (messageFirst) {
            message();
            call();
        } else {
            call();
            message();
        }
        ASSERT_NE(main->newMessagePopup(), nullptr);
        ASSERT_NE(main->callPopup(), nullptr);
        EXPECT_FALSE(main->callPopup()->geometry().intersects(main->newMessagePopup()->geometry()))
            << (messageFirst ? "message first" : "call first");
        main.reset();
        ASSERT_TRUE(drainCard());
    }
}

TEST_F(MainformCalls, ACallNotAnsweredIsMissedAndShownAsSuch)
{
    startReady();
    ASSERT_EQ(control("call in 13800000009").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(2));
    // Cancelling before anyone answered makes the call a missed one.
    ASSERT_EQ(control("call cancel").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(0));
    EXPECT_TRUE(main->ImImage_IncomingCall->isVisible()) << "the missed-call indicator";
    const QStringList missed = records(mecCall::Missed);
    ASSERT_EQ(missed.size(), 1);
    // A missed call from an unknown number has an empty name and its last field starts at
    // 00:00:00.
    EXPECT_TRUE(missed[0].startsWith("|13800000009|00:00:00")) << missed[0].toStdString();
}

TEST_F(MainformCalls, APulledCardEndsTheCallAndKeepsItsRecord)
{
    startReady();
    calls()->DialNumber(QStringLiteral("10010"));
    ASSERT_TRUE(reachSituation(1)) << "the card took the dial";
    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    // The reply to unplug must be exactly "OK", then the window must see the card gone and the
    // call end.
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    ASSERT_TRUE(reachSituation(0));
    // The dialled record written for the call survives the card's removal.
    EXPECT_EQ(records(mecCall::Dialled).size(), 1);
}

TEST_F(MainformCalls, WaitingHeldConferencePrivateAndOneReleased)
{
    startReady();
    ASSERT_EQ(control("call in 13800000001").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(2));
    calls()->DialAction();
    ASSERT_TRUE(reachSituation(3));

    // A second caller waits; the choice holds the first and answers him.
    ASSERT_EQ(control("call in 13800000002").rfind("OK", 0), 0u);
    // 4 is the situation with a second caller waiting while the first call is active.
    ASSERT_TRUE(reachSituation(4));
    std::vector<QString> offered;
    // Stands in for the modal choice dialog: it collects every offered text, clicks the first
    // (hold and answer) and returns the dialog's result. It is cleared right after, so later
    // dialogs are not answered this way.
    setCallChoiceRunner([&](TCallHangupMsgDfm& dialog) {
        for (const TImButton* item : dialog.itemButtons())
            offered.push_back(item->text());
        dialog.itemButtons()[0]->click();
        return dialog.result();
    });
    calls()->DialAction();
    setCallChoiceRunner(nullptr);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], langText("CALL_MSG_STR_QUERY_HOLDING"));
    ASSERT_TRUE(reachSituation(8));
    // In the card's order: the first caller is held (stat 1) and the second is active (stat 0).
    EXPECT_EQ(cardCalls(), "1:1:13800000001 2:0:13800000002");

    // Dial joins them, after the question.
    calls()->DialAction();
    ASSERT_TRUE(reachSituation(10));
    // Joining asks a question through a message box first, which the fixture answers.
    EXPECT_EQ(boxTexts().back(), langText("CALL_MSG_STR_QUERY_MULTIPARTY"));
    EXPECT_EQ(cardCalls(), "1:0m:13800000001 2:0m:13800000002");
    QStringList members;
    for (int row = 0; row < calls()->CallListView->count(); ++row)
        members << calls()->CallListView->item(row)->text();
    ASSERT_EQ(members.size(), 2);
    // The list's order is not fixed, so the row of the second caller is looked up.
    const int second = members[0].endsWith("13800000002") ? 0 : 1;
    EXPECT_TRUE(members[second].endsWith("13800000002")) << members.join(',').toStdString();
    EXPECT_TRUE(members[1 - second].endsWith("13800000001")) << members.join(',').toStdString();

    // A private word with the second caller holds the first, who is then
    // alone in what was the conference.
    calls()->CallListView->setCurrentRow(second);
    calls()->CallListViewClick();
    calls()->HoldItemSel->trigger();
    ASSERT_TRUE(reachSituation(8));
    EXPECT_EQ(cardCalls(), "1:1:13800000001 2:0:13800000002");
    EXPECT_EQ(calls()->Memo1->text().toStdString(), "13800000002");

    // Releasing the held one leaves the private call.
    setCallChoiceRunner([&](TCallHangupMsgDfm& dialog) {
        for (TImButton* item : dialog.itemButtons())
            if (item->text() == langText("CALL_MSG_STR_HANGUP_HOLD_CALL"))
                item->click();
        return dialog.result();
    });
    calls()->HangupAction();
    setCallChoiceRunner(nullptr);
    ASSERT_TRUE(reachSituation(3));
    EXPECT_EQ(cardCalls(), "2:0:13800000002");
    const QStringList received = records(mecCall::Received);
    ASSERT_EQ(received.size(), 1);
    // The released first caller is a received record with an empty name, since no contact was
    // added in this test.
    EXPECT_TRUE(received[0].startsWith("|13800000001|")) << received[0].toStdString();
}

TEST_F(MainformCalls, TheSuffixOfADialGoesOutAfterThePauseAndAfterDial)
{
    startReady();
    // The card dials only 10086. After the P pause the tones 12 go out by themselves, and the W
    // stops them until Dial sends 34.
    calls()->DialNumber(QStringLiteral("10086P12W34"));
    ASSERT_TRUE(reachSituation(1)) << "the card took the dial";
    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    EXPECT_EQ(cardCalls(), "1:0:10086") << "the card dials only the number";
    SendSpecialDTMF& sender = calls()->dtmfSender();
    ASSERT_TRUE(pumpUntil([&] { return sender.PauseTimer.isActive(); }));
    EXPECT_EQ(cardDtmf(), "") << "nothing before the pause is over";

    // Runs the pause timer's handler at once instead of waiting out the pause.
    sender.PauseTimerTimer();
    // Each tone goes on from the card's answer to the one before.
    ASSERT_TRUE(pumpUntil([&] { return calls()->machine().dialString().paused; }));
    EXPECT_EQ(cardDtmf(), "12");
    EXPECT_EQ(calls()->SpicalDTMF->text().toStdString(), "34") << "the rest waits for Dial";
    // After the card settles, the tones must still be 12 only, so nothing past the W leaked out.
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(cardDtmf(), "12");

    calls()->DialAction();
    ASSERT_TRUE(pumpUntil([&] { return cardDtmf() == "1234"; })) << cardDtmf().toStdString();
    EXPECT_EQ(situation(), 3) << "Dial went on with the tones, it did not touch the call";
    calls()->HangupAction();
    ASSERT_TRUE(reachSituation(0));
}

// Each AT command line waits a while on the card: the window's requests
// queue behind one another on the card thread.
TEST_F(MainformCalls, ASlowCardKeepsTheWindowAnsweringAndAHangUpGivesTheDialUp)
{
    startReady();
    main->CallButton->click();
    // Slows every AT command line on the card, so the window's requests queue behind one another.
    ASSERT_EQ(control("fault slow 300").rfind("OK", 0), 0u);
    calls()->DialNumber(QStringLiteral("10086"));
    EXPECT_EQ(calls()->machine().step(), CallSituationMachine::Step::Dial);

    // The dial goes out (the number field shows it once the earphone was
    // checked); a keypad click is typed while the card has not answered it.
    ASSERT_TRUE(pumpUntil([&] { return calls()->machine().callSlots().inUseCount() == 1; }, 20000));
    EXPECT_EQ(calls()->Memo1->text(), "10086");
    // Button 5 types the digit 5 into the number field even while the dial is pending.
    calls()->ImButton[5]->click();
    ASSERT_TRUE(pumpUntil([&] { return calls()->Memo1->text() == "100865"; }));
    EXPECT_EQ(calls()->machine().step(), CallSituationMachine::Step::Dial) << "the card has not answered yet";
    EXPECT_EQ(situation(), 0);

    // Hang-up is pressed before the card answered the dial.
    calls()->HangupAction();
    EXPECT_EQ(situation(), 0);
    ASSERT_TRUE(pumpUntil(
        [&] { return calls()->machine().step() == CallSituationMachine::Step::None && situation() == 0
                  && calls()->machine().callSlots().inUseCount() == 0; },
        30000));
    ASSERT_EQ(control("fault clear"), "OK");
    EXPECT_EQ(cardCalls(), "") << "the dial was given up on the card";
    // The dial was sent, so one dialled record remains even though it was given up.
    const QStringList dialled = records(mecCall::Dialled);
    ASSERT_EQ(dialled.size(), 1) << "dialled, then given up";
    EXPECT_TRUE(dialled[0].startsWith("|10086|")) << dialled[0].toStdString();
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainformCalls, AnAnswerThatComesAfterTheCallWindowIsGoneChangesNothing)
{
    startReady();
    ASSERT_EQ(control("fault slow 400").rfind("OK", 0), 0u);
    calls()->DialNumber(QStringLiteral("10086"));
    ASSERT_EQ(calls()->machine().step(), CallSituationMachine::Step::Dial);
    // The window is deleted while its dial is in flight, and the pointer is cleared first so that
    // the main window never reaches it.
    TCall_managerform* window = main->Call_managerform;
    main->Call_managerform = nullptr;
    delete window;

    // A request of the test's own goes behind what the window asked: when
    // it is answered, the window's answer has come and been dropped.
    QObject probe;
    bool through = false;
    // A no-op request of the test's own; because the card thread answers requests in turn, its
    // reply means the window's reply has arrived too.
    cardClient().request(&probe, [] { return 0; }, [&](int) { through = true; });
    ASSERT_TRUE(pumpUntil([&] { return through; }, 20000));
    ASSERT_EQ(control("fault clear"), "OK");
    // The dial was to be sent after the earphone check's answer; with the window gone it never
    // went out.
    EXPECT_EQ(cardCalls(), "") << "the dial follows the earphone check's answer, which went with the window";
    EXPECT_EQ(main->callState(), 0);
    EXPECT_TRUE(records(mecCall::Dialled).isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainformCalls, AnEmergencyNumberIsDialledWithoutASim)
{
    // No SIM inserted, so the card stops at NoSim.
    startWith({{"sim", QJsonObject{{"present", false}}}});
    ASSERT_TRUE(reach(NoSim));
    main->Timer_StartTimer();
    // The emergency numbers are read as the card goes on from online.
    ASSERT_TRUE(pumpUntil([&] { return calls()->IsEmergencyNumber(QStringLiteral("112")); }));
    ASSERT_EQ(control("call plan manual").rfind("OK", 0), 0u);
    calls()->DialNumber(QStringLiteral("10086"));
    // A normal number is refused with the SIM-not-inserted message and never reaches the card.
    EXPECT_EQ(boxTexts().back(), langText("PUB_BTN_STR_SIMCARDUNINSET"));
    EXPECT_EQ(cardCalls(), "");

    calls()->DialNumber(QStringLiteral("112"));
    // Stat 2 is what +CLCC gives for a call being dialled.
    ASSERT_TRUE(pumpUntil([&] { return cardCalls() == "1:2:112"; })) << cardCalls();
    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    calls()->HangupAction();
    ASSERT_TRUE(reachSituation(0));
}

TEST_F(MainformCalls, NeitherQuittingNorGoingOfflineDuringACall)
{
    startReady();
    calls()->DialNumber(QStringLiteral("10086"));
    ASSERT_TRUE(reachSituation(1)) << "the card took the dial";
    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    ASSERT_TRUE(pumpUntil([&] { return main->callState() == 3; }));

    // During a call, closing and going offline are both refused with the busy message and ask
    // nothing else.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(boxTexts().back(), langText("Main_CallIsBusy_STR"));
    main->Menu_OfflineClick();
    EXPECT_EQ(boxTexts().back(), langText("Main_CallIsBusy_STR"));
    EXPECT_EQ(boxes.boxes.size(), 2u) << "only the refusals: no question asked";
    EXPECT_EQ(cardCalls(), "1:0:10086") << "the call goes on";
    EXPECT_EQ(main->cardState(), Ready);

    calls()->HangupAction();
    ASSERT_TRUE(reachSituation(0));
    ASSERT_TRUE(pumpUntil([&] { return main->callState() == 0; }));
    // The next message box is answered with 2; the comment beside it gives that as "no, do not
    // quit", so close fails again.
    boxes.answers.push_back(2);  // no, do not quit
    EXPECT_FALSE(main->close());
    EXPECT_EQ(boxTexts().back(), langText("Main_CloseAsk_CAP_STR")) << "after the call, the usual question";
}

TEST_F(MainformCalls, ACallBesideTheDataConnectionOfACardWithAModemPort)
{
    startReady();
    TData_connectform* internet = main->Data_connectform;
    // Connect only once the dial-up service exists.
    ASSERT_TRUE(pumpUntil([&] { return internet->dialupService() != nullptr; }));
    main->InternetButton->click();
    internet->ImButtonConnectClick();
    ASSERT_TRUE(pumpUntil([&] { return internet->connectionState() == TData_connectform::Connected; }));

    // The data goes over the modem port, so the AT port still places calls.
    main->CallButton->click();
    calls()->DialNumber(QStringLiteral("10086"));
    ASSERT_TRUE(reachSituation(1)) << "the card took the dial";
    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    calls()->HangupAction();
    ASSERT_TRUE(reachSituation(0));
    EXPECT_EQ(records(mecCall::Dialled).size(), 1);
    // The card's data link stays online through the whole call.
    EXPECT_EQ(cardState().value("data").toObject().value("state").toString(), "online");
    EXPECT_EQ(internet->connectionState(), TData_connectform::Connected);
    EXPECT_TRUE(boxes.boxes.empty()) << boxTexts().front().toStdString();
}

// Uses the base fixture, so no call plan is set and no call is made.
TEST_F(MainformCard, TheCallRecordsOpenFromTheirButtonAndTheMissedCallIndicator)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
    ASSERT_TRUE(reach(Ready));
    main->Timer_StartTimer();
    ASSERT_NE(main->CrForm, nullptr);
    EXPECT_TRUE(main->CallhisButton->isVisible());

    // Records are added directly, dated 20 seconds back.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-20);
    main->CrForm->AddCallRecord(mecCall::Missed, start, QStringLiteral("10086"));
    main->CrForm->AddCallRecord(mecCall::Dialled, start, QStringLiteral("10010"));

    main->CallhisButton->click();
    ASSERT_TRUE(main->CrForm->isVisible());
    main->CrForm->ShowKind(mecCall::Dialled);
    EXPECT_EQ(main->Label_Caption->text(), langText("CALLRECORDS_BTN_STR_CRDialedRecord"));

    // A missed call's indicator opens the missed calls, whatever was shown.
    main->ShowMissedCall();
    EXPECT_TRUE(main->ImImage_IncomingCall->isVisible());
    main->ImImage_IncomingCallClick();
    EXPECT_EQ(main->CrForm->kind(), mecCall::Missed);
    ASSERT_EQ(main->CrForm->LvCallRecord->topLevelItemCount(), 1);
    // Column 2 holds the number.
    EXPECT_EQ(main->CrForm->LvCallRecord->topLevelItem(0)->text(2), "10086");
    EXPECT_FALSE(main->ImImage_IncomingCall->isVisible()) << "showing the missed calls clears the indicator";
    // Showing the missed calls also stops the indicator's timer.
    EXPECT_FALSE(main->Timer_IncomingCall.isActive());

    // Leaving the page gives the title back.
    main->InternetButton->click();
    EXPECT_EQ(main->Label_Caption->text(), langText("Main_Internet_BTN_STR"));
}

}  // namespace
