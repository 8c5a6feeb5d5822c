// The main window through the real device library on the virtual card,
// offscreen: bring-up, PIN and PUK, the network lock, the card going and
// coming, the network's changes and the notifications. The card states move
// by the window's own posted messages; timers are ticked by hand.

#include "CardSettle.h"
#include "MainformCardFixture.h"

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
    ASSERT_TRUE(pumpUntil([&] { return !main->monitor().timer(MonitorTimer::CardSettings).running; }, 500))
        << "the sizes count as read: nothing to retry";
    ASSERT_EQ(control("lines clear"), "OK");
    for (int tick = 0; tick < 4; ++tick) {
        main->monitorTimerTick(MonitorTimer::CardSettings);
        EXPECT_FALSE(pumpUntil([&] { return askedForMe() > 0; }, 100)) << "tick " << tick;
    }
}

} // namespace
