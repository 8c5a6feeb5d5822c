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

constexpr const char* kMigrations[] = {kMessages};

constexpr Table kTables[] = {
    {"messages", MessageColumns},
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
