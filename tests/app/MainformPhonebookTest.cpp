// The phonebook in the main window, through the real device library on the
// virtual card: its button, the SIM while the card is ready, a message to
// chosen contacts and back, the editor's contact picker, and the window
// answering while the SIM's load waits for a slow card.

#include "MainformCardFixture.h"

#include "CardSettle.h"

#include "business/PbForwarders.h"
#include "business/PbRecords.h"
#include "phonebook/PbPaste.h"
#include "phonebook/Ui_pbmain.h"
#include "phonebook/Ui_pbsel.h"
#include "settings/Ui_progressbox.h"
#include "sms/Ui_sms_edit.h"
#include "widgets/TImButton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <cstring>

namespace {

class MainformPhonebook : public MainformCard {
protected:
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();  // the start window gives way to the main one
        ASSERT_NE(main->FrmContacts, nullptr);
        ASSERT_NE(main->FrmSel, nullptr);
    }
    void addPc(const char* name, const char* number)
    {
        MEC_CONTACT_RECORD r{};
        std::strcpy(r.name, name);
        std::strcpy(r.numbers[0].number, number);
        r.storage = pbstorage::Pc;
        ASSERT_EQ(pbAddContact(&r), 0);
    }
    static void selectRowNamed(QTreeView* list, int nameColumn, const QString& name)
    {
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, nameColumn).data().toString() == name) {
                list->selectionModel()->select(model->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
};

TEST_F(MainformPhonebook, TheButtonOpensItAndAMessageToAContactComesBackToIt)
{
    startReady();
    addPc("Alice", "13800000001");
    emit main->PonebookButton->clicked();
    TFrmContacts* pb = main->FrmContacts;
    ASSERT_TRUE(pb->isVisible());
    EXPECT_EQ(main->Label_Caption->text(), langText("STR_PB_STRING_NAME_PHONEBOOK"));
    ASSERT_TRUE(pumpUntil([&] { return pb->simLoaded(); })) << "the SIM is read while the card is ready";
    EXPECT_TRUE(pb->online());

    ASSERT_TRUE(pb->SelectFolder(PbPaste::PcRootTag));
    selectRowNamed(pb->LvContacts, 1, "Alice");
    pb->BtNewMessageClick();
    ASSERT_TRUE(main->FrmSmsEdit->isVisible());
    EXPECT_FALSE(pb->isVisible());
    EXPECT_EQ(main->FrmSmsEdit->EdRecvPer->text(), "13800000001");

    main->FrmSmsEdit->Close();
    EXPECT_TRUE(pb->isVisible()) << "the editor gives the panel back to the phonebook";
    // The editor's closing message, posted to the phonebook, retakes the title.
    main->setCaption("elsewhere");
    QCoreApplication::sendPostedEvents(pb);
    EXPECT_EQ(main->Label_Caption->text(), langText("STR_PB_STRING_NAME_PHONEBOOK"));
}

TEST_F(MainformPhonebook, TheEditorsPickerFillsTheRecipientsAndFollowsTheCard)
{
    startReady();
    addPc("Alice", "13800000001");
    addPc("Bob", "13900000002");
    main->writeMessage("10086");
    ASSERT_TRUE(main->FrmSmsEdit->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return main->FrmContacts->online(); }));
    main->FrmSmsEdit->btnSearchNumClick();
    TFrmSel* picker = main->FrmSel;
    ASSERT_TRUE(picker->isVisible()) << "shown, and the click returned";
    EXPECT_TRUE(picker->CbSelectLocation->isEnabled()) << "online: the SIM is offered";
    selectRowNamed(picker->LvLeft, PbPickModel::Name, "Bob");
    picker->BtLtoRClick();
    picker->BtOKClick();
    EXPECT_EQ(main->FrmSmsEdit->EdRecvPer->text(), "10086;13900000002");

    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    EXPECT_FALSE(main->FrmSel->CbSelectLocation->isEnabled());
    EXPECT_EQ(main->FrmSel->CbSelectLocation->currentIndex(), 0);
}

TEST_F(MainformPhonebook, TheButtonIsAnsweredWhileTheSimLoadWaitsForASlowCard)
{
    startReady();
    TFrmContacts* pb = main->FrmContacts;
    ASSERT_TRUE(pumpUntil([&] { return pb->simLoaded(); }));
    // The card becomes ready again, slow now: the page is hidden, the load
    // goes on without a box.
    ASSERT_EQ(control("fault slow 300").rfind("OK", 0), 0u);
    pb->CardStateChanged(Ready);
    ASSERT_TRUE(pb->simLoading());
    EXPECT_EQ(main->findChild<TProgressBoxForm*>(), nullptr);

    emit main->PonebookButton->clicked();
    EXPECT_TRUE(pb->isVisible()) << "the page shows while the card is still reading";
    EXPECT_EQ(main->Label_Caption->text(), langText("STR_PB_STRING_NAME_PHONEBOOK"));
    EXPECT_TRUE(pb->simLoading());
    EXPECT_GT(cardClient().pending(), 0u);
    const TProgressBoxForm* box = main->findChild<TProgressBoxForm*>();
    ASSERT_NE(box, nullptr) << "and tells of the load";
    EXPECT_TRUE(box->isVisible());

    ASSERT_EQ(control("fault slow 0").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return !pb->simLoading(); }, 15000));
    EXPECT_TRUE(pb->simLoaded());
    EXPECT_EQ(main->findChild<TProgressBoxForm*>(), nullptr) << "the box goes with the load";
}

TEST_F(MainformPhonebook, ThePageButtonsComeBackAfterTheToolsWereDisabled)
{
    startReady();
    // As while a call or a connection is being set up, and after it.
    main->DisableTools();
    EXPECT_FALSE(main->PonebookButton->isEnabled());
    main->EnableTools();
    EXPECT_TRUE(main->PonebookButton->isEnabled());
    EXPECT_TRUE(main->MsgButton->isEnabled());
}

} // namespace
