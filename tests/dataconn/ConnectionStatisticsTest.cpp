/*
 * Tests ConnectionStatistics, which follows one data connection from start to finish. start
 * records a tick count and a user name, and each sample takes the cumulative sent and received
 * counters with the current tick. finish hands a ConnectionRecord on for the log. Totals carry
 * across a clearing of the service's counters, which sample asks for by returning true past
 * ClearThreshold. Rates are of the latest interval, then averaged over up to five. The rest checks
 * the texts for amounts, rates, durations and the summary in the shipped language, and
 * DialEntryBuilder turning a dial profile into a dialup::DialEntry.
 */
#include "config/ResStringManager.h"
#include "dataconn/ConnectionStatistics.h"
#include "dataconn/DialEntryBuilder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Calls resStrings() while the current directory is the resources folder, so a language read
// relative to it comes from the shipped files. The previous directory is restored for the tests
// that follow.
void useShippedLanguage()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(DATACARD_SOURCE_DIR "/resources"));
    resStrings();
    QDir::setCurrent(previous);
}

// Ticks are milliseconds: the samples below add 1000 per second of connection.
constexpr std::uint32_t kStart = 5000;

TEST(ConnectionStatistics, TotalsCarryOnAcrossACountersClearing)
{
    ConnectionStatistics statistics;
    statistics.start(kStart, QStringLiteral("user"));
    // Below the threshold sample returns false; true tells the caller to clear the counters.
    EXPECT_FALSE(statistics.sample(1000, 2000, kStart + 1000));
    // Past the threshold the service's counters must be cleared ...
    const std::uint64_t big = ConnectionStatistics::ClearThreshold + 10;
    EXPECT_TRUE(statistics.sample(big, 7, kStart + 2000));
    EXPECT_EQ(statistics.totalSent(), big);
    // ... and what they count afterwards adds to what came before.
    EXPECT_FALSE(statistics.sample(500, 3, kStart + 3000));
    EXPECT_EQ(statistics.totalSent(), big + 500);
    // Received is 10 because the total is the counter read by the clearing sample (7) plus what is
    // counted after it (3). The 2000 read before that is replaced by the 7.
    EXPECT_EQ(statistics.totalReceived(), 10u);
    // A second time round: 8 GiB and more keep counting.
    EXPECT_TRUE(statistics.sample(big, 3, kStart + 4000));
    EXPECT_FALSE(statistics.sample(1, 0, kStart + 5000));
    // 2 × big + 1: the counters climb to big again before the second clearing, which adds a second
    // big to the carried amount, and 1 byte follows.
    EXPECT_EQ(statistics.totalSent(), 2 * big + 1);
    // The time runs from kStart to kStart + 5000 ticks, which is 5 seconds.
    EXPECT_EQ(statistics.connectedSeconds(), 5u);
}

TEST(ConnectionStatistics, RatesOfTheLastIntervalThenOfTheLastFive)
{
    ConnectionStatistics statistics;
    statistics.start(kStart, {});
    // The sample on coming up: nothing moved yet.
    statistics.sample(0, 0, kStart);
    EXPECT_DOUBLE_EQ(statistics.sendRate(), 0.0);
    // 128 bytes are one kbit: intervals of 1, 2, 3, 4 kbit each second.
    std::uint64_t sent = 0;
    for (int i = 1; i <= 4; ++i) {
        sent += 128u * static_cast<unsigned>(i);
        statistics.sample(sent, 2 * sent, kStart + 1000u * static_cast<unsigned>(i));
        // Up to the fifth sample the rate is that of the latest interval alone, so it equals i
        // kbit/s and not the mean so far. Receive counts double the bytes and so gives 2i.
        EXPECT_DOUBLE_EQ(statistics.sendRate(), i) << "sample " << i + 1;
        EXPECT_DOUBLE_EQ(statistics.receiveRate(), 2.0 * i) << "sample " << i + 1;
    }
    // The sixth sample averages the last five intervals: (2+3+4+5+6)/5.
    sent += 128 * 5;
    statistics.sample(sent, 0, kStart + 5000);
    sent += 128 * 6;
    statistics.sample(sent, 0, kStart + 6000);
    EXPECT_DOUBLE_EQ(statistics.sendRate(), 4.0);
    // Counters that went down (cleared elsewhere) count as no traffic.
    statistics.sample(0, 0, kStart + 7000);
    // Only the sign is checked, because the average still holds the earlier intervals.
    EXPECT_GE(statistics.sendRate(), 0.0);
}

