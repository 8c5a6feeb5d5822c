/*
 * Drives the profile settings page `TSet_netsub` and its add and edit dialogs against real record
 * files in a temporary folder. The fixture writes three files, loads the default and built-in
 * profiles into a `ProfileStore`, and then builds the page with a `FakeHost` that records the
 * caption, the page number and each pushed default. Modal dialogs are rerouted through
 * `DialogDriver`, so a test lambda fills the form and presses buttons. `MessageBoxRecording`
 * captures every message box and supplies scripted answers. Assertions read back the list widget,
 * the recorded boxes and the raw bytes of the files.
 */
#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_set_netpopeditform.h"
#include "dataconn/Ui_set_netpopform.h"
#include "dataconn/Ui_set_netsub.h"
#include "widgets/TImButton.h"
#include "widgets/TIpAddressEdit.h"
#include "widgets/TValidEdit.h"
#include "MessageBoxRecording.h"
#include "TempFolder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>

namespace {

// Builds a record with a dial number, automatic DNS and PDP, IP and PAP. An empty `apn` sets
// `IsAutoGetAPN`, any other value makes the APN manual with that text. The struct is
// zero-initialised first so that unused bytes match when whole files are compared byte for byte.
DialProfile profile(const char* name, const char* apn = "")
{
    DialProfile p{};
    setProfileText(p.Name, QString::fromUtf8(name));
    setProfileText(p.DialNum, QStringLiteral("*99#"));
    setProfileFlag(p.IsAutoGetAPN, *apn == 0);
    setProfileText(p.APN, QString::fromLatin1(apn));
    setProfileFlag(p.IsAutoGetDNS, true);
    setProfileFlag(p.IsAutoGetPDP, true);
    setProfileText(p.pdpType, QStringLiteral("IP"));
    setProfileText(p.AuthType, QStringLiteral("PAP"));
    setProfileFlag(p.askUserAndPass, false);
    setProfileFlag(p.SaveuserAndPass, false);
    return p;
}

// Concatenates the raw struct bytes, giving a file of fixed-size records in the given order.
QByteArray bytesOf(std::initializer_list<DialProfile> profiles)
{
    QByteArray out;
    for (const DialProfile& p : profiles)
        out.append(reinterpret_cast<const char*>(&p), sizeof p);
    return out;
}

// Copies record `index` out of the file bytes. An index past the last whole record returns the
// zeroed struct instead of reading past the data. For example, with three records of size S, index
// 3 needs 4·S bytes and so yields empty fields.
DialProfile recordAt(const QByteArray& file, int index)
{
    DialProfile p{};
    if (file.size() >= (index + 1) * static_cast<int>(sizeof p))
        std::memcpy(&p, file.constData() + index * sizeof p, sizeof p);
    return p;
}

// Builds one NDIS record with the given mark. It seeds `dftndiscfg.ran` with mark 1 and also gives
// the expected file with mark 0 after a default change.
QByteArray ndisBytes(const char* name, std::int32_t mark)
{
    NdisProfile n{};
    std::strcpy(n.Name, name);
    setNdisDefaultMark(n, mark);
    return QByteArray(reinterpret_cast<const char*>(&n), sizeof n);
}

// Stands in for the window that owns the page. It stores what the page reports and answers
// `cardReady` from `ready`, so the push path can be run with the card both ready and not ready.
struct FakeHost : ProfilePageHost {
    void setCaption(const QString& text) override { caption = text; }
    void settingsPageShown(int p) override { page = p; }
    bool cardReady() const override { return ready; }
    // Only the name of each pushed profile is kept, in call order.
    void pushDefaultProfile(const DialProfile& p) override { pushed << profileText(p.Name); }

    QString caption;
    int page = 0;
    bool ready = true;
    QStringList pushed;
};

// Runs the page's dialogs through `drive` instead of modally.
class DialogDriver {
public:
    std::function<void(QDialog&)> drive;
    int runs = 0;

