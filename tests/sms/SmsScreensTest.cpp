// The message main screen, list and reader over the real message store, the
// business layer started on the virtual card in a temporary run folder; the
// main window and the editor are recording stand-ins.

#include "LibraryFixture.h"
#include "CardSettle.h"
#include "MessageBoxRecording.h"
#include "SmsStandIns.h"
#include "business/CardState.h"
#include "business/TBLSet.h"
#include "business/TBL_base.h"
#include "business/TBL_sms.h"
#include "device/virtualcard/VirtualCard.h"
#include "platform/DataPaths.h"
#include "settings/Ui_progressbox.h"
#include "sms/SmsListModel.h"
#include "sms/SmsListRows.h"
#include "sms/Ui_sms_list.h"
#include "sms/Ui_sms_main.h"
#include "sms/Ui_sms_read.h"
#include "widgets/TImButton.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <numeric>
#include <set>

namespace {

using namespace mecsms;

// Logs each Open as "<mode>:<number>", remembers the last mode, and remembers the last card state
// it was given. Its page is a plain widget.
struct RecordingEditor : SmsEditorControl {
    QWidget widget;
    // The mode is New until the first Open.
    int current = New;
    int state = 0;
    std::vector<std::string> opens;  // "<mode>:<number>"

    void Open(int mode, const SMS_RECORD* record) override
    {
        current = mode;
        // A null record logs an empty number after the colon.
        opens.push_back(std::to_string(mode) + ":" + (record ? record->number : ""));
    }
    int mode() const override { return current; }
    void CardStateChanged(int s) override { state = s; }
    QWidget* page() override { return &widget; }
};

// Each test runs on the virtual card in a fresh temporary folder. The business layer is started
// and the card brought up, and the main screen, list and reader are created and linked to each
// other and to the recording editor. Subclasses change the card's scenario by overriding
// scenarioChanges, which SetUp reads.
class SmsScreens : public ::testing::Test {
protected:
    // An empty object leaves the card's scenario unchanged; subclasses return the parts they
    // replace.
    virtual QJsonObject scenarioChanges() const { return {}; }

    void SetUp() override
    {
        useShippedLanguage();
        // Sets the default message configuration before the card starts, so every test begins from
        // the same settings.
        MEC_SetSmsConfig(MecSmsConfig{});
        // The virtual card is placed in the temporary folder with this fixture's scenario changes
        // before the business layer starts on it.
        useVirtualCard(dir, scenarioChanges());
        StartupBusinessLayer(0, 400, 0);
        // ASSERT ends SetUp here if the layer did not start, because every line below dereferences
        // businessRoot().
        ASSERT_NE(businessRoot(), nullptr);
        bringUpCard();
        businessRoot()->settings().ReadFieldSizes();
        // All three screens take the store, and the main screen also takes the settings, by way of
        // businessRoot(). This is why TearDown destroys them before shutting the layer down.
        main = std::make_unique<TFrmSmsMain>(store(), businessRoot()->settings(), host);
        list = std::make_unique<TFrmSmsList>(store(), host);
        reader = std::make_unique<TFrmSmsRead>(store(), host);
        // Linking must wait until all three screens exist, since each is handed pointers to the
        // other two.
        main->setScreens(list.get(), reader.get(), &editor);
        list->setScreens(main.get(), reader.get(), &editor);
        reader->setScreens(main.get(), list.get(), &editor);
    }
    // The step observer is static and the tests' lambdas capture their locals by reference, so it
    // is cleared before those locals are gone. The screens go next (reader, list, main), and only
    // then the business layer they were built on.
    void TearDown() override
    {
        ProgressRun::setStepObserver(nullptr);
        reader.reset();
        list.reset();
        main.reset();
        ShutdownBusinessLayer();
    }

    // Valid only between StartupBusinessLayer in SetUp and ShutdownBusinessLayer in TearDown.
    static TBL_sms& store() { return businessRoot()->sms(); }

    // The card registers, then is ready: the message service and both of
    // its storages load, as the main screen's timers would do it.
    void bringToReady()
    {
        // The timer handlers are called directly instead of waiting for the timers. The order
        // matters: the message service comes first, then card memory, which does not load before
        // the service is ready, then the ready card and the SIM.
        main->CardStateChanged(NetworkCheck);
        main->tmrSmsInitSetTimer();
        ASSERT_TRUE(pumpEventsUntil([&] { return main->initialised(); }));
        main->tmrLoadMeMsgTimer();
        ASSERT_TRUE(pumpEventsUntil([&] { return main->cardLoaded(); }));
        // host.card is set before the notice, so screens that ask the host see the same state they
        // are told.
        host.card = Ready;
        main->CardStateChanged(Ready);
        main->tmrLoadSimMsgTimer();
        ASSERT_TRUE(pumpEventsUntil([&] { return main->simLoaded(); }));
    }

