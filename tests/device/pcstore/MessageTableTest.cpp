#include "device/MecCodes.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/MessageTable.h"
#include "LogCapture.h"
#include "StoreSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

using namespace storetest;
using pcstore::Database;
using pcstore::MessageTable;

struct Store {
    explicit Store(const TempFolder& dir) : path(dir.file("datacard.db").toStdString()) { open(); }
    MecCode open() { return database.open(path); }

    std::string path;
    Database database;
    MessageTable messages{database};
};

std::vector<MEC_SMS_RECORD> listOf(const MessageTable& messages)
{
    std::vector<MEC_SMS_RECORD> records;
    EXPECT_EQ(messages.list(records), mec::Ok);
    return records;
}

TEST(PcMessages, EveryFieldComesBackAsSaved)
{
    MEC_SMS_RECORD gsmSent = message(std::string("Hi \x00 there\x1b\x14", 13), mecsms::StatusSent);
    setText(gsmSent.destination, "+441234567890");
    gsmSent.storedTime[0] = 2009, gsmSent.storedTime[1] = 12, gsmSent.storedTime[2] = 31;
    gsmSent.storedTime[3] = 23, gsmSent.storedTime[4] = 59, gsmSent.storedTime[5] = 58;

    MEC_SMS_RECORD longUnicodePart = message("Grüße aus Köln, 你好 👋", mecsms::StatusUnread);
    longUnicodePart.coding = mecsms::CodingUcs2;
    longUnicodePart.longMessage = 1;
    longUnicodePart.reference = 0xBEEF;
    longUnicodePart.totalParts = 3;
    longUnicodePart.partNumber = 2;
    setText(longUnicodePart.extraAddress, "Zentrale");
    const std::uint16_t received[6] = {2010, 2, 28, 7, 5, 0};
    std::copy(std::begin(received), std::end(received), longUnicodePart.receivedTime);

    // Every field at its widest: addresses with no NUL left, a UTF-8 text
    // filling the whole field (past what the length byte can say), the
    // largest numbers each field holds.
    MEC_SMS_RECORD full = message(std::string(MessageTable::MaxTextLength - 2, 'x') + "é", mecsms::StatusOther);
    setText(full.destination, std::string(40, '1'));
    const std::string originator = std::string(20, 'o') + "äöüßé€" + "abcdefg";
    ASSERT_EQ(originator.size(), 40u);
    setText(full.originator, originator);
    setText(full.extraAddress, std::string(40, 'e'));
    full.longMessage = 0xFFFFFFFFu;
    full.reference = 0xFFFF;
    full.totalParts = full.partNumber = 255;
    full.coding = 255;
    for (int i = 0; i < 6; ++i)
        full.storedTime[i] = full.receivedTime[i] = 0xFFFF;
    ASSERT_EQ(mecSmsTextBytes(full), 320u);

    MEC_SMS_RECORD empty = message("", mecsms::StatusUnsent);
    empty.coding = 0;

    struct Case {
        const char* name;
        MEC_SMS_RECORD record;
    } cases[] = {
        {"7-bit codes with '@' as 0x00, sent, with a stored time", gsmSent},
        {"part 2 of 3 in UCS-2, received, UTF-8 text", longUnicodePart},
        {"every field full", full},
        {"no text, no times", empty},
    };

    TempFolder dir;
    std::vector<MEC_SMS_RECORD> expected;
    {
        Store store(dir);
        for (Case& c : cases) {
            MEC_SMS_RECORD record = c.record;
            record.index = 999;
            record.storage = mecsms::Sim;
            ASSERT_EQ(store.messages.save(record), mec::Ok) << c.name;
            EXPECT_EQ(record.index, static_cast<std::uint16_t>(expected.size() + 1)) << c.name;
            EXPECT_EQ(record.storage, mecsms::Pc) << c.name;

            MEC_SMS_RECORD back{};
            ASSERT_EQ(store.messages.get(record.index, back), mec::Ok) << c.name;
            EXPECT_TRUE(sameRecord(back, record)) << c.name << ": " << firstDifference(back, record);
            expected.push_back(record);
        }
    }
    // Another run of the program reads the same.
    Store reopened(dir);
    const std::vector<MEC_SMS_RECORD> all = listOf(reopened.messages);
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(sameRecord(all[i], expected[i])) << cases[i].name << ": " << firstDifference(all[i], expected[i]);
    int count = -1;
    EXPECT_EQ(reopened.messages.count(count), mec::Ok);
    EXPECT_EQ(count, 4);

    // What a user sees with the sqlite3 shell.
    RawDb raw(dir.file("datacard.db"));
    EXPECT_EQ(raw.value("SELECT CAST(text AS TEXT) FROM messages WHERE idx = 2"), "Grüße aus Köln, 你好 👋");
    EXPECT_EQ(raw.value("SELECT printf('%d-%d-%d %d:%d:%d %s', stored_year, stored_month, stored_day, stored_hour, "
                        "stored_minute, stored_second, destination) FROM messages WHERE idx = 1"),
              "2009-12-31 23:59:58 +441234567890");
}

