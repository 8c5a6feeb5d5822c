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

} // namespace
