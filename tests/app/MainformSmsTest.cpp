// The message screens in the main window, through the real device library
// on the virtual card: a message arriving, the indicator opening the list at
// it, reading it, delivery reports, the message button.

#include "CardSettle.h"
#include "MainformCardFixture.h"
#include "SmsSendDriving.h"

#include "settings/Ui_progressbox.h"
#include "widgets/TImButton.h"

#include "CardSettle.h"

#include "business/PbForwarders.h"
#include "business/TBL_base.h"
#include "business/TBL_sms.h"
#include "sms/SmsListModel.h"
#include "sms/SmsListRows.h"
#include "calls/Ui_crform.h"
#include "dataconn/Ui_set_netsub.h"
#include "phonebook/Ui_pbedit.h"
#include "settings/Ui_setmenufrm.h"
#include "sms/Ui_setmsgfrm.h"
#include "sms/Ui_sms_edit.h"
#include "sms/Ui_sms_list.h"
#include "sms/Ui_sms_main.h"
#include "sms/Ui_sms_read.h"
#include "widgets/TImButton.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeView>

#include <cstring>

namespace {

class MainformSms : public MainformCard {
protected:
    // Starts the virtual card with its PIN check off and waits for Ready. It then calls, by hand,
    // the main window's start timer and the message screen's timers in order: initialise first,
    // then the phone memory and SIM loads. Events are pumped between the steps, so the card
    // thread's work has landed before the next one starts.
    void startReady()
    {
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        ASSERT_NE(main->FrmSmsMain, nullptr);
        // What the main screen's timers do once the card registered.
        main->FrmSmsMain->tmrSmsInitSetTimer();
        // The two load timers run only after initialisation is done.
        ASSERT_TRUE(pumpUntil([&] { return main->FrmSmsMain->initialised(); }));
        main->FrmSmsMain->tmrLoadMeMsgTimer();
        main->FrmSmsMain->tmrLoadSimMsgTimer();
        // Both loads end on the card thread, so the tests read lists only after both report done.
        ASSERT_TRUE(pumpUntil([&] { return main->FrmSmsMain->simLoaded() && main->FrmSmsMain->cardLoaded(); }));
    }
    TFrmSmsList* list() const { return main->FrmSmsList; }
    TFrmSmsEdit* editor() const { return main->FrmSmsEdit; }
    QJsonArray outbox()
    {
        const std::string reply = control("outbox");
        // The control reply has text before the JSON array, so parsing starts at the first '['.
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('[')))).array();
    }
    // The editor's send, its pauses ticked at once.
    void send()
    {
        editor()->btnSentClick();
        // driveSend runs the send to its end. A failed ASSERT here returns from this helper only,
        // not from the calling test.
        ASSERT_TRUE(driveSend(*editor()));
    }
    TBL_sms& store() { return businessRoot()->sms(); }
    QString cell(int row, int column) const
    {
        // Reads the display text of one list cell, addressed by row and smslist column.
        return list()->model().data(list()->model().index(row, column), Qt::DisplayRole).toString();
    }
};

TEST_F(MainformSms, AnArrivingMessageIsShownUnreadWithItsSenderAndReadFromTheIndicator)
{
    startReady();
    // A PC phonebook entry for the sender's number, so the list and the reader can show a name for
    // it.
    MEC_CONTACT_RECORD alice{};
    std::strcpy(alice.name, "Alice");
    std::strcpy(alice.numbers[0].number, "13800000001");
    alice.storage = pbstorage::Pc;
    ASSERT_EQ(pbAddContact(&alice), 0);

    // rfind("OK", 0) == 0 only checks that the control reply starts with OK.
    ASSERT_EQ(control("sms 13800000001 Lunch at noon?").rfind("OK", 0), 0u);
    // The indicator appears once the window has learned of the message from the card; the window
    // also keeps the new message's record for the indicator to open.
    ASSERT_TRUE(pumpUntil([&] { return main->ImImage_NewSms->isVisible(); }));
    ASSERT_NE(main->newMessageRecord(), nullptr);

    // The indicator opens the inbox with the new message as the current row, and it hides itself.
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

    // The read button works on the selected rows, so the current row is also selected before it is
    // clicked.
    list()->ListViewSms->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list()->btnEditSmsClick();
    ASSERT_TRUE(main->FrmSmsRead->isVisible());
    // The card marks it read on its thread.
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(main->FrmSmsRead->lblSendOrRecvName->text(), "Alice");
    EXPECT_EQ(main->Label_Caption->text(), langText("SMS_CAP_STR_READSMS"));
    // Copied by value, so its index and storage stay as the reader held them while the store is
    // reloaded.
    const SMS_RECORD read = *main->FrmSmsRead->record();
    // Read in the store and on the card: a fresh load lists it read.
    ASSERT_EQ(store().LoadStorage(read.storage), 0);
    SMS_RECORD found{};
    // Looked up by index within the same storage after the fresh load, so the read status comes
    // from the card and not from memory.
    ASSERT_TRUE(store().FindByIndex(read.index, read.storage, &found));
    EXPECT_EQ(found.status, mecsms::StatusRead);

    main->FrmSmsRead->btnCancelClick();
    EXPECT_TRUE(list()->isVisible());
    // The same row's status text is now empty, which is how the list shows a read message.
    EXPECT_TRUE(cell(current.row(), smslist::Status).isEmpty());
}

