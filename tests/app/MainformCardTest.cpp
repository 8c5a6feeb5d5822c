// The main window through the real device library on the virtual card,
// offscreen: bring-up, PIN and PUK, the network lock, the card going and
// coming, the network's changes and the notifications. The card states move
// by the window's own posted messages; timers are ticked by hand.

#include "CardSettle.h"
#include "MainformCardFixture.h"
#include "device/pcstore/Schema.h"
#include "platform/DataPaths.h"

#include <sqlite3.h>

namespace {

TEST_F(MainformCard, PinAskedWrongThenRightReachesReady)
{
    startWith({});
    ASSERT_TRUE(pumpUntil([&] { return main->pinDialog() != nullptr; }));
    EXPECT_EQ(main->cardState(), WaitPin);
    EXPECT_FALSE(main->Timer_Start.isActive()) << "the start screen closes when the SIM asks";
    EXPECT_FALSE(main->isEnabled());

    typeCode(main->pinDialog(), "0000");
    ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("Main_WrongPIN_STR")});
    ASSERT_TRUE(pumpUntil([&] { return main->pinDialog() != nullptr && main->cardState() == WaitPin; }));

    typeCode(main->pinDialog(), "1234");
    ASSERT_TRUE(reach(Ready));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->Label_OperaName->text(), langText("Main_Operator_ChinaUnicom_STR"));
    EXPECT_NE(main->Label_NetWorkType->text(), langText("Main_NServer_STR"));
    EXPECT_EQ(main->Image_Simcard->toolTip(), langText("Main_SIMREAD_STR"));
    EXPECT_TRUE(main->monitorTimer(MonitorTimer::Rssi).isActive());
    EXPECT_TRUE(main->monitor().signalPresent());
    EXPECT_TRUE(main->Menu_Offline->isVisible());
}

TEST_F(MainformCard, ThreeWrongPinsThenPukAndNewPin)
{
    startWith({});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pumpUntil([&] { return main->pinDialog() != nullptr && main->cardState() == WaitPin; }));
        typeCode(main->pinDialog(), "0000");
        ASSERT_TRUE(pumpUntil([&] { return boxes.boxes.size() == static_cast<std::size_t>(i + 1); }));
    }
    EXPECT_EQ(boxes.boxes.back().text, langText("Main_PINLock_STR"));
    ASSERT_TRUE(reach(WaitPuk));
    ASSERT_NE(main->pukDialog(), nullptr);
    typeCode(main->pukDialog(), "12345678");
    ASSERT_TRUE(pumpUntil([&] { return main->newPinDialog() && main->newPinDialog()->isVisible(); }));
    main->newPinDialog()->Edit_Password1->setText("4321");
    main->newPinDialog()->Edit_Password2->setText("4321");
    main->newPinDialog()->ImButton_OKClick();
    ASSERT_TRUE(reach(Ready));
    EXPECT_EQ(main->pukDialog(), nullptr);
    EXPECT_EQ(main->newPinDialog(), nullptr);
}

TEST_F(MainformCard, CancelledPukLeavesTheSimUnvalidated)
{
    startWith({{"sim", QJsonObject{{"pinAttempts", 0}}}});
    ASSERT_TRUE(reach(WaitPuk));
    main->pukDialog()->ImButton_CancelClick();
    ASSERT_TRUE(reach(PinCancelled));
    EXPECT_EQ(main->Image_Simcard->toolTip(), langText("Main_SIMCANCLEVALIDATE_STR"));
    EXPECT_EQ(main->trayState().index(), 9);
    EXPECT_EQ(main->pukDialog(), nullptr);
}

// A number of the SIM's own emergency list typed into the PIN dialog and
// cancelled leaves the card waiting for its PIN, so the number can be
// dialled; another text cancels the PIN as before.
TEST_F(MainformCard, TheSimsEmergencyNumbersReachThePinDialog)
{
    struct Case {
        const char* typed;
        bool keepsWaiting;
    } const cases[] = {
        {"110", true},   // on this SIM's list only
        {"112", true},   // every telephone's
        {"1100", false},
    };
    for (const Case& c : cases) {
        startWith({{"sim", QJsonObject{{"emergencyNumbers", QJsonArray{"110", "999"}}}}});
        ASSERT_TRUE(pumpUntil([&] { return main->pinDialog() != nullptr; }));
        // The SIM's list comes back from the card before the user types.
        ASSERT_TRUE(settleCard());
        const QPointer<TPasswordDlg> dialog = main->pinDialog();
        dialog->Edit_Password1->setText(QString::fromLatin1(c.typed));
        dialog->ImButton_CancelClick();
        // An emergency number closes the dialog without an answer to the
        // card; anything else cancels the PIN.
        EXPECT_EQ(dialog->result() == TPasswordDlg::CancelResult, c.keepsWaiting) << c.typed;
        if (c.keepsWaiting) {
            EXPECT_TRUE(main->isEnabled()) << c.typed << ": the main window is usable for the call";
        } else {
            EXPECT_TRUE(reach(PinCancelled)) << c.typed;
        }
        ASSERT_TRUE(settleCard());
        EXPECT_EQ(main->cardState(), c.keepsWaiting ? WaitPin : PinCancelled) << c.typed;
        main.reset();
        ASSERT_TRUE(drainCard());
    }
}

