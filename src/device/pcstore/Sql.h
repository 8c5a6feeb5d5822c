#pragma once

// A thin layer over the SQLite C interface for the PC store: a connection
// that remembers the first failure of a unit of work (its result code and
// SQLite's message, for the code handed back and for the log), and
// statements that record their failures there, so the work itself reads
// straight through and is judged once at the end.

#include "device/MecApi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pcstore {

enum class Access { Read, Write };

// The library's code for a SQLite result code (extended codes included): a
// damaged file is mec::PcStoreDamaged; a write the disk, the file's
// permissions or another program's lock did not let through is
// mec::PcStoreWriteFailed; anything else is mec::Failed.
MecCode codeForSqlite(int rc, Access access);

// The open database as a unit of work sees it, valid only inside
// Database::read or Database::write.
class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}

    // Runs statements that return no rows; false after a failure.
    bool exec(const char* sql);
    bool failed() const { return failure_ != 0; }
    int failure() const { return failure_; }
    const std::string& message() const { return message_; }
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    // For what this layer does not wrap (SQLite's backup API).
    sqlite3* handle() const { return db_; }

    // Keeps the first failure of the unit of work with SQLite's message.
    void noteFailure(int rc);

private:
    sqlite3* db_;
    int failure_ = 0;
    std::string message_;
};

// mec::Ok when the last INSERT, UPDATE or DELETE changed exactly one row.
// Every write of the store names one row, so another count means the file
// got in the way (a trigger with RAISE(IGNORE) lets an insert change
// nothing and still succeed): mec::PcStoreWriteFailed, logged with what,
// and the unit of work is rolled back by returning it.
MecCode oneRowChanged(const Connection& connection, const char* what);

// One prepared statement. Every failure (prepare, bind, step) is noted on
// the connection; after one the statement does nothing more.
class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1.
    Statement& bind(int parameter, std::int64_t value);
    Statement& bindReal(int parameter, double value);
    Statement& bindText(int parameter, std::string_view text);
    Statement& bindBlob(int parameter, const void* bytes, std::size_t size);

    // Steps once: true while a row is ready, false when done or failed.
    bool next();
    // Steps to the end: true when it got there without a failure.
    bool run();

    // Columns count from 0 and are read while a row is ready.
    std::int64_t integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;
    // The text or blob bytes of a column, valid until the next step.
    std::string_view bytes(int column) const;

private:
    bool check(int rc);

    Connection& connection_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace pcstore