TEST_F(MainformSms, DeliveryReportsShowABoxEachButNotWithoutEnd)
{
    startReady();
    // Emptied first, so the single outbox entry below is this send.
    control("outbox clear");
    // Sends through the store directly, without the editor. The callback keeps the result code,
    // and 0 is the expected success.
    SmsPartSender sender(store());
    std::optional<std::uint16_t> code;
    sender.start("Are you there?", "13800000002", mecsms::Pc, [&](std::uint16_t result, int) { code = result; });
    ASSERT_TRUE(pumpUntil([&] { return code.has_value(); }));
    ASSERT_EQ(*code, 0);
    const std::string out = control("outbox");
    const QJsonArray outbox = QJsonDocument::fromJson(QByteArray::fromStdString(out.substr(out.find('[')))).array();
    ASSERT_EQ(outbox.size(), 1);
    // The reference the card gave the message; a delivery report names it to match the sent
    // message.
    const int reference = outbox[0].toObject()["reference"].toInt();

    ASSERT_EQ(control("report " + std::to_string(reference) + " 0").rfind("OK", 0), 0u);
    // One report for the reference opens exactly one box.
    ASSERT_TRUE(pumpUntil([&] { return main->FrmSmsMain->openReportBoxes() == 1; }));

    // Twelve more reports for the same reference could make 13 boxes; the count must stop at
    // MaxReportBoxes.
    for (int i = 0; i < 12; ++i)
        control("report " + std::to_string(reference) + " 0");
    // The predicate never holds, so pumpUntil only pumps events for the given time, letting every
    // report arrive; its false result is ignored.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(main->FrmSmsMain->openReportBoxes(), TFrmSmsMain::MaxReportBoxes);
}

TEST_F(MainformSms, TheMessageButtonOpensTheBoxesAndAPulledCardLeavesThePcOnly)
{
    startReady();
    main->MsgButton->click();
    ASSERT_TRUE(main->FrmSmsMain->isVisible());
    EXPECT_EQ(main->Label_Caption->text(), langText("SMS_CAP_STR_SMS"));
    // While the card is in, the receive box's storage text names the SIM.
    EXPECT_TRUE(main->FrmSmsMain->lblRecvBoxStoreInfo->text().contains(langText("SMS_INF_STR_MessageInSIMCard")));

    main->FrmSmsMain->btnReceiveBox->click();
    ASSERT_TRUE(list()->isVisible());
    // Choice 1 of the storage box is the SIM, as the next check shows; the virtual card's SIM
    // holds two messages.
    list()->cbbChooseStorageChange(1);
    EXPECT_EQ(list()->storage(), mecsms::Sim);
    EXPECT_EQ(list()->model().rowCount(), 2);

    // Once the card is pulled and NotDetected is reached, the list falls back to the PC store,
    // which is empty here, and the storage choice is locked.
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    EXPECT_EQ(list()->storage(), mecsms::Pc);
    EXPECT_EQ(list()->model().rowCount(), 0) << "neither the SIM nor the card memory without the card";
    EXPECT_FALSE(list()->cbbChooseStorage->isEnabled());
    EXPECT_FALSE(main->FrmSmsMain->lblRecvBoxStoreInfo->text().contains(langText("SMS_INF_STR_MessageInSIMCard")));
}

