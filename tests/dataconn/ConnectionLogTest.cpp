/*
 * Tests the datalog helpers for connection records (MEC_CALL_ENTRY) and the ConnectionLog that
 * stores them in a LogLibrary. The helpers compute a cutoff date two months back, and format
 * bytes, durations and start and end times for a table row. They total only connections that
 * started after the cutoff day, and compare rows column by column. logEntryOf turns a
 * FinishedConnection into a record that starts its seconds before its end. The last test runs
 * write, load, purge, remove and clear against the library, and purge uses the same cutoff as the
 * totals.
 */
#include "dataconn/ConnectionLog.h"
#include "device/MecCodes.h"
#include "LogLibrary.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace datalog;

// Only the kind and the six date-time fields are set. The parts are stored unchecked, so
// impossible times such as month 13 or hour 25 can be built.
MEC_CALL_ENTRY at(int year, int month, int day, int hour = 10, int minute = 0, int second = 0)
{
    MEC_CALL_ENTRY r{};
    r.kind = mecCall::ConnectionLog;
    const int parts[6] = {year, month, day, hour, minute, second};
    for (int i = 0; i < 6; ++i)
        r.dateTime[i] = static_cast<std::uint16_t>(parts[i]);
    return r;
}

TEST(connectionLog, TheCutoffIsTwoMonthsBackWithTheDayLimitedToThatMonth)
{
    struct Case {
        QDate today, cutoff;
    } const cases[] = {
        {{2009, 3, 31}, {2009, 1, 31}},
        {{2009, 4, 30}, {2009, 2, 28}},
        {{2008, 4, 30}, {2008, 2, 29}},  // a leap year
        {{2000, 4, 29}, {2000, 2, 29}},  // divisible by 400: a leap year
        {{2100, 4, 30}, {2100, 2, 28}},  // divisible by 100: none
        {{2009, 8, 31}, {2009, 6, 30}},
        {{2009, 1, 15}, {2008, 11, 15}},
        {{2009, 2, 28}, {2008, 12, 28}},
        {{2009, 12, 31}, {2009, 10, 31}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutoffDate(c.today), c.cutoff) << c.today.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(dateKey(QDate(2009, 1, 31)), "2009-01-31");
}

TEST(connectionLog, RowTexts)
{
    MEC_CALL_ENTRY r = at(2009, 12, 31, 23, 59, 30);
    // The text field holds UTF-8 bytes and becomes the first sub-item; the caption stays empty.
    std::strcpy(r.text, "王小明");
    r.duration = 45;
    r.bytesReceived = 900.0 * 1024;
    r.bytesSent = 2.0 * 1024 * 1024;
    const Row row = rowOf(r);
    EXPECT_EQ(row.caption, "");
    // The end is the start plus the duration: 23:59:30 plus 45 seconds crosses midnight and the
    // year into 2010-01-01 00:00:15. Received comes before sent: 900 KB, then 2 MB.
    EXPECT_EQ(row.subItems, (QStringList{"王小明", "2009-12-31  23:59:30", "2010-01-01  00:00:15", "00:00:45",
                                         "900.00KB", "2.00MB"}));

    struct Case {
        double bytes;
        const char* text;
    } const bytes[] = {
        {0, "0.00KB"},
        {1023, "1.00KB"},
        {1024.0 * 1023.99, "1023.99KB"},
        {1024.0 * 1024, "1.00MB"},
        {1024.0 * 1024 * 1536, "1.50GB"},
        {1024.0 * 1024 * 1024 * 5000, "5000.00GB"},
    };
    for (const Case& c : bytes)
        EXPECT_EQ(bytesText(c.bytes), c.text) << c.bytes;

    struct Duration {
        std::uint64_t seconds;
        const char* text;
    } const durations[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3661, "01:01:01"}, {360000, "100:00:00"},
                           {4294967295u, "1193046:28:15"}};
    for (const Duration& d : durations)
        EXPECT_EQ(durationText(d.seconds), d.text) << d.seconds;

    MEC_CALL_ENTRY nonsense = at(2009, 13, 40, 25);
    EXPECT_EQ(startText(nonsense), "2009-13-40  25:00:00") << "shown as the library gave it";
    EXPECT_EQ(endText(nonsense), "") << "no end of a start that is no time";
}

