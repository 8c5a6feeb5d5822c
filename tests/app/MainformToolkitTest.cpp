// The SIM toolkit in the main window, through the real device library on
// the virtual card: the STK button's page leads to the toolkit, whose menus
// come from the card; the toolkit's USSD button leads back; without the
// card the buttons rest.

#include "CardSettle.h"
#include "MainformCardFixture.h"

#include "services/Satmenudisplay.h"
#include "services/Ui_affixationfrm.h"
#include "services/Ui_ussd.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QListWidget>

namespace {

class MainformToolkit : public MainformCard {
protected:
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_TRUE(pumpUntil([&] { return main->StkButton->isEnabled(); }));
        main->StkButton->click();
        ASSERT_TRUE(main->Affixationfrm->isVisible());
    }
    TSatMenuDisplayForm* page() const { return main->SatMenuDisplayForm; }
    QStringList listed() const
    {
        QStringList items;
        for (int i = 0; i < page()->SatMenuDisplayListBox->count(); ++i)
            items << page()->SatMenuDisplayListBox->item(i)->text();
        return items;
    }
};

TEST_F(MainformToolkit, TheMenusOfTheCardAreReachedFromTheStkButtonAndLeadBackToUssd)
{
    startReady();
    main->Affixationfrm->stkBTN->click();
    ASSERT_TRUE(page()->isVisible());
    EXPECT_FALSE(main->Affixationfrm->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return page()->SatMenuDisplayListBox->count() == 3; }));
    EXPECT_EQ(page()->SatMenuLabel->text(), QStringLiteral("Services"));
    EXPECT_EQ(listed(), (QStringList{"News", "Balance", "Hotline"}));
    EXPECT_EQ(main->Label_Caption->text(), QStringLiteral("STK"));

    page()->SatMenuDisplayListBox->setCurrentRow(0);
    page()->SatMenuDisplay_OkButton->click();
    ASSERT_TRUE(pumpUntil([&] { return page()->level() == 1; }));
    EXPECT_EQ(listed(), (QStringList{"Today", "Top up", "Subscribe"}));

    page()->buttonUssdBTN->click();
    EXPECT_TRUE(main->Affixationfrm->isVisible());
    EXPECT_TRUE(main->Ussdfrm->isVisible());
    EXPECT_FALSE(page()->isVisible());

    // Back in the toolkit, the sub-menu is listed again without asking.
    main->Affixationfrm->stkBTN->click();
    EXPECT_EQ(page()->level(), 1);
    EXPECT_EQ(listed(), (QStringList{"Today", "Top up", "Subscribe"}));
}

TEST_F(MainformToolkit, OfflineTheServiceButtonsRestAndTheStkButtonIsOff)
{
    startReady();
    main->Menu_OfflineClick();
    ASSERT_TRUE(reach(Offline));
    EXPECT_FALSE(main->StkButton->isEnabled());
    EXPECT_FALSE(main->Affixationfrm->stkBTN->isEnabled());
    EXPECT_FALSE(main->Affixationfrm->ussdBTN->isEnabled());
    EXPECT_FALSE(page()->buttonStkBTN->isEnabled());
    EXPECT_FALSE(main->Ussdfrm->btnSend->isEnabled());
}

TEST_F(MainformToolkit, TheWindowAnswersWhileASlowSimTakesAChoice)
{
    startReady();
    main->Affixationfrm->stkBTN->click();
    ASSERT_TRUE(pumpUntil([&] { return page()->SatMenuDisplayListBox->count() == 3; }));
    ASSERT_EQ(control("fault slow 400").rfind("OK", 0), 0u);
    page()->SatMenuDisplayListBox->setCurrentRow(0);
    page()->SatMenuDisplay_OkButton->click();
    EXPECT_FALSE(page()->SatMenuDisplayListBox->isEnabled()) << "waiting for the SIM";
    EXPECT_GT(cardClient().pending(), 0u);
    // The USSD button, answered at once.
    page()->buttonUssdBTN->click();
    EXPECT_TRUE(main->Ussdfrm->isVisible());
    EXPECT_FALSE(page()->isVisible());
    // The SIM's sub-menu comes meanwhile, and is there back in the toolkit.
    ASSERT_TRUE(pumpUntil([&] { return page()->level() == 1; }));
    main->Affixationfrm->stkBTN->click();
    EXPECT_TRUE(page()->isVisible());
    EXPECT_EQ(listed(), (QStringList{"Today", "Top up", "Subscribe"}));
    ASSERT_EQ(control("fault slow 0").rfind("OK", 0), 0u);
}

} // namespace