TEST_F(MainformSms, AReplyGoesToTheSenderAndItsCopyToTheSentBox)
{
    startReady();
    ASSERT_EQ(control("sms 13800000007 Are you coming?").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->ImImage_NewSms->isVisible(); }));
    main->ImImage_NewSmsClick();
    // The reply button also works on the selected row, so the current row, the new message, is
    // selected.
    list()->ListViewSms->selectionModel()->select(list()->ListViewSms->currentIndex(),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list()->btnReplySmsClick();
    ASSERT_TRUE(editor()->isVisible());
    // In reply mode the recipient is filled in with the sender's number.
    EXPECT_EQ(editor()->mode(), SmsEditorControl::Reply);
    EXPECT_EQ(editor()->EdRecvPer->text(), "13800000007");
    EXPECT_EQ(main->Label_Caption->text(), langText("SMS_BTN_STR_NewMessage"));

    control("outbox clear");
    editor()->MeContent->setPlainText(QStringLiteral("Yes, at eight."));
    boxes.answers = {1, 1};  // send 1 message? yes; the summary
    send();
    const QJsonArray out = outbox();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].toObject()["to"].toString(), "13800000007");
    EXPECT_EQ(out[0].toObject()["text"].toString(), "Yes, at eight.");
    // The first box shown is the count question: the number of messages followed by the language
    // text.
    EXPECT_EQ(boxTexts().front(), "1" + langText("SMS_MSG_STR_SENDCOUNT"));
    EXPECT_FALSE(editor()->isVisible()) << "the editor closes after the send";
    EXPECT_TRUE(list()->isVisible()) << "back to the page it was opened from";

    // The sent folder of the PC store is checked for a row with both the number and the text.
    list()->SelectFolder(smsfolder::Sent);
    bool copied = false;
    for (const SMS_RECORD& r : list()->model().rows())
        copied = copied || (std::string(r.number) == "13800000007" && std::string(r.text) == "Yes, at eight.");
    EXPECT_TRUE(copied) << "a copy in the PC's sent box";
}

TEST_F(MainformSms, ALongUcs2TextIsCountedAsTypedCutAtFivePartsAndSentAsItsParts)
{
    startReady();
    main->MsgButton->click();
    main->FrmSmsMain->btnWriteSms->click();
    ASSERT_TRUE(editor()->isVisible());
    editor()->EdRecvPer->setText(QStringLiteral("13800000008"));
    // 200 Chinese characters: three parts of 67.
    const QString chinese = QString::fromUtf8("\u4f60\u597d").repeated(100);
    editor()->MeContent->setPlainText(chinese);
    // The counter reads characters/parts: 200 UCS-2 characters at 67 a part need 3 parts, since 2
    // × 67 = 134 < 200 ≤ 201.
    EXPECT_EQ(editor()->SMSCharacterCount_Items->text(), langText("SMS_LAB_STR_CharacterItem") + "200/3");

    // Beyond five parts the text is cut back, and said so.
    editor()->MeContent->setPlainText(chinese + chinese);
    EXPECT_EQ(boxTexts().back(), langText("SMS_MSG_STR_CONTENTLENGTH"));
    const int kept = static_cast<int>(editor()->MeContent->toPlainText().size());
    EXPECT_EQ(kept, 5 * 67);
    EXPECT_TRUE(editor()->SMSCharacterCount_Items->text().endsWith(QStringLiteral("/5")))
        << editor()->SMSCharacterCount_Items->text().toStdString();

    // Taken after the cut, so it is the text that is actually sent.
    const QString sentText = editor()->MeContent->toPlainText();
    control("outbox clear");
    boxes.answers = {1, 1};
    send();
    const QJsonArray out = outbox();
    // The 335 characters go out as five parts of 67, and their texts joined in outbox order give
    // back the whole text.
    ASSERT_EQ(out.size(), 5) << "five parts on the air";
    QString joined;
    for (const QJsonValue& part : out)
        joined += part.toObject()["text"].toString();
    EXPECT_EQ(joined.size(), sentText.size());
    EXPECT_EQ(joined, sentText);
    EXPECT_EQ(sentText, (chinese + chinese).left(kept)) << "the first 335 characters were kept";
}

