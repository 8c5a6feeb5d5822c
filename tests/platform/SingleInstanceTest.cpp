/*
 * Exercises SingleInstance, a per-name guard that lets one holder at a time keep a lock file in a
 * private folder. The tests cover acquiring twice, stale lock file contents after a crash, release
 * when the holder is destroyed or killed, the close-on-exec flag on the held descriptor, and which
 * folders are accepted or passed over. In a refused folder, or where a link sits in place of the
 * lock file, acquire() still returns true while isHeld() is false, so nobody else can keep the
 * program from starting. Environment and makeFolder build the surroundings the guard inspects.
 */
#include "LogCapture.h"
#include "platform/SingleInstance.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets environment variables for the life of the object.
class Environment {
public:
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~Environment()
    {
        // Puts every touched variable back to its value before the first change, and unsets those
        // that did not exist then.
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }

private:
    // Only the first call per name records a value, so a later set or unset cannot overwrite what
    // must be restored; a null QByteArray marks a variable that was absent.
    void remember(const char* name)
    {
        for (const auto& saved : saved_)
            if (saved.first == name)
                return;
        saved_.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }
    QList<QPair<QByteArray, QByteArray>> saved_;
};

// The parent is created first, but the folder itself must be new, since mkdir fails if it exists.
bool makeFolder(const QString& path, mode_t mode)
{
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray name = QFile::encodeName(path);
    // chmod after mkdir sets the exact mode, because mkdir's mode is reduced by the umask and 0777
    // would otherwise not come out open to others.
    return ::mkdir(name.constData(), mode) == 0 && ::chmod(name.constData(), mode) == 0;
}

TEST(SingleInstance, SecondGuardOfTheSameNameIsRefusedUntilTheFirstEnds)
{
    TempFolder dir;
    // Held through a unique_ptr so reset() can destroy it mid-test and show that destruction
    // releases the lock for third.
    auto first = std::make_unique<SingleInstance>("Guard,0x94", dir.path());
    ASSERT_TRUE(first->acquire());
    EXPECT_TRUE(first->isHeld());
    EXPECT_TRUE(first->acquire()) << "acquiring again is harmless";
    EXPECT_TRUE(QFile::exists(first->lockPath()));

    // A second object of the same name in the same process is refused, while a different name uses
    // a lock file of its own.
    SingleInstance second("Guard,0x94", dir.path());
    EXPECT_FALSE(second.acquire());
    SingleInstance other("Another program", dir.path());
    EXPECT_TRUE(other.acquire());

    first.reset();
    SingleInstance third("Guard,0x94", dir.path());
    EXPECT_TRUE(third.acquire());
}

TEST(SingleInstance, WhateverALockFileHoldsItNeverBlocks)
{
    // A crash can leave the file in any state: with a dead process id, empty
    // (killed while writing it), or written on another host.
    const QByteArray leftovers[] = {"999999999\ndatacard\n\n", "", "1\ndatacard\nanother-host\n",
                                    QByteArray(4096, '\xff')};
    // Each leftover is written exactly where probe puts its lock file, and acquire must still
    // succeed, so the file's contents never decide who holds the guard.
    for (const QByteArray& contents : leftovers) {
        TempFolder dir;
        SingleInstance probe("Guard", dir.path());
        dir.write(QFileInfo(probe.lockPath()).fileName(), contents);
        EXPECT_TRUE(probe.acquire()) << contents.toStdString();
        EXPECT_TRUE(probe.isHeld()) << contents.toStdString();
    }
}

TEST(SingleInstance, TheLockEndsWithItsProcessAndStaysOutOfChildren)
{
    TempFolder dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child takes the guard, reports over the pipe and pauses, so the parent can try the guard
    // against a live holder before killing it.
    const pid_t child = fork();
    if (child == 0) {
        SingleInstance guard("Guard", dir.path());
        // '1' is sent only if both acquire() and isHeld() succeeded.
        const char held = guard.acquire() && guard.isHeld() ? '1' : '0';
        (void)!::write(ready[1], &held, 1);
        ::pause(); // killed here, holding the guard
        _exit(0);
    }
    ASSERT_GT(child, 0);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(held, '1');
    {
        SingleInstance guard("Guard", dir.path());
        EXPECT_FALSE(guard.acquire()) << "held by the other process";
    }
    ::kill(child, SIGKILL);
    // Reaping the child makes sure its descriptors are gone before the next acquire.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    SingleInstance guard("Guard", dir.path());
    EXPECT_TRUE(guard.acquire()) << "a killed owner leaves nothing that blocks";
    ASSERT_TRUE(guard.isHeld());

    // The descriptor is closed in programs the process starts (pppd, the
    // updater), so none of them can keep the guard after the program ends.
    bool found = false;
    // Finds the descriptor whose link points at the lock file and checks O_CLOEXEC on it; several
    // matches are each checked.
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() != QFileInfo(guard.lockPath()).absoluteFilePath())
            continue;
        QFile info("/proc/self/fdinfo/" + fd.fileName());
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        const QByteArray text = info.readAll();
        const int at = text.indexOf("flags:");
        ASSERT_GE(at, 0);
        // The flags field in fdinfo is octal, hence base 8; the text between "flags:", six
        // characters, and the end of that line is parsed.
        const unsigned flags = text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toUInt(nullptr, 8);
        EXPECT_NE(flags & O_CLOEXEC, 0u) << "flags " << std::oct << flags;
        found = true;
    }
    EXPECT_TRUE(found) << "the guard holds its file open";
}

