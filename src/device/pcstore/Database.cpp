#include "device/pcstore/Database.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/pcstore/Schema.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pcstore {

namespace {

// Longer than any text or blob the store writes; a value beyond it in the
// file fails to read (SQLITE_TOOBIG) instead of filling memory.
constexpr int kMaxValueLength = 64 * 1024;

// The last thing said about a file on this thread: open and restore hand
// it to their caller with the refusal (Database::refusal).
thread_local std::string lastSaid;

void logStore(const std::string& path, std::string_view text)
{
    lastSaid = text;
    logDeviceEvent("PC store " + path + ": " + std::string(text));
}

std::int64_t pragmaValue(Connection& connection, const char* pragma)
{
    Statement statement(connection, pragma);
    return statement.next() ? statement.integer(0) : 0;
}

// What the file says it is.
struct Identity {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;

    bool empty() const { return applicationId == 0 && version == 0 && objects == 0; }
    bool ours() const { return applicationId == schema::ApplicationId; }
};

Identity readIdentity(Connection& connection)
{
    Identity identity;
    identity.applicationId = pragmaValue(connection, "PRAGMA application_id");
    identity.version = pragmaValue(connection, "PRAGMA user_version");
    identity.objects = pragmaValue(connection, "SELECT count(*) FROM sqlite_schema");
    return identity;
}

// Looks before SQLite opens anything: a FIFO would block the open, and a
// folder, a device or a dangling link is no store of ours. A link to a
// regular file is followed, as SQLite itself does. exists says whether
// there is anything at path.
MecCode checkFile(const std::string& path, bool& exists)
{
    struct stat info {};
    exists = ::lstat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        logStore(path, std::string("cannot be looked at: ") + std::strerror(errno));
        return mec::PcStoreWriteFailed;
    }
    if (exists) {
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            logStore(path, "not a regular file; left alone");
            return mec::PcStoreDamaged;
        }
        if (info.st_size > Database::MaxFileSize) {
            logStore(path, std::to_string(info.st_size) + " bytes, more than any store of ours; left alone");
            return mec::PcStoreDamaged;
        }
    }
    return mec::Ok;
}

// What every connection to a file that may come from anywhere is held to.
void setUpConnection(sqlite3* db)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(Database::BusyTimeout.count()));
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueLength);
    // Its schema must not run functions with side effects or let a
    // statement write around SQLite's checks.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// Reads the whole file (quick_check) and what it says it is: ours, of a
// version this program knows, or (when empty is allowed) nobody's yet.
MecCode checkContent(Connection& connection, const std::string& path, bool emptyAllowed, Identity& identity)
{
    // quick_check reads every page; a file that is not a database, or one
    // cut short, fails it before anything is written.
    {
        Statement check(connection, "PRAGMA quick_check(1)");
        if (check.next() && check.bytes(0) != "ok") {
            logStore(path, "damaged (" + std::string(check.bytes(0).substr(0, 200)) + "); left alone");
            return mec::PcStoreDamaged;
        }
    }
    identity = readIdentity(connection);
    if (connection.failed()) {
        logStore(path, "cannot be read (" + connection.message() + "); left alone");
        return codeForSqlite(connection.failure(), Access::Read);
    }
    if (identity.empty() && !emptyAllowed) {
        logStore(path, "an empty database, no store; left alone");
        return mec::PcStoreDamaged;
    }
    if (!identity.empty() && !identity.ours()) {
        logStore(path, "another program's database (application_id " + std::to_string(identity.applicationId) +
                           "); left alone");
        return mec::PcStoreDamaged;
    }
    if (!identity.empty() && (identity.version < 1 || identity.version > schema::currentVersion())) {
        logStore(path, "version " + std::to_string(identity.version) + ", this program knows up to " +
                           std::to_string(schema::currentVersion()) + "; left alone");
        return mec::PcStoreDamaged;
    }
    return mec::Ok;
}

