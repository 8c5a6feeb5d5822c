// The call pages in the main window, through the real device library on the
// virtual card: the call records behind their button and the missed-call
// indicator.

#include "MainformCardFixture.h"

#include "calls/Ui_call_managerform.h"
#include "calls/Ui_crform.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// The main window on a card without a PIN, ready, the far ends waiting for
// the control socket.
class MainformCalls : public MainformCard {
protected:
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_NE(main->Call_managerform, nullptr);
        ASSERT_EQ(control("call plan manual").rfind("OK", 0), 0u);
    }
    TCall_managerform* calls() const { return main->Call_managerform; }
    int situation() const { return calls()->CallSituationNow(); }
    // Reads the card's call list now, so that no test waits for its poll.
    bool reachSituation(int wanted)
    {
        return pumpUntil([&] {
            DeviceLibrary::instance().calls().pollNow();
            return situation() == wanted;
        });
    }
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
    QString cardDtmf()
    {
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{'))))
            .object()
            .value("dtmf")
            .toString();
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
    EXPECT_EQ(situation(), 1) << "dialling";
    EXPECT_EQ(main->callState(), 0) << "WM_CALL_STATE arrives as a message";
    ASSERT_TRUE(pumpUntil([&] { return main->callState() == 1; }));
    EXPECT_FALSE(main->InternetButton->isEnabled()) << "the tools wait while a call is set up";

    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    EXPECT_EQ(calls()->CallStateLabel->text(), langText("CALL_LAB_STR_IN_USE"));
    for (const char key : {'1', '2', '3'})
        calls()->keypadClick(QLatin1Char(key));
    ASSERT_TRUE(pumpUntil([&] { return cardDtmf().endsWith("123"); })) << cardDtmf().toStdString();

    calls()->HangupAction();
    ASSERT_TRUE(reachSituation(0));
    const QStringList dialled = records(mecCall::Dialled);
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_TRUE(dialled[0].startsWith("|10086|")) << dialled[0].toStdString();
}

TEST_F(MainformCalls, IncomingAnsweredThenEndedByTheCallerIsReceived)
{
    startReady();
    ASSERT_EQ(control("call in 13800000001").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(2));
    EXPECT_TRUE(calls()->isVisible()) << "the call window comes to the front";
    EXPECT_EQ(calls()->Memo1->text(), "13800000001");

    calls()->DialAction();
    ASSERT_TRUE(reachSituation(3));
    ASSERT_EQ(control("call hangup 1").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(0));
    const QStringList received = records(mecCall::Received);
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received[0].startsWith("|13800000001|")) << received[0].toStdString();
}

TEST_F(MainformCalls, ACallNotAnsweredIsMissedAndShownAsSuch)
{
    startReady();
    ASSERT_EQ(control("call in 13800000009").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(2));
    ASSERT_EQ(control("call cancel").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(0));
    EXPECT_TRUE(main->ImImage_IncomingCall->isVisible()) << "the missed-call indicator";
    const QStringList missed = records(mecCall::Missed);
    ASSERT_EQ(missed.size(), 1);
    EXPECT_TRUE(missed[0].startsWith("|13800000009|00:00:00")) << missed[0].toStdString();
}

TEST_F(MainformCalls, APulledCardEndsTheCallAndKeepsItsRecord)
{
    startReady();
    calls()->DialNumber(QStringLiteral("10010"));
    ASSERT_EQ(control("call answer").rfind("OK", 0), 0u);
    ASSERT_TRUE(reachSituation(3));
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    ASSERT_TRUE(reachSituation(0));
    EXPECT_EQ(records(mecCall::Dialled).size(), 1);
}

TEST_F(MainformCard, TheCallRecordsOpenFromTheirButtonAndTheMissedCallIndicator)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
    ASSERT_TRUE(reach(Ready));
    main->Timer_StartTimer();
    ASSERT_NE(main->CrForm, nullptr);
    EXPECT_TRUE(main->CallhisButton->isVisible());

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
    EXPECT_EQ(main->CrForm->LvCallRecord->topLevelItem(0)->text(2), "10086");
    EXPECT_FALSE(main->ImImage_IncomingCall->isVisible()) << "showing the missed calls clears the indicator";
    EXPECT_FALSE(main->Timer_IncomingCall.isActive());

    // Leaving the page gives the title back.
    main->InternetButton->click();
    EXPECT_EQ(main->Label_Caption->text(), langText("Main_Internet_BTN_STR"));
}

}  // namespace
