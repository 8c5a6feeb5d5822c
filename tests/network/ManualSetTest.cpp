// The operator dialog and the network page on the virtual card, through the
// real library and the card client, offscreen. The card lists UNICOM (2G
// and 3G, serving on 3G), CMCC (2G) and the forbidden CTT (2G).

#include "CardSettle.h"
#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "business/CardState.h"
#include "config/AllConfig.h"
#include "network/ManualSetHost.h"
#include "network/NetworkChoice.h"
#include "network/Ui_manualsetfrm.h"
#include "network/Ui_setnetfrm.h"
#include "network/Ui_statuswindow.h"
#include "platform/WindowMessage.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"

#include <QGroupBox>
#include <QJsonDocument>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstring>

namespace {

// Each call the dialog makes on its host becomes one word in log, in call order, so a test can
// compare whole sequences; opening a search, for example, gives "reset off", "block", "offline
// off".
struct RecordingHost : ManualSetHost {
    std::vector<std::string> log;
    void blockCardCommands() override { log.push_back("block"); }
    void unblockCardCommands() override { log.push_back("unblock"); }
    void setOfflineCommandEnabled(bool on) override { log.push_back(on ? "offline on" : "offline off"); }
    void setFactoryResetEnabled(bool on) override { log.push_back(on ? "reset on" : "reset off"); }
};

// The tests treat a false result as the condition not coming true within ms, ten seconds unless
// given.
bool pumpUntil(const std::function<bool()>& condition, int ms = 10000)
{
    return pumpEventsUntil(condition, ms);
}

// The library's count of card commands issued from the window thread; a test reads it before and
// after an action and expects no change, which shows the card was asked from the card thread.
std::uint64_t windowThreadCommands()
{
    return DeviceLibrary::instance().windowThreadCommands();
}

// Members are built in declaration order, so record and device exist before choice, which is built
// from both. dialog and page are held by pointer so that a test can destroy them while their card
// work is still out.
class ManualSetOnCard : public LibraryTest {
protected:
    // A 50 ms scan keeps each +COPS=? search short; the slow-card tests lengthen the card's
    // answers with faults instead.
    QJsonObject scenarioChanges() const override { return {{"network", QJsonObject{{"scanMs", 50}}}}; }
    void SetUp() override
    {
        // The language is set before LibraryTest::SetUp, so the texts langText returns are the
        // ones the windows show. A failed start stops SetUp at the ASSERT, before bringUp.
        useShippedLanguage();
        LibraryTest::SetUp();
        ASSERT_EQ(startCode, mec::Ok);
        bringUp();
    }
    void TearDown() override
    {
        // The windows go, and the card thread ends what it runs, before the
        // library does.
        dialog.reset();
        page.reset();
        // EXPECT rather than ASSERT, so a card that does not drain still lets
        // LibraryTest::TearDown run.
        EXPECT_TRUE(drainCard());
        LibraryTest::TearDown();
    }

    // Replacing dialog destroys any earlier one. A zero search pause starts the scan on the first
    // tick; the tests of the pause itself build the dialog without this.
    TManual_Set& openDialog()
    {
        dialog = std::make_unique<TManual_Set>(choice, &host);
        dialog->setSearchPause(std::chrono::milliseconds(0));
        dialog->FormShow();
        return *dialog;
    }
    void waitForList()
    {
        // Both conditions must hold, so the list is filled and no card work is still out when the
        // test reads it.
        ASSERT_TRUE(pumpUntil([&] { return dialog->searchFinished() && !dialog->workRunning(); }));
    }
    void selectRow(int row)
    {
        QTreeWidget* list = dialog->OperatorListView;
        // Qt's topLevelItem gives null for a row out of range, and a null current item leaves
        // nothing selected.
        list->setCurrentItem(list->topLevelItem(row));
    }
    QJsonObject cardState()
    {
        const std::string reply = control("state");
        // Whatever comes before the first brace, such as "OK ", is skipped. With no brace the
        // object is empty, so a lookup reads 0 or an empty string and fails the expectation
        // without crashing.
        const std::size_t brace = reply.find('{');
        return brace == std::string::npos ? QJsonObject()
                                          : QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(brace))).object();
    }
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedBox& box : boxes.boxes)
            texts.push_back(box.text);
        return texts;
    }

    // Value-initialised. choice reads and writes it; the tests check netSelectOption and
    // autoSelectMode in it.
    AllConfig record{};
    MecNetworkSelect device;
    NetworkChoice choice{record, device};
    RecordingHost host;
    MessageBoxRecording boxes;
    std::unique_ptr<TManual_Set> dialog;
    std::unique_ptr<TSet_netform> page;
};

