// The Internet page, its connection log and the profile page in the main
// window, through the real device library on the virtual card: dialling its
// modem port, the traffic, hanging up, the network or the card ending the
// call, cancelling a dial, and the default profile reaching the card.

#include "CardSettle.h"
#include "MainformCardFixture.h"

#include "business/TBL_base.h"
#include "dataconn/Ui_data_connectform.h"
#include "dataconn/Ui_datalogform.h"
#include "dataconn/Ui_set_netsub.h"
#include "widgets/TImButton.h"
#include "widgets/TYbUrlLabel.h"

#include <QLineEdit>

#include <algorithm>
#include <QListWidget>
#include <QTreeWidget>

namespace {

class MainformInternet : public MainformCard {
protected:
    // A dial-up profile of its own APN; DNS and address from the network.
    static DialProfile profileWithApn(const QString& name, const QString& apn)
    {
        DialProfile profile{};
        setProfileText(profile.Name, name);
        setProfileText(profile.DialNum, QStringLiteral("*99#"));
        setProfileText(profile.APN, apn);
        setProfileFlag(profile.IsAutoGetDNS, true);
        setProfileFlag(profile.IsAutoGetPDP, true);
        setProfileText(profile.pdpType, QStringLiteral("IP"));
        return profile;
    }

    void startReady(QJsonObject changes = {})
    {
        changes.insert("sim", QJsonObject{{"pinEnabled", false}});
        startWith(changes);
        ASSERT_TRUE(reach(Ready));
        ASSERT_TRUE(pumpUntil([&] { return page()->dialupService() != nullptr; }));
        main->Timer_StartTimer();
        ASSERT_NE(main->DataLogForm, nullptr);
        page()->setTickSource([this] { return clock; });
        main->DataLogForm->Reload();
    }

    TData_connectform* page() const { return main->Data_connectform; }
    int logRows() const { return main->DataLogForm->ListViewDataLog->topLevelItemCount(); }

    bool reachData(TData_connectform::ConnectionState state)
    {
        return pumpUntil([&] { return page()->connectionState() == state; });
    }

    void connectPage()
    {
        main->InternetButton->click();
        ASSERT_TRUE(page()->isVisible());
        page()->ImButtonConnectClick();
        ASSERT_TRUE(reachData(TData_connectform::Connected)) << boxTexts().size();
        ASSERT_EQ(cardData().value("state").toString(), "online");
    }

    QJsonObject cardStateJson()
    {
        const std::string reply = control("state");
        const std::size_t brace = reply.find('{');
        if (brace == std::string::npos)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(brace))).object();
    }
    QJsonObject cardData() { return cardStateJson().value("data").toObject(); }

    std::uint32_t clock = 5000000;
};

TEST_F(MainformInternet, ConnectCountHangUpAndReadTheLog)
{
    startReady();
    const int before = logRows();
    connectPage();
    EXPECT_EQ(main->currentDataState(), TData_connectform::Connected);
    EXPECT_TRUE(main->Timer_Internet.isActive());
    EXPECT_EQ(main->Image_Internet->toolTip(), langText("Main_NetstatInternet_STR"));

    // Traffic passes; the statistics tick shows it.
    ASSERT_EQ(control("data rate 0 0"), "OK");
    ASSERT_EQ(control("data add 3000 70000").rfind("OK", 0), 0u);
    clock += TData_connectform::LinkDataUpdateMs;
    page()->LinkDataUpdateTimer();
    EXPECT_GE(page()->statistics().totalReceived(), 70000u);
    EXPECT_GE(page()->statistics().totalSent(), 3000u);
    main->Timer_UpdateTrayHintTimer();
    EXPECT_TRUE(main->trayIcon()->toolTip().contains(page()->statusText())) << main->trayIcon()->toolTip().toStdString();
    EXPECT_TRUE(page()->statusText().contains(formatDuration(1))) << page()->statusText().toStdString();

    clock += 125000;
    page()->ImButtonConnectClick();
    ASSERT_TRUE(reachData(TData_connectform::Disconnected));
    EXPECT_EQ(cardData().value("state").toString(), "idle");
    EXPECT_TRUE(boxes.boxes.empty()) << boxTexts().front().toStdString();

    // The record is in the log, and the link opens the log page on it.
    ASSERT_EQ(logRows(), before + 1);
    emit page()->QueryLog->clicked();
    EXPECT_TRUE(main->DataLogForm->isVisible());
    EXPECT_FALSE(page()->isVisible());
    EXPECT_EQ(main->Label_Caption->text(), langText("DATALOG_MSG_STR_FormCaption"));
    std::vector<MEC_CALL_ENTRY> records;
    ConnectionLog(businessRoot()->cr()).load(records);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(before + 1));
    const auto newest = std::max_element(records.begin(), records.end(),
                                         [](const auto& a, const auto& b) { return a.entryId < b.entryId; });
    EXPECT_EQ(newest->duration, 126u);
    EXPECT_GE(newest->bytesReceived, 70000.0);
    EXPECT_GE(newest->bytesSent, 3000.0);
    main->DataLogForm->ReturnButtonClick();
    EXPECT_TRUE(page()->isVisible());
}

