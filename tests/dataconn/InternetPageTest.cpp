// The Internet page over the real pppd dialer, with the stand-in for pppd
// (this machine's kernel has no PPP) and a sysfs tree of a card with four
// ports: connecting, the traffic, hanging up, pppd's failures, a dropped
// line and the credential prompt. The dialer's reports reach the page as
// window messages; the statistics clock is the test's.

#include "InternetProfile.h"
#include "MessageBoxRecording.h"
#include "PtyModem.h"
#include "SysfsTree.h"
#include "TempFolder.h"
#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_checkpasswordform.h"
#include "dataconn/Ui_data_connectform.h"
#include "platform/dialup/DialErrors.h"
#include "platform/dialup/PppdDialer.h"
#include "platform/dialup/VirtualDialer.h"
#include "widgets/TImButton.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct PageHost : InternetPageHost {
    bool servicePresent() const override { return service; }
    void setCaption(const QString& text) override { caption = text; }
    void showInternetConnected() override { ++connectedShown; }
    void showInternetDisconnected() override { ++disconnectedShown; }
    void openConnectionLog() override { ++logOpened; }
    QList<QObject*> dataStateListeners() const override { return {}; }

    bool service = true;
    QString caption;
    int connectedShown = 0;
    int disconnectedShown = 0;
    int logOpened = 0;
};

class InternetPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        useShippedLanguage();
        root = fs::path(dir.path().toStdString());
        fs::create_directories(root / "control");
        const SysfsTree tree(root / "sys");
        const fs::path card = tree.usbDevice("1-2");
        for (int i = 0; i < 4; ++i)
            tree.usbSerialPort(tree.interface(card, i, "ff"), "ttyUSB" + std::to_string(i));
        ::setenv("FAKE_PPPD_CONTROL", (root / "control").c_str(), 1);
        ::setenv("FAKE_PPPD_SYSFS", (root / "sys").c_str(), 1);
        ::unsetenv("FAKE_PPPD_MODE");
    }
    void TearDown() override
    {
        page.reset();
        ::unsetenv("FAKE_PPPD_MODE");
    }

    void writeDefault(bool ask, const QString& user, const QString& password)
    {
        DialProfile p = internetProfile();
        setProfileFlag(p.askUserAndPass, ask);
        setProfileFlag(p.SaveuserAndPass, !ask);
        setProfileText(p.UserName, user);
        setProfileText(p.UserPass, password);
        ASSERT_EQ(store.appendProfile(p), ProfileResult::Ok);
        ASSERT_EQ(store.writeDefaultProfile(p), ProfileResult::Ok);
        ASSERT_EQ(store.loadDefaultProfiles(), ProfileResult::Ok);
    }

    void openPage()
    {
        page = std::make_unique<TData_connectform>(store, &host);
        page->setTickSource([this] { return clock; });
        page->setConnectionLogWriter([this](const ConnectionRecord& r) { logged.push_back(r); });
        dialup::PppdSettings settings;
        settings.atPort = "/dev/ttyUSB2";
        settings.sysfsRoot = (root / "sys").string();
        settings.folder = (root / "ppp").string();
        settings.pppd = FAKE_PPPD_PATH;
        page->setDialupService(std::make_unique<dialup::PppdDialer>(settings));
        page->cardStateChanged(Ready);
        page->show();
    }

    bool pumpUntil(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(10000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool reach(TData_connectform::ConnectionState state)
    {
        return pumpUntil([&] { return page->connectionState() == state; });
    }

    void control(const std::string& name, const std::string& text = {})
    {
        const fs::path temporary = root / "control" / (name + ".new");
        std::ofstream(temporary) << text;
        fs::rename(temporary, root / "control" / name);
    }

    QString lastBox() const { return boxes.boxes.empty() ? QString() : boxes.boxes.back().text; }

    TempFolder folder;  // the profile files
    QTemporaryDir dir;  // sysfs, the stand-in's control files, the entry files
    fs::path root;
    ProfileStore store{QStringLiteral(".")};
    PageHost host;
    MessageBoxRecording boxes;
    std::uint32_t clock = 1000000;
    std::vector<ConnectionRecord> logged;
    std::unique_ptr<TData_connectform> page;
};

TEST_F(InternetPage, ConnectsCountsTheTrafficAndLogsTheConnection)
{
    writeDefault(false, QStringLiteral("web"), QStringLiteral("secret"));
    openPage();
    page->ImButtonConnectClick();
    EXPECT_EQ(page->connectionState(), TData_connectform::Connecting);
    ASSERT_TRUE(reach(TData_connectform::Connected)) << lastBox().toStdString();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_GE(host.connectedShown, 1);
    EXPECT_FALSE(page->statusText().isEmpty());

    // The stand-in starts its counters at 100 sent, 200 received.
    control("traffic", "4000 20000");
    ASSERT_TRUE(pumpUntil([&] {
        clock += TData_connectform::LinkDataUpdateMs;
        page->LinkDataUpdateTimer();
        // The two counters are two files: wait for both.
        return page->statistics().totalReceived() >= 20200 && page->statistics().totalSent() >= 4100;
    }));
    EXPECT_EQ(page->statistics().totalSent(), 4100u);
    EXPECT_EQ(page->DataReceivedLabel->text(),
              langText("DATA_LAB_STR_DATARECEIVED") + amountText(20200 / 1024.0, langText("DATA_LAB_STR_MB")));

    clock += 61000;
    page->ImButtonConnectClick();
    EXPECT_EQ(page->connectionState(), TData_connectform::Disconnecting);
    ASSERT_TRUE(reach(TData_connectform::Disconnected));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_GE(logged[0].seconds, 61u);
    EXPECT_EQ(logged[0].userName, QStringLiteral("web"));
    EXPECT_EQ(logged[0].bytesSent, 4100u);
    EXPECT_EQ(logged[0].bytesReceived, 20200u);
    EXPECT_TRUE(boxes.boxes.empty()) << lastBox().toStdString();

    // The entry's files, the password among them, go once the line is down.
    const auto entryFiles = [&] {
        int count = 0;
        for ([[maybe_unused]] const auto& file : fs::directory_iterator(root / "ppp"))
            ++count;
        return count;
    };
    EXPECT_GT(entryFiles(), 0);
    ASSERT_TRUE(page->CheckConnStatus.isActive());
    page->CheckConnStatusTimer();
    EXPECT_EQ(entryFiles(), 0);
    EXPECT_FALSE(page->CheckConnStatus.isActive());
}

TEST_F(InternetPage, PppdsFailuresAreToldInTheirOwnWords)
{
    struct Case {
        const char* mode;
        int error;
    };
    writeDefault(false, QStringLiteral("web"), QStringLiteral("wrong"));
    for (const Case& c : {Case{"auth-fail", dialup::AuthFailed}, Case{"script-fail", dialup::NoAnswer}}) {
        SCOPED_TRACE(c.mode);
        ::setenv("FAKE_PPPD_MODE", c.mode, 1);
        boxes.boxes.clear();
        openPage();
        page->ImButtonConnectClick();
        ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes.empty(); }));
        EXPECT_EQ(lastBox(), QString::fromStdString(dialup::dialErrorText(c.error)));
        ASSERT_TRUE(reach(TData_connectform::Disconnected));
        EXPECT_TRUE(logged.empty()) << "a dial that never connected leaves no record";
    }
}