    // The combo box offers only the PC (index 0) and the SIM (index 1). The change handler is also
    // called directly, with the same index.
    void showStorage(std::uint8_t storage, std::uint8_t folder)
    {
        list->SelectFolder(folder);
        list->cbbChooseStorage->setCurrentIndex(storage == Sim ? 1 : 0);
        list->cbbChooseStorageChange(storage == Sim ? 1 : 0);
    }
    void selectRows(const std::vector<int>& rows)
    {
        // Clearing first makes the given rows the whole selection.
        list->ListViewSms->clearSelection();
        for (int row : rows)
            list->ListViewSms->selectionModel()->select(list->model().index(row, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The numbers of the shown rows, in list order.
    std::vector<std::string> numbers()
    {
        std::vector<std::string> out;
        for (const SMS_RECORD& r : list->model().rows())
            out.emplace_back(r.number);
        return out;
    }
    // The control reply carries text before its JSON object, so parsing starts at the first '{'.
    // Only the "messages" object is returned.
    QJsonObject cardMessages()
    {
        const std::string reply = DeviceLibrary::instance().virtualCard()->control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{'))))
            .object()
            .value("messages")
            .toObject();
    }
    // A zeroed unsent record in the Draft folder. strncpy copies at most size - 1 bytes, so the
    // last byte of each array stays the terminating zero.
    SMS_RECORD draft(std::uint8_t storage, const std::string& number, const std::string& text)
    {
        SMS_RECORD r{};
        r.storage = storage;
        r.status = StatusUnsent;
        r.folder = smsfolder::Draft;
        std::strncpy(r.number, number.c_str(), sizeof r.number - 1);
        std::strncpy(r.text, text.c_str(), sizeof r.text - 1);
        return r;
    }
    // The texts of the message boxes, in the order they were shown.
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedBox& b : boxes.boxes)
            texts.push_back(b.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, goes last.
    TempFolder dir;
    MessageBoxRecording boxes;
    RecordingSmsHost host;
    RecordingEditor editor;
    std::unique_ptr<TFrmSmsMain> main;
    std::unique_ptr<TFrmSmsList> list;
    std::unique_ptr<TFrmSmsRead> reader;
};

TEST_F(SmsScreens, TheStoragesLoadAsTheCardComesUpAndTheBoxesCountThem)
{
    // The message service timer starts only with the first network-check notice.
    EXPECT_FALSE(main->tmrSmsInitSet.isActive());
    main->CardStateChanged(NetworkCheck);
    EXPECT_TRUE(main->tmrSmsInitSet.isActive());
    EXPECT_TRUE(main->tmrLoadMeMsg.isActive());
    // Loading card memory before the service is ready must leave it unloaded; settleCard lets any
    // card work finish first.
    main->tmrLoadMeMsgTimer();
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(main->cardLoaded()) << "the card memory waits for the message service";
    // The handler is fired twice to show that an extra tick still ends in one initialised service.
    main->tmrSmsInitSetTimer();
    main->tmrSmsInitSetTimer();
    ASSERT_TRUE(pumpEventsUntil([&] { return main->initialised(); }));
    main->tmrLoadMeMsgTimer();
    main->tmrLoadMeMsgTimer();
    ASSERT_TRUE(pumpEventsUntil([&] { return main->cardLoaded(); }));
    // The card memory timer stops once card memory has loaded.
    EXPECT_FALSE(main->tmrLoadMeMsg.isActive());
    // The card memory is counted with the PC: the three parts of the
    // unread long message, the draft.
    EXPECT_EQ(main->lblRecvBoxStoreInfo->text(),
              langText("SMS_INF_STR_MessageInRecieveBox") + ":3 " + langText("SMS_CAP_STR_SMSUnit"));
    // The SIM capacity line stays empty until the SIM is loaded.
    EXPECT_TRUE(main->lblSimMaxMount->text().isEmpty());

    host.card = Ready;
    main->CardStateChanged(Ready);
    main->tmrLoadSimMsgTimer();
    ASSERT_TRUE(pumpEventsUntil([&] { return main->simLoaded(); }));
    const QString unit = langText("SMS_CAP_STR_SMSUnit");
    // The receive box counts 3 on the PC with card memory and 2 on the SIM. The send box counts 0
    // and 1, and the SIM capacity reads 30.
    EXPECT_EQ(main->lblRecvBoxStoreInfo->text(), langText("SMS_INF_STR_MessageInRecieveBox") + ":3 " + unit + " "
                                                     + langText("SMS_INF_STR_MessageInSIMCard") + ":2 " + unit);
    EXPECT_EQ(main->lblSendBoxStoreInfo->text(), langText("SMS_INF_STR_MessageInSendBox") + ":0 " + unit + " "
                                                     + langText("SMS_INF_STR_MessageInSIMCard") + ":1 " + unit);
    EXPECT_EQ(main->lblSimMaxMount->text(), langText("SMS_LAB_STR_SIMCapability") + ":30 " + unit);
    EXPECT_EQ(editor.state, Ready) << "the card state is passed on";

    // The card goes: everything is loaded again when it comes back.
    host.card = NotDetected;
    // Losing the card clears all three loaded flags, so the next ready state loads everything
    // again.
    main->CardStateChanged(NotDetected);
    EXPECT_FALSE(main->initialised() || main->cardLoaded() || main->simLoaded());
    EXPECT_TRUE(main->lblSimMaxMount->text().isEmpty());
}

// The list shows one folder of one storage at a time, and card memory rows are shown under the PC.
TEST_F(SmsScreens, TheListShowsOneBoxOfOneStorage)
{
    bringToReady();
    showStorage(Pc, smsfolder::Inbox);
    EXPECT_EQ(host.shown, list.get());
    EXPECT_EQ(host.title, langText("SMS_BTN_STR_ReceiveBox"));
    ASSERT_EQ(numbers(), std::vector<std::string>{"+8618601234567"}) << "the card memory is listed with the PC";
    const SMS_RECORD& joined = list->model().row(0);
    EXPECT_EQ(list->model().data(list->model().index(0, smslist::Parts), Qt::DisplayRole).toString(), "3/3");
    EXPECT_EQ(list->model().data(list->model().index(0, smslist::Status), Qt::DisplayRole).toString(),
              langText("STR_PB_STRING_NAME_NEW"));
    EXPECT_EQ(joined.storage, CardMemory);
    // The button for the box being shown is disabled; the other box's button stays enabled.
    EXPECT_FALSE(list->btnReceiveBox->isEnabled());
    EXPECT_TRUE(list->btnSendBox->isEnabled());

    showStorage(Sim, smsfolder::Inbox);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"+8613912345678", "10010"})) << "newest first";
    EXPECT_EQ(list->cbbChooseStorage->count(), 2) << "only the PC and the SIM are offered";

    // Two rows selected: only what acts on several stays enabled.
    selectRows({0, 1});
    EXPECT_FALSE(list->btnReplySms->isEnabled());
    EXPECT_FALSE(list->btnEditSms->isEnabled());
    EXPECT_TRUE(list->btnDelSms->isEnabled());
    EXPECT_TRUE(list->btnSaveTo->isEnabled());

    // Without a ready card the SIM is not shown and nothing goes to the card.
    host.card = NetworkCheck;
    // Leaving the ready state switches the list back to the PC and disables both the storage
    // choice and the card actions.
    main->CardStateChanged(NetworkCheck);
    EXPECT_EQ(list->storage(), Pc);
    EXPECT_FALSE(list->cbbChooseStorage->isEnabled());
    EXPECT_FALSE(list->btnReplySms->isEnabled());
    EXPECT_FALSE(list->btnForwordSms->isEnabled());
    EXPECT_FALSE(list->btnSaveTo->isEnabled());
    EXPECT_EQ(numbers(), std::vector<std::string>{"+8618601234567"});
    host.card = NotDetected;
    main->CardStateChanged(NotDetected);
    // Once the card is not detected, the card memory rows disappear from the PC list.
    EXPECT_TRUE(numbers().empty()) << "the card memory is not listed without the card";
}

TEST_F(SmsScreens, ReadingAnUnreadMessageMarksItReadOnTheCard)
{
    bringToReady();
    showStorage(Sim, smsfolder::Inbox);
    ASSERT_EQ(list->model().row(0).status, StatusUnread);
    selectRows({0});
    // Opening an unread SIM message shows the reader, marks the record read, and asks the host to
    // clear the new-message mark.
    list->btnEditSmsClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(host.shown, reader.get());
    ASSERT_TRUE(reader->record().has_value());
    EXPECT_EQ(reader->record()->status, StatusRead);
    EXPECT_EQ(reader->lblSendOrRecvNum->text(), "+8613912345678");
    EXPECT_EQ(reader->lblTime->text(), "02-05-2024 08:15:42");
    EXPECT_TRUE(reader->mmoMsgContent->toPlainText().startsWith("Morning!"));
    EXPECT_EQ(host.actions, std::vector<std::string>{"clearNew"});
    EXPECT_TRUE(list->model().data(list->model().index(0, smslist::Status), Qt::DisplayRole).toString().isEmpty());
    // Listing the SIM marks its messages read on the card (27.005); the
    // library keeps which were unread, and now this one is read there too.
    EXPECT_EQ(cardMessages().value("SM").toArray().at(0).toArray().at(1).toInt(), 1);
    // Reading the SIM again from the card shows the read status, so the change reached the card
    // and not only the list.
    ASSERT_EQ(store().LoadStorage(Sim), 0);
    list->Reload();
    EXPECT_EQ(list->model().row(0).status, StatusRead) << "read when the SIM is read again";

    // Next and previous walk the list as it is shown.
    EXPECT_FALSE(reader->btnPrevious->isEnabled());
    ASSERT_TRUE(reader->btnNext->isEnabled());
    reader->btnNextClick();
    EXPECT_STREQ(reader->record()->number, "10010");
    EXPECT_FALSE(reader->btnNext->isEnabled());
    EXPECT_EQ(list->ListViewSms->currentIndex().row(), 1);
    reader->btnPreviousClick();
    EXPECT_STREQ(reader->record()->number, "+8613912345678");

    // The card stops being ready: a SIM message cannot stay open.
    reader->show();
    host.card = NetworkCheck;
    main->CardStateChanged(NetworkCheck);
    EXPECT_FALSE(reader->record().has_value());
    EXPECT_EQ(host.shown, main.get());
}

TEST_F(SmsScreens, SentAndDraftMessagesOpenInTheEditorRepliesAndForwardsToo)
{
    bringToReady();
    showStorage(Pc, smsfolder::Draft);
    ASSERT_EQ(numbers(), std::vector<std::string>{"+8613812345678"});
    selectRows({0});
    list->btnEditSmsClick();
    showStorage(Sim, smsfolder::Inbox);
    selectRows({1});
    list->btnReplySmsClick();
    list->btnForwordSmsClick();
    list->btnSaveNumClick();
    list->btnCallBackClick();
    // Edit on the draft opened mode 2 with its number. Reply and forward on SIM row 1 opened modes
    // 3 and 4 with "10010". Save-number and call-back went to the host, not the editor.
    EXPECT_EQ(editor.opens, (std::vector<std::string>{"2:+8613812345678", "3:10010", "4:10010"}));
    EXPECT_EQ(host.actions, (std::vector<std::string>{"contact:10010", "call:10010"}));

    // With nothing selected, reply shows the select-a-message box.
    list->ListViewSms->clearSelection();
    list->btnReplySmsClick();
    EXPECT_EQ(boxTexts().back(), langText("SMS_MSG_STR_SELECTSMS"));
}

// Counts parts, not rows: "one" is 1 part, the 400-character text 3, and "three" 1, which makes 5
// deleted. The fourth row is the card's draft, which is left alone.
TEST_F(SmsScreens, DeletingCountsThePartsOfALongMessage)
{
    bringToReady();
    std::string longText;
    while (longText.size() < 400)
        longText += "a long message to count. ";
    ASSERT_EQ(store().StoreMessage(draft(Pc, "1001", "one")), 0);
    ASSERT_EQ(store().StoreMessage(draft(Pc, "1002", longText.substr(0, 400))), 0);
    ASSERT_EQ(store().StoreMessage(draft(Pc, "1003", "three")), 0);
    showStorage(Pc, smsfolder::Draft);
    ASSERT_EQ(list->model().rowCount(), 4);
    std::vector<int> rows;
    for (int row = 0; row < 4; ++row)
        if (std::strncmp(list->model().row(row).number, "100", 3) == 0)
            rows.push_back(row);
    selectRows(rows);
    // One answer each for the two boxes shown: the question and the summary.
    boxes.answers = {1, 1};
    list->btnDelSmsClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(boxTexts().front(), langText("SMS_MSG_STR_DELETESMS"));
    EXPECT_EQ(boxTexts().back(), QStringLiteral("%1:5, %2:5, %3:0")
                                     .arg(langText("SMS_MSG_STR_DELETE"), langText("PUB_MSG_STR_Success"),
                                          langText("PUB_MSG_STR_Fail")));
    EXPECT_EQ(numbers(), std::vector<std::string>{"+8613812345678"});
    // The host is told busy before the delete and idle after it.
    EXPECT_EQ(host.actions, (std::vector<std::string>{"busy", "idle"}));
}

// Ten drafts are stored so the delete runs in several steps that the progress box can cancel.
TEST_F(SmsScreens, ACancelledDeleteStopsBeforeTheNextMessage)
{
    bringToReady();
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(store().StoreMessage(draft(Pc, "200" + std::to_string(i), "draft")), 0);
    showStorage(Pc, smsfolder::Draft);
    std::vector<int> rows;
    for (int row = 0; row < list->model().rowCount(); ++row)
        if (std::strncmp(list->model().row(row).number, "200", 3) == 0)
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 10u);
    selectRows(rows);
    bool cancellable = false;
    // The observer sees each step. Clicking cancel at step 4 lets four deletes finish and stops
    // before the fifth, leaving 6 drafts and 7 rows with the card's draft.
    ProgressRun::setStepObserver([&](TProgressBoxForm& box, int step) {
        cancellable = !box.CancleImButton->isHidden();
        if (step == 4)
            box.CancleImButton->click();
    });
    list->btnDelSmsClick();
    ASSERT_TRUE(settleCard());
    EXPECT_TRUE(cancellable) << "several messages can be cancelled";
    EXPECT_EQ(boxTexts().back(), QStringLiteral("%1:4, %2:4, %3:0")
                                     .arg(langText("SMS_MSG_STR_DELETE"), langText("PUB_MSG_STR_Success"),
                                          langText("PUB_MSG_STR_Fail")));
    EXPECT_EQ(store().FolderCount(smsfolder::Draft, Pc), 6);
    EXPECT_EQ(list->model().rowCount(), 7) << "the six left and the card's draft";
}

// A SIM with room for five messages, three of them taken.
class SmsScreensSmallSim : public SmsScreens {
protected:
    // Reads the shipped default scenario and keeps its messages. Only the storages are replaced:
    // the SIM gets 5 places and card memory 100.
    QJsonObject scenarioChanges() const override
    {
        QFile shipped(QStringLiteral(DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json"));
        shipped.open(QIODevice::ReadOnly);
        QJsonObject messages = QJsonDocument::fromJson(shipped.readAll()).object().value("messages").toObject();
        messages["storages"] = QJsonArray{QJsonObject{{"name", "SM"}, {"capacity", 5}},
                                          QJsonObject{{"name", "ME"}, {"capacity", 100}}};
        return {{"messages", messages}};
    }
};

// Four drafts meet a SIM with 3 of its 5 places taken. Two fit and two fail; the SIM-full box
// appears once, not once per failure, and the two that failed stay on the PC.
TEST_F(SmsScreensSmallSim, MovingToAFullSimStopsAtFullAndLosesNothing)
{
    bringToReady();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(store().StoreMessage(draft(Pc, "300" + std::to_string(i), "move me " + std::to_string(i))), 0);
    // Sent box: the drafts are not in it; move them from the drafts.
    showStorage(Pc, smsfolder::Draft);
    std::vector<int> rows;
    for (int row = 0; row < list->model().rowCount(); ++row)
        if (std::strncmp(list->model().row(row).number, "300", 3) == 0)
            rows.push_back(row);
    selectRows(rows);
    // One answer each for the question, the SIM-full box and the summary.
    boxes.answers = {1, 1, 1};
    list->btnSaveToClick();
    ASSERT_TRUE(settleCard());
    const std::vector<QString> texts = boxTexts();
    ASSERT_EQ(texts.size(), 3u) << "the question, SIM full once, the summary";
    EXPECT_EQ(texts[1], langText("SMS_MSG_STR_SIMFULL"));
    EXPECT_EQ(texts[2], QStringLiteral("%1:4, %2:2, %3:2")
                            .arg(langText("SMS_MSG_STR_TRRANSFER"), langText("PUB_MSG_STR_Success"),
                                 langText("PUB_MSG_STR_Fail")));
    // Folder 0 counts the whole SIM: the 3 preloaded messages plus the 2 moved fill all 5 places.
    EXPECT_EQ(store().FolderCount(0, Sim), 5);
    EXPECT_EQ(store().FolderCount(smsfolder::Draft, Pc), 2) << "what did not fit stays on the PC";
    EXPECT_EQ(store().FolderCount(smsfolder::Draft, Sim), 2);

    // A full SIM is told when the message screen opens.
    main->CheckStorageFull();
    EXPECT_EQ(boxTexts().back(), langText("SMS_MSG_STR_SIMFULL"));
    EXPECT_EQ(boxes.boxes.size(), 4u);
}

// Fifty messages on a SIM of sixty.
class SmsScreensFullSim : public SmsScreens {
protected:
    // Replaces the card's messages entirely: a SIM of 60 places holding 50 read messages. Numbers
    // are zero-padded to five digits (i = 7 gives "+8613900000007"), and each text is distinct so
    // later checks can count duplicates.
    QJsonObject scenarioChanges() const override
    {
        QJsonArray preloaded;
        for (int i = 0; i < 50; ++i)
            preloaded.append(QJsonObject{{"storage", "SM"},
                                         {"status", "read"},
                                         {"from", QStringLiteral("+86139000%1").arg(i, 5, 10, QLatin1Char('0'))},
                                         {"time", "2024-05-02T08:15:42+08:00"},
                                         {"text", QStringLiteral("message %1").arg(i)}});
        return {{"messages", QJsonObject{{"serviceCentre", "+8613010112500"},
                                         {"storages", QJsonArray{QJsonObject{{"name", "SM"}, {"capacity", 60}},
                                                                 QJsonObject{{"name", "ME"}, {"capacity", 100}}}},
                                         {"preloaded", preloaded}}}};
    }
};

TEST_F(SmsScreensFullSim, MovingFiftyToThePcCancelledMidwayLosesAndDoublesNothing)
{
    bringToReady();
    showStorage(Sim, smsfolder::Inbox);
    ASSERT_EQ(list->model().rowCount(), 50);
    std::vector<int> all(50);
    std::iota(all.begin(), all.end(), 0);
    selectRows(all);
    std::vector<QString> progress;
    // The observer runs 21 times, the first showing the move hint. Cancel at step 20 leaves 20
    // moved, so 50 - 20 = 30 remain on the SIM.
    ProgressRun::setStepObserver([&](TProgressBoxForm& box, int step) {
        progress.push_back(box.text());
        if (step == 20)
            box.CancleImButton->click();
    });
    list->btnSaveToClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(progress.size(), 21u);
    EXPECT_EQ(progress.front(), langText("SMS_MSG_STR_MOVEHINT"));
    EXPECT_EQ(store().FolderCount(0, Sim), 30);
    EXPECT_EQ(store().FolderCount(smsfolder::Inbox, Pc), 20);

    // Every message is in exactly one place, and the SIM holds what the
    // store lists.
    std::multiset<std::string> texts;
    for (std::uint8_t storage : {Sim, Pc})
        for (const SMS_RECORD& r : store().List(storage))
            if (r.folder == smsfolder::Inbox)
                texts.insert(r.text);
    // The multiset keeps duplicates. Its size and the size of the set built from it both being 50
    // means none were lost and none doubled.
    EXPECT_EQ(texts.size(), 50u);
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 50u);
    // The card's own SIM list agrees with the store's count.
    EXPECT_EQ(cardMessages().value("SM").toArray().size(), 30);
}

// Every inbox text of the SIM's and the PC's lists, once each.
void expectEachOnce(const std::vector<SMS_RECORD>& sim, const std::vector<SMS_RECORD>& pc, std::size_t total)
{
    // Duplicates stay in the multiset, so a smaller set size shows a text held in both places.
    std::multiset<std::string> texts;
    for (const auto* list : {&sim, &pc})
        for (const SMS_RECORD& r : *list)
            if (r.folder == smsfolder::Inbox)
                texts.insert(r.text);
    EXPECT_EQ(texts.size(), total);
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), total) << "a message is in both places";
}