TEST_F(MainformCard, NoSimAndACardThatStartsOffline)
{
    startWith({{"sim", QJsonObject{{"present", false}}}});
    ASSERT_TRUE(reach(NoSim));
    EXPECT_EQ(main->Image_Simcard->toolTip(), langText("Main_NetstatNosim_STR"));
    main.reset();

    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}, {"network", QJsonObject{{"online", false}}}});
    ASSERT_TRUE(reach(Ready)) << "an offline card is switched online by itself";
}

TEST_F(MainformCard, TheCardPulledOutAndPutBack)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
    ASSERT_TRUE(reach(Ready));
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    EXPECT_EQ(main->Image_Netcard->toolTip(), langText("Main_NotDetected1_Str"));
    EXPECT_FALSE(main->monitorTimer(MonitorTimer::Rssi).isActive());
    EXPECT_FALSE(main->Menu_Offline->isVisible());
    ASSERT_EQ(control("plug"), "OK");
    ASSERT_TRUE(reach(Ready)) << "back without restarting";
}

TEST_F(MainformCard, LimitedAndNoServiceAndRoamingWithAProviderName)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}, {"spn", "Travel SIM"}}}});
    ASSERT_TRUE(reach(Ready));
    // The SIM's provider name is read on its timer; at home it replaces the
    // network's name.
    main->monitorTimerTick(MonitorTimer::Spn);
    EXPECT_TRUE(pumpUntil([&] { return main->Label_OperaName->text() == "Travel SIM"; }));

    ASSERT_EQ(control("network limited").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->Label_NetWorkType->text() == langText("Main_LServer_STR"); }));
    main->monitorTimerTick(MonitorTimer::Rssi);
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(main->monitor().signalPresent()) << "a reported limited service shows no bars";

    ASSERT_EQ(control("network none").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->Label_NetWorkType->text() == langText("Main_NServer_STR"); }));

    ASSERT_EQ(control("network roaming").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->Label_Roam->text() == "R"; }));
    // Roaming: the network's own name, not the SIM's.
    main->Menu_OfflineClick();
    ASSERT_TRUE(reach(Offline));
    main->Menu_OnlineClick();
    ASSERT_TRUE(reach(Ready));
    EXPECT_EQ(main->Label_Roam->text(), "R");
    EXPECT_NE(main->Label_OperaName->text(), "Travel SIM");
}

TEST_F(MainformCard, NetworkLockUnlockedAndLockedOut)
{
    const QJsonObject locked{{"supported", true}, {"enabled", true}, {"networks", QJsonArray{"26202"}},
                             {"code", "1234567890123456"}, {"attempts", 2}};
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}, {"netLock", locked}});
    ASSERT_TRUE(pumpUntil([&] { return main->unlockDialog() != nullptr; }));
    EXPECT_EQ(main->cardState(), NetUnlockPrompt);
    EXPECT_FALSE(main->isEnabled());
    main->unlockDialog()->Edit_Password->setText("1234567890123456");
    main->unlockDialog()->OkButtonClick();
    ASSERT_TRUE(reach(Ready));
    main.reset();

    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}, {"netLock", locked}});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pumpUntil([&] { return main->unlockDialog() != nullptr; })) << "attempt " << i;
        main->unlockDialog()->Edit_Password->setText("9999999999999999");
        main->unlockDialog()->OkButtonClick();
        ASSERT_TRUE(pumpUntil([&] { return main->unlockDialog() == nullptr; }));
    }
    ASSERT_TRUE(reach(NoSim)) << "locked out: the SIM cannot be used";
    EXPECT_TRUE(main->UnlockDataCard->isVisible());
    EXPECT_EQ(boxes.boxes.back().text, langText("Main_Lock_Net"));
}

