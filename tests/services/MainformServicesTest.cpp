// The supplementary-services page in the main window, through the real
// device library on the virtual card: the sixth settings button, the
// reading under the progress box, forwarding, barring with its password,
// call waiting and the number presentation, and a SIM lost while the page
// shows. The page asks through the card client: each step is pumped until
// the card's answers are back.

#include "CardSettle.h"
#include "LogCapture.h"
#include "MainformCardFixture.h"

#include "config/AllConfigFile.h"
#include "platform/WindowMessage.h"
#include "services/Ui_setsupply.h"
#include "settings/Ui_progressbox.h"
#include "settings/Ui_setmenufrm.h"
#include "settings/Ui_setsecurityfrm.h"
#include "widgets/TImButton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

class MainformServices : public MainformCard {
protected:
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}},
                   {"services", QJsonObject{{"barringPassword", "2468"},
                                            {"clir", 0},
                                            {"clirProvisioning", 3},
                                            {"forwarding", QJsonArray{QJsonObject{{"reason", 2}, {"number", "777"}}}}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_NE(page(), nullptr);
        // The status row's polls stay quiet, so that what the card is asked
        // here is what the page asks.
        // (A tick of a poll that does not run asks nothing.)
        for (MonitorTimer poll : {MonitorTimer::Rssi, MonitorTimer::Power, MonitorTimer::Spn})
            main->monitor().runTimer(poll, false);
        ASSERT_TRUE(drainCard());
    }
    TSet_SS* page() const { return main->Set_SS; }
    // The page shown, its reading (if any) done.
    void openPage()
    {
        main->ConfigButton->click();
        main->SetMenuForm->SupplyButton->click();
        ASSERT_TRUE(page()->isVisible());
        ASSERT_TRUE(settled());
    }
    // A click whose work goes to the card, pumped until it is done.
    void clickAndSettle(QAbstractButton* button)
    {
        button->click();
        ASSERT_TRUE(settled());
    }
    bool settled()
    {
        return settleCard() && pumpEventsUntil([&] { return !page()->reading() && !page()->applying(); });
    }
    QJsonObject cardState()
    {
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    }
    QJsonObject services() { return cardState()["services"].toObject(); }
    double commandLines() { return cardState()["commandLines"].toDouble(); }
    QString lastBox() const { return boxes.boxes.empty() ? QString() : boxes.boxes.back().text; }
    long count(const char* key) const
    {
        const std::vector<QString> texts = boxTexts();
        return std::count(texts.begin(), texts.end(), langText(key));
    }
};

TEST_F(MainformServices, TheSixthButtonReadsTheNetworkOnceAndShowsWhatItRead)
{
    startReady();
    openPage();
    EXPECT_EQ(main->Label_Caption->text(), langText("SET_SUPPLY_SERVICE"));
    EXPECT_EQ(main->SetMenuForm->SupplyButton->text(), langText("SET_SUPPLY_SERVICE"));
    EXPECT_FALSE(main->SetMenuForm->SupplyButton->isEnabled());
    EXPECT_EQ(main->SetMenuForm->shownPage(), TSetMenuForm::Services);
    EXPECT_EQ(lastBox(), langText("SET_SUPPLY_SUCCESS"));
    EXPECT_EQ(page()->geometry(), QRect(TSet_SS::Left, TSet_SS::Top, TSet_SS::Width, TSet_SS::Height));

    // The forwarding tab: no reply from the scenario, the others off.
    EXPECT_EQ(page()->tab(), TSet_SS::Tab::Forwarding);
    EXPECT_FALSE(page()->SSCFBtn->isEnabled());
    EXPECT_TRUE(page()->CheckBox_CFNRY->isChecked());
    EXPECT_EQ(page()->Edit_CFNRY->text(), "777");
    EXPECT_FALSE(page()->CheckBox_CFB->isChecked());
    for (QCheckBox* box : page()->forwardingBoxes)
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_FALSE(page()->ApplyButtonCF->isEnabled());
    EXPECT_FALSE(page()->CheckBox_AO->isVisible());

    // The number is withheld by the scenario's subscription; waiting is on.
    page()->SSCLIPBtn->click();
    EXPECT_TRUE(page()->CheckBox_CLIP->isVisible());
    EXPECT_FALSE(page()->CheckBox_CLIP->isChecked());
    EXPECT_TRUE(page()->CheckBox_CCWA->isChecked());
    EXPECT_FALSE(page()->ApplyButtonCLIP->isEnabled());

    // Shown again: nothing is read again.
    const double before = commandLines();
    main->SetMenuForm->ShowPage(TSetMenuForm::Services);
    ASSERT_TRUE(page()->isVisible());
    EXPECT_FALSE(page()->reading());
    ASSERT_TRUE(settled());
    EXPECT_EQ(commandLines(), before);
    EXPECT_EQ(count("SET_SUPPLY_SUCCESS"), 1);
}