    // The runner is installed on construction and removed in the destructor, so it lives exactly
    // as long as this fixture member. Because the lambda captures `this`, the driver must outlive
    // every dialog the page opens.
    DialogDriver()
    {
        setProfileDialogRunner([this](QDialog& dialog) {
            // Counts the dialogs opened, so a test can prove that a click opened none or exactly
            // one.
            ++runs;
            if (drive)
                drive(dialog);
            // Returns whatever result the OK or Cancel click inside `drive` left, as if `exec` had
            // ended. With no `drive`, the dialog's result is returned untouched.
            return dialog.result();
        });
    }
    ~DialogDriver() { setProfileDialogRunner(nullptr); }
};

// Built-in "Factory", then "Home" (the default, manual APN "web") and "Work".
class ProfileScreens : public ::testing::Test {
protected:
    // The loop tests call `SetUp` again to start each case from these intact files, which
    // overwrites the previous case's changes. The files must exist before the two loads below read
    // them.
    void SetUp() override
    {
        useShippedLanguage();
        dir.write("config.ran", bytesOf({profile("Factory"), profile("Home", "web"), profile("Work")}));
        dir.write("defaultcfg.ran", bytesOf({profile("Home", "web")}));
        dir.write("dftndiscfg.ran", ndisBytes("Ndis", 1));
        store.loadDefaultProfiles();
        store.loadFactoryProfile();
    }

    // Builds a new page on each call, replacing any earlier one. The page reads the files while it
    // is built and shown, so any damage must be done before this call.
    TSet_netsub& shownPage()
    {
        page = std::make_unique<TSet_netsub>(store, &host);
        page->show();
        return *page;
    }

    // Reads the names from the widget, not from the store, so the list matches what a user would
    // see.
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < page->ListBoxFileName->count(); ++i)
            names << page->ListBoxFileName->item(i)->text();
        return names;
    }

    // Returns only the texts, in the order the boxes appeared, for checks where the icon does not
    // matter.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const RecordedBox& box : boxes.boxes)
            texts << box.text;
        return texts;
    }

    // Members are destroyed in reverse order. `page` is declared last so it goes first, while the
    // host and store it points at still exist. `dir` is declared before `store` and outlives it.
    TempFolder dir;
    ProfileStore store{QStringLiteral(".")};
    FakeHost host;
    MessageBoxRecording boxes;
    DialogDriver dialogs;
    std::unique_ptr<TSet_netsub> page;
};

// Row 0 is the built-in profile. It turns the edit button into a view button and disables delete,
// and a user row restores both.
TEST_F(ProfileScreens, ThePageListsTheProfilesAndTheDefault)
{
    TSet_netsub& p = shownPage();
    EXPECT_EQ(listed(), (QStringList{"Factory", "Home", "Work"}));
    EXPECT_EQ(p.Edit_Default->text(), "Home");
    EXPECT_TRUE(p.Edit_Default->isReadOnly());
    EXPECT_EQ(host.page, 1);
    EXPECT_EQ(host.caption, langText("SET_MSG_STR_CONFIG_FILESETING"));
    EXPECT_EQ(p.geometry(), QRect(183, 10, TSet_netsub::Width, TSet_netsub::Height));
    EXPECT_TRUE(boxes.boxes.empty());

    p.ListBoxFileName->setCurrentRow(0);
    EXPECT_FALSE(p.DeleteButton->isEnabled()) << "the built-in profile cannot be deleted";
    EXPECT_EQ(p.EditButton->text(), langText("SET_BTN_STR_VIEW"));
    p.ListBoxFileName->setCurrentRow(2);
    EXPECT_TRUE(p.DeleteButton->isEnabled());
    EXPECT_EQ(p.EditButton->text(), langText("SET_BTN_STR_EDIT"));
}

