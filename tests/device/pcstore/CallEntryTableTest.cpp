/*
 * Exercises CallEntryTable, the per-kind call log, against a real database file in a temporary
 * folder. Each test opens a Store, whose Database is opened first and whose table works through
 * it. It saves records built by entry() and reads them back with first/next, list or count. Some
 * tests reopen the file, or read and edit it with raw SQL through RawDb. The cases cover field
 * round trips, ordering within a kind, deleting during a walk, id allocation, per-kind limits,
 * refused input and rows no record can hold.
 */
#include "device/MecCodes.h"
#include "device/pcstore/CallEntryTable.h"
#include "device/pcstore/Database.h"
#include "LogCapture.h"
#include "StoreSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace storetest;
using pcstore::CallEntryTable;
using pcstore::Database;

// Members are built in declaration order, so path exists before database.open reads it and the
// database before the table that takes it; they are destroyed in reverse, the table first.
struct Store {
    explicit Store(const TempFolder& dir) : path(dir.file("datacard.db").toStdString())
    {
        // A failed open is reported but does not stop construction; the test then goes on with a
        // database that did not open.
        EXPECT_EQ(database.open(path), mec::Ok);
    }

    std::string path;
    Database database;
    CallEntryTable entries{database};
};

// Builds a PC-stored record of the given kind and text at 12:00 on the given day of a fixed year
// and month, plus second seconds; day and second are what the ordering tests vary.
MEC_CALL_ENTRY entry(std::uint8_t kind, std::string_view text, std::uint16_t day, std::uint16_t second = 0)
{
    MEC_CALL_ENTRY record{};
    record.kind = kind;
    record.storage = mecsms::Pc;
    setField(record.text, text);
    // Laid out as year, month, day, hour, minute, second, the same order as the date columns in
    // the raw inserts below.
    const std::uint16_t when[6] = {2009, 3, day, 12, 0, second};
    std::copy(std::begin(when), std::end(when), record.dateTime);
    return record;
}

// What the store hands back for a saved record: storage 2, record size 0.
MEC_CALL_ENTRY asRead(MEC_CALL_ENTRY record)
{
    record.recordSize = 0;
    record.storage = mecsms::Pc;
    return record;
}

// Joins the texts with single spaces, so three records give "a b c" and none give an empty string.
std::string textsOf(const std::vector<MEC_CALL_ENTRY>& records)
{
    std::string out;
    for (const MEC_CALL_ENTRY& r : records)
        out += std::string(out.empty() ? "" : " ") + r.text;
    return out;
}

// The entries of kind through first/next, as the program walks them.
std::vector<MEC_CALL_ENTRY> walk(const CallEntryTable& entries, std::uint8_t kind)
{
    std::vector<MEC_CALL_ENTRY> all;
    MEC_CALL_ENTRY r{};
    // next is given the record just read as its position and writes the following one into the
    // same variable; the walk ends on the first code other than Ok.
    for (MecCode code = entries.first(kind, r); code == mec::Ok; code = entries.next(r, r)) {
        all.push_back(r);
        // Stops a walk that never ends, so a looping next fails the size check instead of hanging
        // the test.
        if (all.size() > 10000)
            break;
    }
    return all;
}

