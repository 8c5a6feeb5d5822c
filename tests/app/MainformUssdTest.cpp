// USSD in the main window, through the real device library on the virtual
// card and its menus: the STK button's page, a balance, a two-round
// dialogue answered and then cancelled, a network time-out, and a request
// waiting for its answer keeping the card online.

#include "CardSettle.h"
#include "MainformCardFixture.h"

#include "business/TBL_base.h"
#include "services/Satmenudisplay.h"
#include "services/Ui_affixationfrm.h"
#include "services/Ui_ussd.h"
#include "widgets/TImButton.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class MainformUssd : public MainformCard {
protected:
    void startReady(const QJsonObject& ussd = {})
    {
        QJsonObject changes{{"sim", QJsonObject{{"pinEnabled", false}}}};
        if (!ussd.isEmpty())
            changes.insert("ussd", ussd);
        startWith(changes);
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_TRUE(pumpUntil([&] { return main->StkButton->isEnabled(); }));
        main->StkButton->click();
        ASSERT_NE(main->Ussdfrm, nullptr);
        ASSERT_TRUE(main->Affixationfrm->isVisible());
        ASSERT_TRUE(page()->isVisible());
    }
    Tussdfrm* page() const { return main->Ussdfrm; }
    QString memo() const { return page()->USSDinf->toPlainText(); }
    // Sends what the user typed and waits for the network's answer.
    bool ask(const QString& request)
    {
        page()->USSDStr->setText(request);
        page()->btnSend->click();
        if (page()->btnSend->isEnabled())
            return false;
        return pumpUntil([&] { return page()->btnSend->isEnabled(); });
    }
    QString fromNetwork() const { return langText("USSD_MSG_STR_COMEFORMNETWORK"); }
    // The virtual card's USSD dialogue: open, and whether an answer is due.
    QJsonObject cardUssd()
    {
        const std::string reply = control("state");
        const std::size_t brace = reply.find('{');
        if (brace == std::string::npos)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(brace))).object().value("ussd").toObject();
    }
};

TEST_F(MainformUssd, TheBalanceQueryShowsTheNetworksAnswer)
{
    startReady();
    EXPECT_EQ(main->Label_Caption->text(), QStringLiteral("USSD"));
    ASSERT_TRUE(ask(QStringLiteral("*100#")));
    EXPECT_EQ(memo(), fromNetwork() + QStringLiteral("\n\nYour balance is 25.40 CNY, valid until 31.03.2027."));
    EXPECT_TRUE(page()->btnCancel->isEnabled());
    EXPECT_FALSE(businessRoot()->ussd().busy());

    // A UCS-2 answer reads as its characters.
    ASSERT_TRUE(ask(QStringLiteral("*101#")));
    EXPECT_EQ(memo(), fromNetwork() + QStringLiteral("\n\n余额 25.40 元"));
}

TEST_F(MainformUssd, ATwoRoundDialogueIsAnsweredAndThenCancelled)
{
    startReady();
    ASSERT_TRUE(ask(QStringLiteral("*123#")));
    EXPECT_TRUE(memo().endsWith(QStringLiteral("Services\n1 Data packs\n2 Call minutes"))) << memo().toStdString();
    ASSERT_TRUE(ask(QStringLiteral("1")));
    EXPECT_TRUE(memo().endsWith(QStringLiteral("Data packs\n1 1 GB for 10 CNY\n2 5 GB for 30 CNY")))
        << memo().toStdString();

    page()->btnCancel->click();
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_FALSE(page()->btnCancel->isEnabled());
    // The card's dialogue has ended too: a lone "1" is no choice any more.
    ASSERT_TRUE(ask(QStringLiteral("1")));
    EXPECT_EQ(memo(), fromNetwork() + langText("USSD_MSG_STR_NOTSUPPORTED"));
}

TEST_F(MainformUssd, ANetworkTimeOutIsShown)
{
    startReady(QJsonObject{{"timeoutMs", 100}});
    ASSERT_TRUE(ask(QStringLiteral("*200#")));
    EXPECT_EQ(memo(), fromNetwork() + langText("USSD_MSG_STR_TIMEOUT"));
}

TEST_F(MainformUssd, ARequestWaitingForItsAnswerKeepsTheCardOnlineAndTheWindowOpenUntilCancelled)
{
    startReady(QJsonObject{{"answerMs", 600000}});
    page()->USSDStr->setText(QStringLiteral("*100#"));
    page()->btnSend->click();
    ASSERT_TRUE(businessRoot()->ussd().busy());
    main->Menu_OfflineClick();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, langText("Main_UssdIsBusy_STR"));
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(main->cardState(), Ready);

    // 48 seconds of ticks without an answer end the dialogue.
    for (int i = 0; i <= Tussdfrm::MaxTicks; ++i)
        page()->USSDTimerTimer();
    EXPECT_FALSE(businessRoot()->ussd().busy());
    EXPECT_TRUE(memo().isEmpty());
    main->Menu_OfflineClick();
    EXPECT_TRUE(reach(Offline));
    EXPECT_FALSE(page()->btnSend->isEnabled());
}

