#include "device/MecCodes.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/MessageTable.h"
#include "device/pcstore/Schema.h"
#include "LogCapture.h"
#include "SpecialFiles.h"
#include "StoreSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace storetest;
using pcstore::Access;
using pcstore::Connection;
using pcstore::Database;
using pcstore::MessageTable;
using pcstore::Statement;

QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A store of ours with `count` messages of 250 bytes each.
void makeStore(const QString& path, int count)
{
    Database database;
    ASSERT_EQ(database.open(path.toStdString()), mec::Ok);
    MessageTable messages(database);
    for (int i = 0; i < count; ++i) {
        MEC_SMS_RECORD record = message(std::string(250, static_cast<char>('a' + i % 26)));
        ASSERT_EQ(messages.save(record), mec::Ok);
    }
}

std::vector<MEC_SMS_RECORD> listAt(const std::string& path)
{
    Database database;
    EXPECT_EQ(database.open(path), mec::Ok);
    std::vector<MEC_SMS_RECORD> records;
    EXPECT_EQ(MessageTable(database).list(records), mec::Ok);
    return records;
}

void expectSameMessages(const std::vector<MEC_SMS_RECORD>& got, const std::vector<MEC_SMS_RECORD>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(sameRecord(got[i], want[i])) << "message " << i << ": " << firstDifference(got[i], want[i]);
}

TEST(PcStoreCodes, SqliteResultsMapToTheLibraryCodes)
{
    struct Case {
        int rc;
        MecCode read;
        MecCode write;
    } const cases[] = {
        {SQLITE_OK, mec::Ok, mec::Ok},
        {SQLITE_FULL, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_IOERR_FSYNC, mec::Failed, mec::PcStoreWriteFailed},   // an extended code counts as its family
        {SQLITE_IOERR_WRITE, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_READONLY, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_READONLY_DBMOVED, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_BUSY, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_BUSY_SNAPSHOT, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_CORRUPT, mec::PcStoreDamaged, mec::PcStoreDamaged},
        {SQLITE_CORRUPT_INDEX, mec::PcStoreDamaged, mec::PcStoreDamaged},
        {SQLITE_NOTADB, mec::PcStoreDamaged, mec::PcStoreDamaged},
        {SQLITE_CONSTRAINT_CHECK, mec::Failed, mec::Failed},
        {SQLITE_MISUSE, mec::Failed, mec::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pcstore::codeForSqlite(c.rc, Access::Read), c.read) << sqlite3_errstr(c.rc);
        EXPECT_EQ(pcstore::codeForSqlite(c.rc, Access::Write), c.write) << sqlite3_errstr(c.rc);
    }
}

TEST(PcStoreOpen, MakesANewStoreOnceAndKnowsItAgain)
{
    TempFolder dir;
    LogCapture log;
    for (const char* name : {"datacard.db", "empty.db"}) {
        SCOPED_TRACE(name);
        const QString path = dir.file(name);
        if (QString(name) == "empty.db")
            dir.write(name, {}); // an empty file holds nobody's data: it becomes the store
        for (int run = 0; run < 2; ++run) {
            Database database;
            ASSERT_EQ(database.open(path.toStdString()), mec::Ok);
            MEC_SMS_RECORD record = message("run " + std::to_string(run));
            ASSERT_EQ(MessageTable(database).save(record), mec::Ok);
            EXPECT_EQ(record.index, run + 1);
        }
        RawDb raw(path);
        EXPECT_EQ(raw.value("PRAGMA application_id"), std::to_string(pcstore::schema::ApplicationId));
        EXPECT_EQ(raw.value("PRAGMA user_version"), std::to_string(pcstore::schema::currentVersion()));
        EXPECT_EQ(raw.value("PRAGMA journal_mode"), "delete");
        EXPECT_EQ(raw.value("SELECT count(*) FROM messages"), "2");
        EXPECT_EQ(LogCapture::count("datacard.device", path + ": created"), 1);
    }
}

