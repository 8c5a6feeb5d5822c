#include "platform/RecordFile.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <array>
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(RecordFile, WritesAndReadsWhole)
{
    TempFolder dir;
    std::array<unsigned char, 16> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(RecordFile::write(dir.file("r.ran"), out.data(), out.size()));
    EXPECT_EQ(dir.read("r.ran").size(), 16);
    std::array<unsigned char, 16> in{};
    ASSERT_EQ(RecordFile::read(dir.file("r.ran"), in.data(), in.size()), RecordFile::ReadResult::Ok);
    EXPECT_EQ(in, out);
}

TEST(RecordFile, AFileThatIsNotOneWholeRecordIsDamagedAndNoneOfItIsTaken)
{
    TempFolder dir;
    dir.write("short.ran", "abc");
    dir.write("long.ran", QByteArray(100, 'z'));
    dir.write("empty.ran", "");
    ASSERT_TRUE(special::makeFifo(dir.file("fifo.ran")));
    ASSERT_TRUE(special::makeZeroLink(dir.file("zero.ran")));
    QDir().mkpath(dir.file("folder.ran"));
    for (const char* name : {"short.ran", "long.ran", "empty.ran", "fifo.ran", "zero.ran", "folder.ran"}) {
        // The record sits before a guard that no read may reach.
        struct Guarded {
            char record[10];
            char guard[10];
        } g{};
        std::fill(std::begin(g.record), std::end(g.record), 'x');
        std::fill(std::begin(g.guard), std::end(g.guard), 'G');
        RecordFile::ReadResult result = RecordFile::ReadResult::Ok;
        ASSERT_TRUE(special::finishesInTime(
            [&] { result = RecordFile::read(dir.file(name), g.record, sizeof g.record); },
            {dir.file("fifo.ran")}))
            << name << ": the read blocked";
        EXPECT_EQ(result, RecordFile::ReadResult::Damaged) << name;
        EXPECT_EQ(std::string(g.record, 10), std::string(10, '\0')) << name;
        EXPECT_EQ(std::string(g.guard, 10), std::string(10, 'G')) << name;
    }
}

TEST(RecordFile, MissingFileReadsAsZeroAndCannotBeOpened)
{
    TempFolder dir;
    std::array<char, 4> in{'a', 'b', 'c', 'd'};
    EXPECT_EQ(RecordFile::read(dir.file("absent.ran"), in.data(), in.size()),
              RecordFile::ReadResult::CannotOpen);
    EXPECT_EQ(in, (std::array<char, 4>{}));
}

TEST(RecordFile, ReadAtTakesOnlyTheRequestedSlice)
{
    TempFolder dir;
    dir.write("r.ran", "0123456789");
    std::array<char, 4> in{};
    ASSERT_TRUE(RecordFile::readAt(dir.file("r.ran"), 8, in.data(), in.size()));
    EXPECT_EQ(std::string(in.data(), 4), std::string("89\0\0", 4));
    ASSERT_TRUE(RecordFile::readAt(dir.file("r.ran"), 50, in.data(), in.size()));
    EXPECT_EQ(in, (std::array<char, 4>{}));
}

TEST(RecordFile, FailedWriteLeavesTheOldFileWhole)
{
    TempFolder dir;
    dir.write("r.ran", "old contents");
    // A file-size limit makes the write fail half-way, as a full disk would;
    // unlike folder permissions it also holds for root.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const QByteArray fresh(100, 'n');
    const bool written = RecordFile::write(dir.file("r.ran"), fresh.constData(), 100);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(dir.read("r.ran"), "old contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.ran"})
        << "no temporary file is left behind";
}

TEST(RecordFile, WriteReplacesWithoutLeavingTemporaries)
{
    TempFolder dir;
    dir.write("r.ran", QByteArray(4056, 'o'));
    const char fresh[] = "tiny";
    ASSERT_TRUE(RecordFile::write(dir.file("r.ran"), fresh, 4));
    EXPECT_EQ(dir.read("r.ran"), "tiny");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.ran"});
}

