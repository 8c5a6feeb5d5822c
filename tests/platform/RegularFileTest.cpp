/*
 * Checks RegularFile's readers against each kind of path a data file might turn out to be: plain
 * files, links, FIFOs, zero links, folders, missing paths, files above a size cap and kernel files
 * that report no size. Every read that could meet the FIFO runs inside special::finishesInTime, so
 * a read that blocks fails the test with "the read blocked" instead of stalling the run. Besides
 * the Status, the tests check that output buffers end up empty on refusal, that refused unusual
 * files are logged with their path, and that a missing file is not logged.
 */
#include "platform/RegularFile.h"

#include "LogCapture.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using RegularFile::Status;

TEST(RegularFile, ReadsOnlyRegularFilesAndNamesWhatItRefuses)
{
    TempFolder dir;
    dir.write("plain.ini", "[A]\nk=v\n");
    ASSERT_TRUE(special::makeFifo(dir.file("fifo.ini")));
    ASSERT_TRUE(special::makeZeroLink(dir.file("zero.ini")));
    ASSERT_TRUE(special::makeLink(dir.file("link.ini"), dir.file("plain.ini")));
    QDir().mkpath(dir.file("folder.ini"));
    struct Case {
        const char* name;
        Status status;
        QByteArray bytes;
        bool logged;
    } const cases[] = {
        {"plain.ini", Status::Ok, "[A]\nk=v\n", false},
        {"link.ini", Status::Ok, "[A]\nk=v\n", false}, // a link to a regular file is fine
        {"fifo.ini", Status::NotRegular, {}, true},
        {"zero.ini", Status::NotRegular, {}, true},
        {"folder.ini", Status::NotRegular, {}, true},
        {"absent.ini", Status::Missing, {}, false},
    };
    for (const Case& c : cases) {
        // Scoped to one case, so contains() sees only the messages from this read.
        LogCapture log;
        Status status = Status::Ok;
        // Seeded non-empty, so the expected empty bytes on refusal prove readAll clears the buffer
        // rather than leaving it untouched.
        QByteArray bytes = "stale";
        ASSERT_TRUE(special::finishesInTime(
            [&] { status = RegularFile::readAll(dir.file(c.name), 1024, &bytes); },
            {dir.file("fifo.ini")}))
            << c.name << ": the read blocked";
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(LogCapture::contains(dir.file(c.name)), c.logged) << c.name;
    }
}

TEST(RegularFile, FilesAboveTheCapAreRefusedUnread)
{
    TempFolder dir;
    dir.write("exact", QByteArray(100, 'x'));
    dir.write("over", QByteArray(101, 'x'));
    // The sparse file claims 2^40 bytes without occupying them, so TooLarge here has to be decided
    // without reading the file through.
    ASSERT_TRUE(special::makeSparse(dir.file("huge"), qint64(1) << 40)); // a terabyte on paper
    QByteArray bytes;
    // The cap is inclusive: 100 bytes under a cap of 100 is Ok, while 101 bytes gives TooLarge.
    EXPECT_EQ(RegularFile::readAll(dir.file("exact"), 100, &bytes), Status::Ok);
    EXPECT_EQ(bytes.size(), 100);
    LogCapture log;
    EXPECT_EQ(RegularFile::readAll(dir.file("over"), 100, &bytes), Status::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(LogCapture::contains(dir.file("over")));
    EXPECT_EQ(RegularFile::readAll(dir.file("huge"), 100, &bytes), Status::TooLarge);
}

TEST(RegularFile, FilesThatReportNoSizeAreStillCapped)
{
    // Kernel files report the size 0 and hold more: the cap holds on what
    // is actually read.
    QByteArray bytes;
    EXPECT_EQ(RegularFile::readAll("/proc/self/maps", 1 << 20, &bytes), Status::Ok);
    EXPECT_FALSE(bytes.isEmpty());
    // Eight bytes is far less than any maps listing, so TooLarge can only come from counting the
    // bytes as they arrive.
    EXPECT_EQ(RegularFile::readAll("/proc/self/maps", 8, &bytes), Status::TooLarge);
}

TEST(RegularFile, ReadsARangeWithoutTheRest)
{
    TempFolder dir;
    dir.write("r", "0123456789");
    ASSERT_TRUE(special::makeFifo(dir.file("fifo")));
    // Ranges are clipped to the file: offset 8 and size 4 on a 10-byte file yields bytes 8 and 9
    // only, and an offset past the end yields nothing but is still Ok.
    struct Case {
        const char* name;
        qint64 offset;
        qint64 size;
        Status status;
        QByteArray bytes;
    } const cases[] = {
        {"r", 0, 4, Status::Ok, "0123"},
        {"r", 8, 4, Status::Ok, "89"},   // the file ends first
        {"r", 50, 4, Status::Ok, ""},    // begins after the end
        {"fifo", 0, 4, Status::NotRegular, ""},
        {"none", 0, 4, Status::Missing, ""},
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        qint64 size = 0;
        Status status = Status::Ok;
        ASSERT_TRUE(special::finishesInTime(
            [&] { status = RegularFile::readRange(dir.file(c.name), c.offset, c.size, &bytes, &size); },
            {dir.file("fifo")}))
            << c.name;
        EXPECT_EQ(status, c.status) << c.name << " at " << c.offset;
        EXPECT_EQ(bytes, c.bytes) << c.name << " at " << c.offset;
        // size reports the whole file's length, 10 here, on success whatever the range, and -1
        // whenever the status is not Ok.
        EXPECT_EQ(size, c.status == Status::Ok ? 10 : -1) << c.name;
    }
}

} // namespace