TEST(connectionLog, TotalsCountOnlyWhatStartedAfterTheCutoffDay)
{
    const QDate cutoff(2009, 1, 31);
    MEC_CALL_ENTRY onTheDay = at(2009, 1, 31, 23, 59, 59);
    onTheDay.duration = 1000;
    onTheDay.bytesSent = 1e9;
    MEC_CALL_ENTRY dayAfter = at(2009, 2, 1, 0, 0, 0);
    dayAfter.duration = 3600 * 25 + 61;
    // 0.004 KB each way: each rounds to 0.00, though together they are 0.01.
    dayAfter.bytesSent = 1024.0 * 0.004;
    dayAfter.bytesReceived = 1024.0 * 0.004;
    MEC_CALL_ENTRY big = at(2009, 3, 1);
    big.duration = 1;
    big.bytesReceived = 1024.0 * 1024 * 2;

    // A record that starts on the cutoff day, even at 23:59:59, is left out. With nothing counted,
    // both totals show NoValue.
    Totals totals = totalsOf({onTheDay}, cutoff);
    EXPECT_EQ(totals.seconds, 0u);
    EXPECT_EQ(totalDataText(totals.kilobytes), NoValue);
    EXPECT_EQ(totalTimeText(totals.seconds), NoValue);

    totals = totalsOf({onTheDay, dayAfter}, cutoff);
    // 25 hours and 61 seconds show as 25:01:01, so the total time also keeps hours past 24.
    EXPECT_EQ(totalTimeText(totals.seconds), "25:01:01");
    // NoValue here means each direction of each record is rounded to two decimals before it is
    // added. So 0.004 KB twice adds nothing, though the raw sum would round to 0.01.
    EXPECT_EQ(totalDataText(totals.kilobytes), NoValue);

    totals = totalsOf({onTheDay, dayAfter, big}, cutoff);
    EXPECT_EQ(totalDataText(totals.kilobytes), "2.00MB");
    EXPECT_EQ(totalTimeText(totals.seconds), "25:01:02");
    // totalDataText takes kilobytes, not bytes: 3 × 1024 × 1024 KB shows as 3.00GB.
    EXPECT_EQ(totalDataText(1024.0 * 1024 * 3), "3.00GB");
}

TEST(connectionLog, RowsCompareByTextOrByTheStoredNumbers)
{
    MEC_CALL_ENTRY small = at(2009, 3, 2);
    std::strcpy(small.text, "bob");
    small.duration = 3600 * 100;  // "100:00:00" sorts before "20:00:00" as text
    small.bytesSent = 900.0 * 1024;
    small.bytesReceived = 5.0 * 1024 * 1024;
    MEC_CALL_ENTRY large = at(2009, 3, 1);
    std::strcpy(large.text, "Alice");
    large.duration = 3600 * 20;
    large.bytesSent = 2.0 * 1024 * 1024;
    large.bytesReceived = 10.0 * 1024;
    const Row a = rowOf(small);
    const Row b = rowOf(large);
    // Column 0 is the caption and columns 1 to 6 are the sub-items in row order. Duration and the
    // two byte columns compare the stored numbers; the other columns compare text.
    struct Case {
        int column;
        int expected;  // the sign of compare(a, b)
    } const cases[] = {
        {0, 0},   // both captions empty
        {1, 1},   // "bob" after "Alice", case aside
        {2, 1},   // started later
        {3, 1},
        {4, 1},   // 100 hours are more than 20
        {5, 1},   // 5 MB received are more than 10 KB
        {6, -1},  // 900 KB sent are less than 2 MB, though "900.00KB" > "2.00MB"
        {7, 0},   // beyond both: as many sub-items
    };
    for (const Case& c : cases) {
        // Checking both orders shows that swapping the rows flips the sign for every column.
        EXPECT_EQ(compareRows(a, b, c.column), c.expected) << c.column;
        EXPECT_EQ(compareRows(b, a, c.column), -c.expected) << c.column;
    }
    Row shorter = b;
    shorter.subItems.removeLast();
    // Removing the last sub-item, the sent amount, leaves column 6 only in a, and the row that
    // lacks the column sorts first.
    EXPECT_GT(compareRows(a, shorter, 6), 0) << "a column one row lacks: the longer row after";
}