TEST(RecordFile, DamagedFilesAreKeptAsideWithoutReplacingEarlierCopies)
{
    TempFolder dir;
    RecordFile::takeKeptAside();
    dir.write("r.ran", "first damage");
    const QString first = RecordFile::keepAside(dir.file("r.ran"));
    dir.write("r.ran", "second damage");
    const QString second = RecordFile::keepAside(dir.file("r.ran"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second) << "the same second gives a new name, not the old one";
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("r.ran.damaged-")) << first.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("r.ran")));
    EXPECT_EQ(dir.read(QFileInfo(first).fileName()), "first damage");
    EXPECT_EQ(dir.read(QFileInfo(second).fileName()), "second damage");

    // Kept copies are told once.
    EXPECT_EQ(RecordFile::takeKeptAside(), (QStringList{first, second}));
    EXPECT_TRUE(RecordFile::takeKeptAside().isEmpty());

    // A FIFO is moved aside as it is, never opened.
    ASSERT_TRUE(special::makeFifo(dir.file("f.ran")));
    const QString fifo = RecordFile::keepAside(dir.file("f.ran"));
    ASSERT_FALSE(fifo.isEmpty());
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo::exists(fifo));
    RecordFile::takeKeptAside();
}

TEST(RecordFile, OnlyTheTemporariesOfInterruptedWritesAreRemoved)
{
    TempFolder dir;
    const QStringList names{"allconfig.ran", "volconfig.ran"};
    struct Case {
        const char* name;
        bool removed;
    } const cases[] = {
        {"allconfig.ran.a1B2c3", true},
        {"volconfig.ran.ZZZZZZ", true},
        {"allconfig.ran", false},                 // the record itself
        {"allconfig.ran.a1B2c", false},           // five letters: not from a write
        {"allconfig.ran.a1B2c3d", false},
        {"allconfig.ran.a1-2c3", false},
        {"allconfig.ran.damaged-20240101-120000", false}, // a kept copy
        {"other.ran.a1B2c3", false},              // not a record of the program
        {"xallconfig.ran.a1B2c3", false},
        {"notes.txt", false},
    };
    for (const Case& c : cases)
        dir.write(c.name, "x");
    // Only plain files of this user: links and folders stay.
    ASSERT_TRUE(special::makeLink(dir.file("allconfig.ran.link01"), dir.file("notes.txt")));
    QDir().mkpath(dir.file("allconfig.ran.fold01"));
    bool foreignMade = false;
    if (::geteuid() == 0) {
        dir.write("volconfig.ran.other1", "x");
        foreignMade = ::chown(QFile::encodeName(dir.file("volconfig.ran.other1")).constData(), 65534, 65534) == 0;
    }

    EXPECT_EQ(RecordFile::removeLeftovers(dir.path(), names), 2);
    for (const Case& c : cases)
        EXPECT_EQ(!QFileInfo::exists(dir.file(c.name)), c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(dir.file("allconfig.ran.link01")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.file("allconfig.ran.fold01")).isDir());
    EXPECT_TRUE(QFileInfo(dir.file("notes.txt")).exists()) << "a link's target is untouched";
    if (foreignMade) {
        EXPECT_TRUE(QFileInfo::exists(dir.file("volconfig.ran.other1"))) << "another user's file";
    }
}

TEST(RecordFile, WritesLeaveOnlyWhatTheLeftoverCleanerKnows)
{
    // The cleaner's pattern is the writer's own: a temporary left by a write
    // cut off after mkstemp is found.
    TempFolder dir;
    const QByteArray bytes(16, 'n');
    // A child killed inside the write, as a kill -9 during a save leaves it:
    // the first byte past its file-size limit ends it.
    const pid_t child = fork();
    if (child == 0) {
        struct rlimit none {};
        setrlimit(RLIMIT_CORE, &none);
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        RecordFile::write(dir.file("allconfig.ran"), bytes.constData(), 16);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList left = QDir(dir.path()).entryList({"allconfig.ran.*"}, QDir::Files);
    ASSERT_EQ(left.size(), 1) << "the killed write left its temporary";
    EXPECT_EQ(RecordFile::removeLeftovers(dir.path(), {"allconfig.ran"}), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

TEST(RecordFile, OwnerOnlyFilesAreWrittenForTheOwnerAlone)
{
    TempFolder dir;
    const mode_t mask = umask(022);
    dir.write("open.ran", "old");
    ::chmod(QFile::encodeName(dir.file("open.ran")).constData(), 0644);
    ASSERT_TRUE(RecordFile::write(dir.file("open.ran"), "new", 3, RecordFile::Access::OwnerOnly));
    ASSERT_TRUE(RecordFile::write(dir.file("plain.ran"), "new", 3));
    umask(mask);
    struct Case {
        const char* file;
        mode_t mode;
    } const cases[] = {{"open.ran", 0600}, {"plain.ran", 0644}};
    for (const Case& c : cases) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.file(c.file)).constData(), &info), 0) << c.file;
        EXPECT_EQ(info.st_mode & 0777, c.mode) << c.file;
    }
}
