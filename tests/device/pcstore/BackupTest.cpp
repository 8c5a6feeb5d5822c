#include "device/MecCodes.h"
#include "device/pcstore/ContactTable.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/GroupTable.h"
#include "device/pcstore/MessageTable.h"
#include "device/pcstore/Schema.h"
#include "LogCapture.h"
#include "SpecialFiles.h"
#include "StoreSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

namespace {

using namespace storetest;
using pcstore::Connection;
using pcstore::ContactTable;
using pcstore::Database;
using pcstore::GroupTable;
using pcstore::MessageTable;
using pcstore::Statement;

// Everything a store holds, as the program reads it.
struct Content {
    // Each list is kept in the order the table's list call returns it, and expectSame compares the
    // lists position by position.
    std::vector<MEC_SMS_RECORD> messages;
    std::vector<MEC_CONTACT_RECORD> contacts;
    std::vector<MEC_GROUP_RECORD> groups;
};

Content contentOf(Database& database)
{
    Content content;
    // EXPECT rather than ASSERT, so a failing table still lets the other two be read and the
    // content be returned.
    EXPECT_EQ(MessageTable(database).list(content.messages), mec::Ok);
    EXPECT_EQ(ContactTable(database).list(content.contacts), mec::Ok);
    EXPECT_EQ(GroupTable(database).list(content.groups), mec::Ok);
    return content;
}

template <class Record>
void expectSame(const std::vector<Record>& got, const std::vector<Record>& want, const char* what)
{
    // ASSERT here returns only from this helper, and it stops the loop from indexing past the
    // shorter list.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(same(got[i], want[i])) << what << " " << i << ": " << firstDifference(got[i], want[i]);
}

void expectSame(const Content& got, const Content& want)
{
    expectSame(got.messages, want.messages, "message");
    expectSame(got.contacts, want.contacts, "contact");
    expectSame(got.groups, want.groups, "group");
}

// A few of each, so that a restore that kept or mixed anything shows.
void fill(Database& database, const std::string& tag, int count)
{
    std::vector<MEC_GROUP_RECORD> groups;
    ASSERT_EQ(GroupTable(database).list(groups), mec::Ok);
    // Group numbers continue after however many groups the store already lists. A first fill on a
    // store with none uses 2009 and up; four groups followed by fill(…, 2) gives 2013 and 2014.
    const auto firstGroup = static_cast<std::uint32_t>(2009 + groups.size());
    for (int i = 0; i < count; ++i) {
        MEC_SMS_RECORD message = storetest::message(tag + " message " + std::to_string(i));
        ASSERT_EQ(MessageTable(database).save(message), mec::Ok);
        // A non-ASCII name, so that text is checked to round-trip byte for byte.
        MEC_CONTACT_RECORD contact = storetest::contact(tag + " 联系人 " + std::to_string(i));
        // Nonzero bytes in reserved fields, at a different place for each i, so a copy that drops
        // or mixes these fields shows. This needs count to fit within reservedA and needs numbers
        // to have at least five entries.
        contact.reservedA[i] = static_cast<std::uint8_t>(0xA0 + i);
        contact.numbers[i % 5].rest[1] = 0x7F;
        setField(contact.numbers[0].number, "+86138" + std::to_string(i));
        ASSERT_EQ(ContactTable(database).add(contact), mec::Ok);
        ASSERT_EQ(GroupTable(database).save(group(firstGroup + static_cast<std::uint32_t>(i), tag + " group")), mec::Ok);
    }
}

// A regular file's fingerprint; what lstat says of anything else (reading
// a FIFO would block).
QByteArray stateOf(const QString& path)
{
    struct stat info {};
    // lstat does not follow a symlink, and any failure, including a missing file, gives "absent".
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "absent";
    if (!S_ISREG(info.st_mode))
        return QByteArray::number(info.st_mode) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':' +
               QByteArray::number(qint64(info.st_mtim.tv_nsec));
    return fingerprint(path);
}

// Files in the folder besides the named ones.
QStringList others(const TempFolder& dir, const QStringList& named)
{
    // QDir::System is needed for FIFOs and similar entries to be listed at all.
    QStringList found = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : named)
        found.removeAll(name);
    return found;
}