TEST_F(MainformServices, ForwardingWhenBusyIsSetReadBackAndCleared)
{
    startReady();
    openPage();
    page()->CheckBox_CFB->click();
    page()->Edit_CFB->setText("+8613800138000");
    ASSERT_TRUE(page()->ApplyButtonCF->isEnabled());
    clickAndSettle(page()->ApplyButtonCF);
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_EQ(services()["forwarding"].toObject()["1,1"].toString(), "+8613800138000");
    EXPECT_TRUE(page()->CheckBox_CFB->isChecked());
    EXPECT_EQ(page()->Edit_CFB->text(), "+8613800138000");
    EXPECT_FALSE(page()->ApplyButtonCF->isEnabled());

    page()->CheckBox_CFB->click();
    EXPECT_TRUE(page()->Edit_CFB->text().isEmpty()) << "an unchecked reason has no number";
    clickAndSettle(page()->ApplyButtonCF);
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_FALSE(services()["forwarding"].toObject().contains("1,1"));
    EXPECT_EQ(services()["forwarding"].toObject()["2,1"].toString(), "777") << "no reply untouched";
    EXPECT_FALSE(page()->CheckBox_CFB->isChecked());
}

TEST_F(MainformServices, ANumberMissingOrTooLongSendsNothing)
{
    startReady();
    openPage();
    const double before = commandLines();
    page()->CheckBox_CFB->click();
    clickAndSettle(page()->ApplyButtonCF);
    EXPECT_EQ(lastBox(), langText("SET_SUPPLY_INPUT_CFNO"));
    page()->Edit_CFB->setText(QString(30, '1'));
    clickAndSettle(page()->ApplyButtonCF);
    EXPECT_EQ(lastBox(), langText("SET_SUPPLY_CFNO_TOOLONG"));
    EXPECT_EQ(commandLines(), before);
    EXPECT_FALSE(services()["forwarding"].toObject().contains("1,1"));
    // What the user typed is still there to be corrected.
    EXPECT_TRUE(page()->CheckBox_CFB->isChecked());
}

TEST_F(MainformServices, BarringNeedsTheRightPassword)
{
    startReady();
    openPage();
    page()->SSCBBtn->click();
    ASSERT_TRUE(page()->CheckBox_OI->isVisible());
    ASSERT_TRUE(page()->CheckBox_OI->isEnabled());
    QString password = "0000";
    int asked = 0;
    page()->setPasswordAsker([&] {
        ++asked;
        return password;
    });

    page()->CheckBox_OI->click();
    EXPECT_FALSE(page()->CheckBox_OX->isEnabled());
    clickAndSettle(page()->ApplyButtonCB);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGFAILTRYAGAIN"));
    EXPECT_TRUE(services()["barring"].toObject().isEmpty()) << "the card state is unchanged";
    EXPECT_FALSE(page()->CheckBox_OI->isChecked());
    EXPECT_TRUE(page()->CheckBox_OX->isEnabled());

    // A password that is no password is not sent.
    const double before = commandLines();
    page()->CheckBox_OI->click();
    password = "12";
    clickAndSettle(page()->ApplyButtonCB);
    EXPECT_EQ(lastBox(), langText("SET_CB_PASSWORD_FORMAT"));
    EXPECT_EQ(commandLines(), before);

    password = "2468";
    clickAndSettle(page()->ApplyButtonCB);
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_EQ(services()["barring"].toObject(), (QJsonObject{{"OI", 1}}));
    EXPECT_TRUE(page()->CheckBox_OI->isChecked());
    EXPECT_FALSE(page()->CheckBox_OX->isEnabled()) << "held by outgoing international";
    EXPECT_FALSE(page()->ApplyButtonCB->isEnabled());
}

