// The message screens in the main window, through the real device library
// on the virtual card: a message arriving, the indicator opening the list at
// it, reading it, delivery reports, the message button.

#include "MainformCardFixture.h"

#include "business/PbForwarders.h"
#include "business/TBL_base.h"
#include "business/TBL_sms.h"
#include "sms/SmsListModel.h"
#include "sms/SmsListRows.h"
#include "sms/Ui_sms_list.h"
#include "sms/Ui_sms_main.h"
#include "sms/Ui_sms_read.h"
#include "widgets/TImButton.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeView>

#include <cstring>

namespace {

class MainformSms : public MainformCard {
protected:
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_NE(main->FrmSmsMain, nullptr);
        // What the main screen's timers do once the card registered.
        main->FrmSmsMain->tmrSmsInitSetTimer();
        main->FrmSmsMain->tmrLoadMeMsgTimer();
        main->FrmSmsMain->tmrLoadSimMsgTimer();
        ASSERT_TRUE(main->FrmSmsMain->simLoaded());
    }
    TFrmSmsList* list() const { return main->FrmSmsList; }
    TBL_sms& store() { return businessRoot()->sms(); }
    QString cell(int row, int column) const
    {
        return list()->model().data(list()->model().index(row, column), Qt::DisplayRole).toString();
    }
};

TEST_F(MainformSms, AnArrivingMessageIsShownUnreadWithItsSenderAndReadFromTheIndicator)
{
    startReady();
    MEC_CONTACT_RECORD alice{};
    std::strcpy(alice.name, "Alice");
    std::strcpy(alice.numbers[0].number, "13800000001");
    alice.storage = pbstorage::Pc;
    ASSERT_EQ(pbAddContact(&alice), 0);

    ASSERT_EQ(control("sms 13800000001 Lunch at noon?").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->ImImage_NewSms->isVisible(); }));
    ASSERT_NE(main->newMessageRecord(), nullptr);

    main->ImImage_NewSmsClick();
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->folder(), smsfolder::Inbox);
    EXPECT_EQ(main->Label_Caption->text(), langText("SMS_BTN_STR_ReceiveBox"));
    const QModelIndex current = list()->ListViewSms->currentIndex();
    ASSERT_TRUE(current.isValid()) << "the list opens at the new message";
    EXPECT_EQ(cell(current.row(), smslist::Number), "13800000001");
    EXPECT_EQ(cell(current.row(), smslist::Name), "Alice");
    EXPECT_EQ(cell(current.row(), smslist::Status), langText("STR_PB_STRING_NAME_NEW"));
    EXPECT_FALSE(main->ImImage_NewSms->isVisible());

    list()->ListViewSms->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list()->btnEditSmsClick();
    ASSERT_TRUE(main->FrmSmsRead->isVisible());
    EXPECT_EQ(main->FrmSmsRead->lblSendOrRecvName->text(), "Alice");
    EXPECT_EQ(main->Label_Caption->text(), langText("SMS_CAP_STR_READSMS"));
    const SMS_RECORD read = *main->FrmSmsRead->record();
    // Read in the store and on the card: a fresh load lists it read.
    ASSERT_EQ(store().LoadStorage(read.storage), 0);
    SMS_RECORD found{};
    ASSERT_TRUE(store().FindByIndex(read.index, read.storage, &found));
    EXPECT_EQ(found.status, mecsms::StatusRead);

    main->FrmSmsRead->btnCancelClick();
    EXPECT_TRUE(list()->isVisible());
    EXPECT_TRUE(cell(current.row(), smslist::Status).isEmpty());
}

TEST_F(MainformSms, DeliveryReportsShowABoxEachButNotWithoutEnd)
{
    startReady();
    control("outbox clear");
    int sent = 0;
    ASSERT_EQ(store().SendText("Are you there?", "13800000002", mecsms::Pc, &sent), 0);
    const std::string out = control("outbox");
    const QJsonArray outbox = QJsonDocument::fromJson(QByteArray::fromStdString(out.substr(out.find('[')))).array();
    ASSERT_EQ(outbox.size(), 1);
    const int reference = outbox[0].toObject()["reference"].toInt();

    ASSERT_EQ(control("report " + std::to_string(reference) + " 0").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->FrmSmsMain->openReportBoxes() == 1; }));

    for (int i = 0; i < 12; ++i)
        control("report " + std::to_string(reference) + " 0");
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(main->FrmSmsMain->openReportBoxes(), TFrmSmsMain::MaxReportBoxes);
}

TEST_F(MainformSms, TheMessageButtonOpensTheBoxesAndAPulledCardLeavesThePcOnly)
{
    startReady();
    main->MsgButton->click();
    ASSERT_TRUE(main->FrmSmsMain->isVisible());
    EXPECT_EQ(main->Label_Caption->text(), langText("SMS_CAP_STR_SMS"));
    EXPECT_TRUE(main->FrmSmsMain->lblRecvBoxStoreInfo->text().contains(langText("SMS_INF_STR_MessageInSIMCard")));

    main->FrmSmsMain->btnReceiveBox->click();
    ASSERT_TRUE(list()->isVisible());
    list()->cbbChooseStorageChange(1);
    EXPECT_EQ(list()->storage(), mecsms::Sim);
    EXPECT_EQ(list()->model().rowCount(), 2);

    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    EXPECT_EQ(list()->storage(), mecsms::Pc);
    EXPECT_EQ(list()->model().rowCount(), 0) << "neither the SIM nor the card memory without the card";
    EXPECT_FALSE(list()->cbbChooseStorage->isEnabled());
    EXPECT_FALSE(main->FrmSmsMain->lblRecvBoxStoreInfo->text().contains(langText("SMS_INF_STR_MessageInSIMCard")));
}

} // namespace