TEST(ConnectionStatistics, FinishHandsTheTotalsAndTheTimeToTheLog)
{
    ConnectionStatistics statistics;
    EXPECT_FALSE(statistics.started());
    const QDateTime end(QDate(2026, 12, 12), QTime(10, 0, 0));
    // finish without start yields a record with zero seconds.
    EXPECT_EQ(statistics.finish(kStart, end).seconds, 0u);

    statistics.start(kStart, QStringLiteral("alice"));
    statistics.sample(4096, 8192, kStart + 61000);
    const ConnectionRecord record = statistics.finish(kStart + 61999, end);
    // 61999 ticks give 61 seconds: the time is cut to whole seconds, not rounded.
    EXPECT_EQ(record.seconds, 61u);
    EXPECT_EQ(record.userName, QStringLiteral("alice"));
    // The byte totals come from the last sample; finish takes only the end tick and time.
    EXPECT_EQ(record.bytesSent, 4096u);
    EXPECT_EQ(record.bytesReceived, 8192u);
    EXPECT_EQ(record.end, end);
    statistics.reset();
    EXPECT_FALSE(statistics.started());
    EXPECT_EQ(statistics.totalSent(), 0u);
}

TEST(ConnectionStatistics, TheTickCounterWrappingKeepsTheTime)
{
    ConnectionStatistics statistics;
    // nearWrap + 3000 wraps around to 2000, yet unsigned subtraction still gives 3000 ms, so 3
    // seconds.
    const std::uint32_t nearWrap = 0xFFFFFC18; // 1000 ms before the wrap
    statistics.start(nearWrap, {});
    statistics.sample(0, 0, nearWrap + 3000u);
    EXPECT_EQ(statistics.connectedSeconds(), 3u);
}

TEST(ConnectionTexts, AmountsRatesAndDurations)
{
    useShippedLanguage();
    struct Amount {
        double kb;
        const char* text;
    } const amounts[] = {
        {500, "500.00KB"}, {1023.994, "1023.99KB"}, {1536, "1.50MB"},
        {1048575, "1024.00MB"}, {1048576 * 2.5, "2.50GB"}, {0, "0.00KB"},
    };
    for (const Amount& a : amounts)
        EXPECT_EQ(amountText(a.kb), QLatin1String(a.text)) << a.kb;
    // A second argument replaces the unit text, here "Mo" for 2048 KB, which is 2 MB.
    EXPECT_EQ(amountText(2048, QStringLiteral("Mo")), QStringLiteral("2.00Mo"));

    EXPECT_EQ(rateText(12.5), QStringLiteral("12.50kbit/s"));
    // Rates are in kbit/s and switch to Mbit/s at 1024: 2048 gives 2.00Mbit/s.
    EXPECT_EQ(rateText(2048), QStringLiteral("2.00Mbit/s"));

    EXPECT_EQ(formatDuration(0), QStringLiteral("00h00min00s"));
    EXPECT_EQ(formatDuration(3600 + 5 * 60 + 9), QStringLiteral("01h05min09s"));
    // Hours never wrap at 24, and they widen past two digits as needed.
    EXPECT_EQ(formatDuration(100 * 3600 + 59), QStringLiteral("100h00min59s"));

    ConnectionStatistics statistics;
    statistics.start(kStart, {});
    statistics.sample(1024, 2048, kStart + 2000);
    // The labels come from the language file, and the lines are joined with CRLF. 2000 ms give 2
    // seconds.
    EXPECT_EQ(connectionSummary(statistics),
              QStringLiteral("Sent:1.00KB\r\nReceived:2.00KB\r\nConnected for:00h00min02s"));
}