TEST_F(MainformCard, NewMessageClassZeroAndLowBatteryReachTheUser)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
    ASSERT_TRUE(reach(Ready));
    main->hide();  // out of sight: popups tell

    // A long message arrives in two parts; the window holds the entry they
    // make.
    const std::string text = "Meeting moved to Thursday. " + std::string(150, '.') + " Bring the slides.";
    ASSERT_EQ(control("sms +8613912345678 " + text).rfind("OK stored", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] {
        return main->newMessageRecord() && std::string(main->newMessageRecord()->text) == text;
    }));
    EXPECT_STREQ(main->newMessageRecord()->number, "+8613912345678");
    EXPECT_EQ(usedParts(*main->newMessageRecord()), 2);
    EXPECT_TRUE(main->ImImage_NewSms->isVisibleTo(main.get()));
    EXPECT_EQ(main->trayState().list(), TrayList::NewSms);
    EXPECT_TRUE(main->trayState().animating());
    ASSERT_NE(main->newMessagePopup(), nullptr);
    EXPECT_EQ(main->newMessagePopup()->text(), "+8613912345678");
    EXPECT_EQ(sounds.front(), "bird.wav");
    main->Timer_TrayTimer();
    EXPECT_EQ(main->trayState().index(), 1);
    main->Timer_UpdateTrayHintTimer();
    EXPECT_EQ(main->trayIcon()->toolTip(), langText("Main_NewSMS_STR"));
    main->ImImage_NewSmsClick();
    EXPECT_FALSE(main->ImImage_NewSms->isVisibleTo(main.get()));
    EXPECT_EQ(main->trayState().list(), TrayList::Main);
    EXPECT_EQ(main->newMessageRecord(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return main->newMessagePopup() == nullptr; }));

    // A class-0 message: the library's callback, then a box of its own.
    onSmsArriveClass0("+491701234567", "Flash!");
    ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxes.boxes.back().text, "+491701234567:\nFlash!\n");

    // The battery runs low: a notice, then offline when it is empty.
    ASSERT_EQ(control("battery 3"), "OK");
    main->monitorTimerTick(MonitorTimer::Power);
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(main->monitor().display().batteryPicture, 1);
    EXPECT_EQ(main->popupCount(), 1) << "the low-battery notice";
    ASSERT_EQ(control("battery 0 3"), "OK");  // a power fault reads as empty
    main->monitorTimerTick(MonitorTimer::Power);
    ASSERT_TRUE(reach(Offline));
    EXPECT_TRUE(main->Image_power->isHidden());
}

TEST_F(MainformCard, MinimiseHidesToTheTrayOnlyWhenThereIsOne)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
    main->CloseStartForm();
    ASSERT_TRUE(main->isVisible());
    main->minimizeToTray();
    EXPECT_FALSE(main->isVisible());
    main->restoreFromTray();
    EXPECT_TRUE(main->isVisible());

    TMainform::setTrayAvailableForTests(0);
    main->minimizeToTray();
    EXPECT_TRUE(main->isVisible()) << "minimised, not hidden: there is no tray to come back from";
}

// A PC store the library refused is kept, and the user is told once, in a
// box naming its file, rather than finding the PC's folders empty.
TEST_F(MainformCard, AnUnusablePcStoreIsToldOnceInABoxNamingItsFile)
{
    const QString path = DataPaths::current().dataFile(QStringLiteral("datacard.db"));
    const std::string newer = "PRAGMA application_id = " + std::to_string(pcstore::schema::ApplicationId)
                              + "; PRAGMA user_version = 99; CREATE TABLE messages (idx)";
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* reason;
    } const cases[] = {
        {"damaged",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(8192, 'x'));
         },
         "file is not a database"},
        {"newer",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         "version 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        c.plant();
        QFile planted(path);
        ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
        const QByteArray before = planted.readAll();
        boxes.boxes.clear();

        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        main->showStartupNotices();
        main->showStartupNotices();
        std::vector<QString> told;
        for (const QString& text : boxTexts())
            if (text.contains(path))
                told.push_back(text);
        ASSERT_EQ(told.size(), 1u) << "told once a start";
        EXPECT_TRUE(told[0].startsWith(langText("PUB_MSG_STR_PcStoreRefused").section(QLatin1Char('\n'), 0, 0)))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String(c.reason))) << told[0].toStdString();
        EXPECT_EQ(boxes.boxes.back().icon, MsgIcon::Warning);
        main.reset();
        ASSERT_TRUE(planted.seek(0));
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << "the refused file was changed";
    }
}

