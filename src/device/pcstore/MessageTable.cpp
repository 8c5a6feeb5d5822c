#include "device/pcstore/MessageTable.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/pcstore/Rows.h"
#include "device/pcstore/Schema.h"

#include <cstring>
#include <limits>
#include <string>

namespace pcstore {

namespace {

constexpr std::size_t kAddressSize = sizeof(MEC_SMS_RECORD::destination);

bool validStatus(std::uint8_t status)
{
    return status >= mecsms::StatusRead && status <= mecsms::StatusOther;
}

std::string_view address(const char (&field)[kAddressSize])
{
    // A full-width address has no NUL: all 40 bytes are the address.
    return {field, ::strnlen(field, kAddressSize)};
}

bool readRecord(const Statement& row, MEC_SMS_RECORD& out)
{
    MEC_SMS_RECORD record{};
    RowReader in(row);
    record.index = in.number(record.index, 1, MessageTable::MaxIndex);
    record.longMessage = in.number(record.longMessage);
    record.reference = in.number(record.reference);
    record.totalParts = in.number(record.totalParts);
    record.partNumber = in.number(record.partNumber);
    in.bytes(record.destination, kAddressSize);
    in.bytes(record.originator, kAddressSize);
    in.bytes(record.extraAddress, kAddressSize);
    record.coding = in.number(record.coding);
    for (std::size_t i = 0; i < sizeof record.storedTime / sizeof record.storedTime[0]; ++i)
        record.storedTime[i] = in.number(record.storedTime[i]);
    for (std::size_t i = 0; i < sizeof record.receivedTime / sizeof record.receivedTime[0]; ++i)
        record.receivedTime[i] = in.number(record.receivedTime[i]);
    in.bytes(record.text, MessageTable::MaxTextLength);
    record.textLength = static_cast<std::uint8_t>(std::min<std::size_t>(in.lastSize(), 255));
    record.status = in.number(record.status, mecsms::StatusRead, mecsms::StatusOther);
    if (!in.fits())
        return false;
    record.recordSize = sizeof(MEC_SMS_RECORD);
    record.storage = mecsms::Pc;
    out = record;
    return true;
}

void bindRecord(Statement& insert, std::int64_t index, const MEC_SMS_RECORD& record)
{
    int parameter = 0;
    insert.bind(++parameter, index);
    insert.bind(++parameter, record.longMessage);
    insert.bind(++parameter, record.reference);
    insert.bind(++parameter, record.totalParts);
    insert.bind(++parameter, record.partNumber);
    insert.bindText(++parameter, address(record.destination));
    insert.bindText(++parameter, address(record.originator));
    insert.bindText(++parameter, address(record.extraAddress));
    insert.bind(++parameter, record.coding);
    for (std::uint16_t value : record.storedTime)
        insert.bind(++parameter, value);
    for (std::uint16_t value : record.receivedTime)
        insert.bind(++parameter, value);
    insert.bindBlob(++parameter, record.text, mecSmsTextBytes(record));
    insert.bind(++parameter, record.status);
}

const std::string& selectColumns()
{
    static const std::string sql = std::string("SELECT ") + schema::MessageColumns + " FROM messages ";
    return sql;
}

} // namespace

MecCode MessageTable::list(std::vector<MEC_SMS_RECORD>& records) const
{
    return readAllRows(database_, selectColumns() + "WHERE idx BETWEEN 1 AND 65535 ORDER BY idx", "message",
                       readRecord, records);
}

MecCode MessageTable::get(std::uint16_t index, MEC_SMS_RECORD& record) const
{
    return readOneRow(database_, selectColumns() + "WHERE idx = ?1", index, "message", readRecord, record);
}

MecCode MessageTable::save(MEC_SMS_RECORD& record)
{
    if (!validStatus(record.status))
        return mec::BadArgument;
    std::int64_t assigned = 0;
    const MecCode code = database_.write([&](Connection& connection) {
        const std::int64_t index = freeIndex(connection, "messages", MaxIndex);
        if (connection.failed())
            return mec::Failed;
        if (index == 0)
            return mec::StorageFull;
        Statement insert(connection, std::string("INSERT INTO messages (") + schema::MessageColumns +
                                         ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                                         "?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)");
        bindRecord(insert, index, record);
        if (!insert.run())
            return mec::Failed;
        if (const MecCode code = oneRowChanged(connection, "a message saved"))
            return code;
        assigned = index;
        return mec::Ok;
    });
    if (code == mec::Ok) {
        record.index = static_cast<std::uint16_t>(assigned);
        record.storage = mecsms::Pc;
    }
    return code;
}

MecCode MessageTable::remove(std::uint16_t index)
{
    return database_.write([&](Connection& connection) {
        Statement erase(connection, "DELETE FROM messages WHERE idx = ?1");
        erase.bind(1, index);
        if (!erase.run())
            return mec::Failed;
        return connection.changes() == 0 ? mec::NoRecord : oneRowChanged(connection, "a message deleted");
    });
}

MecCode MessageTable::setStatus(std::uint16_t index, std::uint8_t status)
{
    if (!validStatus(status))
        return mec::BadArgument;
    return database_.write([&](Connection& connection) {
        Statement update(connection, "UPDATE messages SET status = ?1 WHERE idx = ?2");
        update.bind(1, status).bind(2, index);
        if (!update.run())
            return mec::Failed;
        return connection.changes() == 0 ? mec::NoRecord : oneRowChanged(connection, "a message marked");
    });
}

MecCode MessageTable::count(int& messages) const
{
    int found = 0;
    const MecCode code = database_.read([&](Connection& connection) {
        Statement rows(connection, "SELECT count(*) FROM messages WHERE idx BETWEEN 1 AND 65535");
        if (rows.next())
            found = static_cast<int>(rows.integer(0));
        return mec::Ok;
    });
    if (code == mec::Ok)
        messages = found;
    return code;
}

} // namespace pcstore
