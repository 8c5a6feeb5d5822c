// The security page in the main window, through the real device library on
// the virtual card: the PIN request switched with the right, a wrong and no
// PIN, the PIN blocked and unblocked with the PUK, changing the PIN, and
// backing up and restoring the PC's data.

#include "CardSettle.h"
#include "MainformCardFixture.h"

#include "business/PbForwarders.h"
#include "business/TBL_base.h"
#include "business/TBL_pb.h"
#include "business/TBL_sms.h"
#include "platform/WindowMessage.h"
#include "settings/Ui_setmenufrm.h"
#include "app/Ui_passworddlg.h"
#include "settings/Ui_setsecurityfrm.h"
#include "widgets/TImButton.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <deque>

namespace {

// Fixture that brings the main window to Ready on the virtual card and opens the security page
// through the menus. It replaces the page's code prompts and file dialogs with scripted answers
// that the tests queue and read back.
class SecurityPage : public MainformCard {
protected:
    void startReady()
    {
        // The card starts with the PIN request off, so every test that needs it on switches it on
        // itself.
        startWith({{"sim", QJsonObject{{"pinEnabled", false}}}});
        ASSERT_TRUE(reach(Ready));
        main->Timer_StartTimer();
        page = main->Set_securityform;
        ASSERT_NE(page, nullptr);
        // Each prompt records its caption and takes the next queued code. An empty queue answers
        // with an empty string, which the rows without codes show the page treats as no code
        // typed.
        page->setCodeAsker([this](const QString&, const QString& caption) {
            captions.push_back(caption);
            if (codes.empty())
                return QString();
            const QString code = codes.front();
            codes.pop_front();
            return code;
        });
        // Every file dialog, back up or restore, answers with chosenFile.
        page->setFileChooser([this](SecurityPrompts::FileDialog) { return chosenFile; });
        // Opened through the settings menu as a user does, so the page is the one shown.
        main->ConfigButton->click();
        main->SetMenuForm->SafecfgButton->click();
        ASSERT_TRUE(page->isVisible());
        // settleCard is asserted after every action that reaches the card, so each check sees the
        // card's answer.
        ASSERT_TRUE(settleCard());
    }

    QJsonObject card()
    {
        // The reply has text before its JSON, so only the part from the first brace on is parsed.
        const std::string reply = control("state");
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    }

    // Ticks the PIN box as the user does and applies with the codes given.
    void applyPin(bool on, std::initializer_list<const char*> typed)
    {
        // The box is clicked rather than set, so the page reacts as to the user. A box already in
        // the wanted state is left alone, and Apply still runs.
        if (page->CheckBox_EnablePIN->isChecked() != on)
            page->CheckBox_EnablePIN->click();
        for (const char* code : typed)
            codes.push_back(QString::fromLatin1(code));
        // Cleared on each apply, so lastBox and captions describe only this one.
        boxes.boxes.clear();
        captions.clear();
        page->ApplyButtonClick();
        ASSERT_TRUE(settleCard());
    }
    void changePin()
    {
        page->ImButton_ModPINClick();
        ASSERT_TRUE(settleCard());
    }

    // An empty string when no box was shown.
    QString lastBox() const { return boxes.boxes.empty() ? QString() : boxes.boxes.back().text; }