// The PIN dialog stays on top: a start-up box under it would be hidden
// behind a dialog that takes no input while the box is up. It waits for the
// box instead.
TEST_F(MainformCard, ThePinDialogWaitsUntilTheStartBoxWasRead)
{
    const QString path = DataPaths::current().dataFile(QStringLiteral("datacard.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    setMessageBoxRecorder(nullptr);
    startWith({});
    main->showStartupNotices();
    ASSERT_NE(shownMessageBox(), nullptr);
    EXPECT_TRUE(shownMessageBox()->text().contains(path));
    EXPECT_EQ(main->startupBoxesOpen(), 1);
    ASSERT_TRUE(reach(WaitPin));
    EXPECT_EQ(main->pinDialog(), nullptr) << "the PIN dialog would hide the box";

    shownMessageBox()->OkImButton->click();
    ASSERT_TRUE(pumpUntil([&] { return main->pinDialog() != nullptr; }));
    EXPECT_EQ(main->startupBoxesOpen(), 0);
    EXPECT_TRUE(main->pinDialog()->isStayOnTop());
    typeCode(main->pinDialog(), "1234");
    ASSERT_TRUE(reach(Ready));
    QFile::remove(path);
}

// A card in flight mode takes AT+CFUN=1 and keeps its radio off: the
// window tries a few times, ticking the retry timer by hand, then shows the
// card offline; Go online tries again, as few times.
TEST_F(MainformCard, ARadioThatStaysOffIsAskedAFewTimesThenShownOffline)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}},
               {"network", QJsonObject{{"online", false}}},
               {"quirks", QJsonObject{{"radioStaysOff", true}}}});
    const auto radioOn = [] { return cardLinesStartingWith("AT+CFUN=1"); };
    const auto gaveUp = [&] { return main->cardState() == Offline && main->monitor().radioGaveUp(); };
    // A looping machine asks far more than this before anything else.
    constexpr long TooMany = 12;
    const auto settle = [&] {
        for (int tick = 0; tick < 10; ++tick) {
            ASSERT_TRUE(pumpUntil([&] {
                return gaveUp() || main->monitor().timer(MonitorTimer::RadioRetry).running || radioOn() > TooMany;
            }));
            if (gaveUp() || radioOn() > TooMany)
                return;
            main->monitorTimerTick(MonitorTimer::RadioRetry);
        }
    };

    settle();
    EXPECT_EQ(radioOn(), 3);
    ASSERT_TRUE(gaveUp());
    EXPECT_FALSE(main->monitorTimer(MonitorTimer::RadioRetry).isActive());
    EXPECT_EQ(main->Image_Netcard->toolTip(), langText("Main_NetstatOffline1_STR"));
    EXPECT_TRUE(main->Menu_Online->isVisible());

    control("lines clear");
    main->Menu_OnlineClick();
    ASSERT_TRUE(pumpUntil([&] { return radioOn() >= 1; })) << "the first try goes at once";
    settle();
    EXPECT_EQ(radioOn(), 3) << "Go online: three more tries, no more";
    EXPECT_TRUE(gaveUp());
}

// A card without memory of its own refuses "ME" for messages and contacts:
// it is noted absent at the start, and the settings timer asks no more.
TEST_F(MainformCard, ACardWithoutCardMemoryIsNotAskedForItAgain)
{
    startWith({{"sim", QJsonObject{{"pinEnabled", false}}}, {"quirks", QJsonObject{{"noCardMemory", true}}}});
    ASSERT_TRUE(reach(Ready));
    const auto askedForMe = [] {
        return cardLinesStartingWith("AT+CPBS=\"ME\"") + cardLinesStartingWith("AT+CPMS=\"ME\"");
    };
    // The field sizes are read on Ready: the card refuses both selections.
    ASSERT_TRUE(pumpUntil([&] { return askedForMe() >= 2; }));
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(main->monitor().timer(MonitorTimer::CardSettings).running) << "the sizes count as read: nothing to retry";
    ASSERT_EQ(control("lines clear"), "OK");
    for (int tick = 0; tick < 4; ++tick) {
        main->monitorTimerTick(MonitorTimer::CardSettings);
        // What the tick asked of the card has been answered.
        ASSERT_TRUE(settleCard());
        EXPECT_EQ(askedForMe(), 0) << "tick " << tick;
    }
}

} // namespace