TEST_F(MainformServices, CallWaitingAndTheCallerNumberAreSwitched)
{
    startReady();
    openPage();
    page()->SSCLIPBtn->click();
    page()->CheckBox_CCWA->click();
    ASSERT_TRUE(page()->ApplyButtonCLIP->isEnabled());
    clickAndSettle(page()->ApplyButtonCLIP);
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_EQ(services()["waiting"].toInt(), 0);
    EXPECT_FALSE(page()->CheckBox_CCWA->isChecked());
    page()->CheckBox_CCWA->click();
    clickAndSettle(page()->ApplyButtonCLIP);
    EXPECT_EQ(services()["waiting"].toInt(), 1);
    EXPECT_TRUE(page()->CheckBox_CCWA->isChecked());

    page()->CheckBox_CLIP->click();
    clickAndSettle(page()->ApplyButtonCLIP);
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_EQ(services()["clir"].toArray(), (QJsonArray{2, 3}));
    EXPECT_TRUE(page()->CheckBox_CLIP->isChecked()) << "read back from the card";
    EXPECT_EQ(generalSettings().record().callerIdMode, 1);
    AllConfigFile saved(generalSettings().path());
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.record().callerIdMode, 1) << "written to the settings file";

    // A card that refuses: the message, and the stored choice stays.
    ASSERT_EQ(control("fault error +CLIR= cme 30").rfind("OK", 0), 0u);
    page()->CheckBox_CLIP->click();
    clickAndSettle(page()->ApplyButtonCLIP);
    EXPECT_EQ(lastBox(), langText("SET_SUPPLY_CLIP_DEFEAT"));
    EXPECT_EQ(generalSettings().record().callerIdMode, 1);
    EXPECT_TRUE(page()->CheckBox_CLIP->isChecked());
}

TEST_F(MainformServices, AFirstStartLeavesTheNetworksCallerIdAloneUntilTheUserAppliesOne)
{
    startReady();
    EXPECT_EQ(generalSettings().record().callerIdMode, CallerIdNotApplied);
    EXPECT_EQ(services()["clir"].toArray(), (QJsonArray{0, 3})) << "nothing was sent at Ready";
    openPage();
    page()->SSCLIPBtn->click();
    page()->CheckBox_CLIP->click();
    clickAndSettle(page()->ApplyButtonCLIP);
    EXPECT_EQ(generalSettings().record().callerIdMode, 1);
    EXPECT_EQ(services()["clir"].toArray(), (QJsonArray{2, 3}));
}

TEST_F(MainformServices, ALostCardClosesThePageAndTheNextShowingReadsAgain)
{
    startReady();
    openPage();
    ASSERT_EQ(count("SET_SUPPLY_SUCCESS"), 1);
    // The choice kept in the settings goes to the card at the next Ready.
    generalSettings().record().callerIdMode = 1;

    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    // The main window shows its Internet page for a lost card; the page is
    // closed and has forgotten what it read.
    EXPECT_FALSE(page()->isVisible());
    EXPECT_FALSE(page()->CheckBox_CFNRY->isEnabled());
    EXPECT_FALSE(page()->CheckBox_CCWA->isEnabled());
    EXPECT_FALSE(page()->settings().loaded());

    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(reach(Ready));
    EXPECT_TRUE(pumpUntil([&] { return services()["clir"].toArray() == QJsonArray{2, 3}; }));
    openPage();
    EXPECT_EQ(count("SET_SUPPLY_SUCCESS"), 2) << "read again";
    EXPECT_TRUE(page()->CheckBox_CFNRY->isChecked());
    EXPECT_TRUE(page()->CheckBox_CFNRY->isEnabled());
}