TEST(PcStoreOpen, RefusesWhatIsNotAnIntactStoreOfOursAndLeavesItAlone)
{
    using Make = std::function<void(const TempFolder&, const QString&)>;
    const auto withRaw = [](const char* sql) -> Make {
        return [sql](const TempFolder&, const QString& path) {
            RawDb raw(path);
            ASSERT_EQ(raw.exec(sql), "");
        };
    };
    const std::string ours = std::to_string(pcstore::schema::ApplicationId);
    const std::string oursNewer = "PRAGMA application_id = " + ours + "; PRAGMA user_version = 99;"
                                  "CREATE TABLE messages (idx INTEGER PRIMARY KEY)";
    const std::string oursWithoutMessages = "PRAGMA application_id = " + ours + "; PRAGMA user_version = 1;"
                                            "CREATE TABLE notes (x)";
    const std::string oursMissingColumns = "PRAGMA application_id = " + ours + "; PRAGMA user_version = 1;"
                                           "CREATE TABLE messages (idx INTEGER PRIMARY KEY, text BLOB)";
    struct Case {
        const char* name;
        Make make;
        const char* logged;
    } const cases[] = {
        {"random bytes",
         [](const TempFolder&, const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(randomBytes(8192, 1));
         },
         "file is not a database"},
        {"a store's header, then random bytes",
         [](const TempFolder& dir, const QString& path) {
             makeStore(dir.file("model.db"), 1);
             dir.write(QFileInfo(path).fileName(), dir.read("model.db").left(100) + randomBytes(8092, 2));
         },
         "malformed"},
        {"a store cut short",
         [](const TempFolder&, const QString& path) {
             makeStore(path, 60);
             ASSERT_GT(QFileInfo(path).size(), 4 * 4096);
             ASSERT_TRUE(QFile::resize(path, 2 * 4096));
         },
         "malformed"},
        {"a store with one page of messages overwritten",
         [](const TempFolder&, const QString& path) {
             makeStore(path, 60);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(file.size() - 4096 + 8));
             file.write(randomBytes(2000, 3));
         },
         "damaged ("},
        {"another program's database", withRaw("CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ann')"),
         "another program's database (application_id 0)"},
        {"another program's database in WAL mode",
         withRaw("PRAGMA journal_mode = WAL; CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ann')"),
         "another program's database (application_id 0)"},
        {"ours, from a newer program", withRaw(oursNewer.c_str()), "version 99, this program knows up to 3"},
        {"ours, without the messages", withRaw(oursWithoutMessages.c_str()), "no such table: messages"},
        {"ours, messages without their columns", withRaw(oursMissingColumns.c_str()), "no such column"},
        {"a store with a tail larger than any store",
         [](const TempFolder&, const QString& path) {
             makeStore(path, 1);
             ASSERT_TRUE(QFile::resize(path, Database::MaxFileSize + 4096));
         },
         "more than any store of ours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = dir.file("datacard.db");
        c.make(dir, path);
        const QByteArray before = fingerprint(path);
        ASSERT_FALSE(before.isEmpty());
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

        LogCapture log;
        Database database;
        EXPECT_EQ(database.open(path.toStdString()), mec::PcStoreDamaged);
        EXPECT_FALSE(database.isOpen());
        EXPECT_EQ(LogCapture::count("datacard.device", c.logged), 1) << LogCapture::lines().join("\n").toStdString();
        int count = 0;
        EXPECT_EQ(MessageTable(database).count(count), mec::PcStoreDamaged) << "the store answers why it is closed";
        MEC_SMS_RECORD record = message("not here");
        EXPECT_EQ(MessageTable(database).save(record), mec::PcStoreDamaged);

        EXPECT_EQ(fingerprint(path), before) << "the file was changed";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore) << "files were left beside it";
    }
}

TEST(PcStoreOpen, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
    } const cases[] = {
        {"a folder", [](const QString& path) { return QDir().mkdir(path); }},
        {"a FIFO", special::makeFifo},
        {"a link to /dev/zero", special::makeZeroLink},
        {"a link to nowhere", [](const QString& path) { return special::makeLink(path, path + ".elsewhere"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = dir.file("datacard.db");
        ASSERT_TRUE(c.make(path));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);

        LogCapture log;
        MecCode code = mec::Ok;
        EXPECT_TRUE(special::finishesInTime([&] { code = Database().open(path.toStdString()); }, {path}));
        EXPECT_EQ(code, mec::PcStoreDamaged);
        EXPECT_EQ(LogCapture::count("datacard.device", "not a regular file; left alone"), 1);

        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(QFileInfo::exists(path + ".elsewhere")) << "nothing was made where a link points";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1);
    }
}