TEST_F(SmsScreensFullSim, TheCardPulledOutDuringAMoveLeavesEveryMessageInOnePlaceAndTheCountsTrue)
{
    bringToReady();
    showStorage(Sim, smsfolder::Inbox);
    ASSERT_EQ(list->model().rowCount(), 50);
    std::vector<int> all(50);
    std::iota(all.begin(), all.end(), 0);
    selectRows(all);
    // Out before the twentieth message (index 19) goes: its copy reaches the
    // PC, its removal from the SIM fails. The window hears of it only
    // before the next one, as the card's state comes a little later.
    ProgressRun::setStepObserver([&](TProgressBoxForm&, int step) {
        if (step == 19) {
            // The virtual card answers "OK" when it is unplugged.
            ASSERT_EQ(cardControl("unplug"), "OK");
        }
        if (step == 20) {
            host.card = NotDetected;
            // The notice comes one step late, as the card's state would.
            main->CardStateChanged(NotDetected);
        }
    });
    list->btnSaveToClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(boxTexts().back().toStdString(), QStringLiteral("%1:50, %2:19, %3:31")
                                                   .arg(langText("SMS_MSG_STR_TRRANSFER"),
                                                        langText("PUB_MSG_STR_Success"), langText("PUB_MSG_STR_Fail"))
                                                   .toStdString());
    EXPECT_EQ(store().FolderCount(smsfolder::Inbox, Pc), 19);
    // Reloading the PC store from its file still finds 19, so no copy of the twentieth message was
    // left in the database.
    ASSERT_EQ(store().LoadStorage(Pc), 0);
    EXPECT_EQ(store().List(Pc).size(), 19u) << "the PC store holds what its list shows";
    EXPECT_EQ(cardMessages().value("SM").toArray().size(), 31) << "the SIM keeps what did not move";
    // All 50 texts appear across the SIM and PC lists, each exactly once.
    expectEachOnce(store().List(Sim), store().List(Pc), 50);
}