TEST(PcCallEntries, EveryFieldComesBackAsSavedAndOutlivesTheStore)
{
    MEC_CALL_ENTRY log = entry(mecCall::ConnectionLog, "王小明@isp.example", 31);
    // A nonzero size and the largest duration are saved; asRead expects the size to come back as
    // 0.
    log.recordSize = sizeof(MEC_CALL_ENTRY);
    log.duration = 0xFFFFFFFFu;
    log.bytesSent = 1234567890123.0;
    log.bytesReceived = 0.5;
    const std::uint16_t extremes[6] = {65535, 13, 0, 25, 61, 65535}; // kept as numbers, whatever the card says
    std::copy(std::begin(extremes), std::end(extremes), log.dateTime);

    // 42 bytes of 'a', then "é" across bytes 42 and 43: the character goes
    // whole, since the NUL needs the last byte.
    MEC_CALL_ENTRY cut = entry(mecCall::Missed, "", 1);
    std::memset(cut.text, 'a', sizeof cut.text);
    cut.text[42] = '\xC3';
    cut.text[43] = '\xA9';
    // The reserved bytes, the id and the storage are set to values the store does not keep: save
    // replaces the id and storage, and the reserved bytes come back as zero.
    cut.unused1 = 7;
    cut.unused2[0] = 7;
    cut.entryId = 999;
    cut.storage = mecsms::Sim;
    MEC_CALL_ENTRY cutRead = cut;
    // The expected text ends after the 42 'a' bytes, with both bytes of the é zeroed.
    std::memset(cutRead.text + 42, 0, 2);
    cutRead.unused1 = 0;
    cutRead.unused2[0] = 0;

    struct Case {
        const char* name;
        MEC_CALL_ENTRY record;
        MEC_CALL_ENTRY expected;
    } cases[] = {
        {"a connection with every number at its largest", log, asRead(log)},
        {"a number without its NUL, reserved bytes set", cut, asRead(cutRead)},
        {"a dialled call", entry(mecCall::Dialled, "+8613800138000", 2), asRead(entry(mecCall::Dialled, "+8613800138000", 2))},
        {"a received call without a number", entry(mecCall::Received, "", 3), asRead(entry(mecCall::Received, "", 3))},
    };

    TempFolder dir;
    std::vector<MEC_CALL_ENTRY> expected;
    {
        Store store(dir);
        for (Case& c : cases) {
            MEC_CALL_ENTRY record = c.record;
            ASSERT_EQ(store.entries.save(record), mec::Ok) << c.name;
            // Ids start at 1 in a new store and grow by one per save, so the nth case gets id n.
            EXPECT_EQ(record.entryId, expected.size() + 1) << c.name;
            EXPECT_EQ(record.storage, mecsms::Pc) << c.name;
            // The expected record cannot know its id in advance, so it takes the one save wrote
            // back.
            c.expected.entryId = record.entryId;
            MEC_CALL_ENTRY back{};
            // Every case has its own kind, so first() of that kind finds exactly the record just
            // saved.
            ASSERT_EQ(store.entries.first(c.record.kind, back), mec::Ok) << c.name;
            EXPECT_TRUE(same(back, c.expected)) << c.name << ": " << firstDifference(back, c.expected);
            expected.push_back(c.expected);
        }
    }
    // The first Store was destroyed at the closing brace, so this reads only what reached the
    // file.
    Store reopened(dir);
    for (const MEC_CALL_ENTRY& want : expected) {
        // Walking with first/next checks that the reopened file yields one record per kind, not
        // just that first() works.
        const auto all = walk(reopened.entries, want.kind);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_TRUE(same(all[0], want)) << firstDifference(all[0], want);
    }
    RawDb raw(dir.file("datacard.db"));
    // Kind 4 is the connection log, as the counts in the next test confirm; the SQL shows the
    // duration kept as 4294967295 rather than a negative number, and bytes_sent stored as a real.
    EXPECT_EQ(raw.value("SELECT text || ' ' || duration || ' ' || bytes_sent FROM call_entries WHERE kind = 4"),
              "王小明@isp.example 4294967295 1234567890123.0");
}