    TSet_securityform* page = nullptr;
    std::deque<QString> codes;
    std::vector<QString> captions;
    QString chosenFile;
};

// The rows run in order on one card, each starting from the state the row before left.
TEST_F(SecurityPage, ThePinRequestSwitchesOnlyWithTheRightPin)
{
    startReady();
    EXPECT_TRUE(page->CheckBox_EnablePIN->isEnabled());
    EXPECT_FALSE(page->CheckBox_EnablePIN->isChecked());
    EXPECT_FALSE(page->ApplyButton->isEnabled());
    EXPECT_EQ(main->Label_Caption->text(), langText("SET_BTN_STR_SECURITYSETING"));

    struct Case {
        const char* name;
        bool on;
        std::initializer_list<const char*> typed;
        const char* message;
        bool cardAfter;
    };
    // The first row switches on. The next two try to switch off and fail, so the box is ticked
    // again. The fourth switches off, and the last fails to switch back on.
    const Case cases[] = {
        {"switched on with the right PIN", true, {"1234"}, "SET_MSG_STR_SETINGSUCCESS", true},
        {"a wrong PIN leaves it on", false, {"9999"}, "SET_MSG_STR_PINUNCORRECT", true},
        {"no PIN typed leaves it on", false, {}, "SET_MSG_STR_FORBIDPINSETINGFAIL", true},
        {"switched off with the right PIN", false, {"1234"}, "SET_MSG_STR_SETINGSUCCESS", false},
        {"no PIN typed leaves it off", true, {}, "SET_MSG_STR_PINSETINGFAIL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applyPin(c.on, c.typed);
        EXPECT_EQ(lastBox(), langText(c.message));
        EXPECT_EQ(card()["pinEnabled"].toBool(), c.cardAfter);
        EXPECT_EQ(page->CheckBox_EnablePIN->isChecked(), c.cardAfter) << "the box shows the card's state";
        EXPECT_EQ(generalSettings().record().pinEnabled != 0, c.cardAfter);
        EXPECT_FALSE(page->ApplyButton->isEnabled());
    }
    // The wrong PIN cost an attempt; the right one gave them all back.
    EXPECT_EQ(card()["pinAttempts"].toInt(), 3);

    // Saved with the last successful apply.
    AllConfigFile onDisk(generalSettings().path());
    // Read back from disk, not from memory. The last row that went through switched the request
    // off, and the failed last row left that as it was.
    ASSERT_TRUE(onDisk.load());
    EXPECT_EQ(onDisk.record().pinEnabled, 0);
}

TEST_F(SecurityPage, ThreeWrongPinsLeadThroughThePukToANewPin)
{
    startReady();
    applyPin(true, {"1234"});
    ASSERT_TRUE(card()["pinEnabled"].toBool());

    // Two wrong PINs of three leave one attempt, which the third apply below uses up.
    applyPin(false, {"1111"});
    applyPin(false, {"2222"});
    EXPECT_EQ(card()["pinAttempts"].toInt(), 1);
    // The third wrong PIN blocks the SIM: the PUK, then the new PIN twice,
    // the first time mistyped.
    applyPin(false, {"3333", "12345678", "4321", "4312", "4321", "4321"});
    // The captions in order: the PIN, the PUK, then the new PIN and its repeat twice, since the
    // first repeat "4312" differs from "4321".
    const std::vector<QString> asked = {langText("SET_MSG_STR_INPUTPIN"), langText("SET_MSG_STR_INPUTPUK"),
                                        langText("SET_MSG_STR_INPUTNEWPIN"), langText("SET_MSG_STR_INPUTNEWPINAGAIN"),
                                        langText("SET_MSG_STR_INPUTNEWPIN"), langText("SET_MSG_STR_INPUTNEWPINAGAIN")};
    EXPECT_EQ(captions, asked);
    // The wrong third PIN shows no box of its own. The boxes are the mismatch, the unblock and the
    // apply's success.
    const std::vector<QString> shown = {langText("SET_MSG_STR_DIFFPININPUTAGAIN"), langText("SET_MSG_STR_SIMUNLOCKED"),
                                        langText("SET_MSG_STR_SETINGSUCCESS")};
    EXPECT_EQ(boxTexts(), shown);
    EXPECT_TRUE(page->CheckBox_EnablePIN->isChecked()) << "an unblocked SIM asks for its PIN";
    // Starts at 9 so that a call that leaves it unwritten cannot pass as 0.
    std::uint8_t state = 9;
    ASSERT_EQ(MEC_GetPinState(&state), 0);
    EXPECT_EQ(state, 0);

    // The new PIN is the one that works now.
    applyPin(false, {"1234"});
    // The PIN from before the block is refused now.
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_PINUNCORRECT"));
    applyPin(false, {"4321"});
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
    EXPECT_FALSE(card()["pinEnabled"].toBool());
}

TEST_F(SecurityPage, AWrongPukOrNoPukLeavesTheSimUnvalidated)
{
    startReady();
    applyPin(true, {"1234"});
    applyPin(false, {"1111"});
    applyPin(false, {"2222"});
    applyPin(false, {"3333"}); // blocked; no PUK typed
    // Leaving the PUK prompt empty ends the flow with this one box.
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_NOINPUTPUK")});
    EXPECT_TRUE(page->CheckBox_EnablePIN->isChecked()) << "undone";
    // The device ends in PinCancelled once the PUK prompt is left empty.
    EXPECT_TRUE(reach(PinCancelled));

    // Change PIN now finds the PUK awaited: a wrong PUK is said so.
    boxes.boxes.clear();
    // The PUK here differs from the one that unblocked the card in the test before, so the card
    // refuses it.
    codes = {"87654321", "5555", "5555"};
    changePin();
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_PUKINCORRECT")});
    // The wrong PUK is counted against the card's PUK attempts.
    EXPECT_EQ(card()["pukAttempts"].toInt(), 9);
}

TEST_F(SecurityPage, ChangingThePinNeedsTheRequestOnAndTheCurrentPin)
{
    startReady();
    boxes.boxes.clear();
    // With the request off, Change PIN refuses before any prompt.
    changePin();
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_USEPIN_PLEASE")});
    EXPECT_TRUE(captions.empty()) << "no code asked";

    applyPin(true, {"1234"});
    struct Case {
        const char* name;
        std::deque<QString> typed;
        const char* message;
    };
    // Each row queues just the codes its flow should take, and codes.empty() below checks that all
    // were asked for. With two codes, the third prompt gets an empty answer. The wrong-PIN row
    // uses all three codes, so the current PIN is checked only after the new one is typed twice.
    const Case cases[] = {
        {"no current PIN", {}, "SET_MSG_STR_CANCELREVISEPIN"},
        {"new PIN not typed again", {"1234", "8888"}, "SET_MSG_STR_CANCELINPUTNEWPIN"},
        {"a wrong current PIN", {"1111", "8888", "8888"}, "SET_MSG_STR_PINUNCORRECT"},
        {"the right one", {"1234", "8888", "8888"}, "SET_MSG_STR_NEWPINUSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        codes = c.typed;
        changePin();
        EXPECT_EQ(lastBox(), langText(c.message));
        EXPECT_TRUE(codes.empty());
    }
    // The card takes the new PIN and no longer the old one.
    applyPin(false, {"1234"});
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_PINUNCORRECT"));
    applyPin(false, {"8888"});
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_SETINGSUCCESS"));
}

TEST_F(SecurityPage, TheSwitchWaitsForTheSlowCardWhileThePageAnswersAndASecondFlowWaits)
{
    startReady();
    // Slows the virtual card's answers, so the apply is still waiting on the card when the next
    // lines run.
    ASSERT_EQ(control("fault slow 200"), "OK");
    // Commands sent from the window thread are counted. The same count at the end shows this flow
    // sent none from there.
    const std::uint64_t fromWindow = DeviceLibrary::instance().windowThreadCommands();
    page->CheckBox_EnablePIN->click();
    codes = {"1234"};
    page->ApplyButtonClick();
    // ApplyButtonClick returns before the card answers: Apply is already off and no box is shown
    // yet.
    EXPECT_FALSE(page->ApplyButton->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty()) << "the card has not answered yet";
    // The page answers meanwhile; a second flow is not begun behind the first.
    page->ImButton_ModPINClick();
    // The only caption is the apply's own PIN prompt, so Change PIN asked for nothing while the
    // apply was still waiting.
    EXPECT_EQ(captions, std::vector<QString>{langText("SET_MSG_STR_INPUTPIN")});
    ASSERT_TRUE(settleCard());
    ASSERT_EQ(control("fault clear"), "OK");
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_SETINGSUCCESS")});
    EXPECT_TRUE(card()["pinEnabled"].toBool());
    EXPECT_TRUE(page->CheckBox_EnablePIN->isChecked());
    EXPECT_EQ(DeviceLibrary::instance().windowThreadCommands(), fromWindow);
}

TEST_F(SecurityPage, TheCodeDialogOpensWithoutWaitingAndItsOkGoesOn)
{
    startReady();
    // With no asker set, the page opens a real TPasswordDlg, and ApplyButtonClick returns while it
    // is still open.
    page->setCodeAsker(nullptr);
    page->CheckBox_EnablePIN->click();
    page->ApplyButtonClick();
    // Back here with the dialog open: nothing waited for it.
    auto* dialog = page->findChild<TPasswordDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Label_Password1Caption->text(), langText("SET_MSG_STR_INPUTPIN"));
    EXPECT_TRUE(boxes.boxes.empty());
    dialog->Edit_Password1->setText(QStringLiteral("1234"));
    // OK hands the typed PIN to the waiting flow, which then reaches the card.
    dialog->ImButton_OKClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_SETINGSUCCESS")});
    EXPECT_TRUE(card()["pinEnabled"].toBool());
    EXPECT_FALSE(dialog->isVisible());
    // A second OK on the finished dialog goes on with nothing.
    dialog->ImButton_OKClick();
    ASSERT_TRUE(settleCard());
    // Still the one success box.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Its deletion waits for the event loop, which the test stands in for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChild<TPasswordDlg*>(), nullptr) << "the dialog goes when done";

    // Cancelled, the flow ends as with no code typed.
    page->CheckBox_EnablePIN->click();
    boxes.boxes.clear();
    page->ApplyButtonClick();
    dialog = page->findChild<TPasswordDlg*>();
    ASSERT_NE(dialog, nullptr);
    // Cancel counts as no code typed, so the message is that of the no-PIN row and the card keeps
    // the request on.
    dialog->ImButton_CancelClick();
    ASSERT_TRUE(settleCard());
    EXPECT_EQ(boxTexts(), std::vector<QString>{langText("SET_MSG_STR_FORBIDPINSETINGFAIL")});
    EXPECT_TRUE(page->CheckBox_EnablePIN->isChecked());
    EXPECT_TRUE(card()["pinEnabled"].toBool());
}

TEST_F(SecurityPage, ThePinControlsFollowTheCardAndTheDataConnection)
{
    startReady();
    EXPECT_TRUE(page->ImButton_ModPIN->isEnabled());
    // A data state of 1, a connection under way, turns the PIN box off.
    postMessage(main.get(), wm::WM_DATA_STATE, 1, 0);
    ASSERT_TRUE(pumpUntil([&] { return main->dataState() == 1; }));
    EXPECT_FALSE(page->CheckBox_EnablePIN->isEnabled());
    // Showing the page again must not turn the PIN controls back on.
    main->SetMenuForm->SafecfgButton->click();
    EXPECT_FALSE(page->ImButton_ModPIN->isEnabled()) << "the page's button leaves them off while connecting";
    postMessage(main.get(), wm::WM_DATA_STATE, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return main->dataState() == 0; }));
    EXPECT_TRUE(page->ImButton_ModPIN->isEnabled());

