/*
 * Exercises ContactTable and GroupTable, which share one database file in a temporary folder. A
 * Store opens the Database and builds both tables on it. The tests add, get, update, remove, list
 * and count contacts and reopen the file. They use RawDb for SQL that goes around the tables, both
 * to insert rows out of range and to check how columns look in the sqlite3 shell. The cases cover
 * round trips of every field, cutting fields that lack a NUL, index choice up to 65535, rows no
 * record can carry, writes on a full disk that must leave the table unchanged, and group ids kept
 * apart from contacts.
 */
#include "PackedField.h"
#include "device/MecCodes.h"
#include "device/pcstore/ContactTable.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/GroupTable.h"
#include "LogCapture.h"
#include "StoreSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace storetest;
using pcstore::Connection;
using pcstore::ContactTable;
using pcstore::Database;
using pcstore::GroupTable;
using pcstore::Statement;

// Both tables are declared after database, so they are built on an opened database and destroyed
// before it.
struct Store {
    explicit Store(const TempFolder& dir) : path(dir.file("datacard.db").toStdString())
    {
        EXPECT_EQ(database.open(path), mec::Ok);
    }

    std::string path;
    Database database;
    ContactTable contacts{database};
    GroupTable groups{database};
};

// A failing list counts as a test failure, and whatever was read is still returned.
std::vector<MEC_CONTACT_RECORD> listOf(const ContactTable& contacts)
{
    std::vector<MEC_CONTACT_RECORD> records;
    EXPECT_EQ(contacts.list(records), mec::Ok);
    return records;
}

std::vector<MEC_GROUP_RECORD> listOf(const GroupTable& groups)
{
    std::vector<MEC_GROUP_RECORD> records;
    EXPECT_EQ(groups.list(records), mec::Ok);
    return records;
}