TEST_F(ManualSetOnCard, ListsTheCardsOperatorsAndRefusesToCloseWhileSearching)
{
    TManual_Set& dlg = openDialog();
    EXPECT_TRUE(dlg.isVisible());
    // The search starts as the dialog shows, with no click.
    EXPECT_TRUE(dlg.searching());
    // Closing by any way is refused while the card scans.
    dlg.close();
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    waitForList();
    EXPECT_FALSE(dlg.statusWindow()->isVisible()) << "the waiting window goes with the work";

    // The card's rows in list order: UNICOM appears twice, once per technology, with the serving
    // 3G row marked current.
    struct Row {
        const char* state;
        const char* name;
        const char* numeric;
        const char* technology;
    } const expected[] = {
        {"SET_CAP_STR_STATEAVAILABLE", "UNICOM", "46001", "2G"},
        {"SET_CAP_STR_STATECURRENT", "UNICOM", "46001", "3G"},
        {"SET_CAP_STR_STATEAVAILABLE", "CMCC", "46000", "2G"},
        {"SET_CAP_STR_STATEFORBIDDEN", "CTT", "46020", "2G"},
    };
    QTreeWidget* list = dlg.OperatorListView;
    // ASSERT, not EXPECT: the loop runs to the list's count and indexes expected with it, so a
    // longer list would read past the table.
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        EXPECT_EQ(item->text(0), langText(expected[i].state)) << i;
        EXPECT_EQ(item->text(1), expected[i].name) << i;
        EXPECT_EQ(item->text(2), expected[i].numeric) << i;
        EXPECT_EQ(item->text(3), expected[i].technology) << i;
    }
    EXPECT_TRUE(dlg.Cancel_Btn->isEnabled());
    EXPECT_FALSE(dlg.Apply_Btn->isEnabled()) << "no row selected";
    selectRow(2);
    EXPECT_TRUE(dlg.Apply_Btn->isEnabled());
    // Opening and searching turn off factory reset and offline and block card commands. Selecting
    // a row changes nothing in this log.
    EXPECT_EQ(host.log, (std::vector<std::string>{"reset off", "block", "offline off"}));

    // Leaving without a choice returns the card to automatic on both systems.
    ASSERT_EQ(MEC_SetNetworkSelectMode(1), mec::Ok);
    // Cleared so that only the close's calls remain to be compared.
    host.log.clear();
    const std::uint64_t fromWindow = windowThreadCommands();
    dlg.Title_Close->click();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(windowThreadCommands(), fromWindow) << "the card is asked on the card thread";
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(cardState()["ws46"].toInt(), 25);
    EXPECT_EQ(cardState()["copsMode"].toInt(), 0);
    EXPECT_EQ(record.netSelectOption, 0);
    EXPECT_EQ(record.autoSelectMode, 0);
    // The opening's three calls undone, in reverse order.
    EXPECT_EQ(host.log, (std::vector<std::string>{"unblock", "offline on", "reset on"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ManualSetOnCard, AForbiddenOperatorIsRefusedAndAnAllowedOneRegisters)
{
    TManual_Set& dlg = openDialog();
    waitForList();
    // Row 3 is CTT, the forbidden operator.
    selectRow(3);
    dlg.Apply_BtnClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_MSG_STR_SELECTFORBIDDEN"));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(dlg.isVisible());
    // The refusal comes before any card work: none runs, and the card stays on 46001.
    EXPECT_FALSE(dlg.workRunning());
    EXPECT_EQ(cardState()["operator"].toString(), "46001");

    host.log.clear();
    // Row 2 is CMCC, 46000 on 2G.
    selectRow(2);
    dlg.Apply_BtnClick();
    EXPECT_FALSE(dlg.isVisible()) << "the dialog closes as the registration starts";
    // The result box comes after the dialog has closed, once the card answers, so the test waits
    // for it.
    ASSERT_TRUE(pumpUntil([&] { return boxes.boxes.size() == 2; }));
    EXPECT_EQ(boxes.boxes[1].text, langText("SET_MSG_STR_MANUALSELECTOK"));
    EXPECT_EQ(boxes.boxes[1].icon, MsgIcon::Information);
    EXPECT_EQ(cardState()["operator"].toString(), "46000");
    EXPECT_EQ(cardState()["copsMode"].toInt(), 1);
    EXPECT_EQ(choice.manualInEffect(), 1);
    EXPECT_EQ(choice.selectionApplied(), NetworkChoice::Manual);
    EXPECT_FALSE(dlg.statusWindow()->isVisible());
    // The commands are blocked while the card registers and come back after.
    EXPECT_EQ(host.log, (std::vector<std::string>{"reset on", "reset off", "block", "unblock", "offline off",
                                                  "offline on", "unblock", "reset on"}));
}

TEST_F(ManualSetOnCard, ARefusedRegistrationWarns)
{
    TManual_Set& dlg = openDialog();
    waitForList();
    // A network the card does not see.
    OperatorRow unseen;
    unseen.state = 1;
    // The state text is taken from the dialog's own table at the same index as state, so the row
    // looks like a scanned one.
    unseen.stateText = dlg.stateTexts()[1];
    unseen.name = "NOWHERE";
    unseen.numeric = "99999";
    unseen.technology = "2G";
    // fillList replaces the scanned rows, so row 0 is now NOWHERE.
    dlg.fillList({unseen});
    selectRow(0);
    dlg.Apply_BtnClick();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_MSG_STR_MANUALSELECTFAILED"));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);
    // The box can come before the work ends; the card state is read only after the work has ended.
    ASSERT_TRUE(pumpUntil([&] { return !dlg.workRunning(); }));
    EXPECT_EQ(cardState()["operator"].toString(), "46001");
    EXPECT_NE(choice.manualInEffect(), 1);
    // Factory reset is turned back on last, even after a failed registration.
    EXPECT_EQ(host.log.back(), "reset on");
}

TEST_F(ManualSetOnCard, ASearchCancelledInItsPauseSendsNoScan)
{
    // Built without openDialog, so the dialog keeps its real search pause.
    dialog = std::make_unique<TManual_Set>(choice, &host);
    // The whole pause of a real search: the test ends it, not the clock.
    dialog->FormShow();
    ASSERT_TRUE(pumpUntil([&] { return dialog->statusWindow()->isVisible(); }));
    EXPECT_EQ(dialog->statusWindow()->kind(), TStatusWindow::Searching);
    ASSERT_TRUE(dialog->statusWindow()->CancelButton->isVisible());
    // Taken while the pause is still running, before any scan could be sent.
    const std::size_t sent = commandsSent();
    dialog->statusWindow()->CancelButton->click();
    EXPECT_FALSE(dialog->searching());
    EXPECT_FALSE(dialog->statusWindow()->isVisible());
    EXPECT_TRUE(dialog->Refresh_Btn->isEnabled());
    EXPECT_TRUE(dialog->Cancel_Btn->isEnabled());
    // The pause's tick after the cancel asks nothing.
    dialog->searchPauseTick();
    // Settle and drain first, so any command the tick had sent would be counted.
    ASSERT_TRUE(settleCard());
    ASSERT_TRUE(drainCard());
    EXPECT_EQ(commandsSent(), sent) << "no +COPS=? sent";
    EXPECT_EQ(dialog->OperatorListView->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog->isVisible());

    // A new search goes through.
    dialog->setSearchPause(std::chrono::milliseconds(0));
    dialog->Refresh_BtnClick();
    ASSERT_TRUE(pumpUntil([&] { return dialog->searchFinished() && !dialog->workRunning(); }));
    // The four rows the card lists.
    EXPECT_EQ(dialog->OperatorListView->topLevelItemCount(), 4);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ManualSetOnCard, AScanGivenUpWhileTheSlowCardRunsItDeliversNothingAndTheClickIsAnsweredAtOnce)
{
    dialog = std::make_unique<TManual_Set>(choice, &host);
    dialog->FormShow();
    ASSERT_TRUE(pumpUntil([&] { return dialog->statusWindow()->isVisible(); }));
    // The card answers 400 ms late, so the cancel lands while the scan is still on the line.
    ASSERT_EQ(control("fault slow 400"), "OK");
    const std::size_t sent = commandsSent();
    const std::uint64_t fromWindow = windowThreadCommands();
    // Ends the pause by hand and sends the scan.
    dialog->searchPauseTick();
    EXPECT_TRUE(dialog->scanning());
    // The scan is on the line; the window thread is free meanwhile.
    ASSERT_TRUE(pumpUntil([&] { return commandsSent() > sent; }));
    dialog->statusWindow()->CancelButton->click();
    EXPECT_FALSE(dialog->searching()) << "answered while the card still scans";
    EXPECT_FALSE(dialog->statusWindow()->isVisible());
    EXPECT_TRUE(dialog->Refresh_Btn->isEnabled());
    // The scan did not hold the window thread, and the cancel asked the card nothing.
    EXPECT_EQ(windowThreadCommands(), fromWindow);

    // The scan runs out on the card thread; its list is not shown.
    ASSERT_TRUE(drainCard());
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(control("fault clear"), "OK");
    // The late answer is dropped: nothing is listed and no box shows.
    EXPECT_EQ(dialog->OperatorListView->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->workRunning());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ManualSetOnCard, ADialogThatGoesDuringItsScanGetsNothing)
{
    dialog = std::make_unique<TManual_Set>(choice, &host);
    dialog->FormShow();
    ASSERT_TRUE(pumpUntil([&] { return dialog->statusWindow()->isVisible(); }));
    // A 200 ms delay keeps the scan outstanding when the dialog is destroyed.
    ASSERT_EQ(control("fault slow 200"), "OK");
    dialog->searchPauseTick();
    ASSERT_TRUE(dialog->scanning());
    // Destroyed mid-scan; its pending request is withdrawn with it.
    dialog.reset();
    EXPECT_EQ(cardClient().pending(), 0u) << "its request went with it";
    ASSERT_TRUE(drainCard());
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(control("fault clear"), "OK");
    EXPECT_TRUE(boxes.boxes.empty());
}

// ---------------------------------------------------------------- page

TEST_F(ManualSetOnCard, APageOpenedOnAManualCardReopensTheDialog)
{
    MEC_OPERATOR_CHOICE manual;
    // Zeroed first, so the fields not set below are zero and the numeric stays terminated after
    // the copy.
    std::memset(&manual, 0, sizeof manual);
    manual.mode = 1;
    manual.format = 2;
    std::strcpy(manual.numeric, "46000");
    // The card is put on a manual choice of 46000 before the page opens.
    ASSERT_EQ(MEC_SetOperator(manual), mec::Ok);

    page = std::make_unique<TSet_netform>(record, &host);
    page->Manual_Set->setSearchPause(std::chrono::milliseconds(0));
    // The page reads the card on Ready; once the card settles the record holds option 1 and the
    // choice sees manual in effect.
    page->CardStateChanged(Ready);
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(record.netSelectOption, 1);
    EXPECT_EQ(page->choice().manualInEffect(), 1);
    page->show();
    EXPECT_EQ(page->checkedNetOpt(), 1);
    // While manual is checked the automatic group is hidden.
    EXPECT_FALSE(page->RadioGroup_Auto->isVisibleTo(page.get()));
    EXPECT_TRUE(page->ApplyButton->isEnabled());
    // With manual checked, Apply reopens the operator dialog.
    page->ApplyButtonClick();
    EXPECT_TRUE(page->Manual_Set->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return page->Manual_Set->searchFinished() && !page->Manual_Set->workRunning(); }));
    // Leaving the dialog without a choice returns the card to automatic, and the page follows:
    // option 0, the automatic group shown, Apply resting.
    page->Manual_Set->Cancel_BtnClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(cardState()["copsMode"].toInt(), 0);
    EXPECT_EQ(page->checkedNetOpt(), 0);
    EXPECT_EQ(page->checkedAuto(), 0);
    EXPECT_TRUE(page->RadioGroup_Auto->isVisibleTo(page.get()));
    EXPECT_FALSE(page->ApplyButton->isEnabled());
}

