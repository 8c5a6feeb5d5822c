#pragma once

#include "device/MecApi.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/stat.h>

// Helpers of the PC store's tests: records to save, a second connection to
// the file that goes around the store (as another program or a user with
// the sqlite3 shell would), and a file's fingerprint.
namespace storetest {

inline void setText(char (&field)[40], std::string_view text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

// At most 255 bytes: the most the record's one-byte length says.
inline void setBody(MEC_SMS_RECORD& record, std::string_view text)
{
    if (text.size() > sizeof record.text)
        throw std::length_error("a record's text holds at most 320 bytes");
    std::memset(record.text, 0, sizeof record.text);
    std::memcpy(record.text, text.data(), text.size());
    record.textLength = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
}

// A NUL-terminated text field of any width; the text is cut to fit.
template <std::size_t N>
void setField(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

inline MEC_CONTACT_RECORD contact(std::string_view name)
{
    MEC_CONTACT_RECORD record{};
    setField(record.name, name);
    return record;
}

inline MEC_GROUP_RECORD group(std::uint32_t id, std::string_view name)
{
    MEC_GROUP_RECORD record{};
    record.recordSize = sizeof(MEC_GROUP_RECORD);
    record.groupId = id;
    setField(record.name, name);
    return record;
}

// A group as the store hands it back: recordSize 0, storage 2.
inline MEC_GROUP_RECORD read(MEC_GROUP_RECORD record)
{
    record.recordSize = 0;
    record.storage = mecsms::Pc;
    return record;
}

// A record as the program hands it over to be saved.
inline MEC_SMS_RECORD message(std::string_view text, std::uint8_t status = mecsms::StatusRead)
{
    MEC_SMS_RECORD record{};
    record.recordSize = sizeof(MEC_SMS_RECORD);
    record.coding = mecsms::CodingGsm7;
    record.status = status;
    setText(record.originator, "+4917012345678");
    setBody(record, text);
    return record;
}

// The first byte where two records differ, for a readable failure.
template <class Record>
std::string firstDifference(const Record& a, const Record& b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(Record); ++i)
        if (x[i] != y[i])
            return "differ at byte " + std::to_string(i) + ": " + std::to_string(x[i]) + " vs " + std::to_string(y[i]);
    return "same";
}

inline bool sameRecord(const MEC_SMS_RECORD& a, const MEC_SMS_RECORD& b)
{
    return std::memcmp(&a, &b, sizeof(MEC_SMS_RECORD)) == 0;
}

// Byte for byte, padding and reserved blocks included.
template <class Record>
bool same(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// What would change if anything wrote to the file: its size, inode and
// times (any write moves the change time) and SHA-256 of its bytes, of the
// first 16 MiB of a larger file. Empty when it cannot be read.
inline QByteArray fingerprint(const QString& path)
{
    struct stat info {};
    QFile file(path);
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr qint64 kHashed = 16 * 1024 * 1024;
    for (qint64 done = 0; done < kHashed && !file.atEnd();) {
        const QByteArray piece = file.read(std::min<qint64>(1024 * 1024, kHashed - done));
        if (piece.isEmpty())
            return {};
        hash.addData(piece);
        done += piece.size();
    }
    return QByteArray::number(qint64(info.st_size)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':' +
           QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec)) +
           ':' + QByteArray::number(qint64(info.st_ctim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_ctim.tv_nsec)) +
           ':' + hash.result().toHex();
}

// A connection of its own to a file, beside the store's.
class RawDb {
public:
    explicit RawDb(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Empty on success, else SQLite's message.
    std::string exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
            return {};
        std::string message = error ? error : "failed";
        sqlite3_free(error);
        return message;
    }
    // The first column of the first row as text ("" when none).
    std::string value(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::string out = "<prepare failed>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            out = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)
                      ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                      : "";
        }
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace storetest