// The card takes a second and a half over each command; the window goes on
// meanwhile: the progress box's cancel is heard while the card still has
// the first part, and no part goes out after it.
TEST_F(MainformSms, ACancelIsHeardWhileTheCardIsStillSending)
{
    startReady();
    main->MsgButton->click();
    main->FrmSmsMain->btnWriteSms->click();
    // Two recipients, separated by ';'.
    editor()->EdRecvPer->setText(QStringLiteral("10086;10010"));
    const QString text(400, QLatin1Char('a'));  // three parts each
    editor()->MeContent->setPlainText(text);
    control("outbox clear");
    // Reads the number of command lines the virtual card has received from the JSON in its state
    // reply; a rise means a command reached the card.
    const auto commandLines = [this] {
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{'))))
            .object()["commandLines"]
            .toDouble();
    };
    // Each card command now takes 1500 ms, long enough to press cancel while a part is still with
    // the card.
    control("fault slow 1500");
    const double before = commandLines();
    boxes.answers = {1, 1};
    // Only starts the send, without driving it, so the run and its progress box can be caught
    // while it is under way.
    editor()->btnSentClick();
    SmsSendRun* run = editor()->sendRun();
    ASSERT_NE(run, nullptr);
    QPointer<TProgressBoxForm> box = main->findChild<TProgressBoxForm*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return commandLines() > before; })) << "the card has the first part";

    // Cancelled while the first part is with the card: the run stays until the card answers that
    // part, then sends nothing more.
    box->CancleImButton->click();
    EXPECT_TRUE(box->isCancelled());
    EXPECT_EQ(editor()->sendRun(), run) << "the part the card has is still awaited, without the window";
    EXPECT_GT(cardClient().pending(), 0u);
    // Drives what is left of the send to its end after the cancel.
    ASSERT_TRUE(driveSend(*editor()));
    // Restored before the checks, so the later control calls are not slowed.
    control("fault slow 0");

    EXPECT_EQ(outbox().size(), 1) << "no part after the one the card had";
    // The summary box is built from three language texts, each followed by its count: 3, 1 and 2.
    EXPECT_EQ(boxTexts().back(), QStringLiteral("%1:3, %2:1, %3:2")
                                     .arg(langText("SMS_MSG_STR_SEND"), langText("PUB_MSG_STR_Success"),
                                          langText("PUB_MSG_STR_Fail")));
    bool kept = false;
    for (const SMS_RECORD& r : store().List(mecsms::Pc))
        kept = kept || (r.folder == smsfolder::Draft && std::string(r.number) == "10086");
    EXPECT_TRUE(kept) << "the text is kept as a draft for the recipient it did not reach whole";
    // QPointer is null once the box is deleted, so a deleted box and a hidden one both pass.
    EXPECT_TRUE(!box || box->isHidden()) << "the box went with the send";
}

TEST_F(MainformSms, TheCallRecordsWriteAMessageToTheirNumber)
{
    startReady();
    // A missed call a minute ago, from the number the message is to be written to.
    main->CrForm->AddCallRecord(mecCall::Missed, QDateTime::currentDateTime().addSecs(-60), QStringLiteral("10086"));
    main->CallhisButton->click();
    main->CrForm->ShowKind(mecCall::Missed);
    main->CrForm->LvCallRecord->setCurrentItem(main->CrForm->LvCallRecord->topLevelItem(0));
    // Writing from the call record opens the editor with the call's number as the recipient.
    main->CrForm->CRNewMsgClick();
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->EdRecvPer->text(), "10086");
    editor()->btnCancelClick();
    EXPECT_TRUE(main->CrForm->isVisible()) << "cancel goes back to the call records";
}