// The user gives up waiting: Cancel is offered while the network is
// waited for, and tells the network the dialogue ends.
TEST_F(MainformUssd, AWaitingRequestIsCancelledByTheUser)
{
    startReady(QJsonObject{{"answerMs", 600000}});
    page()->USSDStr->setText(QStringLiteral("*100#"));
    page()->btnSend->click();
    ASSERT_TRUE(settleCard());
    ASSERT_TRUE(cardUssd().value("answerDue").toBool());
    ASSERT_TRUE(page()->btnCancel->isEnabled());
    page()->btnCancel->click();
    EXPECT_FALSE(businessRoot()->ussd().busy());
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(cardUssd().value("answerDue").toBool()) << "the card was sent AT+CUSD=2";
    EXPECT_TRUE(page()->btnSend->isEnabled());
}

// Closing the program while a request waits asks the usual question; the
// dialogue is ended with the card on the way out.
TEST_F(MainformUssd, ClosingWhileARequestWaitsEndsTheDialogueFirst)
{
    startReady(QJsonObject{{"answerMs", 600000}});
    page()->USSDStr->setText(QStringLiteral("*100#"));
    page()->btnSend->click();
    ASSERT_TRUE(settleCard());
    ASSERT_TRUE(cardUssd().value("answerDue").toBool());
    const std::size_t before = boxes.boxes.size();
    main->close();
    ASSERT_EQ(boxes.boxes.size(), before + 1);
    EXPECT_EQ(boxes.boxes.back().text, langText("Main_CloseAsk_CAP_STR"));
    EXPECT_FALSE(main->isVisible()) << "confirmed: the program ends";
    main->endSession();
    ASSERT_TRUE(drainCard());
    EXPECT_FALSE(cardUssd().value("answerDue").toBool()) << "the card was sent AT+CUSD=2";
}

TEST_F(MainformUssd, ARequestTheCardRefusesIsWarnedAndKeptToBeCorrected)
{
    startReady();
    ASSERT_EQ(control("fault error +CUSD= cme 30 times 1").rfind("OK", 0), 0u);
    page()->USSDStr->setText(QStringLiteral("*100#"));
    page()->btnSend->click();
    EXPECT_FALSE(page()->btnSend->isEnabled()) << "waiting for the card's word";
    ASSERT_TRUE(pumpUntil([&] { return page()->btnSend->isEnabled(); }));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, langText("USSD_MSG_STR_DEVICEREJECT"));
    EXPECT_EQ(page()->USSDStr->text(), QStringLiteral("*100#"));
    EXPECT_FALSE(businessRoot()->ussd().busy());
    EXPECT_FALSE(page()->USSDTimer->isActive());
    // Sent again, the card takes it.
    ASSERT_TRUE(ask(QStringLiteral("*100#")));
    EXPECT_EQ(memo(), fromNetwork() + QStringLiteral("\n\nYour balance is 25.40 CNY, valid until 31.03.2027."));
}

TEST_F(MainformUssd, TheWindowAnswersWhileASlowCardTakesTheRequest)
{
    startReady();
    ASSERT_EQ(control("fault slow 400").rfind("OK", 0), 0u);
    page()->USSDStr->setText(QStringLiteral("*100#"));
    page()->btnSend->click();
    EXPECT_TRUE(businessRoot()->ussd().busy());
    EXPECT_GT(cardClient().pending(), 0u) << "the card has not said OK yet";
    // The toolkit button of the page, answered at once.
    main->Affixationfrm->stkBTN->click();
    EXPECT_TRUE(main->SatMenuDisplayForm->isVisible());
    main->SatMenuDisplayForm->buttonUssdBTN->click();
    EXPECT_TRUE(page()->isVisible());
    // The slow card answers the status row's polls too: on a loaded
    // machine the answer may take a while, which is not what is tested.
    ASSERT_TRUE(pumpUntil([&] { return page()->btnSend->isEnabled(); }, 30000));
    EXPECT_EQ(memo(), fromNetwork() + QStringLiteral("\n\nYour balance is 25.40 CNY, valid until 31.03.2027."));
    ASSERT_EQ(control("fault slow 0").rfind("OK", 0), 0u);
}

TEST_F(MainformUssd, TheWindowClosedWhileTheCardTakesARequestGetsNothing)
{
    startReady(QJsonObject{{"answerMs", 600000}});
    ASSERT_EQ(control("fault slow 300").rfind("OK", 0), 0u);
    page()->USSDStr->setText(QStringLiteral("*100#"));
    page()->btnSend->click();
    ASSERT_GT(cardClient().pending(), 0u);
    const std::size_t shown = boxes.boxes.size();
    main.reset();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(boxes.boxes.size(), shown);
}

} // namespace
