#include "dataconn/ProfileStore.h"
#include "TempFolder.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

bool makeProfiles(const QString& description, const QString& folder)
{
    return run(QStringLiteral(DATACARD_MAKE_PROFILES), {description, folder});
}

bool copyInto(const QString& source, const QString& target)
{
    return run(QStringLiteral(DATACARD_CMAKE_COMMAND),
               {QStringLiteral("-D"), QStringLiteral("SOURCE=") + source, QStringLiteral("-D"),
                QStringLiteral("TARGET=") + target, QStringLiteral("-P"),
                QStringLiteral(DATACARD_COPY_RESOURCES_SCRIPT)});
}

TEST(FactoryProfiles, TheShippedFilesHoldTheBuiltInProfileAsTheDefault)
{
    TempFolder dir;
    ASSERT_TRUE(makeProfiles(QStringLiteral(DATACARD_FACTORY_DESCRIPTION), dir.path()));
    EXPECT_EQ(dir.read("config.ran").size(), static_cast<int>(sizeof(DialProfile)));
    EXPECT_EQ(dir.read("config.ran"), dir.read("defaultcfg.ran"));

    // The program's own start-up, with no NDIS files shipped.
    ProfileStore store;
    EXPECT_EQ(store.loadDefaultProfiles(), ProfileResult::Ok);
    EXPECT_EQ(store.loadFactoryProfile(), ProfileResult::Ok);
    const DialProfile& p = store.factoryProfile();
    EXPECT_EQ(profileText(p.Name), "Internet");
    EXPECT_EQ(profileText(p.DialNum), "*99#");
    EXPECT_TRUE(profileFlag(p.IsAutoGetAPN));
    EXPECT_TRUE(profileFlag(p.IsAutoGetDNS));
    EXPECT_TRUE(profileFlag(p.IsAutoGetPDP));
    EXPECT_EQ(profileText(p.pdpType), "IP");
    EXPECT_EQ(profileText(p.AuthType), "PAP");
    EXPECT_EQ(profileText(p.UserName), "");
    EXPECT_TRUE(store.isDefault(QStringLiteral("Internet")));
    ModemParameters read;
    EXPECT_EQ(store.readModemParameters(&read), ProfileResult::Ok);
    EXPECT_EQ(read.pdpType, "IP");
    EXPECT_FALSE(read.hasCredentials);
}

TEST(FactoryProfiles, ADescriptionThatWouldNotPassTheDialogIsRefused)
{
    TempFolder dir;
    const char* const broken[] = {
        "Name=Internet\nDialNum=*99#\n",                                    // keys missing
        "Name=  \nDialNum=\nUserName=\nPassword=\nAPN=\nMainDNS=\nAltDNS=\nPdpAddr=\nPdpType=IP\nAuthType=PAP\n"
        "AskUserAndPass=0\nSaveUserAndPass=0\n",                            // no name
        "Name=A\nDialNum=\nUserName=\nPassword=\nAPN=my net\nMainDNS=\nAltDNS=\nPdpAddr=\nPdpType=IP\nAuthType=PAP\n"
        "AskUserAndPass=0\nSaveUserAndPass=0\n",                            // a blank in the APN
        "Name=A\nDialNum=\nUserName=\nPassword=\nAPN=\nMainDNS=\nAltDNS=\nPdpAddr=\nPdpType=IPV6\nAuthType=PAP\n"
        "AskUserAndPass=0\nSaveUserAndPass=0\n",                            // a PDP type the program has not
    };
    for (const char* text : broken) {
        dir.write("profile.txt", text);
        EXPECT_FALSE(makeProfiles(dir.file("profile.txt"), dir.file("out"))) << text;
        EXPECT_FALSE(QFile::exists(dir.file("out/config.ran"))) << text;
    }
}

TEST(FactoryProfiles, ARebuildKeepsTheUsersProfiles)
{
    TempFolder dir;
    ASSERT_TRUE(makeProfiles(QStringLiteral(DATACARD_FACTORY_DESCRIPTION), dir.file("factory")));
    ASSERT_TRUE(copyInto(dir.file("factory"), dir.file("run")));
    EXPECT_EQ(dir.read("run/config.ran"), dir.read("factory/config.ran"));
    EXPECT_EQ(dir.read("run/defaultcfg.ran"), dir.read("factory/defaultcfg.ran"));

    // The user adds a profile and makes it the default; the build runs again.
    QDir::setCurrent(dir.file("run"));
    ProfileStore store;
    store.loadDefaultProfiles();
    DialProfile mine = store.defaultProfile();
    setProfileText(mine.Name, QStringLiteral("Mine"));
    ASSERT_EQ(store.appendProfile(mine), ProfileResult::Ok);
    ASSERT_EQ(store.setDefaultProfile(QStringLiteral("Mine")), ProfileResult::Ok);
    const QByteArray profiles = dir.read("run/config.ran");
    const QByteArray chosen = dir.read("run/defaultcfg.ran");
    ASSERT_TRUE(copyInto(dir.file("factory"), dir.file("run")));
    EXPECT_EQ(dir.read("run/config.ran"), profiles);
    EXPECT_EQ(dir.read("run/defaultcfg.ran"), chosen);
    QDir::setCurrent(dir.path());
}

} // namespace