std::string messagesOnlyStore(const TempFolder& dir, const QString& name)
{
    const QString path = dir.file(name);
    RawDb raw(path);
    EXPECT_EQ(raw.exec(pcstore::schema::migrations()[0]), "");
    EXPECT_EQ(raw.exec("PRAGMA application_id = " + std::to_string(pcstore::schema::ApplicationId) +
                       "; PRAGMA user_version = 1;"
                       "INSERT INTO messages SELECT 7, 0, 0, 0, 0, '', '+4930111', '', 1, 2008, 1, 2, 3, 4, 5, "
                       "0, 0, 0, 0, 0, 0, CAST('from the old program' AS BLOB), 2"),
              "");
    return path.toStdString();
}

TEST(PcStoreUpgrade, AMessagesOnlyStoreGetsContactsAndGroupsAndKeepsItsMessages)
{
    TempFolder dir;
    const std::string path = messagesOnlyStore(dir, "datacard.db");
    LogCapture log;
    Database database;
    ASSERT_EQ(database.open(path), mec::Ok);
    // The upgrade is logged exactly once, from 1 straight to 3.
    EXPECT_EQ(LogCapture::count("datacard.device", "brought from version 1 to 3"), 1);

    std::vector<MEC_SMS_RECORD> messages;
    ASSERT_EQ(MessageTable(database).list(messages), mec::Ok);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].index, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(messages[0].text), messages[0].textLength), "from the old program");
    EXPECT_STREQ(messages[0].originator, "+4930111");

    MEC_CONTACT_RECORD contact = storetest::contact("new");
    // Writes to the two tables the upgrade added show that they exist and can be used.
    EXPECT_EQ(ContactTable(database).add(contact), mec::Ok);
    EXPECT_EQ(GroupTable(database).save(group(2009, "new")), mec::Ok);
    EXPECT_EQ(RawDb(QString::fromStdString(path)).value("PRAGMA user_version"), "3");
}

TEST(PcStoreBackup, RestoreBringsBackExactlyWhatWasBackedUp)
{
    TempFolder dir;
    Database database;
    ASSERT_EQ(database.open(dir.file("datacard.db").toStdString()), mec::Ok);
    fill(database, "backed up", 4);
    const Content backedUp = contentOf(database);
    const std::string backup = dir.file("backup.db").toStdString();
    ASSERT_EQ(database.backupTo(backup), mec::Ok);
    EXPECT_EQ(others(dir, {"datacard.db", "backup.db"}), QStringList()) << "nothing left beside it";
    // The backup must be in "delete" journal mode, a single file with no side files.
    EXPECT_EQ(RawDb(dir.file("backup.db")).value("PRAGMA journal_mode"), "delete") << "one file at rest";

    // Changes of every kind after the backup.
    fill(database, "later", 2);
    // Removals, an update and a rename on top of the additions, so that a restore that only adds
    // or only overwrites cannot pass.
    ASSERT_EQ(MessageTable(database).remove(1), mec::Ok);
    ASSERT_EQ(ContactTable(database).remove(2), mec::Ok);
    ASSERT_EQ(ContactTable(database).update(3, contact("changed")), mec::Ok);
    ASSERT_EQ(GroupTable(database).rename(group(2009, "renamed")), mec::Ok);

    LogCapture log;
    ASSERT_EQ(database.restoreFrom(backup), mec::Ok);
    expectSame(contentOf(database), backedUp);
    // The store goes on from there, and so does the next run of the program.
    MEC_CONTACT_RECORD next = contact("next");
    ASSERT_EQ(ContactTable(database).add(next), mec::Ok);
    // The backup held contacts 1 to 4, and later fills took 5 and 6 before the restore. The new
    // contact gets 5, so numbering follows the restored content and not the counter from before
    // the restore.
    EXPECT_EQ(next.index, 5u);
    database.close();
    ASSERT_EQ(database.open(dir.file("datacard.db").toStdString()), mec::Ok);
    Content reopened = contentOf(database);
    ASSERT_EQ(reopened.contacts.size(), 5u);
    // The newest contact is listed last, so dropping it leaves exactly what was backed up.
    reopened.contacts.pop_back();
    expectSame(reopened, backedUp);

    // A second backup replaces the first whole.
    ASSERT_EQ(database.backupTo(backup), mec::Ok);
    Database fromBackup;
    ASSERT_EQ(fromBackup.open(backup), mec::Ok);
    // Five contacts, the four restored plus "next", prove that the second backup overwrote the
    // first.
    EXPECT_EQ(contentOf(fromBackup).contacts.size(), 5u);
    EXPECT_EQ(others(dir, {"datacard.db", "backup.db"}), QStringList());
}

