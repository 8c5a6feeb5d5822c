// Store files that carry objects of their own (triggers, views, tables),
// planted by hand or brought in by a restore, and writes that a file gets
// in the way of.

#include "device/MecCodes.h"
#include "device/pcstore/CallEntryTable.h"
#include "device/pcstore/ContactTable.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/GroupTable.h"
#include "device/pcstore/MessageTable.h"
#include "LogCapture.h"
#include "StoreSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace {

using namespace storetest;
using pcstore::CallEntryTable;
using pcstore::ContactTable;
using pcstore::Database;
using pcstore::GroupTable;
using pcstore::MessageTable;

// A store with one message, one contact and one group.
void makeStore(const QString& path)
{
    Database database;
    ASSERT_EQ(database.open(path.toStdString()), mec::Ok);
    MEC_SMS_RECORD record = message("kept");
    ASSERT_EQ(MessageTable(database).save(record), mec::Ok);
    MEC_CONTACT_RECORD person = contact("Ann");
    ASSERT_EQ(ContactTable(database).add(person), mec::Ok);
    ASSERT_EQ(GroupTable(database).save(group(7, "Family")), mec::Ok);
}

struct Counts {
    int messages = -1;
    int contacts = -1;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(Database& database)
{
    Counts counts;
    MessageTable(database).count(counts.messages);
    ContactTable(database).count(counts.contacts);
    return counts;
}

struct Planted {
    const char* name;
    const char* sql;
    const char* logged;
};

const Planted kPlanted[] = {
    {"a trigger that ignores new messages",
     "CREATE TRIGGER t BEFORE INSERT ON messages BEGIN SELECT RAISE(IGNORE); END",
     "holds trigger t on messages, which no store of ours has"},
    {"a trigger that deletes the contacts",
     "CREATE TRIGGER wipe AFTER INSERT ON messages BEGIN DELETE FROM contacts; END",
     "holds trigger wipe on messages"},
    {"a view", "CREATE VIEW everything AS SELECT * FROM messages", "holds view everything on everything"},
    {"a table", "CREATE TABLE notes (x)", "holds table notes on notes"},
    {"an index", "CREATE INDEX by_text ON messages (text)", "holds index by_text on messages"},
};

TEST(PcStoreHostile, AFileWithObjectsOfItsOwnIsRefusedAtOpenAndLeftAlone)
{
    for (const Planted& planted : kPlanted) {
        SCOPED_TRACE(planted.name);
        TempFolder dir;
        const QString path = dir.file("datacard.db");
        makeStore(path);
        ASSERT_EQ(RawDb(path).exec(planted.sql), "");
        const QByteArray before = fingerprint(path);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

        LogCapture log;
        Database database;
        EXPECT_EQ(database.open(path.toStdString()), mec::PcStoreDamaged);
        EXPECT_FALSE(database.isOpen());
        EXPECT_EQ(database.openFailure(), mec::PcStoreDamaged);
        EXPECT_EQ(LogCapture::count("datacard.device", planted.logged), 1)
            << LogCapture::lines().join("\n").toStdString();
        EXPECT_NE(database.refusal().find(planted.logged), std::string::npos) << database.refusal();
        MEC_SMS_RECORD record = message("not here");
        EXPECT_EQ(MessageTable(database).save(record), mec::PcStoreDamaged);
        EXPECT_EQ(fingerprint(path), before) << "the refused file was changed";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);
    }
}

TEST(PcStoreHostile, ARestoreFromAFileWithObjectsOfItsOwnChangesNothing)
{
    for (const Planted& planted : kPlanted) {
        SCOPED_TRACE(planted.name);
        TempFolder dir;
        const QString source = dir.file("backup.db");
        makeStore(source);
        ASSERT_EQ(RawDb(source).exec(planted.sql), "");
        const QByteArray sourceBefore = fingerprint(source);

        const QString store = dir.file("datacard.db");
        Database database;
        ASSERT_EQ(database.open(store.toStdString()), mec::Ok);
        MEC_SMS_RECORD record = message("mine");
        ASSERT_EQ(MessageTable(database).save(record), mec::Ok);
        const Counts before = countsOf(database);
        const QByteArray storeBefore = fingerprint(store);

        LogCapture log;
        EXPECT_EQ(database.restoreFrom(source.toStdString()), mec::PcStoreDamaged);
        EXPECT_EQ(LogCapture::count("datacard.device", planted.logged), 1)
            << LogCapture::lines().join("\n").toStdString();
        EXPECT_NE(database.refusal().find(planted.logged), std::string::npos) << database.refusal();
        EXPECT_TRUE(database.isOpen());
        EXPECT_EQ(countsOf(database), before);
        EXPECT_EQ(fingerprint(store), storeBefore) << "the store was written";
        EXPECT_EQ(fingerprint(source), sourceBefore) << "the source was written";
    }
}

