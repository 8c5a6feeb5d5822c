// The DTMF suffix sender over the call window (its P pause driven by the
// sender's timer, called here), and the choice dialog on its own.

#include "CallWindowBench.h"
#include "calls/Ui_callhangupmsgdfm.h"
#include "config/ResStringManager.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using S = CallSituation;

// Dials the text in card state 11 and lets the far end answer; the
// sender's first stretch has run.
TCall_managerform& answeredDial(CallWindowBench& b, const QString& text)
{
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.DialNumber(text);
    w.DialResult(mecDial::Answered);
    b.deliver();
    return w;
}

TEST(DtmfSuffix, APauseSendsTheRestAfterItsTimer)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.DialNumber(QStringLiteral("123P45"));
    EXPECT_EQ(b.library.callsOf("dial"), std::vector<std::string>{"dial(123)"});
    EXPECT_EQ(w.SpicalDTMF->text(), "P45");
    w.DialResult(mecDial::Answered);
    EXPECT_TRUE(b.library.callsOf("dtmf").empty()) << "the answered call is shown first";
    b.deliver();
    EXPECT_EQ(b.field(), "123");
    EXPECT_EQ(w.SpicalDTMF->text(), "45");
    EXPECT_TRUE(w.dtmfSender().PauseTimer.isActive());
    EXPECT_EQ(w.dtmfSender().PauseTimer.interval(), 3000);
    EXPECT_TRUE(b.library.callsOf("dtmf").empty()) << "nothing during the pause";

    w.dtmfSender().PauseTimerTimer();
    EXPECT_EQ(b.library.callsOf("dtmf"), (std::vector<std::string>{"dtmf(4)", "dtmf(5)"}));
    EXPECT_EQ(b.field(), "12345");
    EXPECT_TRUE(w.SpicalDTMF->text().isEmpty());
    EXPECT_FALSE(w.machine().dialString().pending);
    EXPECT_FALSE(w.dtmfSender().running());

    // The field takes tones again once the suffix is through.
    QTest::keyClick(w.Memo1, Qt::Key_9);
    EXPECT_EQ(b.field(), "123459");
}

TEST(DtmfSuffix, AWaitStopsUntilTheDialButton)
{
    CallWindowBench b;
    TCall_managerform& w = answeredDial(b, QStringLiteral("5W1P2"));
    EXPECT_EQ(b.library.callsOf("dial"), std::vector<std::string>{"dial(5)"});
    EXPECT_TRUE(w.machine().dialString().paused);
    EXPECT_EQ(b.field(), "1P2") << "the field shows what the Dial button sends";
    EXPECT_EQ(w.SpicalDTMF->text(), "1P2");
    EXPECT_TRUE(b.library.callsOf("dtmf").empty());

    // The keypad leaves the waiting rest alone.
    w.ImButton[3]->click();
    w.ImButtonStarClick();
    b.deliver();
    EXPECT_EQ(b.field(), "1P2");
    EXPECT_FALSE(w.StarSingleClkTimer.isActive());

    w.DialAction();
    EXPECT_EQ(b.library.callsOf("dtmf"), std::vector<std::string>{"dtmf(1)"});
    EXPECT_EQ(b.field(), "51");
    EXPECT_EQ(w.SpicalDTMF->text(), "2");
    EXPECT_TRUE(w.dtmfSender().PauseTimer.isActive());
    w.dtmfSender().PauseTimerTimer();
    EXPECT_EQ(b.library.callsOf("dtmf"), (std::vector<std::string>{"dtmf(1)", "dtmf(2)"}));
    EXPECT_EQ(b.field(), "512");
    EXPECT_FALSE(w.machine().dialString().pending);
    EXPECT_EQ(w.machine().CallSituationNow(), S::Active) << "Dial only continued the suffix";
}

TEST(DtmfSuffix, AReleaseOrTheEndOfAllCallsStopsThePause)
{
    for (bool allCalls : {false, true}) {
        SCOPED_TRACE(allCalls ? "all calls idle" : "call released");
        CallWindowBench b;
        TCall_managerform& w = answeredDial(b, QStringLiteral("123P45"));
        ASSERT_TRUE(w.dtmfSender().PauseTimer.isActive());
        if (allCalls)
            w.AllCallsIdle();
        else
            w.CallReleased();
        EXPECT_FALSE(w.dtmfSender().PauseTimer.isActive());
        EXPECT_TRUE(w.SpicalDTMF->text().isEmpty());
        w.dtmfSender().PauseTimerTimer();
        EXPECT_TRUE(b.library.callsOf("dtmf").empty());
        EXPECT_EQ(w.machine().CallSituationNow(), S::Idle);
    }
}

TEST(DtmfSuffix, ReleasedBeforeItsFirstToneNothingIsSent)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.DialNumber(QStringLiteral("123W4"));
    w.DialResult(mecDial::Answered);
    w.CallReleased();  // before the sender's start came round
    b.deliver();
    EXPECT_TRUE(b.library.callsOf("dtmf").empty());
    EXPECT_FALSE(w.dtmfSender().running());
}

