#pragma once

// The connection log without its window: every finished dial-up connection
// is one call entry of kind 4 on the PC (the library keeps them), and the
// log page shows them with their texts, totals and sort order from here.

#include "dataconn/ConnectionStatistics.h"
#include "device/MecApi.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TBL_Cr;

namespace datalog {

// What the Internet page knows of a connection when it ends.
using FinishedConnection = ConnectionRecord;

// The user name goes into the record's text in at most this many bytes of
// UTF-8, never cut inside a character.
constexpr std::size_t UserNameBytes = 39;
// What the totals and empty fields show when there is nothing to count.
inline const QString NoValue = QStringLiteral("________");

// The record of a finished connection: start = end - seconds. Nothing for
// a connection of 0 seconds or without a valid end.
std::optional<MEC_CALL_ENTRY> logEntryOf(const FinishedConnection& connection);

// Two months back from today, the day kept but limited to the length of
// that month: 31 March gives 31 January, 30 April the end of February.
QDate cutoffDate(QDate today);
// "%04d-%02d-%02d" of the date a record started on, or of a date; the two
// are compared as texts, so a record whatever numbers it holds has a place.
QString dateKey(const MEC_CALL_ENTRY& record);
QString dateKey(QDate date);

// "%4d-%02d-%02d  %02d:%02d:%02d" of the start; the end is the start plus
// the duration (empty when the start is no valid time).
QString startText(const MEC_CALL_ENTRY& record);
QString endText(const MEC_CALL_ENTRY& record);
// "%02d:%02d:%02d", the hours as many digits as they take.
QString durationText(std::uint64_t seconds);
// The byte count in KB, MB (from 1024 KB) or GB (from 1048576 KB), "%3.2f".
QString bytesText(double bytes);

// What the records started after the cutoff day add up to: each record's
// sent and received KB rounded to two decimals, and their seconds.
struct Totals {
    double kilobytes = 0;
    std::uint64_t seconds = 0;
};
Totals totalsOf(const std::vector<MEC_CALL_ENTRY>& records, QDate cutoff);
QString totalDataText(double kilobytes);  // NoValue for 0
QString totalTimeText(std::uint64_t seconds);  // "%d:%02d:%02d", NoValue for 0

// A list row: its caption (column 0, empty), its sub-items (columns 1-6:
// user name, start, end, duration, received, sent) and its record.
struct Row {
    QString caption;
    QStringList subItems;
    MEC_CALL_ENTRY record{};
};
Row rowOf(const MEC_CALL_ENTRY& record);
// <0, 0, >0 as a sorts before, with or after b by column: the caption and
// the texts case-insensitively (the zero-padded times sort by time), the
// duration and the byte counts by their stored values; a column beyond the
// sub-items of either row by the number of sub-items.
int compareRows(const Row& a, const Row& b, int column);

} // namespace datalog

// The log's records in the library: kind 4, storage 2.
class ConnectionLog {
public:
    // A library that walks on and on is stopped here.
    static constexpr int MaxRecords = 10000;

    explicit ConnectionLog(TBL_Cr& calls) : calls_(calls) {}

    // Every record, oldest first. false when the library could not read
    // them (13, none, is success).
    bool load(std::vector<MEC_CALL_ENTRY>& records) const;
    // Stores the record of a finished connection; false for one of 0
    // seconds (nothing stored) or when the library refused it.
    bool write(const datalog::FinishedConnection& connection);
    bool remove(std::uint32_t entryId);
    bool clear();
    // Deletes the records that started before the cutoff day, last first;
    // the ids the library deleted.
    std::vector<std::uint32_t> purge(const std::vector<MEC_CALL_ENTRY>& records, QDate cutoff);

private:
    TBL_Cr& calls_;
};