TEST_F(ManualSetOnCard, GsmOnlyThenAutomaticChangesTheCardsRadioSystems)
{
    page = std::make_unique<TSet_netform>(record, &host);
    page->CardStateChanged(Ready);
    ASSERT_TRUE(settleCard());
    page->show();
    EXPECT_EQ(page->checkedNetOpt(), 0);
    EXPECT_EQ(page->checkedAuto(), 0);
    EXPECT_FALSE(page->ApplyButton->isEnabled());

    struct Step {
        int item, ws46;
        std::uint8_t stored;
    } const steps[] = {{2, 12, 2}, {1, 22, 1}, {0, 25, 0}};
    for (const Step& step : steps) {
        // The buttons are taken in the order findChildren returns them.
        page->RadioGroup_Auto->findChildren<QRadioButton*>()[step.item]->click();
        ASSERT_TRUE(page->ApplyButton->isEnabled()) << step.item;
        page->ApplyButton->click();
        EXPECT_FALSE(page->ApplyButton->isEnabled()) << "resting while the card answers";
        ASSERT_TRUE(settleCard());
        EXPECT_EQ(cardState()["ws46"].toInt(), step.ws46) << step.item;
        EXPECT_EQ(record.autoSelectMode, step.stored);
        EXPECT_EQ(record.netSelectOption, 0);
        EXPECT_FALSE(page->ApplyButton->isEnabled());
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, langText("SET_MSG_STR_SETINGSUCCESS"));
    }
    // The card's refusal: the group goes back to what is applied.
    ASSERT_EQ(control("fault error +WS46"), "OK");
    page->RadioGroup_Auto->findChildren<QRadioButton*>()[2]->click();
    page->ApplyButton->click();
    ASSERT_TRUE(settleCard());
    // The refused 12 is not applied: the card keeps 25, the record keeps 0 and the group is
    // checked back to 0.
    EXPECT_EQ(cardState()["ws46"].toInt(), 25);
    EXPECT_EQ(record.autoSelectMode, 0);
    EXPECT_EQ(page->checkedAuto(), 0);
    EXPECT_EQ(boxes.boxes.back().text, langText("SET_MSG_STR_SETINGFAILTRYAGAIN"));

    // The factory reset's part: the card back to both systems, the stored
    // choice 0; refused by the card, nothing changes.
    ASSERT_EQ(control("fault clear"), "OK");
    ASSERT_EQ(MEC_SetNetworkSelectMode(1), mec::Ok);
    // Card and record are moved off their reset values so that the reset's effect shows.
    record.autoSelectMode = 2;
    std::vector<bool> resets;
    // The reset reports its outcome through this callback; each call adds one entry.
    const auto noteReset = [&](bool reset) { resets.push_back(reset); };
    page->FactoryReset(noteReset);
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(resets, std::vector<bool>{true});
    EXPECT_EQ(cardState()["ws46"].toInt(), 25);
    EXPECT_EQ(record.autoSelectMode, 0);
    EXPECT_EQ(page->choice().automaticApplied(), NetworkChoice::None);
    // With +COPS refused the reset reports false and leaves the record's 1 as it was.
    ASSERT_EQ(control("fault error +COPS"), "OK");
    record.autoSelectMode = 1;
    page->FactoryReset(noteReset);
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(resets, (std::vector<bool>{true, false}));
    EXPECT_EQ(record.autoSelectMode, 1);
}