// Each case damages one file after `SetUp` and rebuilds the page, and each shows exactly one
// warning. With broken records the whole ones are still listed but all four buttons are locked. A
// missing file leaves the buttons enabled.
TEST_F(ProfileScreens, FilesThatCannotBeReadAreReported)
{
    struct Case {
        const char* what;
        std::function<void(TempFolder&)> damage;
        QStringList names;
        const char* key;
        bool buttons;
    } const cases[] = {
        {"broken records",
         [](TempFolder& d) { d.write("config.ran", bytesOf({profile("Factory"), profile("Home")}) + "partial"); },
         {"Factory", "Home"}, "SET_MSG_STR_OPENCONFIGERROR", false},
        {"no profile file", [](TempFolder& d) { QFile::remove(d.file("config.ran")); }, {},
         "SET_MSG_STR_OPENCONFIGERROR", true},
        {"no default file", [](TempFolder& d) { QFile::remove(d.file("defaultcfg.ran")); },
         {"Factory", "Home", "Work"}, "SET_MSG_STR_OPENDEFAULTCONFIGERROR", true},
    };
    for (const Case& c : cases) {
        // The box list is cleared after the damage, so only the page's own box is counted.
        SetUp();
        c.damage(dir);
        boxes.boxes.clear();
        TSet_netsub& p = shownPage();
        EXPECT_EQ(listed(), c.names) << c.what;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].text, langText(c.key)) << c.what;
        EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning) << c.what;
        for (TImButton* button : {p.AddButton, p.EditButton, p.DeleteButton, p.DefaultButton})
            EXPECT_EQ(button->isEnabled(), c.buttons) << c.what << " " << qPrintable(button->objectName());
        // Moving the selection must not bring back the buttons the load disabled.
        p.ListBoxFileName->setCurrentRow(1);
        EXPECT_EQ(p.DeleteButton->isEnabled(), c.buttons) << c.what << ": a click enables nothing";
    }
}

// Fills the add dialog as a row of the table asks and presses OK.
struct AddInput {
    // The name is read as UTF-8, while the other fields go through `fromLatin1`.
    const char* name;
    const char* apn = nullptr;      // manual APN when set
    const char* mainDns = nullptr;  // manual DNS when either is set
    const char* altDns = nullptr;
    const char* pdp = nullptr;      // manual PDP address when set
};

// Fills only what the row asks for and always types the same dial number. A null field leaves its
// radio on automatic, while an empty string still selects manual with an empty edit. For DNS, one
// non-null address is enough to select manual, and the null one is typed as empty text.
void fill(ProfileDialogBase& d, const AddInput& in)
{
    d.Edit_filename->setText(QString::fromUtf8(in.name));
    d.Edit_login_no->setText("*99#");
    if (in.apn) {
        d.Radio_manul_APN->setChecked(true);
        d.Edit_manual_APN->setText(QString::fromLatin1(in.apn));
    }
    if (in.mainDns || in.altDns) {
        d.Radio_manual_DNS->setChecked(true);
        d.IpAddress_first_DNS->setText(QString::fromLatin1(in.mainDns ? in.mainDns : ""));
        d.IpAddress_stanby_DNS->setText(QString::fromLatin1(in.altDns ? in.altDns : ""));
    }
    if (in.pdp) {
        d.Radio_manual_PDP->setChecked(true);
        d.IpAddress_PDP_addr->setText(QString::fromLatin1(in.pdp));
    }
}