TEST(PcMessages, RefusesWhatNoRecordCarriesAndAnswersForAbsentMessages)
{
    TempFolder dir;
    Store store(dir);
    MEC_SMS_RECORD kept = message("kept");
    ASSERT_EQ(store.messages.save(kept), mec::Ok);

    MEC_SMS_RECORD noStatus = message("x", 0);
    MEC_SMS_RECORD unknownStatus = message("x", 6);
    for (MEC_SMS_RECORD* refused : {&noStatus, &unknownStatus}) {
        refused->index = 77;
        EXPECT_EQ(store.messages.save(*refused), mec::BadArgument);
        EXPECT_EQ(refused->index, 77) << "the record is not touched";
    }
    EXPECT_EQ(store.messages.setStatus(kept.index, 0), mec::BadArgument);
    EXPECT_EQ(store.messages.setStatus(kept.index, 6), mec::BadArgument);

    MEC_SMS_RECORD record{};
    EXPECT_EQ(store.messages.get(2, record), mec::NoRecord);
    EXPECT_EQ(store.messages.remove(2), mec::NoRecord);
    EXPECT_EQ(store.messages.setStatus(2, mecsms::StatusRead), mec::NoRecord);

    ASSERT_EQ(store.messages.setStatus(kept.index, mecsms::StatusUnread), mec::Ok);
    ASSERT_EQ(store.messages.get(kept.index, record), mec::Ok);
    EXPECT_EQ(record.status, mecsms::StatusUnread);
    ASSERT_EQ(store.messages.remove(kept.index), mec::Ok);
    EXPECT_EQ(store.messages.get(kept.index, record), mec::NoRecord);
    EXPECT_TRUE(listOf(store.messages).empty());
}

TEST(PcMessages, IndexIsOneMoreThanTheHighestThenTheLowestFree)
{
    TempFolder dir;
    Store store(dir);
    auto save = [&store] {
        MEC_SMS_RECORD record = message("m");
        const MecCode code = store.messages.save(record);
        return code == mec::Ok ? int(record.index) : -int(code);
    };
    EXPECT_EQ(save(), 1);
    EXPECT_EQ(save(), 2);
    EXPECT_EQ(save(), 3);
    ASSERT_EQ(store.messages.remove(3), mec::Ok);
    EXPECT_EQ(save(), 3) << "the highest was freed: it is the next again";
    ASSERT_EQ(store.messages.remove(2), mec::Ok);
    EXPECT_EQ(save(), 4) << "a hole below the highest stays a hole";

    // 65535 taken: the lowest free place.
    RawDb raw(dir.file("datacard.db"));
    ASSERT_EQ(raw.exec("INSERT INTO messages SELECT 65535, 0, 0, 0, 0, '', '', '', 1, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, x'', 1"),
              "");
    EXPECT_EQ(save(), 2);
    EXPECT_EQ(save(), 5);

    // All 65535 taken.
    ASSERT_EQ(raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65535) "
                       "INSERT OR IGNORE INTO messages SELECT i, 0, 0, 0, 0, '', '', '', 1, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, x'', 1 FROM n"),
              "");
    MEC_SMS_RECORD record = message("one too many");
    record.index = 7;
    EXPECT_EQ(store.messages.save(record), mec::StorageFull);
    EXPECT_EQ(record.index, 7);
    int count = 0;
    ASSERT_EQ(store.messages.count(count), mec::Ok);
    EXPECT_EQ(count, 65535);
    ASSERT_EQ(store.messages.remove(40000), mec::Ok);
    EXPECT_EQ(save(), 40000);
}

TEST(PcMessages, SeveralThreadsSaveThroughOneDatabase)
{
    TempFolder dir;
    Store store(dir);
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::vector<std::uint16_t>> indices(kThreads);
    std::atomic<int> failedReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                MEC_SMS_RECORD record = message("thread " + std::to_string(t));
                if (store.messages.save(record) == mec::Ok)
                    indices[t].push_back(record.index);
                std::vector<MEC_SMS_RECORD> all;
                if (store.messages.list(all) != mec::Ok)
                    ++failedReads;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failedReads, 0);
    std::set<std::uint16_t> distinct;
    for (const auto& mine : indices) {
        EXPECT_EQ(mine.size(), std::size_t(kEach));
        distinct.insert(mine.begin(), mine.end());
    }
    EXPECT_EQ(distinct.size(), std::size_t(kThreads * kEach));
    EXPECT_EQ(listOf(store.messages).size(), std::size_t(kThreads * kEach));
}

TEST(PcMessages, RowsEditedBeyondWhatARecordHoldsAreLeftOutAndLogged)
{
    TempFolder dir;
    Store store(dir);
    MEC_SMS_RECORD good = message("good");
    ASSERT_EQ(store.messages.save(good), mec::Ok);
    RawDb raw(dir.file("datacard.db"));
    ASSERT_EQ(raw.exec("PRAGMA ignore_check_constraints = ON;"
                       "INSERT INTO messages SELECT 2, 0, 0, 0, 0, '', '', '', 1, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, x'', 9;"
                       "INSERT INTO messages SELECT 3, 0, 70000, 0, 0, '', '', '', 1, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, x'', 1;"
                       "INSERT INTO messages SELECT 4, 0, 0, 0, 0, '', '', '', 1, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, zeroblob(321), 1;"),
              "");
    LogCapture log;
    const std::vector<MEC_SMS_RECORD> all = listOf(store.messages);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(sameRecord(all[0], good));
    EXPECT_EQ(LogCapture::count("datacard.device", "3 message(s) hold values no record can carry"), 1);
    MEC_SMS_RECORD record{};
    EXPECT_EQ(store.messages.get(2, record), mec::PcStoreDamaged);
    EXPECT_EQ(store.messages.remove(2), mec::Ok) << "the user can still delete it";
}

} // namespace
