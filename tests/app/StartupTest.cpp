#include "app/Startup.h"
#include "config/AllConfigFile.h"
#include "config/VolumeConfig.h"
#include "MessageBoxRecording.h"
#include "platform/RecordFile.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Copies the built program and its language file into a folder of its own,
// so running it leaves the build's run folder untouched.
QString installProgram(const TempFolder& dir)
{
    const QString exe = dir.file("app/datacard");
    QDir().mkpath(dir.file("app/language"));
    QFile::copy(QStringLiteral(DATACARD_RUN_DIR "/datacard"), exe);
    QFile::copy(QStringLiteral(DATACARD_SOURCE_DIR "/resources/language/English.dll"),
                dir.file("app/language/English.dll"));
    return exe;
}

// The environment of a started copy: offscreen, with a runtime folder of its
// own that is private, as a session's runtime folder is.
QProcessEnvironment programEnvironment(const TempFolder& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.file("runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(dir.file("runtime"));
    ::chmod(QFile::encodeName(dir.file("runtime")).constData(), 0700);
    return env;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

TEST(Startup, SecondCopyShowsRunOnceAndEndsWithZero)
{
    TempFolder dir;
    const QString exe = installProgram(dir);
    const QProcessEnvironment env = programEnvironment(dir);

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path()); // the program finds its own folder
    first.start(exe);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return !QDir(dir.file("runtime")).entryList({"datacard-*.lock"}).isEmpty(); }, 10000))
        << "the first copy takes the guard";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(said.contains("Datacard Companion: ")) << said.toStdString();
    EXPECT_FALSE(said.contains("NOTHING")) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy is left alone";

    // The session ending (SIGTERM) ends the program in order: the settings
    // are written on the way out.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(QFileInfo(dir.file("app/allconfig.ran")).size(), 4056);

    // With the first copy gone the guard is free again.
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(exe);
    ASSERT_TRUE(third.waitForStarted());
    EXPECT_FALSE(third.waitForFinished(1500)) << "the third copy runs";
    third.terminate();
    third.waitForFinished(5000);
}

bool guardTaken(const TempFolder& dir)
{
    return !QDir(dir.file("runtime")).entryList({"datacard-*.lock"}).isEmpty();
}

TEST(Startup, StartsAndEndsInOrderWhenItsFilesAreFifos)
{
    // Read as plain files, a FIFO as the card's settings or the general
    // settings would hang start-up before the message loop, deaf to SIGTERM.
    TempFolder dir;
    const QString exe = installProgram(dir);
    ASSERT_TRUE(special::makeFifo(dir.file("app/card.ini")));
    ASSERT_TRUE(special::makeFifo(dir.file("app/allconfig.ran")));
    QProcess program;
    program.setProcessEnvironment(programEnvironment(dir));
    program.start(exe);
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return guardTaken(dir); }, 10000));
    EXPECT_FALSE(program.waitForFinished(1500)) << "it runs";
    program.terminate();
    const bool ended = program.waitForFinished(10000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "SIGTERM ends it";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The FIFO was kept aside as a damaged settings file; the settings
    // written on the way out are a whole record.
    EXPECT_EQ(QDir(dir.file("app")).entryList({"allconfig.ran.damaged-*"}, QDir::System).size(), 1);
    EXPECT_EQ(QFileInfo(dir.file("app/allconfig.ran")).size(), 4056);
    EXPECT_TRUE(QFileInfo(dir.file("app/allconfig.ran")).isFile());
}

TEST(Startup, RemovesTheTemporariesOfCutOffSaves)
{
    TempFolder dir;
    const QString exe = installProgram(dir);
    for (const char* name : {"allconfig.ran.Q8xk2P", "volconfig.ran.0aZ9bY", "allconfig.ran.keep"})
        dir.write(QStringLiteral("app/") + name, "partial");
    QProcess program;
    program.setProcessEnvironment(programEnvironment(dir));
    program.start(exe);
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return guardTaken(dir); }, 10000));
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(dir.file("app/allconfig.ran.Q8xk2P")); }, 10000));
    EXPECT_FALSE(QFile::exists(dir.file("app/volconfig.ran.0aZ9bY")));
    EXPECT_TRUE(QFile::exists(dir.file("app/allconfig.ran.keep"))) << "not a save's temporary";
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
}

TEST(Startup, DamagedSettingsAreToldOnceInOneBox)
{
    useShippedLanguage();
    TempFolder dir;
    RecordFile::takeKeptAside();
    dir.write("allconfig.ran", QByteArray(100, 'x'));
    dir.write("volconfig.ran", QByteArray(3, 'x'));
    AllConfigFile settings;
    settings.load();
    VolumeConfig().read();

    MessageBoxRecording recording;
    reportDamagedRecordFiles(nullptr);
    ASSERT_EQ(recording.boxes.size(), 1u);
    const RecordedBox& box = recording.boxes[0];
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.mode, MsgButtonMode::MSG_BUTTON_SINGLE);
    EXPECT_TRUE(box.text.startsWith(langText("PUB_MSG_STR_SettingsDamaged"))) << box.text.toStdString();
    EXPECT_NE(langText("PUB_MSG_STR_SettingsDamaged"), "NOTHING");
    EXPECT_TRUE(box.text.contains("allconfig.ran.damaged-")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("volconfig.ran.damaged-")) << box.text.toStdString();

    reportDamagedRecordFiles(nullptr);
    EXPECT_EQ(recording.boxes.size(), 1u) << "told once";
}

} // namespace
