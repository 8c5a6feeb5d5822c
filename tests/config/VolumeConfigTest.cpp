/*
 * Tests VolumeConfig, which keeps three volume levels in volconfig.ran as twelve bytes: three
 * 32-bit integers, least significant byte first. Reading a missing file creates it with 2, 2, 2.
 * Levels out of range are clamped on both read and write, and a write with unchanged levels leaves
 * the file alone. A file of the wrong size, or one that is not a regular file, is moved aside as
 * volconfig.ran.damaged-* through RecordFile and replaced by twos, without blocking.
 */
#include "config/VolumeConfig.h"
#include "platform/RecordFile.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include <sys/stat.h>

namespace {

// The cast to uint32 keeps a negative level as its two's-complement bytes, so -1 becomes FF FF FF
// FF, which is how the clamping tests store values below zero.
QByteArray levelBytes(std::int32_t a, std::int32_t b, std::int32_t c)
{
    QByteArray out;
    for (std::int32_t v : {a, b, c})
        for (int i = 0; i < 4; ++i)
            out.append(char((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return out;
}

// Returns 0 when stat fails.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(VolumeConfig, MissingFileIsCreatedWithTwos)
{
    TempFolder dir;
    VolumeConfig volumes;
    EXPECT_EQ(volumes.read(), (VolumeConfig::Levels{2, 2, 2}));
    EXPECT_EQ(dir.read("volconfig.ran"), QByteArray("\2\0\0\0\2\0\0\0\2\0\0\0", 12));
}

TEST(VolumeConfig, WritesOnlyWhenALevelChanged)
{
    TempFolder dir;
    VolumeConfig volumes;
    ASSERT_TRUE(volumes.write({3, 0, 4}));
    EXPECT_EQ(dir.read("volconfig.ran"), levelBytes(3, 0, 4));
    EXPECT_EQ(volumes.read(), (VolumeConfig::Levels{3, 0, 4}));

    // A write replaces the file, so an unchanged file keeps its inode.
    const ino_t before = inodeOf(dir.file("volconfig.ran"));
    ASSERT_TRUE(volumes.write({3, 0, 4}));
    EXPECT_EQ(inodeOf(dir.file("volconfig.ran")), before) << "unchanged levels are not rewritten";
    ASSERT_TRUE(volumes.write({3, 1, 4}));
    EXPECT_EQ(dir.read("volconfig.ran"), levelBytes(3, 1, 4));
}

TEST(VolumeConfig, LevelsStayWithinTheRangesOfTheBars)
{
    // Microphone 0 to 3, earphone 0 to 5, the saved earphone level 0 to 5.
    struct Case {
        VolumeConfig::Levels stored;
        VolumeConfig::Levels read;
    } const cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 5, 5}, {3, 5, 5}},
        {{4, 6, 6}, {3, 5, 5}},
        {{5, -1, 3}, {3, 0, 3}},
        {{INT_MAX, INT_MIN, -7}, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        dir.write("volconfig.ran", levelBytes(c.stored[0], c.stored[1], c.stored[2]));
        EXPECT_EQ(VolumeConfig().read(), c.read) << c.stored[0] << "," << c.stored[1] << "," << c.stored[2];
    }
    TempFolder dir;
    // Writes are clamped the same way: 9→3, -9→0, 9→5.
    ASSERT_TRUE(VolumeConfig().write({9, -9, 9}));
    EXPECT_EQ(dir.read("volconfig.ran"), levelBytes(3, 0, 5)) << "nothing out of range is written";
}

TEST(VolumeConfig, AFileThatIsNotTwelveBytesIsKeptAsideAndStartsAtTwos)
{
    struct Case {
        const char* what;
        std::function<void(TempFolder&)> make;
    } const cases[] = {
        {"short", [](TempFolder& d) { d.write("volconfig.ran", QByteArray("\4\0\0\0\1", 5)); }},
        {"long", [](TempFolder& d) { d.write("volconfig.ran", levelBytes(1, 1, 1) + "trailing"); }},
        {"a FIFO", [](TempFolder& d) { special::makeFifo(d.file("volconfig.ran")); }},
        {"a link to /dev/zero", [](TempFolder& d) { special::makeZeroLink(d.file("volconfig.ran")); }},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        c.make(dir);
        // takeKeptAside is called first to drain what earlier cases left, so the count of 1
        // checked below belongs to this case alone.
        RecordFile::takeKeptAside();
        VolumeConfig::Levels levels{};
        ASSERT_TRUE(special::finishesInTime([&] { levels = VolumeConfig().read(); }, {dir.file("volconfig.ran")}))
            << c.what << ": reading blocked";
        EXPECT_EQ(levels, (VolumeConfig::Levels{2, 2, 2})) << c.what;
        EXPECT_EQ(dir.read("volconfig.ran"), levelBytes(2, 2, 2)) << c.what;
        // QDir::System is included so that a FIFO moved aside still shows up in the listing.
        EXPECT_EQ(QDir(dir.path()).entryList({"volconfig.ran.damaged-*"}, QDir::AllEntries | QDir::System).size(), 1)
            << c.what;
        EXPECT_EQ(RecordFile::takeKeptAside().size(), 1) << c.what;
    }
}

} // namespace
