#pragma once

// What the table classes share: reading a row into a record's fields
// without ever writing past a field, handing out the next free index, and
// the texts and byte blocks of a record as they go into a row.

#include "device/DeviceLog.h"
#include "device/pcstore/Database.h"
#include "device/pcstore/Sql.h"
#include "platform/RecordText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace pcstore {

// Reads one row's columns in order into a record; fits() is false when a
// value does not fit its field, which only a hand-edited file holds.
class RowReader {
public:
    explicit RowReader(const Statement& row) : row_(row) {}

    // The next column as a number within [min, max], or `current` when it
    // does not fit. By value: the records are packed, and a reference to
    // one of their fields may lie off its type's alignment.
    template <class Field>
    Field number(Field current, std::int64_t min = 0, std::int64_t max = std::numeric_limits<Field>::max())
    {
        const std::int64_t value = row_.integer(column_);
        const bool isNull = row_.isNull(column_++);
        if (isNull || value < min || value > max) {
            fits_ = false;
            return current;
        }
        return static_cast<Field>(value);
    }
    // A finite number; a NULL or a value no double holds does not fit.
    double real(double current)
    {
        const double value = row_.real(column_);
        const bool isNull = row_.isNull(column_++);
        if (isNull || !std::isfinite(value)) {
            fits_ = false;
            return current;
        }
        return value;
    }
    // At most size bytes into a zeroed field; what is not in the row stays 0.
    void bytes(void* field, std::size_t size)
    {
        const std::string_view value = row_.bytes(column_);
        // An empty or NULL column has no bytes to copy (and no address).
        if (value.size() > size)
            fits_ = false;
        else if (!value.empty())
            std::memcpy(field, value.data(), value.size());
        ++column_;
    }
    // A NUL-terminated text field: the row's text leaves room for the NUL.
    template <std::size_t N>
    void text(char (&field)[N])
    {
        bytes(field, N - 1);
    }
    bool fits() const { return fits_; }
    std::size_t lastSize() const { return row_.bytes(column_ - 1).size(); }

private:
    const Statement& row_;
    int column_ = 0;
    bool fits_ = true;
};

// The text of a NUL-terminated field, read no further than the field. A
// field with no NUL in it is cut to its width less one, so that it reads
// back as a terminated text of the same field.
template <std::size_t N>
std::string_view fieldText(const char (&field)[N])
{
    // A field without its NUL is cut to fit one, on a character boundary.
    const std::string_view text(field, ::strnlen(field, N));
    return text.substr(0, utf8PrefixLength(text, N - 1));
}

// A block kept as it is, without its trailing zero bytes (they come back
// as the zeroed field is read): a block that is all zeros takes no room.
inline std::size_t withoutTrailingZeros(const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (size > 0 && p[size - 1] == 0)
        --size;
    return size;
}

// The index a new row of table gets: one more than the highest in use,
// or the lowest free one once maxIndex is taken; 0 when all are taken.
std::int64_t freeIndex(Connection& connection, std::string_view table, std::int64_t maxIndex);

// Every row of a table that select (ordered, the key in column 0) gives,
// read by read(Statement&, Record&) -> bool. A row no record can carry
// (edited by hand) is left out and logged as one of `what`.
template <class Record, class Read>
MecCode readAllRows(Database& database, const std::string& select, const char* what, Read read,
                    std::vector<Record>& records)
{
    std::vector<Record> found;
    int unreadable = 0;
    std::int64_t firstUnreadable = 0;
    const MecCode code = database.read([&](Connection& connection) {
        Statement rows(connection, select);
        Record record;
        while (rows.next()) {
            if (read(rows, record))
                found.push_back(record);
            else if (unreadable++ == 0)
                firstUnreadable = rows.integer(0);
        }
        return mec::Ok;
    });
    if (unreadable)
        logDeviceEvent("PC store: " + std::to_string(unreadable) + " " + what
                       + "(s) hold values no record can carry (first at " + std::to_string(firstUnreadable)
                       + "); left out");
    if (code == mec::Ok)
        records = std::move(found);
    return code;
}

// The one row select (with its key as ?1) gives: NoRecord when there is
// none, PcStoreDamaged for a row no record can carry.
template <class Record, class Read>
MecCode readOneRow(Database& database, const std::string& select, std::int64_t key, const char* what, Read read,
                   Record& out)
{
    Record found;
    const MecCode code = database.read([&](Connection& connection) {
        Statement row(connection, select);
        row.bind(1, key);
        if (!row.next())
            return mec::NoRecord;
        if (!read(row, found)) {
            logDeviceEvent("PC store: " + std::string(what) + " " + std::to_string(key)
                           + " holds values no record can carry");
            return mec::PcStoreDamaged;
        }
        return mec::Ok;
    });
    if (code == mec::Ok)
        out = found;
    return code;
}

} // namespace pcstore
