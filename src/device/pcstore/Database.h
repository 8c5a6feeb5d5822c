#pragma once

// The SQLite file that holds what the library keeps on the PC.
//
// open() takes only a file that is ours and intact, or creates a new one;
// anything else (damaged, truncated, another program's database, not a
// database, not a regular file) fails with mec::PcStoreDamaged and the file
// is left exactly as it was. Every use of the connection goes through
// read() or write() under one mutex, so the library's threads may share
// one Database.

#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/pcstore/Sql.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace pcstore {

class Database {
public:
    // A unit of work: returns mec::Ok or the code to hand back. Failures
    // of its statements are noted on the connection and override it.
    using Work = std::function<MecCode(Connection&)>;

    // How long a write waits for another program's lock on the file.
    static constexpr std::chrono::milliseconds BusyTimeout{3000};
    // No store of the program comes near this size (65535 messages take
    // some 50 MB); a larger file is not ours, and checking it would take long.
    static constexpr std::int64_t MaxFileSize = 256 * 1024 * 1024;

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file, creating it with every table when it does not exist
    // (or is empty), bringing an older version up to date. Closes a file
    // opened before. mec::PcStoreDamaged: the file cannot be used and was
    // not touched (damaged, of a newer program, someone else's, or holding a
    // table, index, trigger or view that our schema does not make);
    // mec::PcStoreWriteFailed: a new file could not be made or an older one
    // brought up to date.
    MecCode open(const std::string& path);
    void close();
    bool isOpen() const;
    // mec::Ok while a file is open, else what the last open failed with
    // (mec::Failed when none was tried).
    MecCode openFailure() const;
    // The file of the last open, open or not.
    std::string path() const;
    // Why the last open or restore refused its file, as the log says it
    // (without the path); empty after one that succeeded.
    std::string refusal() const;

    // Runs work as one consistent read.
    MecCode read(const Work& work);
    // Runs work as one transaction (BEGIN IMMEDIATE ... COMMIT): all of it
    // is written or, on any failure, none of it. A disk that is full, an
    // I/O error, a read-only file or a lock held past BusyTimeout give
    // mec::PcStoreWriteFailed.
    MecCode write(const Work& work);

    // Writes a copy of the whole store to path (SQLite's backup API) into
    // a new file beside it, renamed over path once complete: a failure
    // leaves path as it was and no file beside it. The open store is only
    // read. mec::PcStoreWriteFailed: the copy could not be written;
    // mec::BadArgument: path is the store itself.
    MecCode backupTo(const std::string& path);
    // Replaces the whole store with the one at path, in one transaction.
    // path must pass the checks of open() (read-only: it is never written);
    // an older version is brought up to date after the copy. A file that is
    // not such a store gives mec::PcStoreDamaged, a copy that cannot be
    // written mec::PcStoreWriteFailed; either way the store is unchanged.
    MecCode restoreFrom(const std::string& path);

private:
    MecCode openLocked(const std::string& path);
    MecCode inspectAndUpgrade();
    MecCode restoreLocked(sqlite3* source, const std::string& path);
    MecCode upgrade();
    MecCode run(Access access, const Work& work);
    MecCode failure(const Connection& connection, Access access, const char* what);
    void closeLocked();

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string path_;
    std::string refusal_;
    // What operations answer while no file is open: the reason open failed.
    MecCode closedCode_ = mec::Failed;
};

} // namespace pcstore
