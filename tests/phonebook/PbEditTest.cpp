// The contact editor and viewer over the real contact store, the business
// layer started on the virtual card in a temporary run folder, opened from
// a real phonebook window; the main window is a stand-in that shows one
// page at a time and notes what it is told.

#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "PbSettled.h"
#include "business/CardState.h"
#include "business/PbRecords.h"
#include "business/TBLSet.h"
#include "business/TBL_base.h"
#include "business/TBL_pb.h"
#include "phonebook/PbPaste.h"
#include "phonebook/Ui_pbedit.h"
#include "phonebook/Ui_pbmain.h"
#include "phonebook/Ui_pbview.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using namespace pbstorage;

struct PageHost : PbScreensHost {
    QWidget window;
    QString title = QStringLiteral("Main");
    QWidget* shown = nullptr;
    // The number of saves the editor reported through contactSaved.
    int saved = 0;

    QWidget* mainWindow() override { return &window; }
    QString caption() const override { return title; }
    void setCaption(const QString& caption) override { title = caption; }
    void showPage(QWidget* page) override
    {
        // Showing the same page again must not hide it.
        if (shown && shown != page)
            shown->hide();
        shown = page;
        page->show();
    }
    void writeMessage(const QString&) override {}
    void setBulkWork(bool) override {}
    // Always reports Ready. The tests set the list's card state through CardStateChanged.
    int cardState() const override { return Ready; }
    void contactSaved() override { ++saved; }
};

// A zeroed record with the name and mobile copied in. Copying at most size-1 bytes keeps the last
// byte zero, so an over-long argument is cut but still terminated.
MEC_CONTACT_RECORD contact(const char* name, const char* mobile, std::uint8_t storage = Pc)
{
    MEC_CONTACT_RECORD r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::strncpy(r.numbers[0].number, mobile, sizeof r.numbers[0].number - 1);
    r.storage = storage;
    return r;
}

class PbEdit : public ::testing::Test {
protected:
    // Subclasses override this to change the virtual card's scenario. Empty keeps the default
    // card.
    virtual QJsonObject scenarioChanges() const { return {}; }

    void SetUp() override
    {
        useShippedLanguage();
        useVirtualCard(dir, scenarioChanges());
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        bringUpCard();
        settings().ReadFieldSizes();
        // The list, editor and viewer share one store, one settings object and the host.
        list = std::make_unique<TFrmContacts>(store(), settings(), host);
        editor = std::make_unique<TFmEditPB>(store(), settings(), host);
        viewer = std::make_unique<TFrmViewPB>(store(), host);
        editor->setList(list.get());
        // As the main window wires them.
        list->setEditors({
            [this](const MEC_CONTACT_RECORD* edited, const MEC_CONTACT_RECORD* preset, bool storagesEnabled) {
                // An edited record opens in edit mode. Otherwise a new contact opens from preset,
                // with true as the second argument only when there is no preset.
                if (edited)
                    editor->OpenEdit(*edited);
                else
                    editor->OpenNew(preset, preset == nullptr, storagesEnabled);
            },
            [this](const MEC_CONTACT_RECORD& c) { viewer->ShowContact(&c); },
            [this] { editor->GoOffline(); },
        });
        // Each close of the editor is counted and puts the list back on the host.
        QObject::connect(editor.get(), &TFmEditPB::closed, [this] {
            ++closings;
            host.showPage(list.get());
        });
        QObject::connect(viewer.get(), &TFrmViewPB::closed, [this] { host.showPage(list.get()); });
        host.showPage(list.get());
    }
    void TearDown() override
    {
        // The pages are released in reverse order of creation, all before the business layer shuts
        // down.
        viewer.reset();
        editor.reset();
        list.reset();
        ShutdownBusinessLayer();
    }
    static TBL_pb& store() { return businessRoot()->pb(); }
    static TBLSet& settings() { return businessRoot()->settings(); }
    static std::string control(const std::string& line) { return cardControl(line); }

