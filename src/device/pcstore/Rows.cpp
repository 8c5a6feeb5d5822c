#include "device/pcstore/Rows.h"

#include <string>

namespace pcstore {

std::int64_t freeIndex(Connection& connection, std::string_view table, std::int64_t maxIndex)
{
    const std::string name(table);
    const std::string range = "idx BETWEEN 1 AND " + std::to_string(maxIndex);
    Statement highest(connection, "SELECT max(idx) FROM " + name + " WHERE " + range);
    if (!highest.next())
        return 0;
    if (highest.isNull(0))
        return 1;
    if (highest.integer(0) < maxIndex)
        return highest.integer(0) + 1;
    Statement lowest(connection, "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM " + name + " WHERE idx = 1) THEN 1 "
                                 "ELSE (SELECT m.idx + 1 FROM " + name + " m WHERE m.idx BETWEEN 1 AND " +
                                     std::to_string(maxIndex - 1) + " AND NOT EXISTS (SELECT 1 FROM " + name +
                                     " n WHERE n.idx = m.idx + 1) ORDER BY m.idx LIMIT 1) END");
    return lowest.next() && !lowest.isNull(0) ? lowest.integer(0) : 0;
}

} // namespace pcstore