TEST(PcContacts, EveryFieldComesBackAsSaved)
{
    MEC_CONTACT_RECORD chinese = contact("张伟");
    setField(chinese.secondText, "北京市朝阳区");
    setField(chinese.email, "zhang.wei@example.cn");
    setField(chinese.note, "同事，周五见 👋");
    setField(chinese.web, "http://例子.中国/");
    chinese.groupId = 2009;
    // Five numbers, one per slot, in different dialling formats.
    const char* numbers[] = {"+8613800138000", "010-12345678", "*31#", "+44 20 7946 0000", "112"};
    for (int i = 0; i < 5; ++i)
        setField(chinese.numbers[i].number, numbers[i]);

    // Each text one byte short of its field (the NUL takes the last),
    // multi-byte characters to the end; every reserved block full of bytes,
    // trailing zeros and all; the largest numbers.
    MEC_CONTACT_RECORD full = contact("");
    // Repeats unit while a whole one still fits before the last byte, then pads with 'x' up to
    // that byte, so no multi-byte character is split: a 3-byte unit in a 128-byte field gives 42
    // units, or 126 bytes, and one 'x'.
    const auto fill = [](auto& field, const std::string& unit) {
        std::string text;
        while (text.size() + unit.size() <= sizeof field - 1)
            text += unit;
        text.append(sizeof field - 1 - text.size(), 'x');
        setField(field, text);
    };
    fill(full.name, "名");
    fill(full.secondText, "ü");
    fill(full.thirdText, "€");
    fill(full.email, "a");
    fill(full.note, "𝄞");
    fill(full.web, "w");
    for (auto& slot : full.numbers)
        fill(slot.number, "0");
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // A zero first byte, a zero in the middle and 0xFF last mean leading and inner zeros must be
    // kept and the block cannot be cut at its first zero.
    const auto bytes = [&random](std::uint8_t* block, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            block[i] = static_cast<std::uint8_t>(random());
        block[0] = 0;
        block[size / 2] = 0;
        block[size - 1] = 0xFF;
    };
    bytes(full.reservedA, sizeof full.reservedA);
    bytes(full.reservedB, sizeof full.reservedB);
    bytes(full.unused, sizeof full.unused);
    for (auto& slot : full.numbers)
        bytes(slot.rest, sizeof slot.rest);
    full.reservedA[649] = 0; // trailing zeros are bytes of the block too
    full.reservedA[648] = 0;
    // The largest values of the numeric fields show that none is narrowed on the way to the file.
    full.reserved = 0xFFFFFFFFu;
    full.reservedValue = 0xFFFF;
    full.groupId = 0xFFFFFFFFu;

    MEC_CONTACT_RECORD empty = contact("");

    struct Case {
        const char* name;
        MEC_CONTACT_RECORD record;
    } cases[] = {
        {"Chinese texts, a group, five numbers", chinese},
        {"every field full", full},
        {"nothing in it", empty},
    };

    TempFolder dir;
    std::vector<MEC_CONTACT_RECORD> expected;
    {
        Store store(dir);
        for (Case& c : cases) {
            MEC_CONTACT_RECORD record = c.record;
            // Wrong on purpose: add must set the index itself, 1, 2 and 3 in turn, and set the
            // storage to Pc.
            record.index = 999;
            record.storage = mecsms::Sim;
            ASSERT_EQ(store.contacts.add(record), mec::Ok) << c.name;
            EXPECT_EQ(record.index, expected.size() + 1) << c.name;
            EXPECT_EQ(record.storage, mecsms::Pc) << c.name;
            MEC_CONTACT_RECORD back{};
            ASSERT_EQ(store.contacts.get(record.index, back), mec::Ok) << c.name;
            // get returns the record as add rewrote it, index and storage included.
            EXPECT_TRUE(same(back, record)) << c.name << ": " << firstDifference(back, record);
            expected.push_back(record);
        }
    }
    Store reopened(dir);
    const std::vector<MEC_CONTACT_RECORD> all = listOf(reopened.contacts);
    ASSERT_EQ(all.size(), expected.size());
    // list gives the contacts in the order they were added, which here is also index order, so
    // they line up with the cases.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(same(all[i], expected[i])) << cases[i].name << ": " << firstDifference(all[i], expected[i]);
    int count = -1;
    EXPECT_EQ(reopened.contacts.count(count), mec::Ok);
    EXPECT_EQ(count, 3);

    // What a user sees with the sqlite3 shell.
    RawDb raw(dir.file("datacard.db"));
    // The texts are stored as readable text columns, not as one binary record.
    EXPECT_EQ(raw.value("SELECT name || ' ' || second_text || ' ' || number1 FROM contacts WHERE idx = 1"),
              "张伟 北京市朝阳区 +8613800138000");
    EXPECT_EQ(raw.value("SELECT length(reserved_a) + length(unused) FROM contacts WHERE idx = 3"), "0")
        << "blocks of zeros take no room";
}

TEST(PcContacts, AFieldWithoutItsNulIsCutAndNothingPastItIsRead)
{
    TempFolder dir;
    Store store(dir);
    MEC_CONTACT_RECORD record = contact("");
    std::memset(record.name, 'n', sizeof record.name);
    std::memset(record.email, 'e', sizeof record.email);
    std::memset(record.web, 'w', sizeof record.web);
    std::memset(record.numbers[4].number, '9', sizeof record.numbers[4].number);
    setField(record.secondText, "second");
    setField(record.note, "note");
    record.reservedA[0] = 'A'; // follows web: not part of it
    record.numbers[4].rest[0] = 'R';
    ASSERT_EQ(store.contacts.add(record), mec::Ok);

    // The expected record is the saved one with each NUL-less field's last byte zeroed; everything
    // else, including the reserved byte and number5's rest, must come back unchanged.
    MEC_CONTACT_RECORD want = record;
    want.name[sizeof want.name - 1] = 0;
    want.email[sizeof want.email - 1] = 0;
    want.web[sizeof want.web - 1] = 0;
    want.numbers[4].number[sizeof want.numbers[4].number - 1] = 0;
    MEC_CONTACT_RECORD back{};
    ASSERT_EQ(store.contacts.get(record.index, back), mec::Ok);
    EXPECT_TRUE(same(back, want)) << firstDifference(back, want);
    RawDb raw(dir.file("datacard.db"));
    // Each column holds one byte less than its field, 127, 129, 127 and 49, so name and web are
    // 128 bytes, email 130 and a number 50.
    EXPECT_EQ(raw.value("SELECT length(name) || ' ' || length(email) || ' ' || length(web) || ' ' || length(number5) "
                        "FROM contacts"),
              "127 129 127 49");

    // A character that would end past the cut goes whole: 126 bytes of "a",
    // then "é" across bytes 126 and 127.
    MEC_CONTACT_RECORD accented = contact("");
    std::memset(accented.name, 'a', sizeof accented.name);
    accented.name[126] = '\xC3';
    accented.name[127] = '\xA9';
    ASSERT_EQ(store.contacts.add(accented), mec::Ok);
    ASSERT_EQ(store.contacts.get(accented.index, back), mec::Ok);
    EXPECT_EQ(std::string(back.name), std::string(126, 'a'));
}