TEST(connectionLog, AFinishedConnectionBecomesOneRecordStartingItsSecondsBeforeTheEnd)
{
    FinishedConnection c;
    c.end = QDateTime(QDate(2009, 3, 1), QTime(0, 0, 10));
    c.seconds = 3600 + 11;
    // 13 three-byte characters make 39 bytes; the 14th does not fit.
    c.userName = QString(14, QChar(0x738B));
    // 2^53 + 2 is even and so exactly representable as a double; the byte count therefore survives
    // the conversion unchanged, as checked below.
    c.bytesSent = (std::uint64_t(1) << 53) + 2;
    c.bytesReceived = 12345;
    const std::optional<MEC_CALL_ENTRY> r = logEntryOf(c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->recordSize, 94u);
    EXPECT_EQ(r->kind, mecCall::ConnectionLog);
    EXPECT_EQ(r->storage, mecsms::Pc);
    EXPECT_EQ(r->duration, 3611u);
    // 00:00:10 minus 3611 seconds, one hour and eleven seconds, crosses midnight back to 22:59:59
    // on 28 February.
    EXPECT_EQ(startText(*r), "2009-02-28  22:59:59");
    EXPECT_EQ(endText(*r), "2009-03-01  00:00:10");
    EXPECT_EQ(QString::fromUtf8(r->text), QString(13, QChar(0x738B)));
    EXPECT_EQ(r->bytesSent, 9007199254740994.0);
    EXPECT_EQ(r->bytesReceived, 12345.0);

    c.userName = QString(50, 'u');
    // A long ASCII name is cut to exactly UserNameBytes bytes. The case above shows that the cut
    // never splits a multi-byte character.
    EXPECT_EQ(std::strlen(logEntryOf(c)->text), UserNameBytes);

    FinishedConnection none = c;
    none.seconds = 0;
    EXPECT_FALSE(logEntryOf(none)) << "less than a second leaves no record";
    FinishedConnection noEnd = c;
    noEnd.end = QDateTime();
    // A null end time also gives no record.
    EXPECT_FALSE(logEntryOf(noEnd));
}

TEST(connectionLog, WritesLoadsAndPurgesThroughTheLibrary)
{
    LogLibrary library;
    ConnectionLog log(library.calls);
    std::vector<MEC_CALL_ENTRY> records;
    // An empty library loads successfully with no records.
    ASSERT_TRUE(log.load(records));
    EXPECT_TRUE(records.empty());

    FinishedConnection c;
    c.end = QDateTime(QDate(2009, 3, 31), QTime(12, 0));
    c.seconds = 60;
    c.userName = QStringLiteral("web");
    EXPECT_TRUE(log.write(c));
    c.seconds = 0;
    EXPECT_FALSE(log.write(c)) << "0 seconds: a failure, nothing stored";
    // save returns a nonzero id on success. These two records go straight into the library: one
    // the day before the cutoff, one on it.
    ASSERT_NE(library.save(QDateTime(QDate(2009, 1, 30), QTime(9, 0)), 5, 0, 0, "old"), 0u);
    ASSERT_NE(library.save(QDateTime(QDate(2009, 1, 31), QTime(9, 0)), 5, 0, 0, "cutoff day"), 0u);
    ASSERT_TRUE(log.load(records));
    ASSERT_EQ(records.size(), 3u);
    // The records load oldest first here, even though the web record was stored first, so it comes
    // last.
    EXPECT_STREQ(records[2].text, "web");

    // The cutoff for 31 March is 31 January, so only the 30 January record is deleted; purge
    // returns the ids it removed.
    const auto deleted = log.purge(records, cutoffDate(QDate(2009, 3, 31)));
    ASSERT_EQ(deleted.size(), 1u);
    // The id is compared against the list loaded before the purge; the list is reloaded just
    // after.
    EXPECT_EQ(deleted[0], records[0].entryId);
    ASSERT_TRUE(log.load(records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].text, "cutoff day") << "the cutoff day itself is kept";

    EXPECT_TRUE(log.remove(records[0].entryId));
    EXPECT_FALSE(log.remove(records[0].entryId)) << "gone already";
    // clear removes every remaining record, as the library's count confirms.
    EXPECT_TRUE(log.clear());
    EXPECT_EQ(library.count(), 0u);
}

} // namespace