TEST(PcStoreWrite, AWriteThatCannotBeMadeChangesNothing)
{
    // Each way a write is stopped: set on the store's own connection (a
    // page limit is per connection) or by another program's lock.
    using Step = std::function<void(Database&, RawDb&)>;
    const auto onStore = [](std::string sql) -> Step {
        return [sql](Database& database, RawDb&) {
            ASSERT_EQ(database.read([&](Connection& connection) {
                connection.exec(sql.c_str());
                return mec::Ok;
            }),
                      mec::Ok);
        };
    };
    const Step fillTheDisk = [](Database& database, RawDb&) {
        ASSERT_EQ(database.read([](Connection& connection) {
            Statement pages(connection, "PRAGMA page_count");
            pages.next();
            const std::string limit = "PRAGMA max_page_count = " + std::to_string(pages.integer(0));
            connection.exec(limit.c_str());
            return mec::Ok;
        }),
                  mec::Ok);
    };
    struct Case {
        const char* name;
        Step block;
        Step unblock;
        const char* logged;
    } const cases[] = {
        {"the disk is full", fillTheDisk, onStore("PRAGMA max_page_count = 1000000"), "database or disk is full"},
        {"the file is read-only", onStore("PRAGMA query_only = ON"), onStore("PRAGMA query_only = OFF"),
         "attempt to write a readonly database"},
        {"another program holds the file",
         [](Database& database, RawDb& other) {
             // The store's wait, shortened for the test, ends as the real one does.
             ASSERT_EQ(database.read([](Connection& connection) {
                 sqlite3_busy_timeout(connection.handle(), 50);
                 return mec::Ok;
             }),
                       mec::Ok);
             ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), "");
         },
         [](Database&, RawDb& other) { ASSERT_EQ(other.exec("ROLLBACK"), ""); }, "database is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = dir.file("datacard.db");
        makeStore(path, 3);
        Database database;
        ASSERT_EQ(database.open(path.toStdString()), mec::Ok);
        MessageTable messages(database);
        RawDb other(path);
        std::vector<MEC_SMS_RECORD> before;
        ASSERT_EQ(messages.list(before), mec::Ok);
        c.block(database, other);

        LogCapture log;
        MecCode code = mec::Ok;
        MEC_SMS_RECORD record{};
        // A full disk first takes the messages that still fit its last page.
        for (int i = 0; i < 100 && code == mec::Ok; ++i) {
            record = message(std::string(250, 'n'));
            record.index = 4242;
            code = messages.save(record);
            if (code == mec::Ok)
                before.push_back(record);
        }
        EXPECT_EQ(code, mec::PcStoreWriteFailed);
        EXPECT_EQ(record.index, 4242) << "no index handed out";
        EXPECT_EQ(LogCapture::count("datacard.device", c.logged), 1) << LogCapture::lines().join("\n").toStdString();

        c.unblock(database, other);
        std::vector<MEC_SMS_RECORD> after;
        ASSERT_EQ(messages.list(after), mec::Ok);
        expectSameMessages(after, before);
        EXPECT_EQ(RawDb(path).value("PRAGMA quick_check"), "ok");
        // Once the cause is gone the store takes messages again.
        record = message("later");
        EXPECT_EQ(messages.save(record), mec::Ok);
    }
}

// The child's connections let this many commits through and end the
// process at the next one, as a crash there would end it.
int gCommitsLeft = 0;

int crashAtCommit(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_commit_hook(db, [](void*) -> int {
        if (gCommitsLeft-- == 0)
            _exit(42);
        return 0;
    }, nullptr);
    return SQLITE_OK;
}