TEST_F(MainformServices, ACardStateOtherThanReadyHandsOverToTheSecurityPage)
{
    startReady();
    openPage();
    page()->CardStateChanged(WaitPin);
    EXPECT_FALSE(page()->isVisible());
    EXPECT_TRUE(main->Set_securityform->isVisible());
    EXPECT_EQ(main->SetMenuForm->shownPage(), TSetMenuForm::Security);
    for (QCheckBox* box : page()->barringBoxes)
        EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(page()->settings().forwardingReadMask(), SupplementarySettings::AllReasons);
    // Shown without a ready card: nothing is asked of the network. (The
    // security page's own reading, when it showed, goes first.)
    ASSERT_TRUE(drainCard());
    const double before = commandLines();
    main->SetMenuForm->ShowPage(TSetMenuForm::Services);
    EXPECT_TRUE(page()->isVisible());
    EXPECT_FALSE(page()->reading());
    ASSERT_TRUE(settled());
    EXPECT_EQ(commandLines(), before);
    EXPECT_FALSE(page()->CheckBox_CFU->isEnabled());
}

TEST_F(MainformServices, AFailedReadingWarnsAndIsTriedAgain)
{
    startReady();
    ASSERT_EQ(control("fault error +CCFC= cme 30 times 1").rfind("OK", 0), 0u);
    openPage();
    EXPECT_EQ(lastBox(), langText("SET_SUPPLY_CALLSET_DEFEAT").trimmed());
    EXPECT_FALSE(page()->CheckBox_CFU->isEnabled()) << "its read failed";
    EXPECT_TRUE(page()->CheckBox_CFB->isEnabled());
    main->SetMenuForm->SafecfgButton->click();
    main->SetMenuForm->SupplyButton->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(lastBox(), langText("SET_SUPPLY_SUCCESS"));
    EXPECT_TRUE(page()->CheckBox_CFU->isEnabled());
}

TEST_F(MainformServices, AConnectionBeingSetUpHoldsApply)
{
    startReady();
    openPage();
    page()->CheckBox_CFB->click();
    ASSERT_TRUE(page()->ApplyButtonCF->isEnabled());
    WindowMessage connecting(wm::WM_DATA_STATE, 1, 0);
    QCoreApplication::sendEvent(page(), &connecting);
    EXPECT_FALSE(page()->ApplyButtonCF->isEnabled());
    page()->ApplyButtonCFClick();
    EXPECT_FALSE(page()->applying());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(services()["forwarding"].toObject().contains("1,1")) << "nothing sent meanwhile";
    WindowMessage connected(wm::WM_DATA_STATE, 3, 0);
    QCoreApplication::sendEvent(page(), &connected);
    EXPECT_TRUE(page()->ApplyButtonCF->isEnabled()) << "connected: the card takes commands again";
}

// The page on a card that answers each command line late, its AT trace
// read to see what was asked.
class MainformServicesSlowCard : public MainformServices {
protected:
    void SetUp() override { ::setenv("DATACARD_AT_TRACE", "1", 1); }
    void TearDown() override
    {
        MainformServices::TearDown();
        ::unsetenv("DATACARD_AT_TRACE");
    }