TEST(PcStoreHostile, AStoreOfOursStillOpensAndRestores)
{
    TempFolder dir;
    const QString source = dir.file("backup.db");
    makeStore(source);
    // Call entries bring SQLite's own sqlite_sequence and our index.
    {
        Database database;
        ASSERT_EQ(database.open(source.toStdString()), mec::Ok);
        MEC_CALL_ENTRY entry{};
        entry.kind = mecCall::Missed;
        ASSERT_EQ(CallEntryTable(database).save(entry), mec::Ok);
    }
    Database database;
    ASSERT_EQ(database.open(dir.file("datacard.db").toStdString()), mec::Ok);
    EXPECT_EQ(database.refusal(), "");
    ASSERT_EQ(database.restoreFrom(source.toStdString()), mec::Ok);
    EXPECT_EQ(countsOf(database), (Counts{1, 1}));
    EXPECT_EQ(database.openFailure(), mec::Ok);
}

// A trigger that came into the file while the store had it open (another
// program with the file, a restore of an older program): the store's own
// check at open never saw it, and every write must still tell that nothing
// was kept.
TEST(PcStoreHostile, AWriteThatChangesNoRowFailsAndKeepsWhatWasThere)
{
    struct Case {
        const char* name;
        const char* trigger;
        std::function<MecCode(Database&)> write;
        // An update or a delete that changed nothing is told as a row not
        // there, as for any row that went meanwhile; an insert has no such
        // excuse.
        MecCode code = mec::PcStoreWriteFailed;
    } const cases[] = {
        {"message saved", "BEFORE INSERT ON messages",
         [](Database& d) {
             MEC_SMS_RECORD record = message("lost?");
             const MecCode code = MessageTable(d).save(record);
             EXPECT_EQ(record.index, 0) << "an index handed out for nothing";
             return code;
         }},
        {"message marked", "BEFORE UPDATE ON messages",
         [](Database& d) { return MessageTable(d).setStatus(1, mecsms::StatusUnread); }, mec::NoRecord},
        {"contact added", "BEFORE INSERT ON contacts",
         [](Database& d) {
             MEC_CONTACT_RECORD person = contact("Bob");
             return ContactTable(d).add(person);
         }},
        {"contact updated", "BEFORE INSERT ON contacts",
         [](Database& d) { return ContactTable(d).update(1, contact("Ann Smith")); }},
        {"group saved", "BEFORE INSERT ON contact_groups",
         [](Database& d) { return GroupTable(d).save(group(8, "Work")); }},
        {"group renamed", "BEFORE UPDATE ON contact_groups",
         [](Database& d) { return GroupTable(d).rename(group(7, "Kin")); }, mec::NoRecord},
        {"call entry saved", "BEFORE INSERT ON call_entries",
         [](Database& d) {
             MEC_CALL_ENTRY entry{};
             entry.kind = mecCall::Dialled;
             return CallEntryTable(d).save(entry);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = dir.file("datacard.db");
        makeStore(path);
        Database database;
        ASSERT_EQ(database.open(path.toStdString()), mec::Ok);
        ASSERT_EQ(RawDb(path).exec(std::string("CREATE TRIGGER t ") + c.trigger
                                   + " BEGIN SELECT RAISE(IGNORE); END"),
                  "");

        LogCapture log;
        EXPECT_EQ(c.write(database), c.code);
        EXPECT_EQ(LogCapture::count("datacard.device", "instead of one; nothing kept"),
                  c.code == mec::PcStoreWriteFailed ? 1 : 0)
            << LogCapture::lines().join("\n").toStdString();

        // What was there is as it was.
        ASSERT_EQ(RawDb(path).exec("DROP TRIGGER t"), "");
        EXPECT_EQ(countsOf(database), (Counts{1, 1}));
        MEC_SMS_RECORD kept{};
        ASSERT_EQ(MessageTable(database).get(1, kept), mec::Ok);
        EXPECT_EQ(kept.status, mecsms::StatusRead);
        MEC_CONTACT_RECORD ann{};
        ASSERT_EQ(ContactTable(database).get(1, ann), mec::Ok);
        EXPECT_STREQ(ann.name, "Ann");
        std::vector<MEC_GROUP_RECORD> groups;
        ASSERT_EQ(GroupTable(database).list(groups), mec::Ok);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_STREQ(groups[0].name, "Family");
        std::uint32_t calls = 99;
        ASSERT_EQ(CallEntryTable(database).count(mecCall::Dialled, calls), mec::Ok);
        EXPECT_EQ(calls, 0u);
    }
}

} // namespace
