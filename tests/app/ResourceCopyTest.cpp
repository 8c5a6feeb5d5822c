/*
 * Runs the build's resource copy (cmake in script mode, given SOURCE and TARGET) into a fresh run
 * folder three times and checks what each run leaves. The first run copies every shipped file. On
 * a rerun, files other than card.ini are overwritten from the sources even if changed, while an
 * existing card.ini is kept. A card.ini that was removed is copied again. shipped reads the source
 * copy of a resource for each comparison.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Runs the build's own resource copy from the shipped resources into `target`.
bool copyResources(const QString& target)
{
    QProcess cmake;
    cmake.start(QStringLiteral(DATACARD_CMAKE_COMMAND),
                {QStringLiteral("-D"), QStringLiteral("SOURCE=" DATACARD_SOURCE_DIR "/resources"),
                 QStringLiteral("-D"), QStringLiteral("TARGET=") + target, QStringLiteral("-P"),
                 QStringLiteral(DATACARD_COPY_RESOURCES_SCRIPT)});
    // Success needs all three: the script finished within 60 s, did not crash, and exited with 0.
    // A timeout counts as failure.
    return cmake.waitForFinished(60000) && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

QByteArray shipped(const char* name)
{
    QFile file(QStringLiteral(DATACARD_SOURCE_DIR "/resources/") + QLatin1String(name));
    // An unreadable source yields an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ResourceCopy, TheUsersCardChoiceSurvivesABuildAndEverythingElseIsRefreshed)
{
    TempFolder dir;
    ASSERT_TRUE(copyResources(dir.file("run")));
    // Guards the comparisons below: an empty or unreadable source would make them prove nothing
    // about the copy.
    ASSERT_FALSE(shipped("card.ini").isEmpty());
    EXPECT_EQ(dir.read("run/card.ini"), shipped("card.ini"));
    EXPECT_EQ(dir.read("run/language/English.dll"), shipped("language/English.dll"));
    EXPECT_EQ(dir.read("run/virtualcard-scenarios/default.json"), shipped("virtualcard-scenarios/default.json"));

    // The user picks a card; a shipped file gets damaged in the run folder.
    const QByteArray choice = "[Card]\nPort=/dev/ttyUSB2\n";
    dir.write("run/card.ini", choice);
    // A changed non-card file shows whether the next run overwrites files that already exist.
    dir.write("run/language/English.dll", "damaged");
    ASSERT_TRUE(copyResources(dir.file("run")));
    EXPECT_EQ(dir.read("run/card.ini"), choice) << "the next build keeps the choice";
    EXPECT_EQ(dir.read("run/language/English.dll"), shipped("language/English.dll"));

    // A card.ini that is gone is shipped again.
    QFile::remove(dir.file("run/card.ini"));
    ASSERT_TRUE(copyResources(dir.file("run")));
    EXPECT_EQ(dir.read("run/card.ini"), shipped("card.ini"));
}

} // namespace
