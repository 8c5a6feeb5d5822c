#include "device/pcstore/CallEntryTable.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/pcstore/Rows.h"
#include "device/pcstore/Schema.h"

#include <cmath>
#include <string>

namespace pcstore {

namespace {

constexpr const char* kOrder = " ORDER BY year, month, day, hour, minute, second, id";

bool readRecord(const Statement& row, MEC_CALL_ENTRY& out)
{
    MEC_CALL_ENTRY record{};
    RowReader in(row);
    record.entryId = in.number(record.entryId, 1);
    record.kind = in.number(record.kind, 1, 4);
    in.text(record.text);
    record.duration = in.number(record.duration);
    record.bytesSent = in.real(record.bytesSent);
    record.bytesReceived = in.real(record.bytesReceived);
    for (std::size_t i = 0; i < sizeof record.dateTime / sizeof record.dateTime[0]; ++i)
        record.dateTime[i] = in.number(record.dateTime[i]);
    if (!in.fits())
        return false;
    record.storage = mecsms::Pc;
    out = record;
    return true;
}

const std::string& selectColumns()
{
    static const std::string sql = std::string("SELECT ") + schema::CallEntryColumns + " FROM call_entries ";
    return sql;
}

void logUnreadable(int rows, std::int64_t firstId)
{
    if (rows > 0)
        logDeviceEvent("PC store: " + std::to_string(rows) + " call entr" + (rows == 1 ? "y holds" : "ies hold")
                       + " values no record can carry (first id " + std::to_string(firstId) + "); passed over");
}

} // namespace

int CallEntryTable::limitOf(std::uint8_t kind)
{
    return kind == mecCall::ConnectionLog ? ConnectionLimit : CallLimit;
}

MecCode CallEntryTable::firstFrom(std::uint8_t kind, const char* where, const MEC_CALL_ENTRY* after,
                                  MEC_CALL_ENTRY& out) const
{
    MEC_CALL_ENTRY found{};
    int unreadable = 0;
    std::int64_t firstUnreadable = 0;
    const MecCode code = database_.read([&](Connection& connection) {
        Statement rows(connection, selectColumns() + "WHERE kind = ?1" + where + kOrder);
        rows.bind(1, kind);
        if (after) {
            int parameter = 1;
            for (const std::uint16_t part : after->dateTime)
                rows.bind(++parameter, part);
            rows.bind(++parameter, after->entryId);
        }
        while (rows.next()) {
            if (readRecord(rows, found))
                return mec::Ok;
            if (unreadable++ == 0)
                firstUnreadable = rows.integer(0);
        }
        return mec::NoRecord;
    });
    logUnreadable(unreadable, firstUnreadable);
    if (code == mec::Ok)
        out = found;
    return code;
}

MecCode CallEntryTable::first(std::uint8_t kind, MEC_CALL_ENTRY& out) const
{
    if (!validKind(kind))
        return mec::BadArgument;
    return firstFrom(kind, "", nullptr, out);
}

MecCode CallEntryTable::next(const MEC_CALL_ENTRY& after, MEC_CALL_ENTRY& out) const
{
    if (!validKind(after.kind))
        return mec::BadArgument;
    return firstFrom(after.kind, " AND (year, month, day, hour, minute, second, id) > (?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                     &after, out);
}

MecCode CallEntryTable::list(std::uint8_t kind, std::vector<MEC_CALL_ENTRY>& out) const
{
    if (!validKind(kind))
        return mec::BadArgument;
    return readAllRows(database_, selectColumns() + "WHERE kind = " + std::to_string(kind) + kOrder, "call entry",
                       readRecord, out);
}

MecCode CallEntryTable::count(std::uint8_t kind, std::uint32_t& out) const
{
    if (!validKind(kind))
        return mec::BadArgument;
    std::uint32_t found = 0;
    const MecCode code = database_.read([&](Connection& connection) {
        Statement rows(connection, "SELECT count(*) FROM call_entries WHERE kind = ?1");
        rows.bind(1, kind);
        if (rows.next())
            found = static_cast<std::uint32_t>(rows.integer(0));
        return mec::Ok;
    });
    if (code == mec::Ok)
        out = found;
    return code;
}

MecCode CallEntryTable::save(MEC_CALL_ENTRY& record)
{
    if (!validKind(record.kind) || !std::isfinite(record.bytesSent) || !std::isfinite(record.bytesReceived))
        return mec::BadArgument;
    std::int64_t assigned = 0;
    const MecCode code = database_.write([&](Connection& connection) {
        Statement insert(connection, "INSERT INTO call_entries (kind, text, duration, bytes_sent, bytes_received, "
                                     "year, month, day, hour, minute, second) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        insert.bind(1, record.kind)
            .bindText(2, fieldText(record.text))
            .bind(3, record.duration)
            .bindReal(4, record.bytesSent)
            .bindReal(5, record.bytesReceived);
        int parameter = 5;
        for (const std::uint16_t part : record.dateTime)
            insert.bind(++parameter, part);
        if (!insert.run())
            return mec::Failed;
        if (const MecCode code = oneRowChanged(connection, "a call entry saved"))
            return code;
        Statement id(connection, "SELECT last_insert_rowid()");
        if (!id.next())
            return mec::Failed;
        assigned = id.integer(0);
        // The new entry stays even when its date is the oldest: it is the
        // call or connection that just ended.
        Statement drop(connection, "DELETE FROM call_entries WHERE id IN (SELECT id FROM call_entries "
                                   "WHERE kind = ?1 AND id != ?2" + std::string(kOrder) + " LIMIT max(0, "
                                   "(SELECT count(*) FROM call_entries WHERE kind = ?1) - ?3))");
        drop.bind(1, record.kind).bind(2, assigned).bind(3, limitOf(record.kind));
        return drop.run() ? mec::Ok : mec::Failed;
    });
    if (code == mec::Ok) {
        record.entryId = static_cast<std::uint32_t>(assigned);
        record.storage = mecsms::Pc;
    }
    return code;
}

MecCode CallEntryTable::remove(std::uint32_t entryId)
{
    return database_.write([&](Connection& connection) {
        Statement erase(connection, "DELETE FROM call_entries WHERE id = ?1");
        erase.bind(1, entryId);
        if (!erase.run())
            return mec::Failed;
        return connection.changes() == 0 ? mec::NoRecord : oneRowChanged(connection, "a call entry deleted");
    });
}

MecCode CallEntryTable::clear(std::uint8_t kind)
{
    if (!validKind(kind))
        return mec::BadArgument;
    return database_.write([&](Connection& connection) {
        Statement erase(connection, "DELETE FROM call_entries WHERE kind = ?1");
        erase.bind(1, kind);
        return erase.run() ? mec::Ok : mec::Failed;
    });
}

} // namespace pcstore