    // Unplugging the card turns the PIN box off as well.
    ASSERT_EQ(control("unplug"), "OK");
    ASSERT_TRUE(reach(NotDetected));
    EXPECT_FALSE(page->CheckBox_EnablePIN->isEnabled());
}

// The PC's contacts' names and messages' texts, in their stores' order.
std::vector<std::string> pcData()
{
    std::vector<std::string> data;
    TBL_pb& pb = businessRoot()->pb();
    // FirstContact and NextContact walk the PC store until they return null.
    for (const MEC_CONTACT_RECORD* r = pb.FirstContact(pbstorage::Pc); r; r = pb.NextContact(pbstorage::Pc))
        data.push_back(std::string("contact ") + r->name);
    for (const SMS_RECORD& r : businessRoot()->sms().List(mecsms::Pc))
        data.push_back(std::string("message ") + r.text);
    return data;
}

TEST_F(SecurityPage, ARestoreBringsBackExactlyWhatWasBackedUpAndRefusesOtherFiles)
{
    startReady();
    for (const char* name : {"Alice", "Bob"}) {
        // Value-initialised, so every field not set below is zero.
        MEC_CONTACT_RECORD contact{};
        std::strcpy(contact.name, name);
        std::strcpy(contact.numbers[0].number, "13800000001");
        contact.storage = pbstorage::Pc;
        ASSERT_EQ(pbAddContact(&contact), 0);
    }
    for (const char* text : {"First draft", "Second draft"}) {
        SMS_RECORD draft{};
        draft.size = sizeof draft;
        std::strcpy(draft.number, "13800000002");
        std::strcpy(draft.text, text);
        draft.storage = mecsms::Pc;
        draft.status = mecsms::StatusUnsent;
        draft.folder = smsfolder::Draft;
        ASSERT_EQ(businessRoot()->sms().StoreMessage(draft), 0);
    }
    const std::vector<std::string> before = pcData();
    // Two contacts and two drafts.
    ASSERT_EQ(before.size(), 4u);

    // A name without ".dat" gets it.
    chosenFile = QDir::current().absoluteFilePath("backup");
    page->ImButton_BKClick();
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_BAK_SUCCESS"));
    ASSERT_TRUE(QFileInfo::exists("backup.dat"));

    // Backing up onto it again asks first; declined, nothing is written.
    const QDateTime written = QFileInfo("backup.dat").lastModified();
    boxes.boxes.clear();
    boxes.answers = {2};
    page->ImButton_BKClick();
    ASSERT_EQ(boxTexts(), std::vector<QString>{langText("SET_FILE_OVERWRITE")});
    EXPECT_EQ(QFileInfo("backup.dat").lastModified(), written);

    // Each pass removes the first contact and asks again until none is left, so no walk over the
    // store runs while records are removed from it.
    TBL_pb& pb = businessRoot()->pb();
    while (const MEC_CONTACT_RECORD* r = pb.FirstContact(pbstorage::Pc))
        ASSERT_EQ(pbRemoveContact(r), 0);
    for (const SMS_RECORD& r : businessRoot()->sms().List(mecsms::Pc))
        ASSERT_EQ(businessRoot()->sms().RemoveMessage(&r), 0);
    ASSERT_TRUE(pcData().empty());

    // A file that is not a backup is refused and changes nothing.
    QFile junk("notes.dat");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A file that merely starts like an SQLite database is still not taken as a backup.
    junk.write(QByteArray("SQLite format 3").append(QByteArray(4096, 'x')));
    junk.close();
    chosenFile = QDir::current().absoluteFilePath("notes.dat");
    page->ImButton_RestoreClick();
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_RESTORE_FAIL"));
    EXPECT_TRUE(pcData().empty());
    // A file that does not exist fails with the same message.
    chosenFile = QDir::current().absoluteFilePath("missing.dat");
    page->ImButton_RestoreClick();
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_RESTORE_FAIL"));

    // A name without any dot is read as a ".dat" file.
    chosenFile = QDir::current().absoluteFilePath("backup");
    page->ImButton_RestoreClick();
    EXPECT_EQ(lastBox(), langText("SET_MSG_STR_RESTORE_SUCCESS"));
    // The same names and texts come back, in the same order as before the backup.
    EXPECT_EQ(pcData(), before);
}