TEST(PcStoreCrash, ACrashAtACommitLeavesOnlyWholeWrites)
{
    // Making the store is one commit, each message one more: a crash at
    // commit n leaves the n - 1 messages before it, and never a store that
    // is half made.
    for (int crashAt = 0; crashAt < 3; ++crashAt) {
        SCOPED_TRACE("crash at commit " + std::to_string(crashAt));
        TempFolder dir;
        const QString path = dir.file("datacard.db");
        const pid_t child = fork();
        if (child == 0) {
            gCommitsLeft = crashAt;
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(crashAtCommit));
            Database database;
            if (database.open(path.toStdString()) != mec::Ok)
                _exit(1);
            for (int i = 0; i < 2; ++i) {
                MEC_SMS_RECORD record = message("message " + std::to_string(i));
                MessageTable(database).save(record);
            }
            _exit(2);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 42) << "the child did not crash at a commit";
        EXPECT_TRUE(QFileInfo::exists(path + "-journal")) << "the transaction was under way";

        Database database;
        ASSERT_EQ(database.open(path.toStdString()), mec::Ok);
        MessageTable messages(database);
        std::vector<MEC_SMS_RECORD> after;
        ASSERT_EQ(messages.list(after), mec::Ok);
        ASSERT_EQ(after.size(), std::size_t(std::max(0, crashAt - 1)));
        for (std::size_t i = 0; i < after.size(); ++i) {
            MEC_SMS_RECORD want = message("message " + std::to_string(i));
            want.index = static_cast<std::uint16_t>(i + 1);
            want.storage = mecsms::Pc;
            EXPECT_TRUE(sameRecord(after[i], want)) << firstDifference(after[i], want);
        }
        MEC_SMS_RECORD record = message("next");
        ASSERT_EQ(messages.save(record), mec::Ok);
        EXPECT_EQ(record.index, after.size() + 1);
    }
}

TEST(PcStoreCrash, ACrashHalfwayThroughWritingTheFileIsUndoneAtTheNextOpen)
{
    TempFolder dir;
    const QString path = dir.file("datacard.db");
    makeStore(path, 60);
    const std::vector<MEC_SMS_RECORD> before = listAt(path.toStdString());
    const QByteArray fileBefore = fingerprint(path);
    const qint64 sizeBefore = QFileInfo(path).size();

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child may not make any file larger than the store is now: the
        // first commit that needs a new page of the database dies while
        // writing it, after the pages before it were written in place.
        ::close(pipeFds[0]);
        struct rlimit none {};
        setrlimit(RLIMIT_CORE, &none);
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(sizeBefore);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        Database database;
        if (database.open(path.toStdString()) != mec::Ok)
            _exit(1);
        MessageTable messages(database);
        for (int i = 0; i < 200; ++i) {
            MEC_SMS_RECORD record = message("child " + std::to_string(i) + std::string(240, '.'));
            if (messages.save(record) == mec::Ok && ::write(pipeFds[1], "s", 1) != 1)
                _exit(3);
        }
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    char acknowledged[256];
    const ssize_t saved = ::read(pipeFds[0], acknowledged, sizeof acknowledged);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the child was not stopped mid-write";
    ASSERT_TRUE(QFileInfo::exists(path + "-journal"));
    EXPECT_NE(fingerprint(path), fileBefore) << "the database file was not half rewritten";
    EXPECT_EQ(QFileInfo(path).size(), sizeBefore);

    // What the child committed is there whole; the message it died in is not.
    const std::vector<MEC_SMS_RECORD> after = listAt(path.toStdString());
    ASSERT_EQ(after.size(), before.size() + static_cast<std::size_t>(std::max<ssize_t>(saved, 0)));
    expectSameMessages({after.begin(), after.begin() + static_cast<long>(before.size())}, before);
    for (std::size_t i = before.size(); i < after.size(); ++i) {
        MEC_SMS_RECORD want = message("child " + std::to_string(i - before.size()) + std::string(240, '.'));
        want.index = static_cast<std::uint16_t>(i + 1);
        want.storage = mecsms::Pc;
        EXPECT_TRUE(sameRecord(after[i], want)) << firstDifference(after[i], want);
    }
    EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    EXPECT_EQ(RawDb(path).value("PRAGMA integrity_check"), "ok");
}

} // namespace
