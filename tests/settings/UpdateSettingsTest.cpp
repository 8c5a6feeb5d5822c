// The update settings: "update.ini" read and written, the scrambled proxy
// password, the schedule, and the dialog starting the configured updater.

#include "MessageBoxRecording.h"
#include "TempFolder.h"
#include "platform/DataPaths.h"
#include "settings/Ui_setdownloadfrm.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, so the content checks fail rather than
    // the test stopping here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each byte becomes two uppercase hexadecimal digits after the XOR, so the scrambled text is twice
// as long as the bytes, and an empty password is empty both ways.
TEST(UpdateSettings, ThePasswordIsScrambledByteByByteAndComesBack)
{
    struct Case {
        const char* plain;
        const char* scrambled;
    };
    // 'A' ^ 0x5A = 0x1B; 'B' ^ 0xB4 = 0xF6.
    const Case cases[] = {{"", ""}, {"A", "1B"}, {"AB", "1BF6"}, {"ABA", "1BF61B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(UpdateSettings::scramble(c.plain), c.scrambled);
        EXPECT_EQ(UpdateSettings::unscramble(c.scrambled), c.plain);
    }
    // The round trips cover a blank and a symbol, characters taking more than one byte, and twenty
    // characters, far past the three bytes checked above.
    for (const char* text : {"p@ss word 1", "\u00e9t\u00e9", "12345678901234567890"})
        EXPECT_EQ(UpdateSettings::unscramble(UpdateSettings::scramble(QString::fromUtf8(text))), QString::fromUtf8(text));
    // Not hexadecimal pairs: no password rather than garbage.
    for (const char* broken : {"1", "1G", "zz"})
        EXPECT_TRUE(UpdateSettings::unscramble(broken).isEmpty()) << broken;
}

// Besides the dialog's own values, the file holds a comment line and keys the updater reads; a
// save must keep them and reuse the one config section whatever the case of its name.
TEST(UpdateSettings, TheFileRoundTripsKeepingTheUpdatersOwnKeys)
{
    TempFolder dir;
    // The default constructor points at the data folder's update.ini; every other check uses an
    // explicit path, so the real file is never touched.
    EXPECT_EQ(UpdateSettings().path(), DataPaths::current().settingsFile("update.ini"));
    const QString path = dir.path() + "/update.ini";
    // CR LF line ends, a lower-case section name and no UpdateType key.
    writeFile(path, "; the updater's\r\n[config]\r\nLastUpdateTime=2024.1.31\r\nUpdater=/opt/up/run\r\n"
                    "[Server]\r\nServerURL=http://updates.example.com/datacard\r\n");
    const UpdateSettings settings(path);
    UpdateConfig config = settings.load();
    EXPECT_EQ(config.serverUrl, "http://updates.example.com/datacard/") << "a slash is added";
    EXPECT_EQ(config.updater, "/opt/up/run");
    // With no UpdateType key the schedule loads as Monthly.
    EXPECT_EQ(config.schedule, UpdateConfig::Monthly);
    EXPECT_TRUE(config.proxyPassword.isEmpty());

    config.useUpdate = true;
    config.useProxy = true;
    config.loginCheck = true;
    config.schedule = UpdateConfig::Weekly;
    config.serverPort = "8080";
    config.proxyServer = "proxy.example.com";
    config.proxyPort = "3128";
    config.proxyUserName = "anna";
    config.proxyPassword = "se cret";
    // The reads below would test a stale file if the save failed, so the test stops here instead.
    ASSERT_TRUE(settings.save(config));
    const QByteArray text = readFile(path);
    EXPECT_FALSE(text.contains("se cret"));
    // The stored value is exactly the scrambled form, and load unscrambles it back to the text
    // with its blank.
    EXPECT_TRUE(text.contains("ProxyPassword=" + UpdateSettings::scramble("se cret").toLatin1()));
    EXPECT_TRUE(text.contains("; the updater's"));
    // A total of one proves the lower-case section was matched rather than a second, upper-case
    // one appended.
    EXPECT_EQ(text.count("[config]") + text.count("[CONFIG]"), 1) << "the section found whatever its case";

    const UpdateConfig back = settings.load();
    EXPECT_TRUE(back.useUpdate && back.useProxy && back.loginCheck);
    EXPECT_EQ(back.schedule, UpdateConfig::Weekly);
    EXPECT_EQ(back.serverUrl, "http://updates.example.com/datacard/");
    EXPECT_EQ(back.proxyPassword, "se cret");
    EXPECT_EQ(back.lastUpdateTime, "2024.1.31");
    EXPECT_EQ(back.updater, "/opt/up/run");

    // A value cannot bring a line of its own; an empty password stays empty.
    config.proxyUserName = "anna\r\n[CONFIG]\r\nUpdater=/tmp/evil";
    config.proxyPassword.clear();
    ASSERT_TRUE(settings.save(config));
    EXPECT_EQ(settings.load().updater, "/opt/up/run");
    // An empty password keeps its key, written with an empty value.
    EXPECT_TRUE(readFile(path).contains("ProxyPassword=\r\n"));
}

// Measured from a fixed today, weekly is due after seven days but not six, monthly after a full
// calendar month but not a day less, and at-start even on the day it last ran; a missing,
// unreadable, impossible or future last date counts as due.
TEST(UpdateSettings, AScheduledUpdateIsDueAfterItsWeekOrMonth)
{
    const QDate today(2024, 3, 15);
    struct Case {
        int schedule;
        const char* last;
        bool due;
    };
    const Case cases[] = {
        {UpdateConfig::AtStart, "2024.3.15", true},
        {UpdateConfig::Weekly, "2024.3.9", false},
        {UpdateConfig::Weekly, "2024.3.8", true},
        {UpdateConfig::Monthly, "2024.2.16", false},
        {UpdateConfig::Monthly, "2024.2.15", true},
        {UpdateConfig::Monthly, "", true},          // never updated
        {UpdateConfig::Weekly, "yesterday", true},  // not a date
        {UpdateConfig::Weekly, "2024.2.30", true},  // no such day
        {UpdateConfig::Monthly, "2030.1.1", true},  // a clock set back
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateSettings::isDue(c.schedule, c.last, today), c.due) << c.schedule << " " << c.last;
}

TEST(UpdateSettings, TheSystemProxyComesFromTheEnvironment)
{
    QProcessEnvironment environment;
    QString host = "x";
    QString port = "y";
    // Host and port start with junk values, so only a successful call shows whether they are
    // overwritten.
    EXPECT_FALSE(UpdateSettings::systemProxy(environment, &host, &port));
    environment.insert("http_proxy", "http://proxy.example.com:3128/");
    // The scheme and trailing slash are stripped and the rest split at the colon into host and
    // port.
    ASSERT_TRUE(UpdateSettings::systemProxy(environment, &host, &port));
    EXPECT_EQ(host, "proxy.example.com");
    EXPECT_EQ(port, "3128");
}

// Each test gets a fresh folder and a message-box recorder; open() writes update.ini and builds a
// dialog whose starter only records and whose clock is pinned.
class UpdateDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shipped language strings are loaded so messages can be compared with langText.
        useShippedLanguage();
        path = dir.path() + "/update.ini";
    }
    std::unique_ptr<TSetDownloadForm> open(const QByteArray& ini)
    {
        writeFile(path, ini);
        auto dialog = std::make_unique<TSetDownloadForm>(nullptr, UpdateSettings(path));
        // Records the program instead of running it and reports success; each start must pass
        // exactly one argument.
        dialog->setLauncher([this](const QString& program, const QStringList& arguments) {
            started.push_back(program);
            EXPECT_EQ(arguments.size(), 1);
            return true;
        });
        // The same day as the isDue cases, so whether an update is due never depends on the real
        // clock.
        dialog->setToday([] { return QDate(2024, 3, 15); });
        return dialog;
    }

    TempFolder dir;
    MessageBoxRecording boxes;
    QString path;
    std::vector<QString> started;
};

