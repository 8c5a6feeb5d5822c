// The USSD page on its dialogue: what each state offers, the length rule
// while typing, the progress while the network is waited for and the cancel
// after 48 seconds, and the warnings of a refused request.

#include "FakeUssdLibrary.h"
#include "MessageBoxRecording.h"
#include "business/CardState.h"
#include "business/TBL_Ussd.h"
#include "config/ResStringManager.h"
#include "services/Ui_ussd.h"
#include "widgets/TImButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The dialogue is given a window getter that returns nullptr, so nothing is posted to a main
// window. The page is built on that dialogue.
class UssdPage : public ::testing::Test {
protected:
    // The card is made ready before the page draws, so the page starts from the Ready state.
    void SetUp() override
    {
        useShippedLanguage();
        ussd.CardStateChanged(true);
        page.DrawFromState();
    }
    // Builds an answer record with coding scheme 15 and hands it straight to the page, as if the
    // library had delivered it.
    void answer(int result, const char* data)
    {
        auto record = std::make_unique<MEC_USSD_RECORD>();
        record->result = result;
        std::strncpy(record->data, data, sizeof record->data - 1);
        record->dcs = 15;
        page.AnswerArrived(std::move(record));
    }
    // The enabled state of the send button, the cancel button and the input field, in that order.
    struct Offered {
        bool send, cancel, input;
        // The defaulted comparison (C++20) lets EXPECT_EQ compare the three flags together.
        bool operator==(const Offered&) const = default;
    };
    Offered offered() const
    {
        return {page.btnSend->isEnabled(), page.btnCancel->isEnabled(), page.USSDStr->isEnabled()};
    }

    MessageBoxRecording boxes;
    FakeUssdLibrary library;
    // Members are constructed in declaration order, so the library exists before the dialogue and
    // the dialogue before the page. They are destroyed in reverse order, so the page goes first.
    TBL_Ussd ussd{[] { return nullptr; }, library.library()};
    Tussdfrm page{ussd};
};

TEST_F(UssdPage, ARefusalForAPageThatIsGoneReachesNobody)
{
    library.hold = true;
    library.sendCode = 5;
    auto gone = std::make_unique<Tussdfrm>(ussd);
    gone->USSDStr->setText(QStringLiteral("*100#"));
    gone->btnSend->click();
    // The page is destroyed while its request is still held. The refusal released next must not
    // show a box for it.
    gone.reset();
    library.answerHeld();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready) << "the dialogue itself is back";
    EXPECT_FALSE(ussd.busy());
}

TEST_F(UssdPage, EachStateOffersItsControls)
{
    EXPECT_EQ(offered(), (Offered{true, false, true}));
    page.USSDStr->setText(QStringLiteral("*100#"));
    page.btnSend->click();
    EXPECT_EQ(library.sent, std::vector<std::string>{"*100#"});
    EXPECT_EQ(offered(), (Offered{false, true, false})) << "waiting, the user may cancel";
    EXPECT_TRUE(page.USSDTimer->isActive());

    // Once an answer arrives, send and input are offered again, cancel remains available, and the
    // timer stops.
    answer(1, "1 Balance\n2 Packs");
    EXPECT_EQ(offered(), (Offered{true, true, true}));
    EXPECT_FALSE(page.USSDTimer->isActive());
    EXPECT_TRUE(page.USSDStr->text().isEmpty());
    EXPECT_EQ(page.USSDinf->toPlainText(),
              langText("USSD_MSG_STR_COMEFORMNETWORK") + QStringLiteral("\n\n1 Balance\n2 Packs"));

    // Cancelling a shown answer makes a single cancel call to the library and returns the page to
    // its initial offer with an empty display.
    page.btnCancel->click();
    EXPECT_EQ(library.cancels, 1);
    EXPECT_EQ(offered(), (Offered{true, false, true}));
    EXPECT_TRUE(page.USSDinf->toPlainText().isEmpty());

    page.CardStateChanged(NotDetected);
    EXPECT_EQ(offered(), (Offered{false, false, false}));
}