TEST_F(ManualSetOnCard, APageThatGoesWhileItReadsTheCardGetsNothing)
{
    // Non-zero values, so that a reading delivered after the page has gone would show as a change.
    record.netSelectOption = 1;
    record.autoSelectMode = 2;
    page = std::make_unique<TSet_netform>(record, &host);
    // The delay keeps the page's reading outstanding when the page is destroyed.
    ASSERT_EQ(control("fault slow 200"), "OK");
    page->CardStateChanged(Ready);
    // Confirms the reading is really out before the page goes.
    ASSERT_GT(cardClient().pending(), 0u);
    page.reset();
    EXPECT_EQ(cardClient().pending(), 0u);
    ASSERT_TRUE(drainCard());
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(control("fault clear"), "OK");
    // The card is automatic on both systems: a delivered reading would have
    // written 0 and 0.
    EXPECT_EQ(record.netSelectOption, 1);
    EXPECT_EQ(record.autoSelectMode, 2);
}

TEST_F(ManualSetOnCard, BusyCallsAndConnectionsRestTheGroups)
{
    page = std::make_unique<TSet_netform>(record, &host);
    page->CardStateChanged(Ready);
    ASSERT_TRUE(settleCard());
    page->show();
    const auto groupsEnabled = [&] {
        return page->RadioGroup_NetOpt->isEnabled() && page->RadioGroup_Auto->isEnabled()
            && page->ManualSelectBtn->isEnabled();
    };
    ASSERT_TRUE(groupsEnabled());
    // A new automatic choice makes Apply enabled, so the test can follow it resting and coming
    // back along with the groups.
    page->RadioGroup_Auto->findChildren<QRadioButton*>()[1]->click();
    ASSERT_TRUE(page->ApplyButton->isEnabled());

    struct Step {
        unsigned message;
        int flag;
        bool enabled;
    } const steps[] = {
        {wm::WM_DATA_STATE, 3, false}, // connected
        {wm::WM_CALL_STATE, 1, false},
        {wm::WM_DATA_STATE, 0, false}, // the call still holds them
        {wm::WM_CALL_STATE, 0, true},
    };
    for (const Step& step : steps) {
        sendMessage(page.get(), step.message, step.flag, 0);
        EXPECT_EQ(groupsEnabled(), step.enabled) << step.message << " " << step.flag;
        EXPECT_EQ(page->ApplyButton->isEnabled(), step.enabled) << step.message << " " << step.flag;
        // The shared busy flag and the page's own choice agree after each message.
        EXPECT_EQ(NetworkChoice::dataConnectionBusy(), page->choice().dataBusy());
    }
    // A card that is not ready keeps them resting whatever else ends.
    page->CardStateChanged(Offline);
    EXPECT_FALSE(groupsEnabled());
    // Neither the end of a connection nor a free USSD enables them while the card is offline.
    sendMessage(page.get(), wm::WM_DATA_STATE, 0, 0);
    sendMessage(page.get(), wm::WM_USSD_FREE, 0, 0);
    EXPECT_FALSE(groupsEnabled());
    EXPECT_FALSE(page->ApplyButton->isEnabled());
    page->CardStateChanged(Ready);
    ASSERT_TRUE(settleCard());
    // After Ready, the free USSD message is what brings the groups and Apply back here.
    sendMessage(page.get(), wm::WM_USSD_FREE, 0, 0);
    EXPECT_TRUE(groupsEnabled());
    EXPECT_TRUE(page->ApplyButton->isEnabled());

    // The settings menu's button follows a connection.
    sendMessage(page.get(), wm::WM_DATA_STATE, 1, 0);
    // Enabled by hand, so that it is the menu press that rests it while connected.
    page->RadioGroup_NetOpt->setEnabled(true);
    page->MenuButtonPressed();
    EXPECT_FALSE(page->RadioGroup_NetOpt->isEnabled());
    sendMessage(page.get(), wm::WM_DATA_STATE, 0, 0);
    page->MenuButtonPressed();
    EXPECT_TRUE(groupsEnabled());
}

} // namespace