TEST(PcContacts, IndexIsOneMoreThanTheHighestThenTheLowestFree)
{
    TempFolder dir;
    Store store(dir);
    const auto add = [&store] {
        MEC_CONTACT_RECORD record = contact("c");
        const MecCode code = store.contacts.add(record);
        // A failure comes back as the negated code, so it never equals an index.
        return code == mec::Ok ? std::int64_t(record.index) : -std::int64_t(code);
    };
    EXPECT_EQ(add(), 1);
    EXPECT_EQ(add(), 2);
    EXPECT_EQ(add(), 3);
    ASSERT_EQ(store.contacts.remove(3), mec::Ok);
    EXPECT_EQ(add(), 3) << "the highest was freed: it is the next again";
    ASSERT_EQ(store.contacts.remove(2), mec::Ok);
    // The highest is 3, so the next is 4; 2 is not reused while a higher index can still be given.
    EXPECT_EQ(add(), 4) << "a hole below the highest stays a hole";

    RawDb raw(dir.file("datacard.db"));
    const std::string row = "'', '', '', '', '', '', '', '', '', '', '', 0, x'', x'', 0, x'', x''";
    // With 65535 taken, one past the highest is out of range, as the full table below shows, so
    // add takes the lowest free index: 2, then 5, since 1, 3 and 4 are used.
    ASSERT_EQ(raw.exec("INSERT INTO contacts SELECT 65535, 0, " + row), "");
    EXPECT_EQ(add(), 2) << "65535 taken: the lowest free";
    EXPECT_EQ(add(), 5);

    // Fills every index from 1 to 65535, with INSERT OR IGNORE skipping those already used.
    ASSERT_EQ(raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65535) "
                       "INSERT OR IGNORE INTO contacts SELECT i, 0, " + row + " FROM n"),
              "");
    MEC_CONTACT_RECORD record = contact("one too many");
    record.index = 7;
    EXPECT_EQ(store.contacts.add(record), mec::StorageFull);
    EXPECT_EQ(record.index, 7u) << "the record is not touched";
    int count = 0;
    ASSERT_EQ(store.contacts.count(count), mec::Ok);
    EXPECT_EQ(count, 65535);
    ASSERT_EQ(store.contacts.remove(40000), mec::Ok);
    // 65535 is still taken, so the only free index, 40000, is the one given.
    EXPECT_EQ(add(), 40000);
}

