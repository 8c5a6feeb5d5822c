#include "device/pcstore/Sql.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"

#include <sqlite3.h>

#include <string>

namespace pcstore {

MecCode codeForSqlite(int rc, Access access)
{
    // By primary code: the extended codes (SQLITE_IOERR_FSYNC,
    // SQLITE_READONLY_DBMOVED, SQLITE_BUSY_SNAPSHOT, ...) share their
    // family's meaning.
    struct Entry {
        int primary;
        MecCode read;
        MecCode write;
    };
    static constexpr Entry table[] = {
        {SQLITE_OK, mec::Ok, mec::Ok},
        {SQLITE_CORRUPT, mec::PcStoreDamaged, mec::PcStoreDamaged},
        {SQLITE_NOTADB, mec::PcStoreDamaged, mec::PcStoreDamaged},
        // A value larger than the store ever writes: someone else's doing.
        {SQLITE_TOOBIG, mec::PcStoreDamaged, mec::Failed},
        {SQLITE_FULL, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_IOERR, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_READONLY, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_BUSY, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_LOCKED, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_CANTOPEN, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_PERM, mec::Failed, mec::PcStoreWriteFailed},
        {SQLITE_NOMEM, mec::Failed, mec::PcStoreWriteFailed},
    };
    const int primary = rc & 0xff;
    for (const Entry& entry : table)
        if (entry.primary == primary)
            return access == Access::Read ? entry.read : entry.write;
    return mec::Failed;
}

bool Connection::exec(const char* sql)
{
    if (failed())
        return false;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        noteFailure(rc);
    return rc == SQLITE_OK;
}

int Connection::changes() const
{
    return sqlite3_changes(db_);
}

MecCode oneRowChanged(const Connection& connection, const char* what)
{
    const int changed = connection.changes();
    if (changed == 1)
        return mec::Ok;
    logDeviceEvent(std::string("PC store: ") + what + " changed " + std::to_string(changed)
                   + " rows instead of one; nothing kept");
    return mec::PcStoreWriteFailed;
}

void Connection::noteFailure(int rc)
{
    if (failed())
        return;
    failure_ = rc;
    message_ = sqlite3_errmsg(db_);
}

Statement::Statement(Connection& connection, std::string_view sql) : connection_(connection)
{
    if (connection_.failed())
        return;
    check(sqlite3_prepare_v3(connection_.handle(), sql.data(), static_cast<int>(sql.size()), 0, &statement_,
                             nullptr));
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

bool Statement::check(int rc)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    connection_.noteFailure(rc);
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    return false;
}

Statement& Statement::bind(int parameter, std::int64_t value)
{
    if (statement_)
        check(sqlite3_bind_int64(statement_, parameter, value));
    return *this;
}

Statement& Statement::bindReal(int parameter, double value)
{
    if (statement_)
        check(sqlite3_bind_double(statement_, parameter, value));
    return *this;
}

Statement& Statement::bindText(int parameter, std::string_view text)
{
    if (statement_)
        check(sqlite3_bind_text(statement_, parameter, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int parameter, const void* bytes, std::size_t size)
{
    // A zero-length blob is still a blob, not NULL, as long as the pointer
    // is not null.
    static const char none = 0;
    if (statement_)
        check(sqlite3_bind_blob(statement_, parameter, size ? bytes : &none, static_cast<int>(size),
                                SQLITE_TRANSIENT));
    return *this;
}

bool Statement::next()
{
    if (!statement_)
        return false;
    const int rc = sqlite3_step(statement_);
    return check(rc) && rc == SQLITE_ROW;
}

bool Statement::run()
{
    while (next()) {
    }
    return statement_ != nullptr;
}

std::int64_t Statement::integer(int column) const
{
    return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

double Statement::real(int column) const
{
    return statement_ ? sqlite3_column_double(statement_, column) : 0.0;
}

bool Statement::isNull(int column) const
{
    return !statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string_view Statement::bytes(int column) const
{
    if (!statement_)
        return {};
    // The pointer first, then the size: that is the order SQLite asks for.
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string_view();
}

} // namespace pcstore
