#include "device/pcstore/GroupTable.h"

#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/pcstore/Rows.h"
#include "device/pcstore/Schema.h"

#include <string>

namespace pcstore {

namespace {

bool readRecord(const Statement& row, MEC_GROUP_RECORD& out)
{
    MEC_GROUP_RECORD record{};
    RowReader in(row);
    record.groupId = in.number(record.groupId, 1);
    in.text(record.name);
    if (!in.fits())
        return false;
    record.storage = mecsms::Pc;
    out = record;
    return true;
}

} // namespace

MecCode GroupTable::list(std::vector<MEC_GROUP_RECORD>& records) const
{
    return readAllRows(database_, std::string("SELECT ") + schema::GroupColumns + " FROM contact_groups ORDER BY id",
                       "group", readRecord, records);
}

MecCode GroupTable::save(const MEC_GROUP_RECORD& record)
{
    if (record.groupId == 0)
        return mec::BadArgument;
    return database_.write([&](Connection& connection) {
        Statement taken(connection, "SELECT 1 FROM contact_groups WHERE id = ?1");
        taken.bind(1, record.groupId);
        if (taken.next())
            return mec::BadArgument;
        Statement insert(connection, "INSERT INTO contact_groups (id, name) VALUES (?1, ?2)");
        insert.bind(1, record.groupId).bindText(2, fieldText(record.name));
        if (!insert.run())
            return mec::Failed;
        return oneRowChanged(connection, "a group saved");
    });
}

MecCode GroupTable::rename(const MEC_GROUP_RECORD& record)
{
    return database_.write([&](Connection& connection) {
        Statement update(connection, "UPDATE contact_groups SET name = ?1 WHERE id = ?2");
        update.bindText(1, fieldText(record.name)).bind(2, record.groupId);
        if (!update.run())
            return mec::Failed;
        return connection.changes() == 0 ? mec::NoRecord : oneRowChanged(connection, "a group renamed");
    });
}

MecCode GroupTable::remove(std::uint32_t groupId)
{
    return database_.write([&](Connection& connection) {
        Statement erase(connection, "DELETE FROM contact_groups WHERE id = ?1");
        erase.bind(1, groupId);
        if (!erase.run())
            return mec::Failed;
        return connection.changes() == 0 ? mec::NoRecord : oneRowChanged(connection, "a group deleted");
    });
}

} // namespace pcstore
