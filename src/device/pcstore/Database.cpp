#include "device/pcstore/Database.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/pcstore/Schema.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include <sys/stat.h>

namespace pcstore {

namespace {

// Longer than any text or blob the store writes; a value beyond it in the
// file fails to read (SQLITE_TOOBIG) instead of filling memory.
constexpr int kMaxValueLength = 64 * 1024;

void logStore(const std::string& path, std::string_view text)
{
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
    const MecCode code = openLocked(path);
    if (code != mec::Ok) {
        closeLocked();
        closedCode_ = code;
    }
    return code;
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
    // Look before SQLite opens anything: a FIFO would block the open, and a
    // folder, a device or a dangling link is no store of ours. A link to a
    // regular file is followed, as SQLite itself does.
    struct stat info {};
    const bool exists = ::lstat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        logStore(path, std::string("cannot be looked at: ") + std::strerror(errno));
        return mec::PcStoreWriteFailed;
    }
    if (exists) {
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            logStore(path, "not a regular file; left alone");
            return mec::PcStoreDamaged;
        }
        if (info.st_size > MaxFileSize) {
            logStore(path, std::to_string(info.st_size) + " bytes, more than any store of ours; left alone");
            return mec::PcStoreDamaged;
        }
    }

    // Without SQLITE_OPEN_CREATE for a file that exists: should it vanish
    // meanwhile, the open fails instead of starting an empty store.
    const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        logStore(path, std::string("cannot be opened: ") + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
        return exists ? mec::PcStoreDamaged : mec::PcStoreWriteFailed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, static_cast<int>(BusyTimeout.count()));
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueLength);
    // A file may come from anywhere: its schema must not run functions with
    // side effects or let a statement write around SQLite's checks.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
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
    // quick_check reads every page; a file that is not a database, or one
    // cut short, fails it before anything is written.
    {
        Statement check(connection, "PRAGMA quick_check(1)");
        if (check.next() && check.bytes(0) != "ok") {
            logStore(path_, "damaged (" + std::string(check.bytes(0).substr(0, 200)) + "); left alone");
            return mec::PcStoreDamaged;
        }
    }
    const Identity identity = readIdentity(connection);
    if (connection.failed())
        return failure(connection, Access::Read, "cannot be read; left alone");
    if (!identity.empty() && !identity.ours()) {
        logStore(path_, "another program's database (application_id " + std::to_string(identity.applicationId) +
                            "); left alone");
        return mec::PcStoreDamaged;
    }
    if (!identity.empty() && (identity.version < 1 || identity.version > schema::currentVersion())) {
        logStore(path_, "version " + std::to_string(identity.version) + ", this program knows up to " +
                            std::to_string(schema::currentVersion()) + "; left alone");
        return mec::PcStoreDamaged;
    }

    // The rollback journal (DELETE) rather than WAL: the store stays one
    // file at rest, which the user can copy and which works on any file
    // system, network home folders included. Writes are one message at a
    // time, so WAL's speed buys nothing here. Set only now, since on a WAL
    // file it rewrites the header. A file that refuses keeps its mode, which
    // is as safe.
    if (!connection.exec("PRAGMA journal_mode = DELETE"))
        logStore(path_, "journal mode not changed: " + connection.message());
    if (identity.empty() || identity.version < schema::currentVersion())
        if (const MecCode code = upgrade())
            return code;

    Connection tables(db_);
    for (const schema::Table& table : schema::tables()) {
        Statement probe(tables, std::string("SELECT ") + table.columns + " FROM " + table.name + " LIMIT 0");
        if (tables.failed()) {
            logStore(path_, "not a store of ours (" + tables.message() + "); left alone");
            return mec::PcStoreDamaged;
        }
    }
    return mec::Ok;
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