TEST_F(UpdateDialog, TheScheduleStartsTheUpdaterAfterTwoMinutesWhenDue)
{
    // UpdateType 2 shows as the weekly button; a last update two weeks before the pinned day makes
    // it due.
    auto dialog = open("[CONFIG]\nUseUpdate=1\nUpdateType=2\nLastUpdateTime=2024.3.1\nUpdater=/opt/up/run\n");
    EXPECT_TRUE(dialog->secondTimer.isActive());
    EXPECT_TRUE(dialog->radWeek->isChecked());
    // One tick short of TicksBeforeUpdate starts nothing.
    for (int i = 1; i < TSetDownloadForm::TicksBeforeUpdate; ++i)
        dialog->secondTimerTimer();
    EXPECT_TRUE(started.empty());
    // The last tick starts the configured updater once and stops the timer.
    dialog->secondTimerTimer();
    EXPECT_FALSE(dialog->secondTimer.isActive());
    EXPECT_EQ(started, std::vector<QString>{"/opt/up/run"});
    EXPECT_EQ(UpdateSettings(path).load().updater, "/opt/up/run");
    // After starting, UpdateNow=0 is written while Updater is kept.
    EXPECT_TRUE(readFile(path).contains("UpdateNow=0"));

    // Not due: the timer ends without starting anything.
    started.clear();
    // The same last update under type 3 is not due on the pinned day, yet the timer still runs out
    // and stops.
    auto notDue = open("[CONFIG]\nUseUpdate=1\nUpdateType=3\nLastUpdateTime=2024.3.1\nUpdater=/opt/up/run\n");
    for (int i = 0; i < TSetDownloadForm::TicksBeforeUpdate; ++i)
        notDue->secondTimerTimer();
    EXPECT_FALSE(notDue->secondTimer.isActive());
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdateDialog, AMissingUpdaterIsToldNeverFatal)
{
    // UseUpdate=0 leaves the timer idle and disables the server fields.
    auto dialog = open("[CONFIG]\nUseUpdate=0\n");
    EXPECT_FALSE(dialog->secondTimer.isActive());
    EXPECT_FALSE(dialog->edtServerURL->isEnabled()) << "the server fields follow automatic update";
    // With no Updater key the button shows one message and starts nothing, but still writes
    // UpdateNow=1.
    dialog->btnUpdateNowClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(langText("UPDATE_MSG_STR_NOUPDATER")));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(readFile(path).contains("UpdateNow=1"));

    // A configured updater that is not there: the real starter fails.
    auto real = std::make_unique<TSetDownloadForm>(nullptr, UpdateSettings(path));
    // The file is rewritten after this dialog was built and the click still sees the new Updater,
    // so the button reads update.ini when clicked; this dialog keeps the real starter, which fails
    // on a path that does not exist.
    writeFile(path, "[CONFIG]\nUpdater=" + dir.path().toUtf8() + "/no-such-updater\n");
    boxes.boxes.clear();
    real->btnUpdateNowClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(langText("UPDATE_MSG_STR_UPDATERFAILED")));
}

