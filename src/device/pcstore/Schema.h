#pragma once

// The tables of the PC store and how a database of an older version of the
// program is brought up to date. Every table the library keeps on the PC
// (messages, contacts, groups, and the call entries that hold the
// connection log too) joins here: one more step at the end of the migrations, its
// columns in the table list.

#include <cstdint>
#include <span>

namespace pcstore::schema {

// PRAGMA application_id of our files ("DCDB"), so that another program's
// SQLite file is told apart from ours before anything is written to it.
constexpr std::int32_t ApplicationId = 0x44434442;

// The columns of the messages table, in the order the store reads and
// writes them.
inline constexpr const char* MessageColumns =
    "idx, long_message, reference, total_parts, part_number, destination, originator, extra_address, coding, "
    "stored_year, stored_month, stored_day, stored_hour, stored_minute, stored_second, "
    "received_year, received_month, received_day, received_hour, received_minute, received_second, "
    "text, status";

// The columns of the contacts table, in the order the store reads and
// writes them.
inline constexpr const char* ContactColumns =
    "idx, group_id, name, second_text, third_text, email, note, web, number1, number2, number3, number4, number5, "
    "reserved, reserved_a, reserved_b, reserved_value, unused, numbers_rest";

inline constexpr const char* GroupColumns = "id, name";

// The columns of the call entries table, in the order the store reads and
// writes them; the date and time are the last six.
inline constexpr const char* CallEntryColumns =
    "id, kind, text, duration, bytes_sent, bytes_received, year, month, day, hour, minute, second";

// Step i brings a database of PRAGMA user_version i to i + 1. Steps are
// never changed once released: a change is a new step.
std::span<const char* const> migrations();
// The user_version of a database that holds every table.
int currentVersion();

// A table and the columns the program reads and writes, as the current
// version has them, and the version that made it (a file of an older
// version has only the tables up to its own).
struct Table {
    const char* name;
    const char* columns;
    int since;
};
std::span<const Table> tables();

} // namespace pcstore::schema