// Whether the file has the tables and columns its version has.
MecCode checkTables(sqlite3* db, const std::string& path, std::int64_t version)
{
    Connection tables(db);
    for (const schema::Table& table : schema::tables()) {
        if (table.since > version)
            continue;
        Statement probe(tables, std::string("SELECT ") + table.columns + " FROM " + table.name + " LIMIT 0");
        if (tables.failed()) {
            logStore(path, "not a store of ours (" + tables.message() + "); left alone");
            return mec::PcStoreDamaged;
        }
    }
    return mec::Ok;
}

// "<type> <name> on <table>" for each object (table, index, trigger, view)
// that the migrations up to version make, made in a database in memory from
// the migrations themselves: a new step needs nothing here.
std::set<std::string> schemaObjects(std::int64_t version)
{
    std::set<std::string> objects;
    sqlite3* model = nullptr;
    if (sqlite3_open_v2(":memory:", &model, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        Connection connection(model);
        const auto steps = schema::migrations();
        for (std::int64_t step = 0; step < version && step < std::int64_t(steps.size()); ++step)
            connection.exec(steps[static_cast<std::size_t>(step)]);
        Statement rows(connection, "SELECT type || ' ' || name || ' on ' || tbl_name FROM sqlite_schema");
        while (rows.next())
            objects.emplace(rows.bytes(0));
    }
    sqlite3_close(model);
    return objects;
}

// A file of ours holds what our schema makes and nothing else. Anything
// more was put there by someone else and would run or be read as ours: a
// trigger runs inside our own writes (one that ignores an insert lost the
// messages a move then deleted from the SIM; one that deletes the contacts
// after each insert emptied the phonebook), a view or a table of its own
// has no business in the store. Such a file is refused, never cleaned:
// what it holds is the user's to look at.
MecCode checkObjects(Connection& connection, const std::string& path, std::int64_t version)
{
    const std::set<std::string> ours = schemaObjects(version);
    if (ours.empty()) {
        logStore(path, "our own schema could not be made to compare with; left alone");
        return mec::Failed;
    }
    Statement rows(connection, "SELECT type || ' ' || name || ' on ' || tbl_name FROM sqlite_schema");
    while (rows.next()) {
        const std::string object(rows.bytes(0).substr(0, 200));
        if (!ours.contains(object)) {
            logStore(path, "holds " + object + ", which no store of ours has; left alone");
            return mec::PcStoreDamaged;
        }
    }
    if (connection.failed()) {
        logStore(path, "cannot be read (" + connection.message() + "); left alone");
        return mec::PcStoreDamaged;
    }
    return mec::Ok;
}

// Two paths that name the same file.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Copies the whole of from into to in one step, so that the destination
// is written in one transaction: whole, or (on any failure) unchanged.
int copyDatabase(sqlite3* to, sqlite3* from)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_extended_errcode(to);
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE)
        return step == SQLITE_OK ? SQLITE_ERROR : step;
    return finish;
}

// After a rename, so that the new name survives a power cut too.
void syncFolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Database::~Database()
{
    close();
}

MecCode Database::open(const std::string& path)
{
    std::lock_guard lock(mutex_);
    closeLocked();
    path_ = path;
    lastSaid.clear();
    const MecCode code = openLocked(path);
    refusal_ = code == mec::Ok ? std::string() : lastSaid;
    if (code != mec::Ok) {
        closeLocked();
        closedCode_ = code;
    }
    return code;
}

MecCode Database::openFailure() const
{
    std::lock_guard lock(mutex_);
    return db_ ? mec::Ok : closedCode_;
}

std::string Database::path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

std::string Database::refusal() const
{
    std::lock_guard lock(mutex_);
    return refusal_;
}

void Database::close()
{
    std::lock_guard lock(mutex_);
    closeLocked();
    closedCode_ = mec::Failed;
}