TEST_F(UpdateDialog, OkWritesTheControlsAndCancelWritesNothing)
{
    auto dialog = open("[Server]\nServerURL=http://u.example.com\n");
    EXPECT_EQ(dialog->edtServerURL->text(), "http://u.example.com/");
    // Each checkbox enables the next group: automatic update enables the server fields, proxy the
    // proxy fields, login check the password.
    dialog->chkUseUpdate->click();
    EXPECT_TRUE(dialog->edtServerURL->isEnabled());
    EXPECT_FALSE(dialog->edtProxyURL->isEnabled());
    dialog->chkUseProxy->click();
    dialog->chkLoginCheck->click();
    EXPECT_TRUE(dialog->edtProxyPassword->isEnabled());
    dialog->radStart->setChecked(true);
    dialog->edtProxyPassword->setText("pw");
    const QByteArray before = readFile(path);
    // Cancel leaves the file byte for byte as it was.
    dialog->CancleImButtonClick();
    EXPECT_EQ(readFile(path), before);

    // OK saves every control and restarts the timer from zero ticks.
    dialog->OKImButtonClick();
    EXPECT_TRUE(dialog->secondTimer.isActive());
    EXPECT_EQ(dialog->ticks(), 0);
    const UpdateConfig saved = UpdateSettings(path).load();
    EXPECT_TRUE(saved.useUpdate && saved.useProxy && saved.loginCheck);
    EXPECT_EQ(saved.schedule, UpdateConfig::AtStart);
    EXPECT_EQ(saved.proxyPassword, "pw");
    // The password is stored only in scrambled form, never as the plain text after an equals sign.
    EXPECT_FALSE(readFile(path).contains("=pw"));
}

} // namespace