TEST(PcStoreBackup, ABackupOfAnOlderProgramIsRestoredAndBroughtUpToDate)
{
    TempFolder dir;
    const std::string old = messagesOnlyStore(dir, "old.db");
    // Taken before the restore so the end of the test can show the old file was not changed.
    const QByteArray oldBefore = fingerprint(QString::fromStdString(old));
    Database database;
    ASSERT_EQ(database.open(dir.file("datacard.db").toStdString()), mec::Ok);
    fill(database, "current", 2);

    ASSERT_EQ(database.restoreFrom(old), mec::Ok);
    const Content restored = contentOf(database);
    ASSERT_EQ(restored.messages.size(), 1u);
    EXPECT_EQ(restored.messages[0].index, 7);
    // The store's own records from fill are gone, and the old store had no contacts or groups to
    // bring.
    EXPECT_TRUE(restored.contacts.empty());
    EXPECT_TRUE(restored.groups.empty());
    MEC_CONTACT_RECORD contact = storetest::contact("after");
    EXPECT_EQ(ContactTable(database).add(contact), mec::Ok);
    EXPECT_EQ(RawDb(dir.file("datacard.db")).value("PRAGMA user_version"), "3");
    EXPECT_EQ(fingerprint(QString::fromStdString(old)), oldBefore) << "the source is only read";
}

