// The network page and the operator dialog in the main window, through the
// real device library on the virtual card: the settings menu's network
// button, a manual registration that the operator label follows, the card
// commands blocked meanwhile, and a data connection resting the page.

#include "CardSettle.h"
#include "MainformCardFixture.h"

#include "dataconn/Ui_data_connectform.h"
#include "network/Ui_manualsetfrm.h"
#include "network/Ui_setnetfrm.h"
#include "network/Ui_statuswindow.h"
#include "settings/Ui_setmenufrm.h"
#include "widgets/TImButton.h"

#include <QAction>
#include <QGroupBox>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

class MainformNetwork : public MainformCard {
protected:
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}, {"network", QJsonObject{{"scanMs", 50}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_NE(page(), nullptr);
        page()->Manual_Set->setSearchPause(std::chrono::milliseconds(0));
    }
    TSet_netform* page() const { return main->Set_netform; }
    void openPage()
    {
        main->ConfigButton->click();
        main->SetMenuForm->NetcfgButton->click();
        ASSERT_TRUE(page()->isVisible());
    }
};

TEST_F(MainformNetwork, AManualRegistrationMovesTheOperatorLabelWithTheCommandsBlockedMeanwhile)
{
    startReady();
    openPage();
    EXPECT_EQ(main->Label_Caption->text(), langText("SET_BTN_STR_NETSETING"));
    EXPECT_FALSE(main->SetMenuForm->NetcfgButton->isEnabled());
    EXPECT_EQ(page()->checkedNetOpt(), 0);

    page()->RadioGroup_NetOpt->findChildren<QRadioButton*>()[1]->click();
    ASSERT_TRUE(page()->ApplyButton->isEnabled());
    page()->ApplyButton->click();
    TManual_Set* dialog = page()->Manual_Set;
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(main->Menu_FSettings->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return dialog->searchFinished() && !dialog->workRunning(); }));
    // The list is there; until a choice is made the card commands wait.
    // (Going online and powering off are not offered while the card is
    // ready: hidden actions are disabled anyway.)
    ASSERT_TRUE(main->Menu_Offline->isVisible());
    ASSERT_TRUE(main->Menu_Exit->isVisible());
    for (QAction* command : {main->Menu_Offline, main->Menu_Exit})
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();

    QTreeWidget* list = dialog->OperatorListView;
    QTreeWidgetItem* mobile = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(2) == "46000")
            mobile = list->topLevelItem(i);
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->text(3), "2G");
    list->setCurrentItem(mobile);
    // The SIM's provider name is known (the timer read it): the chosen
    // network, roaming for this SIM, is still shown by its own name.
    SetSpnText("China Unicom");
    dialog->Apply_BtnClick();
    ASSERT_TRUE(pumpUntil([&] {
        const std::vector<QString> texts = boxTexts();
        return std::count(texts.begin(), texts.end(), langText("SET_MSG_STR_MANUALSELECTOK")) == 1;
    }));
    EXPECT_TRUE(pumpUntil([&] { return main->Label_OperaName->text() == langText("Main_Operator_ChinaMobile_STR"); }))
        << main->Label_OperaName->text().toStdString();
    for (QAction* command : {main->Menu_Offline, main->Menu_Exit, main->Menu_FSettings})
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    EXPECT_EQ(generalSettings().record().netSelectOption, 1);
    EXPECT_EQ(page()->checkedNetOpt(), 1);
}

TEST_F(MainformNetwork, ASearchGivenUpOnASlowCardLeavesTheWindowUsableAndShowsNoList)
{
    startReady();
    openPage();
    page()->RadioGroup_NetOpt->findChildren<QRadioButton*>()[1]->click();
    TManual_Set* dialog = page()->Manual_Set;
    // The pause is ended by the test, so that the card is slow before the scan.
    dialog->setSearchPause(std::chrono::hours(1));
    page()->ApplyButton->click();
    ASSERT_TRUE(pumpUntil([&] { return dialog->statusWindow()->isVisible(); }));
    ASSERT_EQ(control("fault slow 150"), "OK");
    const std::size_t sent = DeviceLibrary::instance().engine().stats().commands;
    dialog->searchPauseTick();
    ASSERT_TRUE(pumpUntil([&] { return DeviceLibrary::instance().engine().stats().commands > sent; }));
    // The card scans; the waiting window's cancel is answered at once.
    ASSERT_TRUE(dialog->scanning());
    dialog->statusWindow()->CancelButton->click();
    EXPECT_FALSE(dialog->statusWindow()->isVisible());
    EXPECT_TRUE(dialog->Refresh_Btn->isEnabled());
    EXPECT_FALSE(main->Menu_FSettings->isEnabled()) << "the dialog is still open";

    // Leaving the dialog brings the card back to automatic and the commands.
    dialog->Cancel_BtnClick();
    ASSERT_TRUE(drainCard());
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(control("fault clear"), "OK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->OperatorListView->topLevelItemCount(), 0) << "the given-up list is not shown";
    for (QAction* command : {main->Menu_Offline, main->Menu_Exit, main->Menu_FSettings})
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    EXPECT_EQ(page()->checkedNetOpt(), 0);
}

TEST_F(MainformNetwork, ADataConnectionRestsThePageUntilItEnds)
{
    startReady();
    ASSERT_TRUE(pumpUntil([&] { return main->Data_connectform->dialupService() != nullptr; }));
    openPage();
    ASSERT_TRUE(page()->RadioGroup_NetOpt->isEnabled())
        << page()->choice().callBusy() << page()->choice().dataBusy() << page()->choice().cardState();
    main->InternetButton->click();
    main->Data_connectform->ImButtonConnectClick();
    ASSERT_TRUE(pumpUntil([&] { return main->Data_connectform->connectionState() == TData_connectform::Connected; }));
    ASSERT_TRUE(pumpUntil([&] { return !page()->RadioGroup_NetOpt->isEnabled(); }));
    EXPECT_FALSE(page()->RadioGroup_Auto->isEnabled());
    // The settings menu's button keeps them resting too.
    openPage();
    EXPECT_FALSE(page()->RadioGroup_NetOpt->isEnabled());

    main->InternetButton->click();
    main->Data_connectform->ImButtonConnectClick(); // the same button hangs up
    ASSERT_TRUE(pumpUntil([&] { return main->Data_connectform->connectionState() == TData_connectform::Disconnected; }));
    EXPECT_TRUE(pumpUntil([&] { return page()->RadioGroup_NetOpt->isEnabled(); }));
    EXPECT_TRUE(page()->RadioGroup_Auto->isEnabled());
}

} // namespace