TEST(PcCallEntries, OldestFirstByDateAndTimeThenIdEachKindApart)
{
    TempFolder dir;
    Store store(dir);
    MEC_CALL_ENTRY none{};
    // An empty store answers NoRecord, not Ok with an empty record, for each of the four kinds.
    for (std::uint8_t kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(store.entries.first(kind, none), mec::NoRecord) << int(kind);

    // Saved out of order; two at the same second keep the order they came in.
    const struct {
        std::uint8_t kind;
        const char* text;
        std::uint16_t day, second;
    } saved[] = {
        {mecCall::Missed, "c", 20, 0}, {mecCall::Missed, "a", 5, 0},  {mecCall::Dialled, "x", 1, 0},
        {mecCall::Missed, "b1", 5, 9}, {mecCall::Missed, "b2", 5, 9}, {mecCall::ConnectionLog, "log", 1, 0},
    };
    for (const auto& s : saved) {
        MEC_CALL_ENTRY record = entry(s.kind, s.text, s.day, s.second);
        ASSERT_EQ(store.entries.save(record), mec::Ok);
    }
    // Ordered by date and time, then id: a (day 5, second 0), b1 and b2 (day 5, second 9, saved in
    // that order), then c (day 20), although c was saved first.
    EXPECT_EQ(textsOf(walk(store.entries, mecCall::Missed)), "a b1 b2 c");
    std::vector<MEC_CALL_ENTRY> listed;
    // list must give the same order as the first/next walk.
    ASSERT_EQ(store.entries.list(mecCall::Missed, listed), mec::Ok);
    EXPECT_EQ(textsOf(listed), "a b1 b2 c");
    EXPECT_EQ(textsOf(walk(store.entries, mecCall::Received)), "");
    EXPECT_EQ(textsOf(walk(store.entries, mecCall::Dialled)), "x");
    EXPECT_EQ(textsOf(walk(store.entries, mecCall::ConnectionLog)), "log");

    const struct {
        std::uint8_t kind;
        std::uint32_t count;
    } counts[] = {{1, 4}, {2, 0}, {3, 1}, {4, 1}};
    for (const auto& c : counts) {
        // Starts at 99 so a count that left n unwritten cannot pass as 0 or 1.
        std::uint32_t n = 99;
        ASSERT_EQ(store.entries.count(c.kind, n), mec::Ok);
        EXPECT_EQ(n, c.count) << int(c.kind);
    }

    ASSERT_EQ(store.entries.clear(mecCall::Missed), mec::Ok);
    EXPECT_EQ(textsOf(walk(store.entries, mecCall::Missed)), "");
    EXPECT_EQ(textsOf(walk(store.entries, mecCall::Dialled)), "x") << "clearing one kind leaves the others";
    EXPECT_EQ(store.entries.clear(mecCall::Missed), mec::Ok) << "an empty kind clears too";
}

TEST(PcCallEntries, DeletingWhileWalkingNeitherBreaksNorSkips)
{
    TempFolder dir;
    Store store(dir);
    std::vector<std::uint32_t> ids;
    for (std::uint16_t day = 1; day <= 5; ++day) {
        MEC_CALL_ENTRY record = entry(mecCall::Received, std::to_string(day), day);
        ASSERT_EQ(store.entries.save(record), mec::Ok);
        ids.push_back(record.entryId);
    }
    // Delete each entry right after it was handed out, and the one after
    // the second from ahead: the walk goes on from where it was.
    std::string seen;
    MEC_CALL_ENTRY r{};
    // Each step removes the row r came from before next(r, r) runs, so next must find the
    // following entry from r's own date and id rather than from its row.
    for (MecCode code = store.entries.first(mecCall::Received, r); code == mec::Ok; code = store.entries.next(r, r)) {
        seen += r.text;
        ASSERT_EQ(store.entries.remove(r.entryId), mec::Ok);
        if (std::string(r.text) == "2") {
            // Removing ids[2], entry "3", while "2" is current: the walk then goes from 2 straight
            // to 4.
            ASSERT_EQ(store.entries.remove(ids[2]), mec::Ok);
        }
    }
    // 1, 2, 4, 5: the removed 3 is not handed out, and nothing after it is skipped.
    EXPECT_EQ(seen, "1245");
    std::uint32_t left = 99;
    ASSERT_EQ(store.entries.count(mecCall::Received, left), mec::Ok);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(store.entries.remove(ids[0]), mec::NoRecord) << "gone already";
    // Ids start at 1, so 0 is never a saved entry.
    EXPECT_EQ(store.entries.remove(0), mec::NoRecord);
}

TEST(PcCallEntries, IdsAreNeverHandedOutTwice)
{
    TempFolder dir;
    std::uint32_t last = 0;
    {
        Store store(dir);
        for (int i = 0; i < 3; ++i) {
            MEC_CALL_ENTRY record = entry(mecCall::Missed, "n", 1);
            ASSERT_EQ(store.entries.save(record), mec::Ok);
            last = record.entryId;
        }
        // The removed id is the highest, the case where taking the largest remaining id plus one
        // would hand it out again.
        ASSERT_EQ(store.entries.remove(last), mec::Ok);
    }
    Store reopened(dir);
    MEC_CALL_ENTRY record = entry(mecCall::Dialled, "n", 1);
    ASSERT_EQ(reopened.entries.save(record), mec::Ok);
    // A different kind shows that ids are shared across kinds, and the reopen shows that the
    // counter lives in the file.
    EXPECT_EQ(record.entryId, last + 1) << "the highest id, deleted, is not given again";
}

TEST(PcCallEntries, EachKindKeepsItsNewestUpToItsLimit)
{
    struct Case {
        std::uint8_t kind;
        int limit;
    } const cases[] = {{mecCall::Missed, 50}, {mecCall::Received, 50}, {mecCall::Dialled, 50},
                       {mecCall::ConnectionLog, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // limitOf is static: 50 for each call kind and 5000 for connection logs.
        ASSERT_EQ(CallEntryTable::limitOf(c.kind), c.limit);
        TempFolder dir;
        Store store(dir);
        // The kind filled to its limit around the store (one transaction,
        // not thousands), one of each other kind beside it; entry i is
        // dated i seconds after 2009-03-01 00:00:00, the oldest first.
        {
            RawDb raw(dir.file("datacard.db"));
            // Entry i gets hour i / 3600, minute i / 60 % 60 and second i % 60 of day 1: i = 3725
            // gives 01:02:05, and the largest, 5000, gives 01:23:20, still before the other kinds
            // saved at 12:00.
            ASSERT_EQ(raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               std::to_string(c.limit) +
                               ") INSERT INTO call_entries (kind, text, duration, bytes_sent, bytes_received, year, "
                               "month, day, hour, minute, second) SELECT " + std::to_string(c.kind) +
                               ", 'e' || i, 0, 0, 0, 2009, 3, 1, i / 3600, i / 60 % 60, i % 60 FROM n"),
                      "");
        }
        // One entry of each other kind shows that trimming a kind never takes entries of another.
        for (std::uint8_t other = 1; other <= 4; ++other) {
            MEC_CALL_ENTRY record = entry(other, "other", 1);
            if (other != c.kind) {
                ASSERT_EQ(store.entries.save(record), mec::Ok);
            }
        }
        // One more, dated today: the oldest goes.
        MEC_CALL_ENTRY newest = entry(c.kind, "newest", 30);
        // The kind is already at its limit, so this save must drop one: e1, the earliest.
        ASSERT_EQ(store.entries.save(newest), mec::Ok);
        std::vector<MEC_CALL_ENTRY> all;
        ASSERT_EQ(store.entries.list(c.kind, all), mec::Ok);
        ASSERT_EQ(all.size(), std::size_t(c.limit));
        // With e1 gone, e2 is now the oldest and the new entry is last.
        EXPECT_STREQ(all.front().text, "e2");
        EXPECT_STREQ(all.back().text, "newest");
        // One dated before all of them (the clock was put back): it is the
        // entry that just ended, so it stays and the oldest other goes.
        MEC_CALL_ENTRY backdated = entry(c.kind, "backdated", 1);
        // An earlier year puts it before every other entry, yet as the one just saved it is kept;
        // e2 is dropped instead, which leaves e3 second.
        backdated.dateTime[0] = 2001;
        ASSERT_EQ(store.entries.save(backdated), mec::Ok);
        ASSERT_EQ(store.entries.list(c.kind, all), mec::Ok);
        ASSERT_EQ(all.size(), std::size_t(c.limit));
        EXPECT_STREQ(all[0].text, "backdated");
        EXPECT_STREQ(all[1].text, "e3");
        for (std::uint8_t other = 1; other <= 4; ++other) {
            std::uint32_t n = 0;
            ASSERT_EQ(store.entries.count(other, n), mec::Ok);
            if (other != c.kind) {
                EXPECT_EQ(n, 1u) << "kind " << int(other) << " untouched";
            }
        }
    }
}

TEST(PcCallEntries, WhatNoEntryCanBeIsRefusedAndNothingIsWritten)
{
    TempFolder dir;
    Store store(dir);
    MEC_CALL_ENTRY noKind = entry(0, "x", 1);
    MEC_CALL_ENTRY fifthKind = entry(5, "x", 1);
    MEC_CALL_ENTRY notANumber = entry(mecCall::ConnectionLog, "x", 1);
    notANumber.bytesSent = std::numeric_limits<double>::quiet_NaN();
    MEC_CALL_ENTRY infinite = entry(mecCall::ConnectionLog, "x", 1);
    infinite.bytesReceived = std::numeric_limits<double>::infinity();
    // Kinds 0 and 5 lie outside 1 to 4; NaN and infinity are refused as byte counts, while 0.5 and
    // a large finite value pass in the first test.
    for (MEC_CALL_ENTRY* bad : {&noKind, &fifthKind, &notANumber, &infinite}) {
        EXPECT_EQ(store.entries.save(*bad), mec::BadArgument);
        // A refused save writes no id back.
        EXPECT_EQ(bad->entryId, 0u);
    }
    MEC_CALL_ENTRY out{};
    std::uint32_t n = 0;
    EXPECT_EQ(store.entries.first(0, out), mec::BadArgument);
    EXPECT_EQ(store.entries.first(5, out), mec::BadArgument);
    EXPECT_EQ(store.entries.count(5, n), mec::BadArgument);
    EXPECT_EQ(store.entries.clear(0), mec::BadArgument);
    // Counted with raw SQL so that a row written despite the error would show.
    EXPECT_EQ(RawDb(dir.file("datacard.db")).value("SELECT count(*) FROM call_entries"), "0");
}

TEST(PcCallEntries, ARowEditedBeyondARecordIsPassedOverAndLogged)
{
    TempFolder dir;
    Store store(dir);
    for (std::uint16_t day : {1, 3}) {
        MEC_CALL_ENTRY record = entry(mecCall::Dialled, "ok" + std::to_string(day), day);
        ASSERT_EQ(store.entries.save(record), mec::Ok);
    }
    {
        // The sqlite3 shell can be told to ignore the table's checks.
        RawDb raw(dir.file("datacard.db"));
        // Sixty bytes of text, more than the text field holds beside its NUL, dated day 2 so that
        // it sits between ok1 and ok3 in the walk.
        ASSERT_EQ(raw.exec("PRAGMA ignore_check_constraints = ON; INSERT INTO call_entries (kind, text, duration, "
                           "bytes_sent, bytes_received, year, month, day, hour, minute, second) VALUES (3, '" +
                           std::string(60, 'x') + "', 0, 0, 0, 2009, 3, 2, 0, 0, 0)"),
                  "");
    }
    // Created before the walk so the message logged while reading is captured.
    LogCapture log;
    EXPECT_EQ(textsOf(walk(store.entries, mecCall::Dialled)), "ok1 ok3");
    // Exactly one message for the one bad row across the whole walk.
    EXPECT_EQ(LogCapture::count("datacard.device", "1 call entry holds values no record can carry"), 1);
}

} // namespace