// Each row is refused with one Information box, and the dialog stays open with the name as typed.
// Row two shows the order: its APN "a b" is non-empty, so the missing-APN check passes. Both DNS
// fields are empty, so DNS fails first, ahead of its empty name, bad APN and empty manual PDP
// address.
TEST_F(ProfileScreens, TheAddDialogChecksInOrderAndStaysOpen)
{
    TSet_netsub& p = shownPage();
    const QByteArray before = dir.read("config.ran");
    struct Case {
        AddInput in;
        const char* key;
    } const cases[] = {
        // Each row breaks every later check too, so only the order lets its key through.
        {{"", "", "", "", ""}, "SET_MSG_STR_INPUT_APN"},
        {{"", "a b", "", "", ""}, "SET_MSG_STR_INPUT_DNS"},
        {{"", "a b", "", "0.0.0.0", "0.0.0.0"}, "SET_MSG_STR_INPUT_DNS"},
        {{"", "a b", "8.8.8.8", nullptr, ""}, "SET_MSG_STR_INPUT_PDP_ADDR"},
        {{"   ", "a b", "8.8.8.8", nullptr, "10.0.0.1"}, "SET_MSG_STR_CANNOTNULLFILENAME"},
        {{"Work", "a b"}, "SET_MSG_STR_FILENAMEREPEAT"},
        {{" Work  ", "a b"}, "SET_MSG_STR_FILENAMEREPEAT"},
        {{"Home "}, "SET_MSG_STR_FILENAMEREPEAT"},
        {{"New", "a b"}, "SET_APN_FAILED_STR"},
        {{"New", "my_net"}, "SET_APN_FAILED_STR"},
        {{"New", "   "}, "SET_APN_FAILED_STR"},
        {{"New", "caf\u00e9"}, "SET_APN_FAILED_STR"},
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        // The lambda captures the row by reference and is replaced on each pass, so it always
        // fills the current row.
        dialogs.drive = [&](QDialog& dialog) {
            auto& add = dynamic_cast<TSet_netpopform&>(dialog);
            fill(add, c.in);
            add.OkButton->click();
            EXPECT_EQ(add.result(), QDialog::Rejected) << c.key << ": still open";
            EXPECT_EQ(add.Edit_filename->text(), QString::fromUtf8(c.in.name)) << "the input is kept";
        };
        p.AddButtonClick();
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.key;
        EXPECT_EQ(boxes.boxes[0].text, langText(c.key)) << c.in.name << " " << (c.in.apn ? c.in.apn : "");
        EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Information) << c.key;
    }
    EXPECT_EQ(dir.read("config.ran"), before) << "nothing refused was saved";
    EXPECT_EQ(listed(), (QStringList{"Factory", "Home", "Work"}));
}

// Accepted dialogs append to `config.ran` in order, and each saved record is read back from its
// expected slot. The final size check proves that nothing else was written.
TEST_F(ProfileScreens, TheAddDialogSavesAcceptedProfilesAtTheEnd)
{
    TSet_netsub& p = shownPage();
    struct Case {
        AddInput in;
        const char* storedApn;
        const char* storedMain;
        const char* storedAlt;
    } const cases[] = {
        {{"Plain"}, "", "", ""},
        {{"Dotted", "cmnet.example-1"}, "cmnet.example-1", "", ""},
        {{"Quoted", "\"cmnet\""}, "\"cmnet\"", "", ""},
        {{"Trailing", "cmnet   "}, "cmnet", "", ""},
        // One DNS server is enough; the add dialog keeps the other as it reads.
        {{" Spaced ", nullptr, "8.8.8.8", nullptr}, "", "8.8.8.8", "0.0.0.0"},
    };
    // Starts at 3, the number of records `SetUp` wrote.
    int records = 3;
    for (const Case& c : cases) {
        boxes.boxes.clear();
        dialogs.drive = [&](QDialog& dialog) {
            auto& add = dynamic_cast<TSet_netpopform&>(dialog);
            fill(add, c.in);
            add.OkButton->click();
            EXPECT_EQ(add.result(), QDialog::Accepted) << c.in.name;
        };
        p.AddButtonClick();
        EXPECT_TRUE(boxes.boxes.empty()) << c.in.name;
        // `records++` moves to the slot the next case should fill.
        const DialProfile saved = recordAt(dir.read("config.ran"), records++);
        EXPECT_EQ(profileText(saved.Name), QString::fromUtf8(c.in.name)) << "the name as typed";
        EXPECT_EQ(profileText(saved.APN), QString::fromLatin1(c.storedApn)) << c.in.name;
        EXPECT_EQ(profileText(saved.MainDNSaddr), QString::fromLatin1(c.storedMain)) << c.in.name;
        EXPECT_EQ(profileText(saved.AltDNSAddr), QString::fromLatin1(c.storedAlt)) << c.in.name;
        EXPECT_EQ(listed().last(), QString::fromUtf8(c.in.name));
    }
    EXPECT_EQ(dir.read("config.ran").size(), records * static_cast<int>(sizeof(DialProfile)));
}

