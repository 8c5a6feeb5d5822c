/*
 * Turns finished dial-up connections into call entries for the TBL_Cr library, and turns those
 * entries back into list rows, texts and totals for the log page. The datalog functions do no I/O.
 * logEntryOf builds the record a connection leaves behind. dateKey and cutoffDate decide which
 * records are counted or purged. rowOf and compareRows feed the list. ConnectionLog wraps the
 * library calls, and each of them succeeds only on mec::Ok.
 */
#include "dataconn/ConnectionLog.h"

#include "business/TBL_Cr.h"
#include "device/MecCodes.h"
#include "platform/RecordText.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace datalog {

namespace {

constexpr double kKilo = 1024.0;
constexpr double kMegaInKilo = 1024.0;
constexpr double kGigaInKilo = 1048576.0;

// A stored month of 13 or an hour of 24 gives an invalid QDateTime, and endText then shows an
// empty text.
QDateTime startOf(const MEC_CALL_ENTRY& r)
{
    const QDate date(r.dateTime[0], r.dateTime[1], r.dateTime[2]);
    const QTime time(r.dateTime[3], r.dateTime[4], r.dateTime[5]);
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

QString dateTimeText(int year, int month, int day, int hour, int minute, int second)
{
    return QString::asprintf("%4d-%02d-%02d  %02d:%02d:%02d", year, month, day, hour, minute, second);
}

// The unit is chosen from the KB value before dividing. Example: 500 KB gives "500.00KB", and 1536
// KB gives "1.50MB".
QString kilobytesText(double kilobytes)
{
    if (kilobytes < kMegaInKilo)
        return QString::asprintf("%3.2f", kilobytes) + QStringLiteral("KB");
    if (kilobytes < kGigaInKilo)
        return QString::asprintf("%3.2f", kilobytes / kMegaInKilo) + QStringLiteral("MB");
    return QString::asprintf("%3.2f", kilobytes / kGigaInKilo) + QStringLiteral("GB");
}

// Example: 2.346 becomes 2.35.
double roundedToCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Maps any ordering to -1, 0 or 1. compareRows uses it both on two values and on a compare result
// against 0.
template <class T>
int sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::optional<MEC_CALL_ENTRY> logEntryOf(const FinishedConnection& connection)
{
    if (connection.seconds == 0 || !connection.end.isValid())
        return std::nullopt;
    // Example: an end of 10:00:30 with 90 seconds gives a start of 09:59:00.
    const QDateTime start = connection.end.addSecs(-static_cast<qint64>(connection.seconds));
    MEC_CALL_ENTRY r{};
    r.recordSize = sizeof(MEC_CALL_ENTRY);
    const QByteArray name = connection.userName.toUtf8();
    // The limit counts UTF-8 bytes, not characters, so a name in a non-Latin script keeps fewer
    // characters.
    copyRecordText(r.text, sizeof r.text, std::string_view(name.constData(), static_cast<std::size_t>(name.size())),
                   UserNameBytes);
    r.duration = connection.seconds;
    r.bytesSent = static_cast<double>(connection.bytesSent);
    r.bytesReceived = static_cast<double>(connection.bytesReceived);
    r.kind = mecCall::ConnectionLog;
    const QDate date = start.date();
    const QTime time = start.time();
    const int parts[6] = {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
    for (int i = 0; i < 6; ++i)
        r.dateTime[i] = static_cast<std::uint16_t>(std::clamp(parts[i], 0, 65535));
    r.storage = mecsms::Pc;
    return r;
}

QDate cutoffDate(QDate today)
{
    int year = today.year();
    // Example: month 1 gives month -1, which becomes month 11 of the year before.
    int month = today.month() - 2;
    if (month < 1) {
        month += 12;
        --year;
    }
    const int days = QDate(year, month, 1).daysInMonth();
    // Example: day 30 of month 4 gives month 2, and the day is cut to 28 or 29.
    return QDate(year, month, std::min(today.day(), days));
}

QString dateKey(const MEC_CALL_ENTRY& record)
{
    // Zero padding makes text order match date order, for example year 999 becomes "0999".
    return QString::asprintf("%04d-%02d-%02d", record.dateTime[0], record.dateTime[1], record.dateTime[2]);
}

QString dateKey(QDate date)
{
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString startText(const MEC_CALL_ENTRY& r)
{
    return dateTimeText(r.dateTime[0], r.dateTime[1], r.dateTime[2], r.dateTime[3], r.dateTime[4], r.dateTime[5]);
}

QString endText(const MEC_CALL_ENTRY& record)
{
    const QDateTime start = startOf(record);
    if (!start.isValid())
        return {};
    const QDateTime end = start.addSecs(record.duration);
    return dateTimeText(end.date().year(), end.date().month(), end.date().day(), end.time().hour(),
                        end.time().minute(), end.time().second());
}

QString durationText(std::uint64_t seconds)
{
    return QString::asprintf("%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                             static_cast<unsigned long long>(seconds / 60 % 60),
                             static_cast<unsigned long long>(seconds % 60));
}

QString bytesText(double bytes)
{
    return kilobytesText(bytes / kKilo);
}

Totals totalsOf(const std::vector<MEC_CALL_ENTRY>& records, QDate cutoff)
{
    const QString after = dateKey(cutoff);
    Totals totals;
    for (const MEC_CALL_ENTRY& r : records) {
        // A record of the cutoff day itself is listed but not counted.
        if (dateKey(r) <= after)
            continue;
        // Each record's two KB figures are rounded to cents before they are added, so the total is
        // a sum of two-decimal values.
        totals.kilobytes += roundedToCents(r.bytesSent / kKilo) + roundedToCents(r.bytesReceived / kKilo);
        totals.seconds += r.duration;
    }
    return totals;
}

QString totalDataText(double kilobytes)
{
    const double total = roundedToCents(kilobytes);
    // Rounding first means that a total under 0.005 KB counts as nothing and shows NoValue.
    return total == 0 ? NoValue : kilobytesText(total);
}

QString totalTimeText(std::uint64_t seconds)
{
    if (seconds == 0)
        return NoValue;
    // Unlike durationText, the hours have no padding: 3725 seconds gives "1:02:05", where
    // durationText gives "01:02:05".
    return QString::asprintf("%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                             static_cast<unsigned long long>(seconds / 60 % 60),
                             static_cast<unsigned long long>(seconds % 60));
}

Row rowOf(const MEC_CALL_ENTRY& record)
{
    Row row;
    row.record = record;
    // A full text field holds no terminator, so its length is bounded by the field size.
    row.subItems = {QString::fromUtf8(record.text, static_cast<int>(qstrnlen(record.text, sizeof record.text))),
                    startText(record),
                    endText(record),
                    durationText(record.duration),
                    bytesText(record.bytesReceived),
                    bytesText(record.bytesSent)};
    return row;
}

int compareRows(const Row& a, const Row& b, int column)
{
    // rowOf leaves the caption empty, so sorting by column 0 ranks every row it made as equal.
    if (column == 0)
        return sign(QString::compare(a.caption, b.caption, Qt::CaseInsensitive), 0);
    // Column n shows subItems[n-1]. A column past either row's sub-items compares the counts
    // instead of indexing.
    if (column > a.subItems.size() || column > b.subItems.size())
        return sign(a.subItems.size(), b.subItems.size());
    // Duration, received and sent sort by their stored numbers, because their texts switch between
    // KB, MB and GB and would not sort by size.
    switch (column) {
    case 4:
        return sign(a.record.duration, b.record.duration);
    case 5:
        return sign(a.record.bytesReceived, b.record.bytesReceived);
    case 6:
        return sign(a.record.bytesSent, b.record.bytesSent);
    default:
        return sign(QString::compare(a.subItems[column - 1], b.subItems[column - 1], Qt::CaseInsensitive), 0);
    }
}

} // namespace datalog

bool ConnectionLog::load(std::vector<MEC_CALL_ENTRY>& records) const
{
    return calls_.LoadCallEntries(mecCall::ConnectionLog, mecsms::Pc, records, MaxRecords) == mec::Ok;
}

bool ConnectionLog::write(const datalog::FinishedConnection& connection)
{
    std::optional<MEC_CALL_ENTRY> record = datalog::logEntryOf(connection);
    return record && calls_.SaveCallEntry(&*record) == mec::Ok;
}

bool ConnectionLog::remove(std::uint32_t entryId)
{
    return calls_.DeleteCallEntry(entryId, mecsms::Pc) == mec::Ok;
}

bool ConnectionLog::clear()
{
    return calls_.ClearCallEntries(mecCall::ConnectionLog, mecsms::Pc) == mec::Ok;
}

std::vector<std::uint32_t> ConnectionLog::purge(const std::vector<MEC_CALL_ENTRY>& records, QDate cutoff)
{
    const QString before = datalog::dateKey(cutoff);
    std::vector<std::uint32_t> deleted;
    // Walks from the last record to the first. An id is returned only when the library deleted it,
    // so the caller drops just those rows.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (datalog::dateKey(*it) < before && remove(it->entryId))
            deleted.push_back(it->entryId);
    return deleted;
}
