#include "RecordFile.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <array>
#include <csignal>

#include <sys/resource.h>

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
    ASSERT_TRUE(RecordFile::read(dir.file("r.ran"), in.data(), in.size()));
    EXPECT_EQ(in, out);
}

TEST(RecordFile, ShortFileIsReadAsFarAsItGoesAndTheRestIsZero)
{
    TempFolder dir;
    dir.write("r.ran", "abc");
    std::array<char, 8> in;
    in.fill('x');
    ASSERT_TRUE(RecordFile::read(dir.file("r.ran"), in.data(), in.size()));
    EXPECT_EQ(std::string(in.data(), 8), std::string("abc\0\0\0\0\0", 8));
}

TEST(RecordFile, LongFileIsNeverReadPastTheRecord)
{
    TempFolder dir;
    dir.write("r.ran", QByteArray(100, 'z'));
    struct Guarded {
        char record[10];
        char guard[10];
    } g{};
    std::fill(std::begin(g.guard), std::end(g.guard), 'G');
    ASSERT_TRUE(RecordFile::read(dir.file("r.ran"), g.record, sizeof g.record));
    EXPECT_EQ(std::string(g.record, 10), std::string(10, 'z'));
    EXPECT_EQ(std::string(g.guard, 10), std::string(10, 'G'));
}

TEST(RecordFile, MissingFileReadsAsZeroAndFails)
{
    TempFolder dir;
    std::array<char, 4> in{'a', 'b', 'c', 'd'};
    EXPECT_FALSE(RecordFile::read(dir.file("absent.ran"), in.data(), in.size()));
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

} // namespace
