#include "device/pcstore/Schema.h"

#include <iterator>

namespace pcstore::schema {

namespace {

// Version 1: the PC's short messages, one row per MEC_SMS_RECORD. Times
// are kept as their six numbers, since a card may hand out values no date
// format holds; the addresses as text; the message text as a blob, since
// unpacked GSM codes hold 0x00 for '@'. The checks keep what the record
// can carry (its text length is one byte), so every row reads back whole.
constexpr const char* kMessages = R"(
CREATE TABLE messages (
  idx INTEGER PRIMARY KEY CHECK (idx BETWEEN 1 AND 65535),
  long_message INTEGER NOT NULL CHECK (long_message BETWEEN 0 AND 4294967295),
  reference INTEGER NOT NULL CHECK (reference BETWEEN 0 AND 65535),
  total_parts INTEGER NOT NULL CHECK (total_parts BETWEEN 0 AND 255),
  part_number INTEGER NOT NULL CHECK (part_number BETWEEN 0 AND 255),
  destination TEXT NOT NULL CHECK (length(CAST(destination AS BLOB)) <= 40),
  originator TEXT NOT NULL CHECK (length(CAST(originator AS BLOB)) <= 40),
  extra_address TEXT NOT NULL CHECK (length(CAST(extra_address AS BLOB)) <= 40),
  coding INTEGER NOT NULL CHECK (coding BETWEEN 0 AND 255),
  stored_year INTEGER NOT NULL, stored_month INTEGER NOT NULL, stored_day INTEGER NOT NULL,
  stored_hour INTEGER NOT NULL, stored_minute INTEGER NOT NULL, stored_second INTEGER NOT NULL,
  received_year INTEGER NOT NULL, received_month INTEGER NOT NULL, received_day INTEGER NOT NULL,
  received_hour INTEGER NOT NULL, received_minute INTEGER NOT NULL, received_second INTEGER NOT NULL,
  text BLOB NOT NULL CHECK (length(text) <= 320),
  status INTEGER NOT NULL CHECK (status BETWEEN 1 AND 5)
);
)";

// Version 2: the PC's contacts, one row per MEC_CONTACT_RECORD, and their
// groups. Texts are text columns (UTF-8, readable in the sqlite3 shell),
// each at most its field's width less the NUL. The record's reserved
// blocks are kept byte for byte as blobs without their trailing zeros;
// numbers_rest holds the five 128-byte blocks after the numbers, one after
// the other. Groups are separate: deleting one leaves its contacts.
constexpr const char* kContacts = R"(
CREATE TABLE contacts (
  idx INTEGER PRIMARY KEY CHECK (idx BETWEEN 1 AND 65535),
  group_id INTEGER NOT NULL CHECK (group_id BETWEEN 0 AND 4294967295),
  name TEXT NOT NULL CHECK (length(CAST(name AS BLOB)) <= 127),
  second_text TEXT NOT NULL CHECK (length(CAST(second_text AS BLOB)) <= 127),
  third_text TEXT NOT NULL CHECK (length(CAST(third_text AS BLOB)) <= 127),
  email TEXT NOT NULL CHECK (length(CAST(email AS BLOB)) <= 129),
  note TEXT NOT NULL CHECK (length(CAST(note AS BLOB)) <= 127),
  web TEXT NOT NULL CHECK (length(CAST(web AS BLOB)) <= 127),
  number1 TEXT NOT NULL CHECK (length(CAST(number1 AS BLOB)) <= 49),
  number2 TEXT NOT NULL CHECK (length(CAST(number2 AS BLOB)) <= 49),
  number3 TEXT NOT NULL CHECK (length(CAST(number3 AS BLOB)) <= 49),
  number4 TEXT NOT NULL CHECK (length(CAST(number4 AS BLOB)) <= 49),
  number5 TEXT NOT NULL CHECK (length(CAST(number5 AS BLOB)) <= 49),
  reserved INTEGER NOT NULL CHECK (reserved BETWEEN 0 AND 4294967295),
  reserved_a BLOB NOT NULL CHECK (length(reserved_a) <= 650),
  reserved_b BLOB NOT NULL CHECK (length(reserved_b) <= 650),
  reserved_value INTEGER NOT NULL CHECK (reserved_value BETWEEN 0 AND 65535),
  unused BLOB NOT NULL CHECK (length(unused) <= 128),
  numbers_rest BLOB NOT NULL CHECK (length(numbers_rest) <= 640)
);
CREATE TABLE contact_groups (
  id INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 4294967295),
  name TEXT NOT NULL CHECK (length(CAST(name AS BLOB)) <= 32)
);
)";

// Version 3: the PC's call entries (missed, received, dialled calls and
// the connection log), one row per MEC_CALL_ENTRY. The id is the entry id
// the program deletes by; AUTOINCREMENT never hands out an id again, so a
// list still showing an entry that went cannot delete its successor. The
// index serves the walk and the bound of each kind, both oldest first.
constexpr const char* kCallEntries = R"(
CREATE TABLE call_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT CHECK (id BETWEEN 1 AND 4294967295),
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 4),
  text TEXT NOT NULL CHECK (length(CAST(text AS BLOB)) <= 43),
  duration INTEGER NOT NULL CHECK (duration BETWEEN 0 AND 4294967295),
  bytes_sent REAL NOT NULL,
  bytes_received REAL NOT NULL,
  year INTEGER NOT NULL CHECK (year BETWEEN 0 AND 65535),
  month INTEGER NOT NULL CHECK (month BETWEEN 0 AND 65535),
  day INTEGER NOT NULL CHECK (day BETWEEN 0 AND 65535),
  hour INTEGER NOT NULL CHECK (hour BETWEEN 0 AND 65535),
  minute INTEGER NOT NULL CHECK (minute BETWEEN 0 AND 65535),
  second INTEGER NOT NULL CHECK (second BETWEEN 0 AND 65535)
);
CREATE INDEX call_entries_by_time ON call_entries (kind, year, month, day, hour, minute, second, id);
)";

constexpr const char* kMigrations[] = {kMessages, kContacts, kCallEntries};

constexpr Table kTables[] = {
    {"messages", MessageColumns, 1},
    {"contacts", ContactColumns, 2},
    {"contact_groups", GroupColumns, 2},
    {"call_entries", CallEntryColumns, 3},
};

} // namespace

std::span<const char* const> migrations()
{
    return kMigrations;
}

int currentVersion()
{
    return static_cast<int>(std::size(kMigrations));
}

std::span<const Table> tables()
{
    return kTables;
}

} // namespace pcstore::schema
