/*
 * Tests how DataPaths chooses between the build's run-folder layout and an installed prefix
 * layout, and how UserFiles readies the user's private folders and seeds factory files. detect
 * receives an executable folder and an explicit environment, so the results never depend on the
 * real home or XDG variables. setCurrent and prepare change process-wide state (the current layout
 * and the working folder). For the layout, CurrentLayout puts the run folder back when a test
 * ends. Every tree lives in a TempFolder.
 */
#include "platform/DataPaths.h"
#include "platform/RunFolder.h"
#include "platform/UserFiles.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// An installed tree below the folder: prefix/bin and prefix/share/datacard
// with its factory files.
QString makeInstalledTree(const TempFolder& dir)
{
    // Lays out prefix/bin next to prefix/share/datacard, with a language file and two factory
    // files. config.ran holds 457 'c' bytes so a copy can be checked byte for byte.
    QDir().mkpath(dir.file("prefix/bin"));
    dir.write("prefix/share/datacard/language/English.dll", "[STR_ALL_STR]\n");
    dir.write("prefix/share/datacard/factory/card.ini", "[Card]\nPort=virtual\n");
    dir.write("prefix/share/datacard/factory/config.ran", QByteArray(457, 'c'));
    return dir.file("prefix");
}

// A fresh environment holding only the given variables, so nothing inherited from the test run
// leaks into detect.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, QString>> values)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : values)
        env.insert(QString::fromLatin1(name), value);
    return env;
}

// Returns the permission bits plus setuid, setgid and sticky, without the file-type bits. If stat
// fails, info stays zeroed and the result is 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Restores the process-wide layout a test changes.
class CurrentLayout {
public:
    // Restores the run-folder layout on scope exit, even when an ASSERT ends the test early.
    ~CurrentLayout() { DataPaths::setCurrent(DataPaths::runFolder()); }
};

// In the run folder, settings and data files become "./name". A relative resource gains "./"
// unless it already starts with it, and an absolute one is kept. For example, "language" becomes
// "./language" and "/srv/my.json" is unchanged.
TEST(DataPaths, TheRunFolderKeepsEveryFileRelativeToTheWorkingFolder)
{
    const DataPaths paths = DataPaths::runFolder();
    EXPECT_FALSE(paths.isInstalled());
    EXPECT_EQ(paths.settingsFile("allconfig.ran"), "./allconfig.ran");
    EXPECT_EQ(paths.settingsFile("card.ini"), "./card.ini");
    EXPECT_EQ(paths.dataFile("datacard.db"), "./datacard.db");
    EXPECT_EQ(paths.resource("language"), "./language");
    EXPECT_EQ(paths.resource("./virtualcard-scenarios/default.json"), "./virtualcard-scenarios/default.json");
    EXPECT_EQ(paths.resource("/srv/my.json"), "/srv/my.json");
    EXPECT_EQ(paths.programFolder(), RunFolder::executableFolder());
    EXPECT_TRUE(paths.factoryFolder().isEmpty()) << "the build puts the run folder's files in place";
    EXPECT_FALSE(DataPaths::current().isInstalled()) << "the run folder until start-up decides";
}

// Only a folder named bin whose parent also holds share/datacard counts as installed. A build's
// run folder, a bin with no share/datacard beside it, and prefix/share itself do not.
TEST(DataPaths, DetectsTheInstalledTreeOnlyFromABinBesideShareDatacard)
{
    TempFolder dir;
    const QString prefix = makeInstalledTree(dir);
    const QProcessEnvironment env = environment({{"HOME", dir.file("home")}});
    QDir().mkpath(dir.file("run"));
    QDir().mkpath(dir.file("bin"));

    EXPECT_TRUE(DataPaths::detect(prefix + "/bin", env).isInstalled());
    EXPECT_FALSE(DataPaths::detect(dir.file("run"), env).isInstalled()) << "a build's run folder";
    EXPECT_FALSE(DataPaths::detect(dir.file("bin"), env).isInstalled()) << "a bin without share/datacard";
    EXPECT_FALSE(DataPaths::detect(prefix + "/share", env).isInstalled());
}