    // Ready, the card slow; the page opened and reading, not waited for.
    void openSlowly(int ms)
    {
        startReady();
        ASSERT_EQ(control("fault slow " + std::to_string(ms)).rfind("OK", 0), 0u);
        main->ConfigButton->click();
        main->SetMenuForm->SupplyButton->click();
        ASSERT_TRUE(page()->isVisible());
        ASSERT_TRUE(page()->reading());
    }
    // The command lines of the trace sent to the card that match.
    static int sent(const QString& pattern)
    {
        const QRegularExpression line(QStringLiteral("^-> AT\\") + pattern);
        int n = 0;
        for (const QString& traced : LogCapture::lines(QStringLiteral("datacard.at")))
            n += line.match(traced).hasMatch() ? 1 : 0;
        return n;
    }
    static int forwardingAsked() { return sent(QStringLiteral("+CCFC=\\d,2$")); }
    // The barring of the page; the security page asks "SC" of its own.
    static int barringAsked() { return sent(QStringLiteral("+CLCK=\"(AO|OI|OX|AI|IR)\",2$")); }
    static int othersAsked() { return sent(QStringLiteral("+CLIR\\?$")) + sent(QStringLiteral("+CCWA=1,2$")); }
    // The box that shows; one that went is hidden at once and deleted later.
    TProgressBoxForm* progressBox() const
    {
        if (main)
            for (TProgressBoxForm* box : main->findChildren<TProgressBoxForm*>())
                if (!box->isHidden())
                    return box;
        return nullptr;
    }
    // Everything asked of the card so far has run and come back: a probe
    // queued behind it has.
    static bool cardQuiet()
    {
        QObject probe;
        bool back = false;
        cardClient().run(&probe, [] {}, [&] { back = true; });
        return pumpEventsUntil([&] { return back; });
    }
    long verdicts() const { return count("SET_SUPPLY_SUCCESS") + count("SET_SUPPLY_CALLSET_DEFEAT"); }

    LogCapture log;
};

TEST_F(MainformServicesSlowCard, ACancelInTheMiddleStopsBeforeTheNextRequestAndKeepsWhatWasRead)
{
    openSlowly(300);
    TProgressBoxForm* box = progressBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->style(), MsgButtonMode::MSG_BUTTON_SINGLE) << "the cancel style";
    EXPECT_EQ(box->text(), langText("SET_SUPPLY_LOADING"));

    // The window answers a click while the card works on the first reason.
    ASSERT_TRUE(pumpEventsUntil([&] { return forwardingAsked() == 1; }));
    page()->SSCBBtn->click();
    EXPECT_EQ(page()->tab(), TSet_SS::Tab::Barring);
    EXPECT_TRUE(page()->CheckBox_AO->isVisible());
    EXPECT_TRUE(page()->reading());
    EXPECT_GT(cardClient().pending(), 0u) << "the card has not answered yet";

    // Cancelled while the first barring facility is asked.
    ASSERT_TRUE(pumpEventsUntil([&] { return barringAsked() == 1; }));
    const int forwardingAtCancel = forwardingAsked();
    const int barringAtCancel = barringAsked();
    box->CancleImButton->click();
    ASSERT_TRUE(pumpEventsUntil([&] { return !page()->reading(); }));
    EXPECT_EQ(progressBox(), nullptr);
    ASSERT_TRUE(cardQuiet());
    EXPECT_EQ(cardClient().pending(), 0u) << "nothing more asked";
    EXPECT_EQ(forwardingAtCancel, 4);
    EXPECT_EQ(forwardingAsked(), 4);
    EXPECT_EQ(barringAsked(), barringAtCancel) << "no further +CLCK after the cancel";
    EXPECT_EQ(othersAsked(), 0);

    // What was read stays; the rest shows as not read, and no verdict.
    EXPECT_EQ(verdicts(), 0);
    EXPECT_FALSE(page()->settings().loaded());
    EXPECT_EQ(page()->settings().forwardingReadMask(), 0);
    EXPECT_EQ(page()->settings().barringReadMask(), SupplementarySettings::AllFacilities)
        << "the answer on its way was not taken in";
    for (QCheckBox* box : page()->barringBoxes)
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_FALSE(page()->CheckBox_CLIP->isEnabled());
    page()->SSCFBtn->click();
    EXPECT_TRUE(page()->CheckBox_CFNRY->isChecked());
    EXPECT_EQ(page()->Edit_CFNRY->text(), "777");
    EXPECT_TRUE(page()->CheckBox_CFU->isEnabled());

    // Shown again, the card quick again: only what is missing is read.
    ASSERT_EQ(control("fault slow 0").rfind("OK", 0), 0u);
    main->SetMenuForm->SafecfgButton->click();
    main->SetMenuForm->SupplyButton->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(forwardingAsked(), 4);
    EXPECT_EQ(barringAsked(), barringAtCancel + SupplementarySettings::FacilityCount);
    EXPECT_EQ(othersAsked(), 2);
    EXPECT_EQ(lastBox(), langText("SET_SUPPLY_SUCCESS"));
    EXPECT_TRUE(page()->CheckBox_CCWA->isEnabled());
    EXPECT_TRUE(page()->settings().loaded());
}