TEST(DialEntryBuilder, DnsAddressesAreReadAsFarAsTheyGo)
{
    struct Case {
        const char* text;
        bool ok;
        dialup::Ipv4 address;
    } const cases[] = {
        {"10.0.0.1", true, {10, 0, 0, 1}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"", false, {0, 0, 0, 0}},
        {"192.168.300.1", false, {192, 168, 0, 0}},
        {"1.2.3", false, {1, 2, 3, 0}},
        {"1.2.x.4", false, {1, 2, 0, 0}},
        {"1.2.3.4.5", false, {1, 2, 3, 4}},
        {"-1.2.3.4", false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        dialup::Ipv4 address{9, 9, 9, 9};
        EXPECT_EQ(readDottedAddress(QString::fromLatin1(c.text), &address), c.ok) << c.text;
        // Starting from 9s shows that every octet is rewritten, whether the parse succeeds or not.
        EXPECT_EQ(address, c.address) << c.text;
    }
}

TEST(DialEntryBuilder, EntryFromTheProfile)
{
    DialProfile profile{};
    setProfileText(profile.Name, QStringLiteral("Work"));
    setProfileText(profile.DialNum, QStringLiteral("*99#"));
    setProfileText(profile.AuthType, QStringLiteral("CHAP"));
    setProfileFlag(profile.IsAutoGetPDP, true);
    setProfileFlag(profile.IsAutoGetDNS, true);
    QStringList warnings;
    dialup::DialEntry entry = dialEntryOf(profile, QStringLiteral("u"), QStringLiteral("p"), &warnings);
    EXPECT_EQ(entry.name, "Work");
    EXPECT_EQ(entry.number, "*99#");
    EXPECT_EQ(entry.user, "u");
    EXPECT_EQ(entry.password, "p");
    // AuthType "CHAP" sets chap. With PDP and DNS both automatic, neither a specific address nor
    // specific DNS is set.
    EXPECT_TRUE(entry.chap);
    EXPECT_FALSE(entry.specificDns);
    EXPECT_FALSE(entry.specificAddress);
    EXPECT_TRUE(warnings.isEmpty());

    // Manual DNS: "0.0.0.0" as the alternate is an address, an empty one
    // (as the editor saves 0.0.0.0) is none; a broken one warns and the
    // dial still goes on.
    setProfileFlag(profile.IsAutoGetDNS, false);
    setProfileText(profile.MainDNSaddr, QStringLiteral("8.8.4.4"));
    setProfileText(profile.AltDNSAddr, QStringLiteral("0.0.0.0"));
    entry = dialEntryOf(profile, {}, {}, &warnings);
    EXPECT_TRUE(entry.specificDns);
    // With manual DNS, the main address is parsed into dns.
    EXPECT_EQ(entry.dns, (dialup::Ipv4{8, 8, 4, 4}));
    EXPECT_TRUE(warnings.isEmpty());
    setProfileText(profile.AltDNSAddr, QString());
    entry = dialEntryOf(profile, {}, {}, &warnings);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(entry.altDns, (dialup::Ipv4{0, 0, 0, 0}));
    setProfileText(profile.AltDNSAddr, QStringLiteral("8.8.8"));
    entry = dialEntryOf(profile, {}, {}, &warnings);
    // A malformed alternate adds the language key itself to warnings; the entry still keeps the
    // specific DNS.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("DATA_MSG_STR_INVALID_ALTDNSADDR")});
    EXPECT_TRUE(entry.specificDns);
}

} // namespace