TEST(DataPaths, InstalledFilesGoToTheXdgFoldersAndTheSharedOnesStayInThePrefix)
{
    TempFolder dir;
    const QString prefix = makeInstalledTree(dir);
    const QString home = dir.file("home");
    struct Case {
        const char* what;
        QProcessEnvironment env;
        QString settings;
        QString data;
    };
    // Absolute XDG variables are used with "datacard" appended. Unset, relative or empty ones fall
    // back to HOME/.config and HOME/.local/share.
    const Case cases[] = {
        {"XDG folders set", environment({{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("cfg")}, {"XDG_DATA_HOME", dir.file("dat")}}),
         dir.file("cfg/datacard"), dir.file("dat/datacard")},
        {"XDG folders unset", environment({{"HOME", home}}), home + "/.config/datacard", home + "/.local/share/datacard"},
        {"relative XDG folders are ignored", environment({{"HOME", home}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "dat"}}),
         home + "/.config/datacard", home + "/.local/share/datacard"},
        {"empty XDG folders are ignored", environment({{"HOME", home}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}}),
         home + "/.config/datacard", home + "/.local/share/datacard"},
    };
    for (const Case& c : cases) {
        const DataPaths paths = DataPaths::detect(prefix + "/bin", c.env);
        ASSERT_TRUE(paths.isInstalled()) << c.what;
        EXPECT_EQ(paths.settingsFolder(), c.settings) << c.what;
        EXPECT_EQ(paths.dataFolder(), c.data) << c.what;
        // Each of the six settings files lands directly in the settings folder.
        for (const char* name : {"allconfig.ran", "volconfig.ran", "config.ran", "defaultcfg.ran", "card.ini", "update.ini"})
            EXPECT_EQ(paths.settingsFile(name), c.settings + "/" + name) << c.what;
        EXPECT_EQ(paths.dataFile("datacard.db"), c.data + "/datacard.db") << c.what;
        // Shared resources and the program folder stay under prefix/share/datacard whatever the
        // environment says.
        EXPECT_EQ(paths.resource("language"), prefix + "/share/datacard/language") << c.what;
        EXPECT_EQ(paths.resource("./virtualcard-scenarios/default.json"),
                  prefix + "/share/datacard/virtualcard-scenarios/default.json")
            << c.what;
        EXPECT_EQ(paths.programFolder(), prefix + "/share/datacard") << c.what;
        EXPECT_EQ(paths.factoryFolder(), prefix + "/share/datacard/factory") << c.what;
    }
}