TEST(PcContacts, UpdateReplacesEveryFieldAndAbsentContactsAnswerNoRecord)
{
    TempFolder dir;
    Store store(dir);
    MEC_CONTACT_RECORD first = contact("Anna");
    first.reservedB[3] = 0x33;
    first.numbers[1].rest[5] = 0x55;
    MEC_CONTACT_RECORD second = contact("Bernd");
    ASSERT_EQ(store.contacts.add(first), mec::Ok);
    ASSERT_EQ(store.contacts.add(second), mec::Ok);

    MEC_CONTACT_RECORD changed = contact("Anna Schmidt");
    setField(changed.numbers[0].number, "+49301234567");
    changed.groupId = 2010;
    changed.reservedA[0] = 0x11; // reservedB and the rest go back to zeros
    // Setting index 2 shows that update targets the index passed in and ignores the record's own.
    changed.index = 2;           // the record's own index is not read
    ASSERT_EQ(store.contacts.update(first.index, changed), mec::Ok);
    MEC_CONTACT_RECORD want = changed;
    want.index = first.index;
    want.storage = mecsms::Pc;
    MEC_CONTACT_RECORD back{};
    ASSERT_EQ(store.contacts.get(first.index, back), mec::Ok);
    EXPECT_TRUE(same(back, want)) << firstDifference(back, want);
    ASSERT_EQ(store.contacts.get(second.index, back), mec::Ok);
    EXPECT_TRUE(same(back, second)) << "the other contact is untouched: " << firstDifference(back, second);

    ASSERT_EQ(store.contacts.remove(second.index), mec::Ok);
    const MEC_CONTACT_RECORD untouched = contact("untouched");
    // 2 was just removed, 3 never existed, 0 is below the first index, and 65536 and 0xFFFFFFFF
    // lie past the range the table fills.
    for (std::uint32_t absent : {2u, 3u, 0u, 65536u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(absent);
        MEC_CONTACT_RECORD out = untouched;
        EXPECT_EQ(store.contacts.get(absent, out), mec::NoRecord);
        EXPECT_TRUE(same(out, untouched)) << "no output on failure";
        EXPECT_EQ(store.contacts.update(absent, changed), mec::NoRecord);
        EXPECT_EQ(store.contacts.remove(absent), mec::NoRecord);
    }
    const std::vector<MEC_CONTACT_RECORD> all = listOf(store.contacts);
    ASSERT_EQ(all.size(), 1u) << "an update of an absent contact makes none";
    EXPECT_TRUE(same(all[0], want));
}

TEST(PcContacts, RowsEditedBeyondWhatARecordHoldsAreLeftOutAndLogged)
{
    TempFolder dir;
    Store store(dir);
    MEC_CONTACT_RECORD good = contact("good");
    ASSERT_EQ(store.contacts.add(good), mec::Ok);
    RawDb raw(dir.file("datacard.db"));
    const std::string rest = "'', '', '', '', '', '', '', '', '', '', 0, x'', x'', 0, x'', x''";
    // With checks off, three rows no record can hold: a 200-byte name, -1 in the column after the
    // index, and a 651-byte blob.
    ASSERT_EQ(raw.exec("PRAGMA ignore_check_constraints = ON;"
                       "INSERT INTO contacts SELECT 2, 0, printf('%.200c', 'n'), " + rest + ";"
                       "INSERT INTO contacts SELECT 3, -1, 'x', " + rest + ";"
                       "INSERT INTO contacts SELECT 4, 0, 'x', '', '', '', '', '', '', '', '', '', '', 0, "
                       "zeroblob(651), x'', 0, x'', x'';"),
              "");
    LogCapture log;
    const std::vector<MEC_CONTACT_RECORD> all = listOf(store.contacts);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(same(all[0], good));
    // One message counts all three rows.
    EXPECT_EQ(LogCapture::count("datacard.device", "3 contact(s) hold values no record can carry"), 1);
    MEC_CONTACT_RECORD record{};
    // A damaged row that exists gives PcStoreDamaged rather than NoRecord.
    EXPECT_EQ(store.contacts.get(2, record), mec::PcStoreDamaged);
    EXPECT_EQ(store.contacts.remove(2), mec::Ok) << "the user can still delete it";
}

TEST(PcContacts, AWriteThatCannotBeMadeChangesNothing)
{
    TempFolder dir;
    Store store(dir);
    for (int i = 0; i < 3; ++i) {
        MEC_CONTACT_RECORD record = contact("kept " + std::to_string(i));
        ASSERT_EQ(store.contacts.add(record), mec::Ok);
    }
    const std::vector<MEC_CONTACT_RECORD> before = listOf(store.contacts);
    // The disk is full: no page more than the file has now.
    ASSERT_EQ(store.database.read([](Connection& connection) {
        Statement pages(connection, "PRAGMA page_count");
        pages.next();
        connection.exec(("PRAGMA max_page_count = " + std::to_string(pages.integer(0))).c_str());
        return mec::Ok;
    }),
              mec::Ok);

    // Reserved blocks of random bytes: every contact needs a page of its own.
    MEC_CONTACT_RECORD big = contact("big");
    std::mt19937 random(3);
    // Every byte is odd, so none is zero, which keeps the blocks at full size.
    for (std::uint8_t& byte : big.reservedA)
        byte = static_cast<std::uint8_t>(random() | 1);
    for (std::uint8_t& byte : big.reservedB)
        byte = static_cast<std::uint8_t>(random() | 1);
    MecCode added = mec::Ok;
    std::vector<MEC_CONTACT_RECORD> want = before;
    // Adds until one fails, at most 50 times; adds that fit in free space on existing pages
    // succeed and are expected back.
    for (int i = 0; i < 50 && added == mec::Ok; ++i) {
        MEC_CONTACT_RECORD record = big;
        record.index = 4242;
        added = store.contacts.add(record);
        if (added == mec::Ok)
            want.push_back(record);
        else
            EXPECT_EQ(record.index, 4242u) << "no index handed out";
    }
    // The loop ended on a failure, reported as PcStoreWriteFailed.
    EXPECT_EQ(added, mec::PcStoreWriteFailed);
    // An update that needs more room fails the same way.
    EXPECT_EQ(store.contacts.update(1, big), mec::PcStoreWriteFailed);

    // Only the adds that succeeded are present, and contact 1 is unchanged: a failed write leaves
    // nothing half done.
    const std::vector<MEC_CONTACT_RECORD> after = listOf(store.contacts);
    ASSERT_EQ(after.size(), want.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(same(after[i], want[i])) << i << ": " << firstDifference(after[i], want[i]);
}

TEST(PcGroups, SaveRenameRemoveAndIdsKeptApart)
{
    TempFolder dir;
    Store store(dir);
    EXPECT_TRUE(listOf(store.groups).empty());
    // Saved out of id order.
    ASSERT_EQ(store.groups.save(group(2010, "同事")), mec::Ok);
    ASSERT_EQ(store.groups.save(group(2009, "Family")), mec::Ok);
    ASSERT_EQ(store.groups.save(group(0xFFFFFFFFu, std::string(32, 'g'))), mec::Ok);

    struct Refused {
        const char* name;
        MEC_GROUP_RECORD record;
    } const refused[] = {
        {"an id in use", group(2009, "Other")},
        {"id 0, which is no group", group(0, "None")},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(store.groups.save(r.record), mec::BadArgument) << r.name;

    // Listed by id as an unsigned number: 2009, 2010, then 0xFFFFFFFF last.
    std::vector<MEC_GROUP_RECORD> all = listOf(store.groups);
    ASSERT_EQ(all.size(), 3u);
    const MEC_GROUP_RECORD want[] = {read(group(2009, "Family")), read(group(2010, "同事")),
                                     read(group(0xFFFFFFFFu, std::string(32, 'g')))};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(same(all[i], want[i])) << i << ": " << firstDifference(all[i], want[i]);

    // A name with no NUL is cut to the 32 bytes before the last.
    MEC_GROUP_RECORD full = group(2009, "");
    std::memset(full.name, 'F', sizeof full.name);
    // rename finds the group by the id inside the record.
    ASSERT_EQ(store.groups.rename(full), mec::Ok);
    EXPECT_EQ(store.groups.rename(group(2011, "absent")), mec::NoRecord);
    all = listOf(store.groups);
    ASSERT_EQ(all.size(), 3u) << "a rename of an absent group makes none";
    EXPECT_TRUE(same(all[0], read(group(2009, std::string(32, 'F'))))) << firstDifference(all[0], read(group(2009, std::string(32, 'F'))));

    // Its members stay: the business layer removes them.
    MEC_CONTACT_RECORD member = contact("member");
    member.groupId = 2010;
    ASSERT_EQ(store.contacts.add(member), mec::Ok);
    // Removing a group leaves its contacts and their groupId as they were; a second remove finds
    // nothing.
    ASSERT_EQ(store.groups.remove(2010), mec::Ok);
    EXPECT_EQ(store.groups.remove(2010), mec::NoRecord);
    all = listOf(store.groups);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].groupId, 2009u);
    EXPECT_EQ(valueOf(all[1].groupId), 0xFFFFFFFFu);
    MEC_CONTACT_RECORD back{};
    ASSERT_EQ(store.contacts.get(member.index, back), mec::Ok);
    EXPECT_EQ(back.groupId, 2010u);
    ASSERT_EQ(store.groups.save(group(2010, "again")), mec::Ok) << "a freed id can be given again";
}

} // namespace