TEST(SingleInstance, FoldersOthersCouldEnterAreNotUsed)
{
    TempFolder dir;
    ASSERT_TRUE(makeFolder(dir.file("open"), 0755));
    ASSERT_TRUE(makeFolder(dir.file("shared"), 0777));
    ASSERT_TRUE(makeFolder(dir.file("private"), 0700));
    ASSERT_TRUE(special::makeLink(dir.file("link"), dir.file("private")));
    dir.write("file", "x");
    ASSERT_TRUE(makeFolder(dir.file("foreign"), 0700));
    // Giving the folder away needs root and a working chown; otherwise it stays owned by this user
    // and is expected to be usable.
    const bool foreign =
        ::geteuid() == 0 && ::chown(QFile::encodeName(dir.file("foreign")).constData(), 65534, 65534) == 0;

    struct Case {
        const char* folder;
        bool usable;
    } const cases[] = {
        {"private", true}, {"open", false}, {"shared", false}, {"link", false}, {"file", false},
        {"foreign", !foreign},
    };
    for (const Case& c : cases) {
        LogCapture log;
        SingleInstance guard("Guard", dir.file(c.folder));
        // An empty result from privateFolderProblem means the folder is usable; any text describes
        // why not.
        EXPECT_EQ(SingleInstance::privateFolderProblem(dir.file(c.folder)).isEmpty(), c.usable) << c.folder;
        // For refused folders acquire still succeeds, but the guard holds nothing and reports an
        // empty lock path.
        EXPECT_TRUE(guard.acquire()) << c.folder << ": nobody else can keep the program from starting";
        EXPECT_EQ(guard.isHeld(), c.usable) << c.folder;
        EXPECT_EQ(guard.lockPath().isEmpty(), !c.usable) << c.folder;
        if (!c.usable) {
            EXPECT_TRUE(LogCapture::contains(dir.file(c.folder))) << c.folder << ": the refusal is logged";
        }
    }
}

TEST(SingleInstance, WithoutARuntimeFolderAPrivateFolderIsFound)
{
    TempFolder dir;
    Environment env;
    env.unset("XDG_RUNTIME_DIR");
    env.unset("XDG_CACHE_HOME");
    env.set("TMPDIR", QFile::encodeName(dir.file("tmp")));
    env.set("HOME", QFile::encodeName(dir.file("home")));
    QDir().mkpath(dir.file("tmp"));
    // The first fallback expected: a folder named datacard-<euid> under TMPDIR.
    const QString tmpFolder = dir.file(QStringLiteral("tmp/datacard-%1").arg(::geteuid()));

    // Nothing there yet: the temporary folder is made private.
    {
        SingleInstance guard("Guard");
        ASSERT_TRUE(guard.acquire());
        EXPECT_TRUE(guard.isHeld());
        EXPECT_EQ(QFileInfo(guard.lockPath()).path(), tmpFolder);
        EXPECT_EQ(SingleInstance::privateFolderProblem(tmpFolder), QString());
    }
    // Made by someone else beforehand, or left open: not used; the cache
    // folder in the home is.
    ASSERT_TRUE(QDir(tmpFolder).removeRecursively());
    // Recreated open to others and with a file inside, the folder is refused and the guard falls
    // back to .cache/datacard under HOME.
    ASSERT_TRUE(makeFolder(tmpFolder, 0777));
    dir.write(QStringLiteral("tmp/datacard-%1/blocker").arg(::geteuid()), "x");
    {
        SingleInstance guard("Guard");
        ASSERT_TRUE(guard.acquire());
        EXPECT_TRUE(guard.isHeld());
        EXPECT_TRUE(guard.lockPath().startsWith(dir.file("home/.cache/datacard/"))) << guard.lockPath().toStdString();
        SingleInstance second("Guard");
        EXPECT_FALSE(second.acquire()) << "a second copy finds the same guard";
    }
    // A runtime folder that is not private is passed over as well.
    ASSERT_TRUE(makeFolder(dir.file("runtime"), 0755));
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(dir.file("runtime")));
    SingleInstance guard("Guard");
    ASSERT_TRUE(guard.acquire());
    // A 0755 runtime folder is not private, so the lock must land somewhere else.
    EXPECT_FALSE(guard.lockPath().startsWith(dir.file("runtime"))) << guard.lockPath().toStdString();
}

TEST(SingleInstance, ALinkInPlaceOfTheLockFileIsNotFollowed)
{
    TempFolder dir;
    dir.write("elsewhere", "keep me");
    SingleInstance guard("Guard", dir.file("private"));
    // lockPath is known before acquire, so a link can be planted there first; acquire returns true
    // without holding, and the link's target keeps its contents.
    ASSERT_TRUE(special::makeLink(guard.lockPath(), dir.file("elsewhere")));
    EXPECT_TRUE(guard.acquire());
    EXPECT_FALSE(guard.isHeld());
    EXPECT_EQ(dir.read("elsewhere"), "keep me");
}

} // namespace
