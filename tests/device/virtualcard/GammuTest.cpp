// The standalone card driven by Gammu, an AT client written elsewhere: it
// must identify the card, see and enter the PIN, list the messages with
// their texts, send one into the card's outbox and read the SIM's contacts.

#include "CardTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace cardtest {
namespace {

// Fixture that runs the virtualcard program as its own process in a fresh temporary folder, reads
// the pty and control paths from the card's banner, and writes a gammurc that points gammu at that
// pty; TearDown ends the card through the control socket and checks that it exited cleanly.
class Gammu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails at once when the configured gammu path is empty or names no file, instead of
        // letting every later gammu call fail.
        ASSERT_TRUE(std::string(GAMMU_EXECUTABLE).size() > 0 && QFile::exists(GAMMU_EXECUTABLE))
            << "gammu is not installed (scripts/setup installs it)";
        ASSERT_TRUE(folder.isValid());
        card.setProgram(QString(DATACARD_RUN_DIR) + "/virtualcard");
        card.setArguments({"--folder", folder.path(), "--scan-ms", "100"});
        card.start();
        ASSERT_TRUE(card.waitForStarted(5000));
        // It prints the pty path and the control socket path, then serves.
        QByteArray banner;
        // Keeps reading stdout until the control line has arrived and the text ends in a newline,
        // so the last path is whole; a read that times out fails SetUp and shows what came so far.
        while (!banner.contains("control: ") || !banner.endsWith('\n')) {
            ASSERT_TRUE(card.waitForReadyRead(5000)) << banner.toStdString();
            banner += card.readAllStandardOutput();
        }
        // mid(5) and mid(9) drop the five-character "pty: " and the nine-character "control: "
        // prefixes.
        for (const QByteArray& line : banner.split('\n')) {
            if (line.startsWith("pty: "))
                ptyPath = line.mid(5).toStdString();
            if (line.startsWith("control: "))
                controlPath = line.mid(9).toStdString();
        }
        // Both paths must lie inside the folder given with --folder.
        ASSERT_EQ(ptyPath, folder.filePath("tty").toStdString());
        ASSERT_EQ(controlPath, folder.filePath("control").toStdString());
        QFile config(folder.filePath("gammurc"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The log goes in textall format to gammu.log in the same folder, which gammu() reads back
        // when a run fails.
        config.write(QString("[gammu]\ndevice = %1\nconnection = at\nlogformat = textall\nlogfile = %2\n")
                         .arg(QString::fromStdString(ptyPath), folder.filePath("gammu.log"))
                         .toUtf8());
    }

    void TearDown() override
    {
        // With the card already stopped there is nothing to shut down or check.
        if (card.state() == QProcess::NotRunning)
            return;
        // The control command ends the program as a signal would.
        EXPECT_EQ(controlLine(controlPath, "shutdown"), "OK");
        EXPECT_TRUE(card.waitForFinished(5000));
        EXPECT_EQ(card.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(card.exitCode(), 0);
        // After a normal shutdown the pty link is gone.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(ptyPath)));
    }

    // Runs gammu with the arguments; its output, and the tail of its log
    // when it fails.
    std::string gammu(const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess process;
        process.setProgram(GAMMU_EXECUTABLE);
        process.setArguments(QStringList{"-c", folder.filePath("gammurc")} + arguments);
        process.start();
        // Closing stdin gives gammu end of input, so it cannot sit waiting for typed input.
        process.closeWriteChannel();
        // A run that takes more than a minute is killed, and whatever output it produced is still
        // read.
        if (!process.waitForFinished(60000))
            process.kill();
        const std::string out = process.readAllStandardOutput().toStdString();
        if (exitCode)
            *exitCode = process.exitCode();
        // A nonzero exit adds a non-fatal failure with stdout, stderr and the last 3000 bytes of
        // the log, but the output is still returned so the test goes on.
        if (process.exitCode() != 0) {
            QFile log(folder.filePath("gammu.log"));
            log.open(QIODevice::ReadOnly);
            ADD_FAILURE() << "gammu " << arguments.join(' ').toStdString() << " exited with "
                          << process.exitCode() << "\n"
                          << out << process.readAllStandardError().toStdString() << "\nlog tail:\n"
                          << log.readAll().right(3000).toStdString();
        }
        return out;
    }

    QJsonArray outbox()
    {
        // The reply is "OK " and then a JSON array; substr(3) drops the prefix, and any other
        // reply yields an empty array after the failed expectation.
        const std::string reply = controlLine(controlPath, "outbox");
        EXPECT_TRUE(reply.starts_with("OK ")) << reply;
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).array();
    }

    QTemporaryDir folder;
    QProcess card;
    std::string ptyPath;
    std::string controlPath;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(Gammu, IdentifiesUnlocksAndReadsTheCard)
{
    // The identity must show the IMEI, the model, the manufacturer and the firmware revision as
    // the card reports them.
    const std::string identity = gammu({"identify"});
    EXPECT_TRUE(contains(identity, "356938035643809")) << identity;
    EXPECT_TRUE(contains(identity, "VC3G-200 HSDPA USB Modem")) << identity;
    EXPECT_TRUE(contains(identity, "ROZIR")) << identity;
    EXPECT_TRUE(contains(identity, "VC3G200.12.03.07")) << identity;

    // Before the PIN is entered gammu must see the card waiting for it; afterwards there must be
    // nothing left to enter.
    EXPECT_TRUE(contains(gammu({"getsecuritystatus"}), "Waiting for PIN")) << "before the PIN";
    gammu({"entersecuritycode", "PIN", "1234"});
    EXPECT_TRUE(contains(gammu({"getsecuritystatus"}), "Nothing to enter")) << "after the PIN";

    const std::string messages = gammu({"getallsms"});
    // Besides the message bodies, the list checks how gammu lists the three-part linked message,
    // and its count of 7, which matches the 3 SIM messages plus the 4 in ME.
    for (const char* text : {
             "Morning! The train leaves at 9:40 from platform 3. See you there.",
             "尊敬的客户，您本月已使用国内流量1.2GB，剩余3.8GB。【中国联通】",
             "Thanks, I'll be there at 9:30.",
             "Hi Li, here are the notes from today's meeting.",
             "Concatenated (linked) message, ID (8 bit) 4, part 3 of 3",
             "Call me if anything is unclear. Regards, Wang",
             "Draft: remember to bring the USB modem and the spare SIM.",
             "7 SMS parts in 7 SMS sequences",
         })
        EXPECT_TRUE(contains(messages, text)) << text << "\n" << messages;

    const std::string contacts = gammu({"getallmemory", "SM"});
    for (const char* name : {"张伟", "王芳", "李娜", "刘洋 公司", "陈静", "杨磊", "Alice Smith", "Dr. Müller",
                             "+8613812345678", "Voicemail"})
        EXPECT_TRUE(contains(contacts, name)) << name << "\n" << contacts;
    // The contact listing must reach SIM location 12.
    EXPECT_TRUE(contains(contacts, "Memory SM, Location 12")) << contacts;
}

TEST_F(Gammu, SentMessagesLandInTheOutbox)
{
    // Sending needs the PIN, and each test starts with a new card that is still locked.
    gammu({"entersecuritycode", "PIN", "1234"});
    const std::string sent = gammu({"sendsms", "TEXT", "+8613912345678", "-text", "Hello from Gammu"});
    // The first message a fresh card sends gets reference 0.
    EXPECT_TRUE(contains(sent, "OK, message reference=0")) << sent;
    gammu({"sendsms", "TEXT", "10010", "-unicode", "-text", "你好，世界"});
    const QJsonArray box = outbox();
    // Outbox entries are kept in the order they were sent.
    ASSERT_EQ(box.size(), 2);
    EXPECT_EQ(box[0].toObject()["to"].toString(), "+8613912345678");
    EXPECT_EQ(box[0].toObject()["text"].toString(), "Hello from Gammu");
    // The recorded service centre is the same one the preloaded messages carry.
    EXPECT_EQ(box[0].toObject()["serviceCentre"].toString(), "+8613010112500");
    EXPECT_EQ(box[1].toObject()["to"].toString(), "10010");
    EXPECT_EQ(box[1].toObject()["text"].toString(), QString::fromUtf8("你好，世界"));
}

}  // namespace
}  // namespace cardtest