TEST(UserFiles, FirstStartMakesPrivateFoldersSeedsTheFactoryFilesAndEntersTheSettingsFolder)
{
    TempFolder dir;
    // Declared before setCurrent so its destructor restores the layout however the test leaves.
    const CurrentLayout restore;
    const QString prefix = makeInstalledTree(dir);
    const DataPaths paths = DataPaths::detect(
        prefix + "/bin", environment({{"HOME", dir.file("home")}, {"XDG_CONFIG_HOME", dir.file("home/cfg")},
                                      {"XDG_DATA_HOME", dir.file("home/dat")}}));
    DataPaths::setCurrent(paths);

    QString error;
    ASSERT_TRUE(UserFiles::prepare(paths, &error)) << error.toStdString();
    // Compared with the canonical path because the working folder is reported with links resolved.
    EXPECT_EQ(QDir::currentPath(), QFileInfo(paths.settingsFolder()).canonicalFilePath());
    EXPECT_EQ(modeOf(paths.settingsFolder()), 0700u);
    EXPECT_EQ(modeOf(paths.dataFolder()), 0700u);
    EXPECT_EQ(modeOf(dir.file("home/cfg")), 0700u) << "a missing XDG folder is made private too";
    EXPECT_EQ(dir.read("home/cfg/datacard/card.ini"), dir.read("prefix/share/datacard/factory/card.ini"));
    EXPECT_EQ(dir.read("home/cfg/datacard/config.ran"), QByteArray(457, 'c'));
    EXPECT_EQ(modeOf(paths.settingsFile("config.ran")), 0600u) << "profiles may hold passwords";
    // Exactly two entries are expected, card.ini and config.ran, the two files in the factory
    // folder. The language file is not among them.
    EXPECT_EQ(QDir(paths.settingsFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file is left behind";

    // The user's changes survive the next start; a file the user removed
    // comes back from the factory.
    dir.write("home/cfg/datacard/card.ini", "[Card]\nPort=/dev/ttyUSB2\n");
    QFile::remove(dir.file("home/cfg/datacard/config.ran"));
    ASSERT_TRUE(UserFiles::prepare(paths, &error)) << error.toStdString();
    EXPECT_EQ(dir.read("home/cfg/datacard/card.ini"), "[Card]\nPort=/dev/ttyUSB2\n");
    EXPECT_EQ(dir.read("home/cfg/datacard/config.ran"), QByteArray(457, 'c'));

    // Folders and a store left readable by others (an older start, the
    // user's umask) are made private; the XDG folders are the user's own.
    dir.write("home/dat/datacard/datacard.db", "store");
    // Loosens the modes by hand, including home/cfg, to check that the next prepare tightens only
    // the application's own folders and the store.
    for (const auto& [path, mode] : {std::pair{paths.settingsFolder(), 0755}, std::pair{paths.dataFolder(), 0755},
                                     std::pair{dir.file("home/dat/datacard/datacard.db"), 0644},
                                     std::pair{dir.file("home/cfg"), 0755}})
        ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
    ASSERT_TRUE(UserFiles::prepare(paths, &error)) << error.toStdString();
    EXPECT_EQ(modeOf(paths.settingsFolder()), 0700u);
    EXPECT_EQ(modeOf(paths.dataFolder()), 0700u);
    EXPECT_EQ(modeOf(dir.file("home/dat/datacard/datacard.db")), 0600u);
    EXPECT_EQ(modeOf(dir.file("home/cfg")), 0755u) << "not ours to change";
}

TEST(UserFiles, SeedingNeverReplacesWhatTheUserHasAndReadsOnlyRegularFiles)
{
    TempFolder dir;
    dir.write("factory/card.ini", "factory card");
    dir.write("factory/config.ran", "factory profiles");
    dir.write("factory/defaultcfg.ran", "factory default");
    dir.write("factory/update.ini", "factory update");
    dir.write("factory/allconfig.ran", "factory settings");
    ASSERT_TRUE(special::makeFifo(dir.file("factory/hang.ini")));
    ASSERT_TRUE(special::makeZeroLink(dir.file("factory/zero.ini")));
    // One byte over the limit, made as a sparse file so it takes no real space.
    ASSERT_TRUE(special::makeSparse(dir.file("factory/huge.ran"), UserFiles::MaxFactoryFileBytes + 1));
    QDir().mkpath(dir.file("factory/folder.ini"));

    // The user's own files: a changed one, a link to elsewhere, a link that
    // leads nowhere, and a folder where a file would be.
    dir.write("user/card.ini", "my card");
    dir.write("elsewhere/profiles", "my profiles");
    ASSERT_TRUE(special::makeLink(dir.file("user/config.ran"), dir.file("elsewhere/profiles")));
    ASSERT_TRUE(special::makeLink(dir.file("user/defaultcfg.ran"), dir.file("elsewhere/missing")));
    QDir().mkpath(dir.file("user/update.ini"));

    QStringList copied;
    // finishesInTime receives the FIFO's path. The check fails if seed does not return in time.
    ASSERT_TRUE(special::finishesInTime([&] { copied = UserFiles::seed(dir.file("factory"), dir.file("user")); },
                                        {dir.file("factory/hang.ini")}))
        << "a FIFO among the factory files hangs the start";
    // Of the five regular factory files, four already have something in the user folder: a file, a
    // link, a broken link and a folder. So only allconfig.ran is copied, and the returned list
    // names just that file.
    EXPECT_EQ(copied, QStringList{"allconfig.ran"});
    EXPECT_EQ(dir.read("user/card.ini"), "my card");
    EXPECT_EQ(dir.read("elsewhere/profiles"), "my profiles") << "a link is not written through";
    EXPECT_FALSE(QFileInfo::exists(dir.file("elsewhere/missing"))) << "a broken link is not written through";
    EXPECT_TRUE(QFileInfo(dir.file("user/update.ini")).isDir());
    EXPECT_EQ(dir.read("user/allconfig.ran"), "factory settings");
    for (const char* refused : {"hang.ini", "zero.ini", "huge.ran", "folder.ini"})
        EXPECT_FALSE(QFileInfo(dir.file("user/") + refused).exists()) << refused;
}

// A regular file stands where the XDG config folder should be. Folder creation fails, prepare
// returns false with the path in its error, and the working folder is left unchanged.
TEST(UserFiles, AFolderThatCannotBeMadeIsReported)
{
    TempFolder dir;
    const QString prefix = makeInstalledTree(dir);
    dir.write("home/cfg", "a file where the folder should be");
    const DataPaths paths = DataPaths::detect(
        prefix + "/bin", environment({{"HOME", dir.file("home")}, {"XDG_CONFIG_HOME", dir.file("home/cfg")}}));
    const QString before = QDir::currentPath();
    QString error;
    EXPECT_FALSE(UserFiles::prepare(paths, &error));
    EXPECT_TRUE(error.contains(dir.file("home/cfg"))) << error.toStdString();
    EXPECT_EQ(QDir::currentPath(), before) << "no folder is entered";
}

} // namespace