TEST(DtmfSuffix, AFurtherDialWaitsForItsOwnAnswer)
{
    CallWindowBench b;
    TCall_managerform& w = answeredDial(b, QStringLiteral("111P9"));
    ASSERT_TRUE(w.dtmfSender().PauseTimer.isActive());
    w.machine().sendHoldCommand(2);  // the first call waits on hold, its suffix with it
    w.DialNumber(QStringLiteral("222P5"));
    EXPECT_EQ(w.machine().CallSituationNow(), S::HeldDialling);
    EXPECT_FALSE(w.dtmfSender().PauseTimer.isActive());
    w.dtmfSender().PauseTimerTimer();
    EXPECT_TRUE(b.library.callsOf("dtmf").empty()) << "no tone before the new call is answered";

    w.DialResult(mecDial::Answered);
    b.deliver();
    w.dtmfSender().PauseTimerTimer();
    EXPECT_EQ(b.library.callsOf("dtmf"), std::vector<std::string>{"dtmf(5)"});
    EXPECT_EQ(b.field(), "2225");
}

TEST(DtmfSuffix, EachToneGoesOnFromTheCardsAnswerToTheOneBefore)
{
    CallWindowBench b;
    TCall_managerform& w = b.open({}, NetworkCheck);
    w.DialNumber(QStringLiteral("123P456"));
    w.DialResult(mecDial::Answered);
    b.deliver();
    b.library.hold = true;
    w.dtmfSender().PauseTimerTimer();
    EXPECT_EQ(b.library.callsOf("dtmf"), std::vector<std::string>{"dtmf(4)"}) << "one tone at a time";
    EXPECT_EQ(b.field(), "123");
    w.dtmfSender().PauseTimerTimer();  // a stray tick while the tone is on its way
    EXPECT_EQ(b.library.callsOf("dtmf").size(), 1u);

    b.library.answerNext();
    EXPECT_EQ(b.library.callsOf("dtmf"), (std::vector<std::string>{"dtmf(4)", "dtmf(5)"}));
    EXPECT_EQ(b.field(), "1234");
    EXPECT_EQ(w.SpicalDTMF->text(), "6");

    // The far end hangs up while the 5 is on its way: its answer is
    // dropped and the 6 never goes out.
    w.CallReleased();
    b.library.hold = false;
    b.library.answerHeld();
    b.deliver();
    EXPECT_EQ(b.library.callsOf("dtmf"), (std::vector<std::string>{"dtmf(4)", "dtmf(5)"}));
    EXPECT_FALSE(w.dtmfSender().running());
    EXPECT_EQ(w.machine().CallSituationNow(), S::Idle);
    EXPECT_TRUE(w.SpicalDTMF->text().isEmpty());
}

TEST(DtmfSuffix, APlusIsShownButNotSent)
{
    CallWindowBench b;
    TCall_managerform& w = answeredDial(b, QStringLiteral("12P+3#"));
    w.dtmfSender().PauseTimerTimer();
    EXPECT_EQ(b.field(), "12+3#");
    EXPECT_EQ(b.library.callsOf("dtmf"), (std::vector<std::string>{"dtmf(3)", "dtmf(#)"}));
}

TEST(CallChoiceDialog, ItGrowsWithItsItemsAndCancelChoosesNothing)
{
    CallWindowBench::Language language;
    TCallHangupMsgDfm two({QStringLiteral("a"), QStringLiteral("b")});
    TCallHangupMsgDfm four({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_GT(four.height(), two.height());
    const int step = four.CancelButton->height() + TCallHangupMsgDfm::Gap;
    EXPECT_EQ(four.height() - two.height(), 2 * step);
    ASSERT_EQ(four.itemButtons().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const TImButton* item = four.itemButtons()[static_cast<std::size_t>(i)];
        EXPECT_EQ(item->objectName(), QStringLiteral("MyButton%1").arg(i));
        EXPECT_EQ(item->geometry().left(), four.CancelButton->geometry().left());
        EXPECT_EQ(item->width(), four.CancelButton->width());
        EXPECT_EQ(item->toolTip(), item->text());
    }

    // A long caption widens the buttons and the window instead of being cut.
    const QString longText = QStringLiteral("Hold the active call and answer the waiting call");
    TCallHangupMsgDfm wide({longText, QStringLiteral("b")});
    const TImButton* first = wide.itemButtons().front();
    EXPECT_GE(first->width(), first->fontMetrics().horizontalAdvance(longText));
    EXPECT_LE(first->geometry().right(), wide.width());
    EXPECT_GT(wide.width(), two.width());
    EXPECT_GT(four.CancelButton->y(), four.itemButtons()[3]->y());
    EXPECT_EQ(four.CancelButton->text(), langText("PUB_CAP_STR_CANCLE"));

    two.CancelButton->click();
    EXPECT_EQ(two.result(), TCallHangupMsgDfm::CancelResult);
    EXPECT_EQ(two.chosenIndex(), -1);
    four.ImImage_Close->click();
    EXPECT_EQ(four.result(), QDialog::Rejected);
    EXPECT_EQ(four.chosenIndex(), -1);
}

TEST(CallChoiceDialog, EachItemReportsItsIndex)
{
    CallWindowBench::Language language;
    QStringList items;
    for (int i = 0; i < 12; ++i)
        items << QStringLiteral("item %1").arg(i);
    {
        TCallHangupMsgDfm dialog(items);
        EXPECT_EQ(dialog.itemButtons().size(), static_cast<std::size_t>(TCallHangupMsgDfm::MaxItems))
            << "items beyond ten are not offered";
    }
    for (int i = 0; i < TCallHangupMsgDfm::MaxItems; ++i) {
        TCallHangupMsgDfm dialog(items);
        dialog.itemButtons()[static_cast<std::size_t>(i)]->click();
        EXPECT_EQ(dialog.chosenIndex(), i);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

} // namespace