// The PC store's file got a trigger of someone else's while the program had
// it open: the copies never arrive (or go again at once), and a move must
// then leave every message on the SIM.
TEST_F(SmsScreensFullSim, AMoveToAPcStoreThatDoesNotKeepTheCopyLeavesTheMessagesOnTheSim)
{
    bringToReady();
    // The message database in the run's data folder, opened below by a second connection.
    const std::string path = DataPaths::current().dataFile(QStringLiteral("datacard.db")).toStdString();
    // In SQLite, the first trigger silently drops each insert and the second deletes each row
    // right after it is inserted. Either way, no copy stays.
    const char* triggers[] = {
        "CREATE TRIGGER t BEFORE INSERT ON messages BEGIN SELECT RAISE(IGNORE); END",
        "CREATE TRIGGER t AFTER INSERT ON messages BEGIN DELETE FROM messages WHERE idx = NEW.idx; END",
    };
    for (const char* trigger : triggers) {
        SCOPED_TRACE(trigger);
        sqlite3* other = nullptr;
        // A separate connection to the same file, as another program would open it.
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, trigger, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);

        // Boxes are cleared each round, so back() is this round's summary.
        boxes.boxes.clear();
        showStorage(Sim, smsfolder::Inbox);
        selectRows({0, 1, 2, 3, 4});
        list->btnSaveToClick();
        ASSERT_TRUE(settleCard());
        // Five tried, none kept and five failed. No message left the SIM, and the PC inbox shows
        // no copy.
        EXPECT_EQ(boxTexts().back().toStdString(), QStringLiteral("%1:5, %2:0, %3:5")
                                                       .arg(langText("SMS_MSG_STR_TRRANSFER"),
                                                            langText("PUB_MSG_STR_Success"),
                                                            langText("PUB_MSG_STR_Fail"))
                                                       .toStdString());
        EXPECT_EQ(cardMessages().value("SM").toArray().size(), 50) << "a message left the SIM";
        EXPECT_EQ(store().FolderCount(0, Sim), 50);
        EXPECT_EQ(store().FolderCount(smsfolder::Inbox, Pc), 0) << "the list shows a copy that is not there";

        // Dropping trigger t lets the next round create a trigger with the same name.
        ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER t", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    // Reloading from the file after both rounds confirms the PC holds no copy.
    ASSERT_EQ(store().LoadStorage(Pc), 0);
    EXPECT_EQ(store().FolderCount(smsfolder::Inbox, Pc), 0) << "the PC store holds a copy";
}

} // namespace