    // Tells the list the card is Ready and waits for the card thread. By then the list must have
    // loaded the SIM.
    void goOnline()
    {
        list->CardStateChanged(Ready);
        ASSERT_TRUE(settleCard());
        ASSERT_TRUE(list->simLoaded());
    }
    // OK pressed and the store's answer taken.
    void save()
    {
        editor->BtOKClick();
        ASSERT_TRUE(settleCard());
    }
    // The stored contact of that name, read again from the library.
    std::optional<MEC_CONTACT_RECORD> reloaded(std::uint8_t storage, const QString& name)
    {
        // The PC is reloaded straight from the store, other storages through loadSettled. Both
        // must return 0. The first contact whose UTF-8 name matches exactly is returned, or
        // nullopt if none does.
        EXPECT_EQ(storage == Pc ? store().ReloadContacts(Pc) : loadSettled(store(), settings(), storage), 0);
        for (const MEC_CONTACT_RECORD* c = store().FirstContact(storage); c; c = store().NextContact(storage))
            if (QString::fromUtf8(c->name) == name)
                return *c;
        return std::nullopt;
    }
    void selectRow(const QString& name)
    {
        // Selects the first row with that name as a whole row, replacing any selection. A name not
        // found fails the test but does not stop it.
        for (int row = 0; row < list->model().rowCount(); ++row)
            if (QString::fromUtf8(list->model().contact(row).name) == name) {
                list->LvContacts->selectionModel()->select(list->model().index(row, 0),
                                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    // The SIM's entries as the card counts them.
    static int simOnCard()
    {
        // The card's state reply is parsed as JSON from its first brace. phonebooks.SM is the
        // number of SIM entries the card holds.
        const std::string reply = control("state");
        const QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
        return state["phonebooks"].toObject()["SM"].toInt();
    }
    QString lastBox() const { return boxes.boxes.empty() ? QString() : boxes.boxes.back().text; }
    // Open means the editor is not hidden and is the host's current page.
    bool editorOpen() const { return !editor->isHidden() && host.shown == editor.get(); }

    // Declared first, so the run folder is destroyed after every other member.
    TempFolder dir;
    MessageBoxRecording boxes;
    PageHost host;
    std::unique_ptr<TFrmContacts> list;
    std::unique_ptr<TFmEditPB> editor;
    std::unique_ptr<TFrmViewPB> viewer;
    // Number of closed signals from the editor.
    int closings = 0;
};

TEST_F(PbEdit, ANewSimContactWithAChineseNameIsOnTheCardAsTyped)
{
    goOnline();
    // Online, the list shows the SIM, and a new contact takes the storage the list shows.
    ASSERT_EQ(list->shownStorage(), Sim);
    const int before = store().ContactCount(Sim);
    list->NewContactClick();
    ASSERT_TRUE(editorOpen());
    EXPECT_EQ(editor->storage(), Sim) << "the storage the list shows";
    EXPECT_TRUE(editor->RBSIM->isChecked());
    EXPECT_TRUE(editor->RBPC->isEnabled()) << "online: the storage may change";
    EXPECT_EQ(host.title, langText("STR_PB_STRING_NAME_NEW_CONTACT"));

    editor->EdName->setText(QStringLiteral("李小龙"));
    QTest::keyClicks(editor->EdPhoneNumber, QStringLiteral("13912340000"));
    // After a good save: no box, the editor hidden and closed once, the list shown and read again,
    // and the title back to the phonebook's.
    save();
    EXPECT_TRUE(boxes.boxes.empty()) << lastBox().toStdString();
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(host.shown, list.get());
    EXPECT_EQ(host.saved, 1) << "the windows showing names are told";
    EXPECT_EQ(host.title, langText("STR_PB_STRING_NAME_PHONEBOOK"));
    EXPECT_EQ(list->model().rowCount(), before + 1) << "the list was read again";

    // Read back from the card, the Chinese name returns exactly as typed.
    const auto onCard = reloaded(Sim, QStringLiteral("李小龙"));
    ASSERT_TRUE(onCard) << "read back from the card";
    EXPECT_STREQ(onCard->numbers[0].number, "13912340000");
    EXPECT_EQ(store().ContactCount(Sim), before + 1);
}

TEST_F(PbEdit, NamesStayWithinWhatTheSimHolds)
{
    goOnline();
    list->NewContactClick();
    ASSERT_EQ(editor->storage(), Sim);
    QLineEdit* name = editor->EdName;
    // The SIM's 14-byte name limit becomes the field's maxLength.
    EXPECT_EQ(name->maxLength(), 14);

    QTest::keyClicks(name, QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(name->text(), "abcdefghijklmn") << "14 letters and no more";
    // setText skips the key check. Six wide characters fill the UCS-2 limit, so one more key is
    // refused.
    name->setText(QStringLiteral("张伟李娜王芳"));
    QTest::keyClick(name, Qt::Key_A);
    EXPECT_EQ(name->text(), QStringLiteral("张伟李娜王芳")) << "six Chinese characters fill the UCS-2 budget";
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->text(), QStringLiteral("张伟李娜王"));

    // setText is cut as nameAfterChange cuts: seven wide characters to six, and the wide character
    // after 13 letters dropped. "Dr. Müller" is left as it is.
    const struct {
        QString typed;
        QString kept;
    } cuts[] = {
        {QStringLiteral("张伟李娜王芳杨"), QStringLiteral("张伟李娜王芳")},
        {QStringLiteral("abcdefghijklm中"), QStringLiteral("abcdefghijklm")},
        {QStringLiteral("Dr. Müller"), QStringLiteral("Dr. Müller")},
    };
    for (const auto& c : cuts) {
        name->setText(c.typed);
        EXPECT_EQ(name->text(), c.kept) << c.typed.toStdString();
    }

    // The seven-character name is cut to six before the save ever starts.
    name->setText(QStringLiteral("张伟李娜王芳杨"));
    QTest::keyClicks(editor->EdPhoneNumber, QStringLiteral("13800001111"));
    save();
    ASSERT_TRUE(editor->isHidden()) << lastBox().toStdString();
    const auto onCard = reloaded(Sim, QStringLiteral("张伟李娜王芳"));
    ASSERT_TRUE(onCard) << "the cut name reached the card whole";
    EXPECT_STREQ(onCard->numbers[0].number, "13800001111");
}

TEST_F(PbEdit, ASimOfOneNumberAnEntryOffersOnlyTheMobile)
{
    goOnline();
    list->NewContactClick();
    ASSERT_EQ(editor->storage(), Sim);
    // A SIM with one number per entry enables only the name and the mobile, with the mobile
    // limited to 20. The group box is disabled and empty.
    EXPECT_TRUE(editor->EdName->isEnabled());
    EXPECT_TRUE(editor->EdPhoneNumber->isEnabled());
    EXPECT_EQ(editor->EdPhoneNumber->maxLength(), 20);
    for (QLineEdit* field : {editor->EdHomePhone, editor->EdPhoneEx1, editor->EdEmail})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_FALSE(editor->CbGroup->isEnabled());
    EXPECT_EQ(editor->CbGroup->count(), 0);

    // Switching to the PC plans the fields again. Home, first extra and e-mail are enabled, home
    // is limited to 49, and the group box is enabled.
    editor->RBPCClick();
    EXPECT_EQ(editor->storage(), Pc);
    for (QLineEdit* field : {editor->EdHomePhone, editor->EdPhoneEx1, editor->EdEmail})
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_EQ(editor->EdHomePhone->maxLength(), 49);
    EXPECT_TRUE(editor->CbGroup->isEnabled());
    // Even on the PC these fields stay hidden.
    for (QLineEdit* hidden : {editor->EdPhoneEx2, editor->EdPhoneEx3, editor->EdURL, editor->EdNote})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
}

TEST_F(PbEdit, SwitchingANewContactFromPcToSimEmptiesTheGroupAndCutsTheName)
{
    goOnline();
    // A new PC group is made and its folder selected, so the new contact starts with that group.
    list->MINewGroupClick();
    int count = 0;
    const MEC_GROUP_RECORD* groups = store().GroupTable(Pc, &count);
    ASSERT_EQ(count, 1);
    const std::uint32_t group = groups[0].groupId;
    ASSERT_TRUE(list->SelectFolder(group));

    list->NewContactClick();
    ASSERT_EQ(editor->storage(), Pc);
    EXPECT_EQ(editor->CbGroup->currentData().toUInt(), group) << "the folder's group is chosen";
    editor->EdName->setText(QStringLiteral("Abcdefghijklmnopqrst"));
    QTest::keyClicks(editor->EdPhoneNumber, QStringLiteral("13800002222"));
    QTest::keyClicks(editor->EdHomePhone, QStringLiteral("0201234"));
    QTest::keyClicks(editor->EdEmail, QStringLiteral("a@b.cn"));

    // Switching to the SIM empties the group box, cuts the 20-letter name to 14, and clears the
    // home phone and e-mail the SIM cannot hold. The mobile stays.
    editor->RBSIMClick();
    EXPECT_EQ(editor->storage(), Sim);
    EXPECT_EQ(editor->CbGroup->count(), 0);
    EXPECT_FALSE(editor->CbGroup->isEnabled());
    EXPECT_EQ(editor->EdName->text(), "Abcdefghijklmn");
    EXPECT_TRUE(editor->EdHomePhone->text().isEmpty());
    EXPECT_TRUE(editor->EdEmail->text().isEmpty());
    EXPECT_EQ(editor->EdPhoneNumber->text(), "13800002222");

    save();
    ASSERT_TRUE(editor->isHidden()) << lastBox().toStdString();
    const auto onCard = reloaded(Sim, QStringLiteral("Abcdefghijklmn"));
    ASSERT_TRUE(onCard);
    EXPECT_STREQ(onCard->numbers[0].number, "13800002222");
}

TEST_F(PbEdit, ANameAndAMobileMustBeGiven)
{
    // Each case lacks the name, the mobile or both. The box list is cleared before each save, so
    // exactly one warning is counted per case.
    const struct {
        const char* name;
        const char* mobile;
    } cases[] = {{"Alice", ""}, {"", "13800003333"}, {"", ""}};
    list->NewContactClick();
    for (const auto& c : cases) {
        editor->EdName->setText(QString::fromUtf8(c.name));
        editor->EdPhoneNumber->setText(QString::fromUtf8(c.mobile));
        boxes.boxes.clear();
        save();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(lastBox(), langText("STR_PB_STRING_NAME_MUST_INPUT_THAT_WITH_STAR"));
        EXPECT_EQ(boxes.boxes.back().icon, MsgIcon::Warning);
        EXPECT_TRUE(editorOpen());
        EXPECT_EQ(editor->EdName->text(), QString::fromUtf8(c.name)) << "the fields stay";
    }
    // The list never went online here, and no PC contact was stored and no save was reported.
    EXPECT_EQ(store().ContactCount(Pc), 0);
    EXPECT_EQ(host.saved, 0);
}

TEST_F(PbEdit, NumberFieldsTakeOnlyNumberCharactersTypedOrPasted)
{
    list->NewContactClick();
    QLineEdit* mobile = editor->EdPhoneNumber;
    // The letter and the blank are refused key by key, while digits and + are kept.
    QTest::keyClicks(mobile, QStringLiteral("1a3 8+"));
    EXPECT_EQ(mobile->text(), "138+") << "letters and blanks are not typed";

    // A paste with any refused character is undone whole, leaving the cursor at 4. A clean paste
    // is inserted at the cursor.
    QGuiApplication::clipboard()->setText(QStringLiteral("99a9"));
    QTest::keyClick(mobile, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(mobile->text(), "138+") << "a paste with a letter among the digits goes back";
    EXPECT_EQ(mobile->cursorPosition(), 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("999"));
    QTest::keyClick(mobile, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(mobile->text(), "138+999");

    QGuiApplication::clipboard()->setText(QStringLiteral("0201x"));
    // Calling paste() directly goes through the same check.
    editor->EdHomePhone->paste();
    EXPECT_TRUE(editor->EdHomePhone->text().isEmpty());
}

TEST_F(PbEdit, EditingAPcContactKeepsItsIndexAndReservedParts)
{
    // A PC record with markers in its reserved parts and in the rest of slots 0 and 4. Slot 3's
    // number is shown in EdPhoneEx2.
    MEC_CONTACT_RECORD r = contact("Old name", "13800004444");
    r.reserved = 0x12345678;
    std::memset(r.reservedA, 0xA5, sizeof r.reservedA);
    std::memset(r.reservedB, 0x5A, sizeof r.reservedB);
    r.reservedValue = 0xBEEF;
    std::memset(r.numbers[4].rest, 0x33, sizeof r.numbers[4].rest);
    std::memset(r.numbers[0].rest, 0x44, sizeof r.numbers[0].rest);
    std::strcpy(r.numbers[3].number, "0105555");
    ASSERT_EQ(store().AddContact(&r), 0);
    MEC_CONTACT_RECORD other = contact("Other", "13800005555");
    ASSERT_EQ(store().AddContact(&other), 0);
    // stored keeps the index the store assigned, to compare after the edit.
    const auto stored = reloaded(Pc, QStringLiteral("Old name"));
    ASSERT_TRUE(stored);
    // The folder is refreshed so the new rows can be selected.
    list->RefreshFolder();
    selectRow(QStringLiteral("Old name"));

    list->BtEditContactClick();
    ASSERT_TRUE(editorOpen());
    EXPECT_TRUE(editor->editing());
    EXPECT_EQ(host.title, langText("STR_PB_STRING_NAME_EDIT_CONTACT"));
    for (QRadioButton* button : {editor->RBPC, editor->RBSIM})
        EXPECT_FALSE(button->isEnabled()) << "a contact keeps its storage";
    EXPECT_EQ(editor->EdName->text(), "Old name");
    EXPECT_EQ(editor->EdPhoneEx2->text(), "0105555") << "the hidden fields carry the record";
    editor->EdName->setText(QStringLiteral("New name"));
    save();
    ASSERT_TRUE(editor->isHidden()) << lastBox().toStdString();
    EXPECT_EQ(list->model().rowCount(), 2);

    // Read back from the library: the list lets go of the PC's rows then.
    const auto edited = reloaded(Pc, QStringLiteral("New name"));
    ASSERT_TRUE(edited);
    // Still two PC contacts, so the save replaced the record rather than adding one.
    EXPECT_EQ(store().ContactCount(Pc), 2) << "changed, not added";
    EXPECT_EQ(edited->index, stored->index);
    EXPECT_EQ(edited->reserved, 0x12345678u);
    EXPECT_EQ(std::memcmp(edited->reservedA, stored->reservedA, sizeof edited->reservedA), 0);
    EXPECT_EQ(std::memcmp(edited->reservedB, stored->reservedB, sizeof edited->reservedB), 0);
    EXPECT_EQ(edited->reservedValue, 0xBEEF);
    // The reserved parts and slot 4's rest survive the edit, while slot 0's rest is zeroed as
    // buildRecord does for the first four slots.
    EXPECT_EQ(std::memcmp(edited->numbers[4].rest, stored->numbers[4].rest, sizeof edited->numbers[4].rest), 0);
    const MEC_CONTACT_RECORD::NumberSlot empty{};
    EXPECT_EQ(std::memcmp(edited->numbers[0].rest, empty.rest, sizeof empty.rest), 0) << "behind the other numbers: zero";
    EXPECT_STREQ(edited->numbers[0].number, "13800004444");
    EXPECT_STREQ(edited->numbers[3].number, "0105555");
    EXPECT_EQ(list->model().rowCount(), 0);
}

// A SIM of two places, both taken.
class PbEditFullSim : public PbEdit {
protected:
    // The SIM "SM" has capacity 2, names of 14 bytes and numbers of 20, and both places are
    // already filled.
    QJsonObject scenarioChanges() const override
    {
        return {{"phonebooks",
                 QJsonArray{QJsonObject{{"name", "SM"}, {"capacity", 2}, {"numberLength", 20}, {"nameBytes", 14},
                                        {"entries", QJsonArray{QJsonObject{{"name", "Bob"}, {"number", "13800006666"}},
                                                               QJsonObject{{"name", "Eve"}, {"number", "13800007777"}}}}}}}};
    }
};

TEST_F(PbEditFullSim, AFullOrFailingStorageWarnsAndKeepsTheEditorOpen)
{
    goOnline();
    // Selecting the SIM root makes the new contact a SIM contact.
    ASSERT_TRUE(list->SelectFolder(PbPaste::SimRootTag));
    list->NewContactClick();
    ASSERT_EQ(editor->storage(), Sim);
    editor->EdName->setText(QStringLiteral("Carol"));
    editor->EdPhoneNumber->setText(QStringLiteral("13800008888"));
    save();
    // The full warning names the storage: its %s becomes the SIM's label.
    EXPECT_EQ(lastBox(), langText("STR_PB_STRING_NAME_ERR_CONTACTS_IS_FULL").replace("%s", langText("STR_PB_STRING_NAME_SIM")));
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(editor->EdName->text(), "Carol");
    EXPECT_EQ(host.saved, 0);

    // The card refuses the write of a change.
    editor->BtCancelClick();
    selectRow(QStringLiteral("Bob"));
    list->BtEditContactClick();
    ASSERT_TRUE(editorOpen());
    editor->EdName->setText(QStringLiteral("Robert"));
    // Makes the card fail the next +CPBW= write, once. The reply must start with OK.
    ASSERT_EQ(control("fault error +CPBW= cme 20 times 1").rfind("OK", 0), 0u);
    save();
    EXPECT_EQ(lastBox(), langText("STR_PB_STRING_NAME_ERR_MODIFY_CONTACT_FAILED"));
    EXPECT_TRUE(editorOpen());
    // The refused change left the card unchanged.
    EXPECT_FALSE(reloaded(Sim, QStringLiteral("Robert")));

    // Once the card takes it, the same editor saves it.
    save();
    EXPECT_TRUE(editor->isHidden()) << lastBox().toStdString();
    EXPECT_TRUE(reloaded(Sim, QStringLiteral("Robert")));
}

TEST_F(PbEdit, ACardRefusingANewContactGivesTheAddFailedWarning)
{
    goOnline();
    list->NewContactClick();
    ASSERT_EQ(editor->storage(), Sim);
    editor->EdName->setText(QStringLiteral("Dave"));
    editor->EdPhoneNumber->setText(QStringLiteral("13800009999"));
    // The card refuses the new contact's write once, giving the add-failed text rather than the
    // modify one.
    ASSERT_EQ(control("fault error +CPBW= cme 20 times 1").rfind("OK", 0), 0u);
    save();
    EXPECT_EQ(lastBox(), langText("STR_PB_STRING_NAME_ERR_ADD_CONTACT_FAILED"));
    EXPECT_TRUE(editorOpen());
    EXPECT_FALSE(reloaded(Sim, QStringLiteral("Dave")));
}

// The card writes slowly: the editor waits for its answer without the
// window waiting, takes one click, and an answer after the editor closed
// only fills the list.
TEST_F(PbEdit, ASaveOnASlowCardTakesOneClickAndItsLateAnswerOnlyFillsTheList)
{
    goOnline();
    const int before = store().ContactCount(Sim);
    // In each round the card is slowed, and OK leaves the editor open with saving() true. A second
    // OK must not start another write. In the second round Cancel closes the editor before the
    // answer, and the late answer still adds the contact.
    for (const bool cancelMeanwhile : {false, true}) {
        list->NewContactClick();
        ASSERT_EQ(editor->storage(), Sim);
        editor->EdName->setText(cancelMeanwhile ? QStringLiteral("Late") : QStringLiteral("Slow"));
        editor->EdPhoneNumber->setText(QStringLiteral("13800002323"));
        ASSERT_EQ(control("fault slow 200").rfind("OK", 0), 0u);
        // The card's own SIM count before this round's write.
        const int onCardBefore = simOnCard();
        editor->BtOKClick();
        EXPECT_TRUE(editor->saving());
        EXPECT_TRUE(editorOpen()) << "open until the card answered";
        editor->BtOKClick();
        if (cancelMeanwhile) {
            editor->BtCancelClick();
            EXPECT_FALSE(editorOpen()) << "the cancel is answered at once";
        }
        ASSERT_TRUE(settleCard());
        // The slowness is removed before this round's checks and the next round.
        ASSERT_EQ(control("fault slow 0").rfind("OK", 0), 0u);
        EXPECT_TRUE(boxes.boxes.empty()) << lastBox().toStdString();
        EXPECT_FALSE(editorOpen());
        EXPECT_FALSE(editor->saving());
        EXPECT_EQ(simOnCard(), onCardBefore + 1) << "one contact written for two clicks";
    }
    // Both rounds' contacts reach the store, and the host and the closed signal each count every
    // save once.
    EXPECT_EQ(store().ContactCount(Sim), before + 2) << "the late answer still reached the list";
    EXPECT_EQ(host.saved, 2);
    EXPECT_EQ(closings, 2);
    EXPECT_TRUE(reloaded(Sim, QStringLiteral("Late")));
}

TEST_F(PbEdit, GoingOfflineKeepsANewContactToThePcAndClosesAnEditedOne)
{
    goOnline();
    list->NewContactClick();
    ASSERT_EQ(editor->storage(), Sim);
    // Going offline with a new SIM contact open moves it to the PC with the PC's fields and
    // disables the storage choice.
    list->CardStateChanged(Offline);
    EXPECT_TRUE(editorOpen()) << "a new contact stays open";
    EXPECT_TRUE(editor->RBPC->isChecked());
    EXPECT_EQ(editor->storage(), Pc);
    EXPECT_TRUE(editor->EdHomePhone->isEnabled()) << "the PC's limits apply";
    for (QRadioButton* button : {editor->RBPC, editor->RBSIM})
        EXPECT_FALSE(button->isEnabled());
    editor->EdName->setText(QStringLiteral("Frank"));
    editor->EdPhoneNumber->setText(QStringLiteral("13800001212"));
    save();
    EXPECT_TRUE(reloaded(Pc, QStringLiteral("Frank")));

    list->RefreshFolder();
    selectRow(QStringLiteral("Frank"));
    list->BtEditContactClick();
    ASSERT_TRUE(editorOpen());
    const int closedBefore = closings;
    // With an edited contact open, NoSim closes the editor once. A second NoSim finds it closed
    // and emits no further close.
    list->CardStateChanged(NoSim);
    EXPECT_TRUE(editor->isHidden()) << "an edited contact closes";
    EXPECT_EQ(closings, closedBefore + 1);
    EXPECT_EQ(host.shown, list.get());
    list->CardStateChanged(NoSim);
    EXPECT_EQ(closings, closedBefore + 1) << "a closed editor has nothing more to give back";
}

TEST_F(PbEdit, TheViewerShowsAContactWithItsGroupAndStorage)
{
    // A PC group named Family. Its groupId after AddGroup is given to the contact below.
    MEC_GROUP_RECORD group{};
    group.recordSize = pbgroup::RecordSize;
    group.storage = Pc;
    std::strcpy(group.name, "Family");
    ASSERT_EQ(store().AddGroup(&group), 0);
    MEC_CONTACT_RECORD r = contact("Grace", "13800001313");
    // Slots 1 and 2 show in the viewer as the home phone and the first extra number.
    std::strcpy(r.numbers[1].number, "0201313");
    std::strcpy(r.numbers[2].number, "0211313");
    std::strcpy(r.email, "grace@example.org");
    r.groupId = group.groupId;
    ASSERT_EQ(store().AddContact(&r), 0);
    list->RefreshFolder();
    selectRow(QStringLiteral("Grace"));

    list->BtViewContactClick();
    ASSERT_EQ(host.shown, viewer.get());
    EXPECT_EQ(host.title, langText("STR_PB_STRING_NAME_VIEW_CONTACT"));
    EXPECT_EQ(viewer->EdName->text(), "Grace");
    EXPECT_EQ(viewer->EdPhoneNumber->text(), "13800001313");
    EXPECT_EQ(viewer->EdHomePhone->text(), "0201313");
    EXPECT_EQ(viewer->EdPhoneEx1->text(), "0211313");
    EXPECT_EQ(viewer->EdEmail->text(), "grace@example.org");
    EXPECT_EQ(viewer->EdGroup->text(), "Family");
    EXPECT_TRUE(viewer->RBPC->isChecked());
    EXPECT_TRUE(viewer->EdName->isReadOnly());
    // OK in the viewer hides it, shows the list and restores the phonebook title.
    viewer->BtOKClick();
    EXPECT_TRUE(viewer->isHidden());
    EXPECT_EQ(host.shown, list.get());
    EXPECT_EQ(host.title, langText("STR_PB_STRING_NAME_PHONEBOOK"));

    // Bob is expected on the default virtual card's SIM.
    goOnline();
    ASSERT_TRUE(list->SelectFolder(PbPaste::SimRootTag));
    selectRow(QStringLiteral("Bob"));
    list->BtViewContactClick();
    EXPECT_TRUE(viewer->RBSIM->isChecked());
    EXPECT_FALSE(viewer->RBPC->isChecked());
    EXPECT_TRUE(viewer->EdGroup->text().isEmpty()) << "the SIM has no named groups";
    EXPECT_TRUE(viewer->EdEmail->text().isEmpty());
}

} // namespace