TEST_F(InternetPage, ADroppedLineEndsTheConnectionAndIsLogged)
{
    writeDefault(false, QStringLiteral("web"), QStringLiteral("secret"));
    openPage();
    page->ImButtonConnectClick();
    ASSERT_TRUE(reach(TData_connectform::Connected));
    clock += 5000;
    control("hangup");
    ASSERT_TRUE(reach(TData_connectform::Disconnected));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].seconds, 5u);
    EXPECT_EQ(page->dialupService()->status(), dialup::LinkStatus::NoConnection);

    // And the card going away while connected hangs up as well.
    fs::remove(root / "control/pid");
    fs::remove(root / "control/hangup");
    page->ImButtonConnectClick();
    ASSERT_TRUE(reach(TData_connectform::Connected));
    page->cardStateChanged(NotDetected);
    EXPECT_EQ(page->connectionState(), TData_connectform::Disconnected);
    EXPECT_FALSE(page->ImButtonConnect->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return page->dialupService()->status() == dialup::LinkStatus::NoConnection; }));
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(InternetPage, ACancelledDialEndsQuietly)
{
    writeDefault(false, QStringLiteral("web"), QStringLiteral("secret"));

    // pppd still dialling.
    ::setenv("FAKE_PPPD_MODE", "dial-forever", 1);
    openPage();
    page->ImButtonConnectClick();
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(root / "control/pid"); }));
    page->ImButtonConnectClick();
    EXPECT_EQ(page->connectionState(), TData_connectform::Canceling);
    ASSERT_TRUE(reach(TData_connectform::Disconnected));
    EXPECT_EQ(page->dialupService()->status(), dialup::LinkStatus::NoConnection);

    // The virtual card's modem port before it answers the dial.
    enginetest::PtyModem modem;
    page->setDialupService(std::make_unique<dialup::VirtualDialer>(modem.path(), "/nonexistent/control"));
    page->ImButtonConnectClick();
    ASSERT_EQ(modem.command(), "ATD*99#");
    page->ImButtonConnectClick();
    ASSERT_TRUE(reach(TData_connectform::Disconnected));
    // The dialer's last report is handled too: nothing changes with it.
    ASSERT_TRUE(pumpUntil([&] { return page->EnableConnBtn.isActive() || page->ImButtonConnect->isEnabled(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(page->connectionState(), TData_connectform::Disconnected);

    EXPECT_TRUE(boxes.boxes.empty()) << "a cancel the user asked for is no error: " << lastBox().toStdString();
    EXPECT_TRUE(logged.empty());
}

TEST_F(InternetPage, TheCredentialPrompt)
{
    writeDefault(true, QStringLiteral("stored"), QString());
    const auto filesNow = [] {
        QByteArray all;
        for (const char* name : {"config.ran", "defaultcfg.ran"}) {
            QFile f(QString::fromLatin1(name));
            all += f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
        }
        return all;
    };
    const QByteArray before = filesNow();
    openPage();

    // Cancelled: nothing is dialled and the files stay as they were.
    page->setCredentialPrompt([](TCheckPasswordForm& form) { form.ImButton_Cancel->click(); });
    page->ImButtonConnectClick();
    EXPECT_EQ(page->connectionState(), TData_connectform::Disconnected);
    EXPECT_FALSE(fs::exists(root / "control/pid"));
    EXPECT_EQ(filesNow(), before);

    // A password pppd could not be given is told at once and the prompt
    // stays open to correct it.
    page->setCredentialPrompt([&](TCheckPasswordForm& form) {
        form.Edit_username->setText(QStringLiteral("typed"));
        form.Edit_password->setText(QStringLiteral("p\"w"));
        form.ImButton_OK->click();
        EXPECT_EQ(form.result(), 0) << "still open, not answered";
        EXPECT_EQ(lastBox(), langText("SET_MSG_STR_INPUT_CREDENTIALS"));
        form.ImButton_Cancel->click();
    });
    page->ImButtonConnectClick();
    EXPECT_FALSE(fs::exists(root / "control/pid"));
    EXPECT_EQ(filesNow(), before);

    // Answered: the dial uses what was typed.
    page->setCredentialPrompt([](TCheckPasswordForm& form) {
        form.Edit_username->setText(QStringLiteral("typed"));
        form.Edit_password->setText(QStringLiteral("pw"));
        form.ImButton_OK->click();
    });
    page->ImButtonConnectClick();
    ASSERT_TRUE(reach(TData_connectform::Connected)) << lastBox().toStdString();
    page->ImButtonConnectClick();
    ASSERT_TRUE(reach(TData_connectform::Disconnected));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].userName, QStringLiteral("typed"));
}

TEST_F(InternetPage, TheDialGoesOnOnlyOnceThePromptIsAnswered)
{
    writeDefault(true, QStringLiteral("stored"), QString());
    openPage();
    QPointer<TCheckPasswordForm> prompt;
    page->setCredentialPrompt([&](TCheckPasswordForm& form) { prompt = &form; });

    // The click returns with the prompt up: nothing is dialled yet.
    page->ImButtonConnectClick();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(page->connectionState(), TData_connectform::Disconnected);
    EXPECT_FALSE(fs::exists(root / "control/pid"));

    prompt->Edit_username->setText(QStringLiteral("later"));
    prompt->ImButton_OK->click();
    ASSERT_TRUE(reach(TData_connectform::Connected)) << lastBox().toStdString();
    page->ImButtonConnectClick();
    ASSERT_TRUE(reach(TData_connectform::Disconnected));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].userName, QStringLiteral("later"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompt.isNull()) << "the prompt is deleted once answered";
}