// Back up and Restore open in the user's documents (or home) folder, not in
// the hidden folder the program works in.
TEST_F(SecurityPage, TheFileDialogsStartInTheUsersFolder)
{
    // An empty chooser makes the page open real QFileDialogs.
    startReady();
    page->setFileChooser({});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents location is not a folder.
    const QString expected = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    for (const auto& open : {std::function<void()>([&] { page->ImButton_BKClick(); }),
                             std::function<void()>([&] { page->ImButton_RestoreClick(); })}) {
        open();
        auto* files = page->findChild<QFileDialog*>();
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(QDir(files->directory()).canonicalPath(), QDir(expected).canonicalPath());
        EXPECT_NE(QDir(files->directory()).canonicalPath(), QDir::current().canonicalPath());
        // The dialog is rejected and its deferred deletion run, so the next findChild finds the
        // new dialog and not the old one.
        files->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A backup gets ".dat" unless its name ends in ".dat" after some other text, in lower case only,
// so "backup.DAT" and ".dat" get a second one. A restore adds ".dat" only when the file's own name
// has no dot. A dot in a folder, as in ".local", does not count.
TEST(SecurityFileNames, DatIsAddedAsTheDialogsNeedIt)
{
    struct Case {
        const char* chosen;
        const char* backup;
        const char* restore;
    };
    const Case cases[] = {
        {"/tmp/a/backup", "/tmp/a/backup.dat", "/tmp/a/backup.dat"},
        {"/tmp/a/backup.dat", "/tmp/a/backup.dat", "/tmp/a/backup.dat"},
        {"/tmp/a/backup.DAT", "/tmp/a/backup.DAT.dat", "/tmp/a/backup.DAT"},
        {"/tmp/a/.dat", "/tmp/a/.dat.dat", "/tmp/a/.dat"},
        {"/home/u/.local/save", "/home/u/.local/save.dat", "/home/u/.local/save.dat"},
        {"/tmp/a/old.bak", "/tmp/a/old.bak.dat", "/tmp/a/old.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(SecuritySettings::backupTarget(c.chosen), c.backup);
        EXPECT_EQ(SecuritySettings::restoreSource(c.chosen), c.restore);
    }
}

} // namespace