// Builds an add dialog directly, without the runner, to check its starting state and how each
// radio or tick box enables, clears and repaints its controls.
TEST_F(ProfileScreens, ChoicesEnableTheirControls)
{
    TSet_netsub& p = shownPage();
    TSet_netpopform d(p);
    // On show: empty, automatic, IP, PAP, nothing ticked.
    EXPECT_TRUE(d.Radio_auto_APN->isChecked());
    EXPECT_TRUE(d.Radio_auto_DNS->isChecked());
    EXPECT_TRUE(d.Radio_auto_PDP->isChecked());
    EXPECT_TRUE(d.Radio_IP_PDP->isChecked());
    EXPECT_TRUE(d.Radio_PAP->isChecked());
    EXPECT_FALSE(d.Check_Save->isChecked());
    EXPECT_FALSE(d.Check_Ask->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{d.Edit_manual_APN, d.Label_APN, d.IpAddress_first_DNS,
                                                      d.IpAddress_stanby_DNS, d.Label_first_DNS, d.Label_stanby_DNS,
                                                      d.IpAddress_PDP_addr, d.Label_PDP_addr, d.Edit_user_name,
                                                      d.Edit_password})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    EXPECT_EQ(d.Edit_filename->maxLength(), 18);
    EXPECT_EQ(d.Edit_manual_APN->maxLength(), 100);
    EXPECT_EQ(d.Edit_password->echoMode(), QLineEdit::Password);

    d.Radio_manul_APN->setChecked(true);
    EXPECT_TRUE(d.Edit_manual_APN->isEnabled());
    EXPECT_TRUE(d.Label_APN->isEnabled());
    // The base colour while the edit is enabled, kept to compare with the colour after switching
    // back to automatic.
    const QColor manualBack = d.Edit_manual_APN->palette().color(QPalette::Base);
    d.Edit_manual_APN->setText("cmnet");
    d.Radio_auto_APN->setChecked(true);
    EXPECT_FALSE(d.Edit_manual_APN->isEnabled());
    EXPECT_EQ(d.Edit_manual_APN->text(), "") << "automatic clears the APN";
    EXPECT_NE(d.Edit_manual_APN->palette().color(QPalette::Base), manualBack) << "painted as switched off";
    EXPECT_FALSE(d.Radio_manul_APN->isChecked()) << "a pair excludes each other";

    d.Radio_manual_DNS->setChecked(true);
    EXPECT_TRUE(d.IpAddress_first_DNS->isEnabled());
    EXPECT_TRUE(d.Label_stanby_DNS->isEnabled());
    d.IpAddress_first_DNS->setText("1.2.3.4");
    d.Radio_auto_DNS->setChecked(true);
    // Switching DNS back to automatic clears the typed address, not only disables it.
    EXPECT_TRUE(d.IpAddress_first_DNS->isBlank());
    EXPECT_FALSE(d.IpAddress_stanby_DNS->isEnabled());

    d.Radio_manual_PDP->setChecked(true);
    EXPECT_TRUE(d.IpAddress_PDP_addr->isEnabled());
    d.IpAddress_PDP_addr->setText("10.0.0.1");
    d.Radio_auto_PDP->setChecked(true);
    EXPECT_TRUE(d.IpAddress_PDP_addr->isBlank());

    d.Check_Save->setChecked(true);
    EXPECT_TRUE(d.Edit_user_name->isEnabled());
    EXPECT_TRUE(d.Label_password->isEnabled());
    d.Edit_user_name->setText("user");
    d.Edit_password->setText("secret");
    // Unticking save clears both credentials as well as disabling them.
    d.Check_Save->setChecked(false);
    EXPECT_EQ(d.Edit_user_name->text(), "");
    EXPECT_EQ(d.Edit_password->text(), "");
    d.Check_Ask->setChecked(true);
    EXPECT_FALSE(d.Edit_user_name->isEnabled()) << "Check_Ask changes nothing in the dialog";
}