TEST_F(MainformSms, ANumberSavedToThePhonebookComesBackAsItsName)
{
    startReady();
    ASSERT_EQ(control("sms 13800000042 Who is this?").rfind("OK", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->ImImage_NewSms->isVisible(); }));
    main->ImImage_NewSmsClick();
    const QModelIndex current = list()->ListViewSms->currentIndex();
    ASSERT_TRUE(current.isValid());
    list()->ListViewSms->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list()->btnEditSmsClick();
    ASSERT_TRUE(main->FrmSmsRead->isVisible());
    // No phonebook entry has this number, so the reader shows no name.
    EXPECT_TRUE(main->FrmSmsRead->lblSendOrRecvName->text().isEmpty());

    // Saving the number opens the contact editor with the number filled in and the PC chosen as
    // storage.
    main->FrmSmsRead->btnSaveNumClick();
    TFmEditPB* contact = main->FmEditPB;
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(contact->isVisible());
    EXPECT_EQ(main->Label_Caption->text(), langText("STR_PB_STRING_NAME_NEW_CONTACT"));
    EXPECT_EQ(contact->EdPhoneNumber->text(), "13800000042");
    EXPECT_EQ(contact->storage(), pbstorage::Pc) << "a number from a message goes to the PC";
    EXPECT_TRUE(contact->RBSIM->isEnabled()) << "the card is ready: the SIM may be chosen";
    contact->EdName->setText(QStringLiteral("Heidi"));
    contact->BtOKClick();
    ASSERT_TRUE(settleCard()) << "the save goes through the card client";
    ASSERT_TRUE(main->FrmSmsRead->isVisible()) << "the reader that asked is back";
    EXPECT_EQ(main->FrmSmsRead->lblSendOrRecvName->text(), "Heidi");
    EXPECT_EQ(main->FrmSmsRead->lblSendOrRecvName->toolTip(), "Heidi");
    EXPECT_EQ(main->Label_Caption->text(), langText("SMS_CAP_STR_READSMS"));
    // Counts rows with this number that show the new name; exactly one must be found.
    int named = 0;
    for (int row = 0; row < list()->model().rowCount(); ++row)
        if (cell(row, smslist::Number) == "13800000042")
            named += cell(row, smslist::Name) == "Heidi";
    EXPECT_EQ(named, 1) << "the list was read again with the name";

    // From the call records: a cancel and a save both go back to them.
    main->CrForm->AddCallRecord(mecCall::Missed, QDateTime::currentDateTime().addSecs(-60), QStringLiteral("10087"));
    main->CallhisButton->click();
    main->CrForm->ShowKind(mecCall::Missed);
    // Searches the call list anew on each call for the row whose column 2 holds the number, makes
    // it current and returns it, or null if there is none.
    const auto selectCall = [&] {
        for (int i = 0; i < main->CrForm->LvCallRecord->topLevelItemCount(); ++i)
            if (main->CrForm->LvCallRecord->topLevelItem(i)->text(2) == "10087") {
                main->CrForm->LvCallRecord->setCurrentItem(main->CrForm->LvCallRecord->topLevelItem(i));
                return main->CrForm->LvCallRecord->topLevelItem(i);
            }
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    ASSERT_NE(selectCall(), nullptr);
    // Opened twice from the call records: the first time it is cancelled, the second time it is
    // saved, and both must lead back to the records.
    main->CrForm->CRSaveNumberClick();
    ASSERT_TRUE(contact->isVisible());
    contact->BtCancelClick();
    EXPECT_TRUE(main->CrForm->isVisible());
    ASSERT_NE(selectCall(), nullptr);
    main->CrForm->CRSaveNumberClick();
    ASSERT_TRUE(contact->isVisible());
    contact->EdName->setText(QStringLiteral("Ivan"));
    contact->BtOKClick();
    ASSERT_TRUE(settleCard());
    ASSERT_TRUE(main->CrForm->isVisible());
    const QTreeWidgetItem* call = selectCall();
    ASSERT_NE(call, nullptr);
    // Column 1 now shows the name saved for the number.
    EXPECT_EQ(call->text(1), "Ivan");
}

TEST_F(MainformSms, TheMessageSettingsFromTheSettingsMenuReachTheCard)
{
    startReady();
    main->ConfigButton->click();
    ASSERT_TRUE(main->SetMenuForm->isVisible());
    EXPECT_TRUE(main->Set_netsub->isVisible()) << "the settings open at the profiles";
    EXPECT_FALSE(main->SetMenuForm->CfgfileButton->isEnabled());
    // Opening the settings shows the profiles without choosing a page, so shownPage stays 0.
    EXPECT_EQ(main->SetMenuForm->shownPage(), 0) << "the settings button is not a page choice";

    main->SetMenuForm->MsgcfgButton->click();
    TSet_msgform* page = main->Set_msgform;
    ASSERT_TRUE(page->isVisible());
    EXPECT_TRUE(main->SetMenuForm->isVisible());
    // The button of the page shown is disabled and the other page buttons are enabled.
    EXPECT_FALSE(main->SetMenuForm->MsgcfgButton->isEnabled());
    EXPECT_TRUE(main->SetMenuForm->CfgfileButton->isEnabled());
    EXPECT_EQ(main->SetMenuForm->shownPage(), TSetMenuForm::Messages);
    EXPECT_EQ(main->Label_Caption->text(), langText("SET_BTN_STR_MSGSETING"));
    // The page's card fields come from the card thread.
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(page->Edit_MSGCen->text(), "+8613010112500") << "the card's centre";

    page->Edit_MSGCen->setText(QStringLiteral("+8613800100500"));
    // Applying writes the new centre to the card on the card thread; the success box and the
    // card's own state are checked once that has settled.
    page->ApplyButtonClick();
    ASSERT_TRUE(settleCard());
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_EQ(boxTexts().back(), langText("SET_MSG_STR_SETINGSUCCESS"));
    const std::string reply = control("state");
    // The virtual card's state JSON holds the service centre it now has, so the value is read from
    // the card, not from the page.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{'))))
                  .object()
                  .value("serviceCentre")
                  .toString(),
              "+8613800100500");

    // Cancel leaves the message page for the profiles, and the settings menu stays shown.
    page->CancelButtonClick();
    EXPECT_TRUE(main->Set_netsub->isVisible()) << "cancel goes back to the profiles";
    EXPECT_TRUE(main->SetMenuForm->isVisible());
}

} // namespace