TEST(PcStoreBackup, RestoreRefusesWhatIsNotAStoreOfOursAndChangesNothing)
{
    using Make = std::function<void(const TempFolder&, const QString&)>;
    const std::string ours = std::to_string(pcstore::schema::ApplicationId);
    // Wraps a piece of SQL into a Make that runs it on a RawDb at the source path.
    const auto withRaw = [](std::string sql) -> Make {
        return [sql](const TempFolder&, const QString& path) {
            RawDb raw(path);
            ASSERT_EQ(raw.exec(sql), "");
        };
    };
    // A backup of a store with enough in it to span many pages.
    const auto backupOf = [](const TempFolder&, const QString& path) {
        Database other;
        // The model store lives next to the source and is removed once backed up, so only the
        // backup remains in the folder.
        ASSERT_EQ(other.open(path.toStdString() + ".model"), mec::Ok);
        fill(other, "other", 5);
        for (int i = 0; i < 40; ++i) {
            MEC_SMS_RECORD record = message(std::string(250, 'x'));
            ASSERT_EQ(MessageTable(other).save(record), mec::Ok);
        }
        ASSERT_EQ(other.backupTo(path.toStdString()), mec::Ok);
        other.close();
        QFile::remove(path + ".model");
    };
    struct Case {
        const char* name;
        Make make;
        MecCode code;
        const char* logged;
    } const cases[] = {
        {"garbage",
         [](const TempFolder& dir, const QString& path) {
             // 8192 copies of one byte, which is not a database file.
             dir.write(QFileInfo(path).fileName(), QByteArray(8192, '\x5a'));
         },
         mec::PcStoreDamaged, "file is not a database"},
        {"an empty file", [](const TempFolder& dir, const QString& path) { dir.write(QFileInfo(path).fileName(), {}); },
         mec::PcStoreDamaged, "an empty database, no store"},
        {"another program's database", withRaw("CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ann')"),
         mec::PcStoreDamaged, "another program's database (application_id 0)"},
        {"ours, from a newer program",
         withRaw("PRAGMA application_id = " + ours + "; PRAGMA user_version = 99; CREATE TABLE messages (idx)"),
         mec::PcStoreDamaged, "version 99, this program knows up to 3"},
        {"ours at version 2, without the contacts",
         withRaw("PRAGMA application_id = " + ours + "; PRAGMA user_version = 2;" +
                 pcstore::schema::migrations()[0]),
         mec::PcStoreDamaged, "no such table: contacts"},
        {"a backup cut short",
         [backupOf](const TempFolder& dir, const QString& path) {
             backupOf(dir, path);
             // More than six 4096-byte pages, so that cutting the file to three leaves its first
             // pages and drops the rest.
             ASSERT_GT(QFileInfo(path).size(), 6 * 4096);
             ASSERT_TRUE(QFile::resize(path, 3 * 4096));
         },
         mec::PcStoreDamaged, "malformed"},
        {"a folder", [](const TempFolder&, const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, mec::PcStoreDamaged,
         "not a regular file"},
        {"a FIFO", [](const TempFolder&, const QString& path) { ASSERT_TRUE(special::makeFifo(path)); },
         mec::PcStoreDamaged, "not a regular file"},
        {"a backup with a tail larger than any store",
         [backupOf](const TempFolder& dir, const QString& path) {
             backupOf(dir, path);
             // The file is grown past Database::MaxFileSize, so the size alone marks it as not a
             // store of ours.
             ASSERT_TRUE(QFile::resize(path, Database::MaxFileSize + 4096));
         },
         mec::PcStoreDamaged, "more than any store of ours"},
        {"no file", [](const TempFolder&, const QString&) {}, mec::PcStoreDamaged, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and store; the snapshots are taken after make, so files
        // made by the case count as already there.
        TempFolder dir;
        const QString store = dir.file("datacard.db");
        const QString source = dir.file("source.db");
        Database database;
        ASSERT_EQ(database.open(store.toStdString()), mec::Ok);
        fill(database, "current", 3);
        const Content before = contentOf(database);
        c.make(dir, source);
        const QByteArray storeBefore = fingerprint(store);
        const QByteArray sourceBefore = stateOf(source);
        const QStringList filesBefore = others(dir, {});

        LogCapture log;
        MecCode code = mec::Ok;
        // Run through special::finishesInTime, given the source, and required to finish even for
        // the FIFO, whose read would block.
        EXPECT_TRUE(special::finishesInTime([&] { code = database.restoreFrom(source.toStdString()); }, {source}));
        EXPECT_EQ(code, c.code);
        // Each refusal logs its reason exactly once; on a mismatch every captured line is printed.
        EXPECT_EQ(LogCapture::count("datacard.device", c.logged), 1) << LogCapture::lines().join("\n").toStdString();

        EXPECT_EQ(fingerprint(store), storeBefore) << "the store was written";
        EXPECT_EQ(stateOf(source), sourceBefore) << "the source was written";
        EXPECT_EQ(others(dir, {}), filesBefore) << "files were left beside them";
        // A refused restore leaves the store open, with the same content as before.
        EXPECT_TRUE(database.isOpen());
        expectSame(contentOf(database), before);
    }
}

TEST(PcStoreBackup, ARestoreThatCannotBeWrittenChangesNothing)
{
    using Step = std::function<void(Database&, RawDb&)>;
    // Runs the given SQL on the Database's own connection through read, so limits set this way
    // apply to the restore.
    const auto onStore = [](std::string sql) -> Step {
        return [sql](Database& database, RawDb&) {
            ASSERT_EQ(database.read([&](Connection& connection) {
                connection.exec(sql.c_str());
                return mec::Ok;
            }),
                      mec::Ok);
        };
    };
    struct Case {
        const char* name;
        Step block;
        Step unblock;
    } const cases[] = {
        // The copy runs out of room halfway: the pages before were written.
        {"the disk is full",
         [](Database& database, RawDb&) {
             ASSERT_EQ(database.read([](Connection& connection) {
                 Statement pages(connection, "PRAGMA page_count");
                 pages.next();
                 // The store may grow only two pages beyond its current size, far less than the
                 // backup needs, so the copy fails part way.
                 connection.exec(("PRAGMA max_page_count = " + std::to_string(pages.integer(0) + 2)).c_str());
                 return mec::Ok;
             }),
                       mec::Ok);
         },
         onStore("PRAGMA max_page_count = 1000000")},
        {"another program holds the store",
         [](Database& database, RawDb& other) {
             // The store's wait, shortened for the test, ends as the real one does.
             ASSERT_EQ(database.read([](Connection& connection) {
                 // A 50 ms busy timeout so the locked case fails quickly; the other connection's
                 // exclusive transaction then keeps the store locked until unblock rolls it back.
                 sqlite3_busy_timeout(connection.handle(), 50);
                 return mec::Ok;
             }),
                       mec::Ok);
             ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), "");
         },
         [](Database&, RawDb& other) { ASSERT_EQ(other.exec("ROLLBACK"), ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        // A backup many times larger than the store.
        const std::string backup = dir.file("backup.db").toStdString();
        {
            Database big;
            ASSERT_EQ(big.open(dir.file("big.db").toStdString()), mec::Ok);
            fill(big, "big", 5);
            for (int i = 0; i < 100; ++i) {
                MEC_SMS_RECORD record = message(std::string(250, 'b'));
                ASSERT_EQ(MessageTable(big).save(record), mec::Ok);
            }
            ASSERT_EQ(big.backupTo(backup), mec::Ok);
        }
        const QString store = dir.file("datacard.db");
        Database database;
        ASSERT_EQ(database.open(store.toStdString()), mec::Ok);
        fill(database, "current", 2);
        const Content before = contentOf(database);
        RawDb other(store);
        c.block(database, other);

        LogCapture log;
        EXPECT_EQ(database.restoreFrom(backup), mec::PcStoreWriteFailed);
        EXPECT_EQ(LogCapture::count("datacard.device", "nothing changed"), 1)
            << LogCapture::lines().join("\n").toStdString();
        c.unblock(database, other);
        // After a failed write, the store has its old content, passes quick_check and leaves no
        // rollback journal behind.
        expectSame(contentOf(database), before);
        EXPECT_EQ(RawDb(store).value("PRAGMA quick_check"), "ok");
        EXPECT_FALSE(QFileInfo::exists(store + "-journal"));
        // Once the cause is gone the restore goes through.
        ASSERT_EQ(database.restoreFrom(backup), mec::Ok);
        // The backup held 5 messages from fill and 100 more, giving 105.
        EXPECT_EQ(contentOf(database).messages.size(), 105u);
    }
}

TEST(PcStoreBackup, ABackupThatCannotBeMadeLeavesTheTargetAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> make;
        const char* target;
        MecCode code;
    } const cases[] = {
        {"a folder that does not exist", [](const TempFolder&) {}, "missing/backup.db", mec::PcStoreWriteFailed},
        {"a folder in the target's place",
         [](const TempFolder& dir) { dir.write("backup.db/inside", "kept"); }, "backup.db", mec::PcStoreWriteFailed},
        {"the store itself", [](const TempFolder&) {}, "datacard.db", mec::BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        Database database;
        ASSERT_EQ(database.open(dir.file("datacard.db").toStdString()), mec::Ok);
        fill(database, "current", 2);
        const Content before = contentOf(database);
        c.make(dir);
        const QByteArray storeBefore = fingerprint(dir.file("datacard.db"));
        const QStringList filesBefore = others(dir, {});

        EXPECT_EQ(database.backupTo(dir.file(c.target).toStdString()), c.code);
        // Compared with the listing taken after make, so a folder made by the case is not counted
        // as a new file.
        EXPECT_EQ(others(dir, {}), filesBefore) << "no half file left";
        EXPECT_EQ(fingerprint(dir.file("datacard.db")), storeBefore);
        expectSame(contentOf(database), before);
    }
}

} // namespace