// An edit overwrites the record at its row, so Work is still record 2. Only the main DNS is typed,
// and the DNS flag turns manual.
TEST_F(ProfileScreens, EditingStoresAnUnsetAddressAsEmpty)
{
    TSet_netsub& p = shownPage();
    p.ListBoxFileName->setCurrentRow(2);
    dialogs.drive = [&](QDialog& dialog) {
        auto& edit = dynamic_cast<TSet_netpopeditform&>(dialog);
        EXPECT_EQ(edit.Edit_filename->text(), "Work");
        // The name is typed unchanged, and the dialog is still accepted, so the repeated-name
        // check does not count the entry being edited.
        fill(edit, {"Work", nullptr, "8.8.8.8", nullptr, nullptr});
        edit.OkButton->click();
        EXPECT_EQ(edit.result(), QDialog::Accepted);
    };
    p.EditButtonClick();
    EXPECT_TRUE(boxes.boxes.empty());
    const DialProfile saved = recordAt(dir.read("config.ran"), 2);
    EXPECT_EQ(profileText(saved.MainDNSaddr), "8.8.8.8");
    EXPECT_EQ(profileText(saved.AltDNSAddr), "") << "the edit dialog stores 0.0.0.0 as empty";
    EXPECT_FALSE(profileFlag(saved.IsAutoGetDNS));
}

// Runs with the card ready and not ready. Renaming Home, the default, must update the list, the
// read-only default box, both files and the store's cached default. The host sees the push only in
// the ready pass.
TEST_F(ProfileScreens, RenamingTheDefaultKeepsItTheDefault)
{
    for (const bool ready : {true, false}) {
        SetUp();
        host.ready = ready;
        host.pushed.clear();
        TSet_netsub& p = shownPage();
        p.ListBoxFileName->setCurrentRow(1);
        dialogs.drive = [&](QDialog& dialog) {
            auto& edit = dynamic_cast<TSet_netpopeditform&>(dialog);
            // The edit dialog opens with the stored manual APN loaded and its edit enabled.
            EXPECT_EQ(edit.Edit_manual_APN->text(), "web");
            EXPECT_TRUE(edit.Edit_manual_APN->isEnabled());
            edit.Edit_filename->setText("Home2");
            edit.OkButton->click();
        };
        p.EditButtonClick();
        EXPECT_EQ(listed(), (QStringList{"Factory", "Home2", "Work"}));
        EXPECT_EQ(p.Edit_Default->text(), "Home2");
        EXPECT_EQ(profileText(recordAt(dir.read("defaultcfg.ran"), 0).Name), "Home2");
        EXPECT_EQ(profileText(store.defaultProfile().Name), "Home2");
        EXPECT_EQ(profileText(recordAt(dir.read("config.ran"), 1).Name), "Home2");
        EXPECT_EQ(host.pushed, ready ? QStringList{"Home2"} : QStringList{}) << "pushed only to a ready card";
    }
}

// Row 0 opens the edit dialog in view-only mode. Every input is disabled, OK and Cancel stay
// active, and OK writes nothing.
TEST_F(ProfileScreens, TheBuiltInProfileIsViewOnly)
{
    TSet_netsub& p = shownPage();
    const QByteArray before = dir.read("config.ran");
    // Chosen with the mouse, as a user does: the row becomes current before
    // it is selected.
    const auto click = [&](int row) {
        QListWidget* list = p.ListBoxFileName;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(list->currentRow(), row);
    };
    click(2);
    EXPECT_EQ(p.EditButton->text(), langText("SET_BTN_STR_EDIT"));
    EXPECT_TRUE(p.DeleteButton->isEnabled());
    click(0);
    EXPECT_EQ(p.EditButton->text(), langText("SET_BTN_STR_VIEW"));
    EXPECT_FALSE(p.DeleteButton->isEnabled());
    dialogs.drive = [&](QDialog& dialog) {
        auto& edit = dynamic_cast<TSet_netpopeditform&>(dialog);
        EXPECT_TRUE(edit.isViewOnly());
        EXPECT_EQ(edit.Edit_filename->text(), "Factory");
        for (QWidget* w : std::initializer_list<QWidget*>{
                 edit.Edit_filename, edit.Edit_login_no, edit.Edit_user_name, edit.Edit_password, edit.Check_Ask,
                 edit.Check_Save, edit.Radio_auto_APN, edit.Radio_manul_APN, edit.Edit_manual_APN,
                 edit.Radio_manual_DNS, edit.IpAddress_first_DNS, edit.Radio_auto_PDP, edit.Radio_IP_PDP,
                 edit.Radio_PPP_PDP, edit.Radio_PAP, edit.Radio_CHAP})
            EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
        EXPECT_TRUE(edit.OkButton->isEnabled());
        EXPECT_TRUE(edit.CancelButton->isEnabled());
        edit.OkButton->click();
        EXPECT_EQ(edit.result(), QDialog::Accepted);
    };
    p.EditButtonClick();
    EXPECT_EQ(dialogs.runs, 1);
    EXPECT_EQ(dir.read("config.ran"), before);

    // Any other entry: inputs enabled, with the choices' exceptions.
    p.ListBoxFileName->setCurrentRow(2);
    dialogs.drive = [&](QDialog& dialog) {
        auto& edit = dynamic_cast<TSet_netpopeditform&>(dialog);
        EXPECT_FALSE(edit.isViewOnly());
        EXPECT_TRUE(edit.Edit_filename->isEnabled());
        EXPECT_TRUE(edit.Radio_manul_APN->isEnabled());
        EXPECT_FALSE(edit.Edit_manual_APN->isEnabled()) << "automatic APN";
        EXPECT_FALSE(edit.IpAddress_first_DNS->isEnabled()) << "automatic DNS";
        EXPECT_FALSE(edit.Edit_user_name->isEnabled()) << "credentials not kept";
        // Cancel on an editable entry leaves the file as it was.
        edit.CancelButton->click();
    };
    p.EditButtonClick();
    EXPECT_EQ(dir.read("config.ran"), before);
}