TEST_F(MainformServicesSlowCard, LeavingThePageWhileItReadsStopsTheReading)
{
    openSlowly(300);
    ASSERT_TRUE(pumpEventsUntil([&] { return forwardingAsked() == 1; }));
    // A click on the main window, answered at once: the security page.
    const int atLeaving = forwardingAsked();
    main->SetMenuForm->SafecfgButton->click();
    EXPECT_TRUE(main->Set_securityform->isVisible());
    EXPECT_FALSE(page()->isVisible());
    EXPECT_FALSE(page()->reading());
    EXPECT_EQ(progressBox(), nullptr);
    ASSERT_TRUE(cardQuiet());
    EXPECT_EQ(forwardingAsked(), atLeaving) << "nothing asked after the page was left";
    EXPECT_EQ(barringAsked() + othersAsked(), 0);
    EXPECT_EQ(verdicts(), 0);
    EXPECT_FALSE(page()->CheckBox_CFU->isEnabled()) << "the answer on its way was not taken in";
    EXPECT_FALSE(page()->settings().loaded());
}

TEST_F(MainformServicesSlowCard, AnApplyWaitsForTheNetworkWithoutHoldingTheWindow)
{
    openSlowly(0);
    ASSERT_TRUE(settled());
    ASSERT_EQ(control("fault slow 300").rfind("OK", 0), 0u);
    page()->CheckBox_CFB->click();
    page()->Edit_CFB->setText("123");
    const int registrations = sent(QStringLiteral("+CCFC=1,3"));
    page()->ApplyButtonCF->click();
    EXPECT_TRUE(page()->applying());
    EXPECT_FALSE(page()->ApplyButtonCF->isEnabled());
    EXPECT_FALSE(page()->SSCBBtn->isEnabled()) << "the tabs wait for the apply";
    EXPECT_FALSE(page()->CheckBox_CFB->isEnabled());
    // A second press meanwhile sends nothing twice.
    page()->ApplyButtonCFClick();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sent(QStringLiteral("+CCFC=1,3")), registrations + 1);
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_EQ(services()["forwarding"].toObject()["1,1"].toString(), "123");
    EXPECT_TRUE(page()->CheckBox_CFB->isChecked());
    EXPECT_TRUE(page()->CheckBox_CFB->isEnabled());
    EXPECT_TRUE(page()->SSCBBtn->isEnabled());

    // Left in the middle of an apply: what was sent is read at the next
    // showing, nothing more is asked meanwhile.
    page()->CheckBox_CFB->click();
    page()->ApplyButtonCF->click();
    ASSERT_TRUE(pumpEventsUntil([&] { return sent(QStringLiteral("+CCFC=1,4")) == 1; }));
    const int readsAtLeaving = forwardingAsked();
    page()->CancelButton->click();
    EXPECT_FALSE(page()->applying());
    ASSERT_TRUE(cardQuiet());
    EXPECT_EQ(forwardingAsked(), readsAtLeaving) << "not read back after the page was left";
    EXPECT_FALSE(page()->settings().loaded());
    ASSERT_EQ(control("fault slow 0").rfind("OK", 0), 0u);
    main->SetMenuForm->SupplyButton->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(forwardingAsked(), readsAtLeaving + 1) << "busy read again";
    EXPECT_FALSE(page()->CheckBox_CFB->isChecked());
}

TEST_F(MainformServicesSlowCard, TheWindowClosedWhileThePageReadsGetsNothing)
{
    openSlowly(300);
    ASSERT_TRUE(pumpEventsUntil([&] { return forwardingAsked() == 1; }));
    const std::size_t shown = boxes.boxes.size();
    main.reset();
    ASSERT_TRUE(cardQuiet());
    EXPECT_EQ(cardClient().pending(), 0u);
    EXPECT_EQ(boxes.boxes.size(), shown) << "no verdict for a page that is gone";
    EXPECT_EQ(forwardingAsked(), 1);
}

}  // namespace
