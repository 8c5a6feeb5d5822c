#include "device/pcstore/ContactTable.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/pcstore/Rows.h"
#include "device/pcstore/Schema.h"

#include <array>
#include <string>

namespace pcstore {

namespace {

using NumberRest = decltype(MEC_CONTACT_RECORD::NumberSlot::rest);
constexpr std::size_t kRestSize = sizeof(NumberRest);
constexpr std::size_t kSlots = std::size(MEC_CONTACT_RECORD{}.numbers);

bool readRecord(const Statement& row, MEC_CONTACT_RECORD& out)
{
    MEC_CONTACT_RECORD record{};
    RowReader in(row);
    record.index = in.number(record.index, 1, ContactTable::MaxIndex);
    record.groupId = in.number(record.groupId);
    in.text(record.name);
    in.text(record.secondText);
    in.text(record.thirdText);
    in.text(record.email);
    in.text(record.note);
    in.text(record.web);
    for (MEC_CONTACT_RECORD::NumberSlot& slot : record.numbers)
        in.text(slot.number);
    record.reserved = in.number(record.reserved);
    in.bytes(record.reservedA, sizeof record.reservedA);
    in.bytes(record.reservedB, sizeof record.reservedB);
    record.reservedValue = in.number(record.reservedValue);
    in.bytes(record.unused, sizeof record.unused);
    std::array<std::uint8_t, kSlots * kRestSize> rest{};
    in.bytes(rest.data(), rest.size());
    if (!in.fits())
        return false;
    for (std::size_t i = 0; i < kSlots; ++i)
        std::memcpy(record.numbers[i].rest, rest.data() + i * kRestSize, kRestSize);
    record.storage = mecsms::Pc;
    out = record;
    return true;
}

void bindBlock(Statement& statement, int parameter, const void* bytes, std::size_t size)
{
    statement.bindBlob(parameter, bytes, withoutTrailingZeros(bytes, size));
}

void bindRecord(Statement& statement, std::int64_t index, const MEC_CONTACT_RECORD& record)
{
    int parameter = 0;
    statement.bind(++parameter, index);
    statement.bind(++parameter, record.groupId);
    statement.bindText(++parameter, fieldText(record.name));
    statement.bindText(++parameter, fieldText(record.secondText));
    statement.bindText(++parameter, fieldText(record.thirdText));
    statement.bindText(++parameter, fieldText(record.email));
    statement.bindText(++parameter, fieldText(record.note));
    statement.bindText(++parameter, fieldText(record.web));
    for (const MEC_CONTACT_RECORD::NumberSlot& slot : record.numbers)
        statement.bindText(++parameter, fieldText(slot.number));
    statement.bind(++parameter, record.reserved);
    bindBlock(statement, ++parameter, record.reservedA, sizeof record.reservedA);
    bindBlock(statement, ++parameter, record.reservedB, sizeof record.reservedB);
    statement.bind(++parameter, record.reservedValue);
    bindBlock(statement, ++parameter, record.unused, sizeof record.unused);
    std::array<std::uint8_t, kSlots * kRestSize> rest{};
    for (std::size_t i = 0; i < kSlots; ++i)
        std::memcpy(rest.data() + i * kRestSize, record.numbers[i].rest, kRestSize);
    bindBlock(statement, ++parameter, rest.data(), rest.size());
}

// "?1, ?2, ..., ?n" for the contact columns.
const std::string& placeholders()
{
    static const std::string list = [] {
        std::string out;
        int columns = 1;
        for (const char* c = schema::ContactColumns; *c; ++c)
            columns += *c == ',';
        for (int i = 1; i <= columns; ++i)
            out += (i > 1 ? ", ?" : "?") + std::to_string(i);
        return out;
    }();
    return list;
}

const std::string& insertSql()
{
    static const std::string sql =
        std::string("INSERT INTO contacts (") + schema::ContactColumns + ") VALUES (" + placeholders() + ")";
    return sql;
}

const std::string& selectColumns()
{
    static const std::string sql = std::string("SELECT ") + schema::ContactColumns + " FROM contacts ";
    return sql;
}

bool validIndex(std::uint32_t index)
{
    return index >= 1 && index <= ContactTable::MaxIndex;
}

} // namespace

MecCode ContactTable::list(std::vector<MEC_CONTACT_RECORD>& records) const
{
    return readAllRows(database_, selectColumns() + "WHERE idx BETWEEN 1 AND 65535 ORDER BY idx", "contact",
                       readRecord, records);
}

MecCode ContactTable::get(std::uint32_t index, MEC_CONTACT_RECORD& record) const
{
    if (!validIndex(index))
        return mec::NoRecord;
    return readOneRow(database_, selectColumns() + "WHERE idx = ?1", index, "contact", readRecord, record);
}

MecCode ContactTable::count(int& contacts) const
{
    int found = 0;
    const MecCode code = database_.read([&](Connection& connection) {
        Statement rows(connection, "SELECT count(*) FROM contacts WHERE idx BETWEEN 1 AND 65535");
        if (rows.next())
            found = static_cast<int>(rows.integer(0));
        return mec::Ok;
    });
    if (code == mec::Ok)
        contacts = found;
    return code;
}

MecCode ContactTable::add(MEC_CONTACT_RECORD& record)
{
    std::int64_t assigned = 0;
    const MecCode code = database_.write([&](Connection& connection) {
        const std::int64_t index = freeIndex(connection, "contacts", MaxIndex);
        if (connection.failed())
            return mec::Failed;
        if (index == 0)
            return mec::StorageFull;
        Statement insert(connection, insertSql());
        bindRecord(insert, index, record);
        if (!insert.run())
            return mec::Failed;
        if (const MecCode code = oneRowChanged(connection, "a contact added"))
            return code;
        assigned = index;
        return mec::Ok;
    });
    if (code == mec::Ok) {
        record.index = static_cast<std::uint32_t>(assigned);
        record.storage = mecsms::Pc;
    }
    return code;
}

MecCode ContactTable::update(std::uint32_t index, const MEC_CONTACT_RECORD& record)
{
    if (!validIndex(index))
        return mec::NoRecord;
    return database_.write([&](Connection& connection) {
        // Rows are replaced whole, so no column the record carries is missed.
        Statement erase(connection, "DELETE FROM contacts WHERE idx = ?1");
        erase.bind(1, index);
        if (!erase.run())
            return mec::Failed;
        if (connection.changes() == 0)
            return mec::NoRecord;
        if (const MecCode code = oneRowChanged(connection, "a contact replaced"))
            return code;
        Statement insert(connection, insertSql());
        bindRecord(insert, index, record);
        if (!insert.run())
            return mec::Failed;
        return oneRowChanged(connection, "a contact updated");
    });
}

MecCode ContactTable::remove(std::uint32_t index)
{
    if (!validIndex(index))
        return mec::NoRecord;
    return database_.write([&](Connection& connection) {
        Statement erase(connection, "DELETE FROM contacts WHERE idx = ?1");
        erase.bind(1, index);
        if (!erase.run())
            return mec::Failed;
        return connection.changes() == 0 ? mec::NoRecord : oneRowChanged(connection, "a contact deleted");
    });
}

} // namespace pcstore