// With no selection, delete, edit and default each show the same prompt and open no dialog. The
// default row is refused with a warning. Other rows get a two-button question: answer 2 keeps the
// entry and answer 1 deletes it.
TEST_F(ProfileScreens, DeleteRefusesTheDefaultAndAsksForOthers)
{
    TSet_netsub& p = shownPage();
    p.DeleteButtonClick();
    ASSERT_EQ(shownTexts(), QStringList{langText("SET_MSG_STR_FIRSTOPTIONFILE")}) << "nothing selected";
    p.EditButtonClick();
    p.DefaultButtonClick();
    // Boxes are not cleared between the three clicks, so their three prompts accumulate.
    EXPECT_EQ(shownTexts(), QStringList(3, langText("SET_MSG_STR_FIRSTOPTIONFILE")))
        << "each button asks for a selection first";
    EXPECT_EQ(dialogs.runs, 0);

    boxes.boxes.clear();
    p.ListBoxFileName->setCurrentRow(1);
    p.DeleteButtonClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_MSG_STR_CANNOTDELETEFILE"));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Warning);

    boxes.boxes.clear();
    p.ListBoxFileName->setCurrentRow(2);
    boxes.answers = {2};
    p.DeleteButtonClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, langText("SET_DEL_PROFILE_STR"));
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.boxes[0].mode, MsgButtonMode::MSG_BUTTON_DOUBLE);
    EXPECT_EQ(listed().size(), 3) << "cancelled";

    boxes.answers = {1};
    p.DeleteButtonClick();
    EXPECT_EQ(listed(), (QStringList{"Factory", "Home"}));
    // After Work is deleted, the file holds exactly the first two records `SetUp` wrote, byte for
    // byte.
    EXPECT_EQ(dir.read("config.ran"), bytesOf({profile("Factory"), profile("Home", "web")}));
}

// Choosing Work rewrites `defaultcfg.ran` with its record and the NDIS file with mark 0 and the
// same name. It also updates the default box and shows no box. The host receives the push only in
// the ready pass.
TEST_F(ProfileScreens, SettingTheDefaultRewritesTheFilesAndPushesToAReadyCard)
{
    for (const bool ready : {true, false}) {
        SetUp();
        host.ready = ready;
        host.pushed.clear();
        TSet_netsub& p = shownPage();
        p.ListBoxFileName->setCurrentRow(2);
        p.DefaultButtonClick();
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(p.Edit_Default->text(), "Work");
        EXPECT_EQ(dir.read("defaultcfg.ran"), bytesOf({profile("Work")}));
        EXPECT_EQ(dir.read("dftndiscfg.ran"), ndisBytes("Ndis", 0)) << "no NDIS profile is the default now";
        EXPECT_EQ(host.pushed, ready ? QStringList{"Work"} : QStringList{});
    }
}

} // namespace