TEST_F(MainformInternet, TheNetworkOrTheCardEndsTheCall)
{
    startReady();
    const int before = logRows();
    connectPage();
    clock += 7000;
    ASSERT_EQ(control("data drop"), "OK");
    ASSERT_TRUE(reachData(TData_connectform::Disconnected));
    EXPECT_EQ(logRows(), before + 1);

    connectPage();
    clock += 3000;
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    EXPECT_EQ(page()->connectionState(), TData_connectform::Disconnected);
    EXPECT_FALSE(page()->ImButtonConnect->isEnabled());
    EXPECT_EQ(logRows(), before + 2);
    ASSERT_TRUE(pumpUntil([&] { return page()->dialupService()->status() != dialup::LinkStatus::Connected; }));

    // Back in: the card's data call is over and a new one connects.
    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(reach(Ready));
    EXPECT_EQ(cardData().value("state").toString(), "idle");
    connectPage();
    page()->ImButtonConnectClick();
    ASSERT_TRUE(reachData(TData_connectform::Disconnected));
}

TEST_F(MainformInternet, ADialCancelledBeforeItConnects)
{
    startReady();
    const int before = logRows();
    main->InternetButton->click();
    page()->ImButtonConnectClick();
    ASSERT_EQ(page()->connectionState(), TData_connectform::Connecting);
    // The second press comes before the dial's report is handled.
    page()->ImButtonConnectClick();
    EXPECT_EQ(page()->connectionState(), TData_connectform::Canceling);
    ASSERT_TRUE(reachData(TData_connectform::Disconnected));
    ASSERT_TRUE(pumpUntil([&] { return cardData().value("state").toString() == "idle"; }));
    EXPECT_EQ(logRows(), before);
    EXPECT_TRUE(boxes.boxes.empty()) << boxTexts().front().toStdString();
    // Nothing of the cancelled dial arrives later.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(page()->connectionState(), TData_connectform::Disconnected);
}

TEST_F(MainformInternet, TheDefaultProfileReachesTheCard)
{
    {
        // A second profile with its own APN and stored credentials.
        writeShippedProfiles();
        ProfileStore store(QStringLiteral("."));
        DialProfile corporate = profileWithApn(QStringLiteral("Office"), QStringLiteral("corp.example"));
        setProfileText(corporate.AuthType, QStringLiteral("CHAP"));
        setProfileFlag(corporate.SaveuserAndPass, true);
        setProfileText(corporate.UserName, QStringLiteral("staff"));
        setProfileText(corporate.UserPass, QStringLiteral("s3cret"));
        ASSERT_EQ(store.appendProfile(corporate), ProfileResult::Ok);
    }
    // The card comes with an APN of its own.
    startReady({{"contexts", QJsonArray{QJsonObject{{"cid", 1}, {"type", "IP"}, {"apn", "3gnet"}}}}});
    // Ready gives the card the default profile: its answer comes back first.
    ASSERT_TRUE(settleCard());
    const auto context = [&] { return cardStateJson().value("contexts").toObject().value("1").toArray(); };
    EXPECT_EQ(context(), (QJsonArray{"IP", "3gnet", ""})) << "the shipped default has no APN: the card keeps its own";

    // The settings button opens the profile page; choosing the office
    // profile as default gives the card its APN and credentials.
    ASSERT_TRUE(main->ConfigButton->isEnabled());
    main->ConfigButton->click();
    TSet_netsub* profiles = main->Set_netsub;
    ASSERT_TRUE(profiles->isVisible());
    EXPECT_EQ(main->Label_Caption->text(), langText("SET_MSG_STR_CONFIG_FILESETING"));
    const QList<QListWidgetItem*> office = profiles->ListBoxFileName->findItems(QStringLiteral("Office"), Qt::MatchExactly);
    ASSERT_EQ(office.size(), 1);
    profiles->ListBoxFileName->setCurrentItem(office.front());
    profiles->DefaultButtonClick();
    EXPECT_EQ(profiles->Edit_Default->text(), QStringLiteral("Office"));
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(context(), (QJsonArray{"IP", "corp.example", ""}));
    const QJsonArray auth = cardStateJson().value("auth").toObject().value("1").toArray();
    EXPECT_EQ(auth, (QJsonArray{2, "staff", "s3cret"}));
    EXPECT_TRUE(boxes.boxes.empty()) << boxTexts().front().toStdString();

    // The next bring-up gives the card the same.
    main.reset();
    main = std::make_unique<TMainform>();
    ASSERT_TRUE(reach(Ready));
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(cardStateJson().value("auth").toObject().value("1").toArray(), (QJsonArray{2, "staff", "s3cret"}));
}

// A default profile written elsewhere (an older copy, a hand-edited file)
// with an APN the card must not be sent: the user is told of the APN, not
// of a file that opened fine.
TEST_F(MainformInternet, ADefaultApnTheCardMustNotBeSentIsNamed)
{
    {
        writeShippedProfiles();
        ProfileStore store(QStringLiteral("."));
        ASSERT_EQ(store.appendProfile(profileWithApn(QStringLiteral("Odd"), QStringLiteral("corp\"net"))), ProfileResult::Ok);
        ASSERT_EQ(store.setDefaultProfile(QStringLiteral("Odd")), ProfileResult::Ok);
    }
    startReady();
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts().front(), langText("SET_APN_FAILED_STR"));
}

}  // namespace