TEST_F(UssdPage, A134thCharacterIsRefusedWithItsMessage)
{
    // Setting 133 characters programmatically shows no box. Only typing past the limit is refused.
    page.USSDStr->setText(QString(133, QLatin1Char('1')));
    EXPECT_TRUE(boxes.boxes.empty());
    // Moves the cursor to the end without selecting, so the typed "2" would be the 134th
    // character.
    page.USSDStr->end(false);
    QTest::keyClicks(page.USSDStr, QStringLiteral("2"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SMS_MSG_STR_CONTENTLENGTH"));
    EXPECT_EQ(page.USSDStr->text(), QString(133, QLatin1Char('1')));
    EXPECT_EQ(page.USSDStr->cursorPosition(), 133);
}

TEST_F(UssdPage, CharactersTheCardCannotTakeAreNotTyped)
{
    // Each character is sent as a key press with its text. The quote and "é" are dropped, which
    // leaves "*100#".
    for (QChar c : QStringLiteral("*1\"0é0#")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(page.USSDStr, &press);
    }
    EXPECT_EQ(page.USSDStr->text(), QStringLiteral("*100#"));
}

TEST_F(UssdPage, WithoutAnAnswerTheStarsRunFor48SecondsThenTheDialogueIsCancelled)
{
    page.USSDStr->setText(QStringLiteral("*100#"));
    page.btnSend->click();
    // The first tick shows one star after the waiting text.
    page.USSDTimerTimer();
    const QString waiting = QStringLiteral("    ") + langText("USSD_MSG_STR_NETWORKOPERATING");
    EXPECT_EQ(page.USSDinf->toPlainText(), waiting + QStringLiteral("*"));
    for (int i = 1; i < 4; ++i)
        page.USSDTimerTimer();
    // The row restarts after five stars.
    EXPECT_EQ(page.USSDinf->toPlainText(), waiting + QStringLiteral("***"));
    // Brings the tick count to one below MaxTicks. The dialogue is still waiting and nothing has
    // been cancelled.
    for (int i = 4; i < Tussdfrm::MaxTicks; ++i)
        page.USSDTimerTimer();
    EXPECT_EQ(library.cancels, 0);
    EXPECT_EQ(ussd.state(), TBL_Ussd::WaitingForNetwork);
    // The MaxTicks-th tick cancels once. It stops the timer, resets the count and clears the
    // display.
    page.USSDTimerTimer();
    EXPECT_EQ(library.cancels, 1);
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready);
    EXPECT_FALSE(page.USSDTimer->isActive());
    EXPECT_EQ(page.ticks(), 0);
    EXPECT_TRUE(page.USSDinf->toPlainText().isEmpty());
    EXPECT_EQ(offered(), (Offered{true, false, true}));
}

TEST_F(UssdPage, TheCardGoingDuringTheWaitStopsTheStarsForGood)
{
    page.USSDStr->setText(QStringLiteral("*100#"));
    page.btnSend->click();
    page.USSDTimerTimer();
    // The card going stops the timer and resets the tick count. With no card, every control is
    // disabled.
    page.CardStateChanged(NotDetected);
    EXPECT_FALSE(page.USSDTimer->isActive());
    EXPECT_EQ(page.ticks(), 0);
    EXPECT_EQ(ussd.state(), TBL_Ussd::Unavailable);
    EXPECT_EQ(offered(), (Offered{false, false, false}));
}

TEST_F(UssdPage, ARefusedRequestIsWarnedAndNothingWaits)
{
    // The card's refusal comes after the page has begun to wait.
    library.hold = true;
    // The refusal is held, so the page starts waiting before the refusal is released.
    library.sendCode = 5;
    page.USSDStr->setText(QStringLiteral("*100#"));
    page.btnSend->click();
    EXPECT_EQ(offered(), (Offered{false, true, false}));
    EXPECT_TRUE(boxes.boxes.empty());
    // Releasing the refusal shows the device-reject box and stops the wait. The dialogue is back
    // to Ready, and the request text is kept.
    library.answerHeld();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("USSD_MSG_STR_DEVICEREJECT"));
    EXPECT_EQ(ussd.state(), TBL_Ussd::Ready);
    EXPECT_FALSE(page.USSDTimer->isActive());
    EXPECT_EQ(offered(), (Offered{true, false, true}));
    EXPECT_EQ(page.USSDStr->text(), QStringLiteral("*100#")) << "kept to be corrected";

    // Refused at once, after an answer: the answer stays shown.
    library.hold = false;
    library.sendCode = 0;
    // The kept "*100#" is sent again, this time with the card accepting it.
    page.btnSend->click();
    answer(1, "1 Balance");
    const QString shown = page.USSDinf->toPlainText();
    library.sendCode = 5;
    page.USSDStr->setText(QStringLiteral("1"));
    // With hold off, the refusal comes back within the click. The answer stays displayed, and the
    // reply "1" stays in the input.
    page.btnSend->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(page.USSDinf->toPlainText(), shown);
    EXPECT_EQ(page.USSDStr->text(), QStringLiteral("1"));
    EXPECT_EQ(offered(), (Offered{true, true, true}));

    // Nothing to send: said at once, nothing goes to the card.
    const std::size_t requests = library.sent.size();
    page.USSDStr->clear();
    page.btnSend->click();
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[2].text, langText("SMS_MSG_STR_CONTENTLENGTH"));
    EXPECT_EQ(library.sent.size(), requests);
}

} // namespace