TEST_F(InternetPage, APromptAnsweredAfterTheCardOrThePageWentDialsNothing)
{
    writeDefault(true, QStringLiteral("stored"), QString());
    openPage();
    QPointer<TCheckPasswordForm> prompt;
    page->setCredentialPrompt([&](TCheckPasswordForm& form) { prompt = &form; });

    // The card goes while the prompt is up: the answer finds no card.
    page->ImButtonConnectClick();
    ASSERT_TRUE(prompt);
    page->cardStateChanged(NotDetected);
    prompt->ImButton_OK->click();
    EXPECT_EQ(page->connectionState(), TData_connectform::Disconnected);
    EXPECT_FALSE(fs::exists(root / "control/pid"));

    // The page goes while the prompt is up: the prompt goes with it.
    page->cardStateChanged(Ready);
    page->ImButtonConnectClick();
    ASSERT_TRUE(prompt);
    page.reset();
    EXPECT_TRUE(prompt.isNull());
    EXPECT_FALSE(fs::exists(root / "control/pid"));
    EXPECT_TRUE(logged.empty());
}

TEST_F(InternetPage, RefusedBeforeAnyDial)
{
    writeDefault(false, QStringLiteral("web"), QStringLiteral("secret"));
    openPage();
    host.service = false;
    page->ImButtonConnectClick();
    EXPECT_EQ(lastBox(), langText("Main_NServer_STR"));
    EXPECT_EQ(page->connectionState(), TData_connectform::Disconnected);

    host.service = true;
    page->setDialupService(nullptr);
    page->ImButtonConnectClick();
    EXPECT_EQ(lastBox(), langText("DATA_MSG_STR_NOMODEM"));
    EXPECT_FALSE(fs::exists(root / "control/pid"));
}

}  // namespace