bool Database::isOpen() const
{
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

void Database::closeLocked()
{
    // Every statement is finalized by the time its unit of work returns,
    // so the connection closes at once.
    sqlite3_close(db_);
    db_ = nullptr;
}

MecCode Database::openLocked(const std::string& path)
{
    bool exists = false;
    if (const MecCode code = checkFile(path, exists))
        return code;

    // Without SQLITE_OPEN_CREATE for a file that exists: should it vanish
    // meanwhile, the open fails instead of starting an empty store.
    const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        logStore(path, std::string("cannot be opened: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
        return exists ? mec::PcStoreDamaged : mec::PcStoreWriteFailed;
    }
    setUpConnection(db_);
    // synchronous=FULL: a commit has reached the disk when it returns, so a
    // message the window shows as saved survives a power cut.
    Connection connection(db_);
    if (!connection.exec("PRAGMA synchronous = FULL; PRAGMA cell_size_check = ON"))
        return failure(connection, Access::Read, "cannot be set up");
    return inspectAndUpgrade();
}

MecCode Database::inspectAndUpgrade()
{
    Connection connection(db_);
    Identity identity;
    if (const MecCode code = checkContent(connection, path_, true, identity))
        return code;

    // The rollback journal (DELETE) rather than WAL: the store stays one
    // file at rest, which the user can copy and which works on any file
    // system, network home folders included. Writes are one message at a
    // time, so WAL's speed buys nothing here. Set only now, since on a WAL
    // file it rewrites the header. A file that refuses keeps its mode, which
    // is as safe.
    // A file of ours must have the tables of its version before anything is
    // written to it, the upgrade included.
    if (!identity.empty()) {
        if (const MecCode code = checkTables(db_, path_, identity.version))
            return code;
        if (const MecCode code = checkObjects(connection, path_, identity.version))
            return code;
    }
    if (!connection.exec("PRAGMA journal_mode = DELETE"))
        logStore(path_, "journal mode not changed: " + connection.message());
    if (identity.empty() || identity.version < schema::currentVersion())
        if (const MecCode code = upgrade())
            return code;
    return checkTables(db_, path_, schema::currentVersion());
}

MecCode Database::upgrade()
{
    const int current = schema::currentVersion();
    int from = current;
    const MecCode code = run(Access::Write, [&](Connection& connection) {
        // Read again inside the transaction: another instance of the program
        // may have made the tables since the first look.
        const Identity identity = readIdentity(connection);
        if (connection.failed())
            return mec::Failed;
        if (!identity.empty() && (!identity.ours() || identity.version < 1 || identity.version > current)) {
            logStore(path_, "replaced by another program's database meanwhile; left alone");
            return mec::PcStoreDamaged;
        }
        from = static_cast<int>(identity.version);
        const auto steps = schema::migrations();
        for (int step = from; step < current; ++step)
            connection.exec(steps[static_cast<std::size_t>(step)]);
        connection.exec(("PRAGMA application_id = " + std::to_string(schema::ApplicationId)).c_str());
        connection.exec(("PRAGMA user_version = " + std::to_string(current)).c_str());
        return mec::Ok;
    });
    if (code == mec::Ok && from < current)
        logStore(path_, from == 0 ? "created"
                                  : "brought from version " + std::to_string(from) + " to " + std::to_string(current));
    return code;
}

MecCode Database::backupTo(const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedCode_;
    if (sameFile(path, path_)) {
        logStore(path_, "not backed up over itself");
        return mec::BadArgument;
    }
    // Into a file of its own beside the target, then renamed over it: the
    // target is the old backup or the new one, never half of one.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        logStore(path, std::string("no backup made: ") + std::strerror(errno));
        return mec::PcStoreWriteFailed;
    }
    ::close(fd);

    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(temporary.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(copy, 1);
        // The copy is on the disk before it takes the target's name.
        rc = sqlite3_exec(copy, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = copyDatabase(copy, db_);
    const std::string message = rc == SQLITE_OK ? "" : copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
    sqlite3_close(copy);
    if (rc == SQLITE_OK && ::rename(temporary.c_str(), path.c_str()) != 0) {
        logStore(path, std::string("no backup made: ") + std::strerror(errno));
        ::unlink(temporary.c_str());
        return mec::PcStoreWriteFailed;
    }
    if (rc != SQLITE_OK) {
        logStore(path, "no backup made: " + message + " (" + std::to_string(rc) + ")");
        ::unlink(temporary.c_str());
        ::unlink((temporary + "-journal").c_str());
        return mec::PcStoreWriteFailed;
    }
    syncFolderOf(path);
    logStore(path_, "backed up to " + path);
    return mec::Ok;
}

MecCode Database::restoreFrom(const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (!db_)
        return closedCode_;
    bool exists = false;
    if (const MecCode code = checkFile(path, exists))
        return code;
    if (!exists) {
        logStore(path, "no such file to restore from");
        return mec::PcStoreDamaged;
    }
    if (sameFile(path, path_)) {
        logStore(path_, "not restored from itself");
        return mec::BadArgument;
    }

    sqlite3* source = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        logStore(path, std::string("cannot be opened: ") + (source ? sqlite3_errmsg(source) : sqlite3_errstr(rc)));
        sqlite3_close(source);
        return mec::PcStoreDamaged;
    }
    setUpConnection(source);
    lastSaid.clear();
    const MecCode code = restoreLocked(source, path);
    refusal_ = code == mec::Ok ? std::string() : lastSaid;
    sqlite3_close(source);
    return code;
}

MecCode Database::restoreLocked(sqlite3* source, const std::string& path)
{
    // One read transaction from the checks to the end of the copy: what was
    // checked is what is copied, even should another program write to it.
    Connection reading(source);
    if (!reading.exec("BEGIN")) {
        logStore(path, "cannot be read (" + reading.message() + "); left alone");
        return mec::PcStoreDamaged;
    }
    Identity identity;
    MecCode code = checkContent(reading, path, false, identity);
    if (code == mec::Ok)
        code = checkTables(source, path, identity.version);
    if (code == mec::Ok)
        code = checkObjects(reading, path, identity.version);
    if (code != mec::Ok) {
        // A source that cannot even be read is no store to restore either.
        return code == mec::Failed ? mec::PcStoreDamaged : code;
    }

    const int rc = copyDatabase(db_, source);
    if (rc != SQLITE_OK) {
        logStore(path_, "not restored from " + path + ", nothing changed: " + sqlite3_errmsg(db_) + " (" +
                            std::to_string(rc) + ")");
        return codeForSqlite(rc, Access::Write) == mec::PcStoreDamaged ? mec::PcStoreDamaged : mec::PcStoreWriteFailed;
    }
    logStore(path_, "restored from " + path);
    // The copy is checked as at open and an older version brought up to
    // date. Should that fail, the store is closed: the restored file is
    // whole on the disk, and the next open tries again.
    if (const MecCode after = inspectAndUpgrade()) {
        closeLocked();
        closedCode_ = after;
        return after;
    }
    return mec::Ok;
}

MecCode Database::read(const Work& work)
{
    std::lock_guard lock(mutex_);
    return run(Access::Read, work);
}

MecCode Database::write(const Work& work)
{
    std::lock_guard lock(mutex_);
    return run(Access::Write, work);
}

MecCode Database::run(Access access, const Work& work)
{
    if (!db_)
        return closedCode_;
    Connection connection(db_);
    // IMMEDIATE takes the write lock first, so a write never fails halfway
    // for a lock that a reader of another program holds.
    connection.exec(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    const MecCode code = connection.failed() ? mec::Ok : work(connection);
    if (code == mec::Ok && !connection.failed() && connection.exec("COMMIT"))
        return mec::Ok;
    // SQLite has rolled back by itself after some failures (a full disk, an
    // I/O error); whatever is left goes now.
    if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (connection.failed())
        return failure(connection, access, access == Access::Write ? "write failed, nothing changed" : "read failed");
    return code;
}

MecCode Database::failure(const Connection& connection, Access access, const char* what)
{
    logStore(path_, std::string(what) + ": " + connection.message() + " (" + std::to_string(connection.failure()) +
                        ")");
    return codeForSqlite(connection.failure(), access);
}

} // namespace pcstore
