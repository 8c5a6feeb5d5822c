/*
 * Turns a finished call into a fixed-size record in the PC storage, and turns records back into
 * the texts, sort order, count label and button states of the call records page. recordOf fills
 * the record. rowOf reads it back through numberOf and the two formatters, and compareRows orders
 * the rows rowOf builds. Every label goes through the language table.
 */
#include "calls/CallRecords.h"

#include "config/ResStringManager.h"

#include <cstring>

namespace callrecords {

namespace {

int sign(int value)
{
    // Reduces a comparison to -1, 0 or 1; for example, a result of -5 from QString::compare
    // becomes -1.
    return (value > 0) - (value < 0);
}

// The longest prefix of the text that fits `bytes` of UTF-8 whole.
QByteArray utf8Within(const QString& text, int bytes)
{
    QByteArray out = text.toUtf8();
    if (out.size() <= bytes)
        return out;
    int end = bytes;
    // Back to the first byte of a character.
    while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80)
        --end;
    return out.left(end);
}

} // namespace

std::optional<MEC_CALL_ENTRY> recordOf(std::uint8_t kind, const QDateTime& start, const QString& number,
                                       const QDateTime& now)
{
    if (!start.isValid() || kind < mecCall::Missed || kind > mecCall::Dialled)
        return std::nullopt;
    MEC_CALL_ENTRY record{};
    const qint64 seconds = start.secsTo(now);
    // A span too long for 32 bits is clamped to UINT32_MAX instead of wrapping.
    record.duration = seconds > 0 ? static_cast<std::uint32_t>(std::min<qint64>(seconds, UINT32_MAX)) : 0;
    record.storage = mecsms::Pc;
    record.kind = kind;
    const QDate day = start.date();
    const QTime time = start.time();
    // The fields are year, month, day, hour, minute and second, in the index order that
    // dateTimeText reads back.
    const int fields[6] = {day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
    for (int i = 0; i < 6; ++i)
        record.dateTime[i] = static_cast<std::uint16_t>(fields[i]);
    const QByteArray text = utf8Within(number, MaxNumberBytes);
    // The bytes after the copied text stay zero from the value-initialisation of record.
    std::memcpy(record.text, text.constData(), static_cast<std::size_t>(text.size()));
    return record;
}

QString numberOf(const MEC_CALL_ENTRY& record)
{
    // qstrnlen stops at the first zero byte or at the field's end, so a number that fills the
    // whole field without a terminator is still read within bounds.
    return QString::fromUtf8(record.text, static_cast<int>(qstrnlen(record.text, sizeof record.text)));
}

QString dateTimeText(const MEC_CALL_ENTRY& r)
{
    return QString::asprintf("%04d-%02d-%02d  %02d:%02d:%02d", r.dateTime[0], r.dateTime[1], r.dateTime[2],
                             r.dateTime[3], r.dateTime[4], r.dateTime[5]);
}

QString durationText(std::uint32_t seconds)
{
    // Example: 3725 seconds gives 3725/3600 = 1, 3725/60 % 60 = 2 and 3725 % 60 = 5, shown as
    // 01:02:05.
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

Row rowOf(const MEC_CALL_ENTRY& record, const QString& name)
{
    Row row;
    row.record = record;
    const QString number = numberOf(record);
    // The first sub-item is the name column; a record with an empty number shows the no-number
    // text there in place of the name.
    row.subItems = {number.isEmpty() ? langText("CALL_MEMO_STR_NONUM") : name, number, dateTimeText(record),
                    durationText(record.duration)};
    return row;
}

int compareRows(const Row& a, const Row& b, int column)
{
    if (column == 0)
        return sign(QString::compare(a.caption, b.caption, Qt::CaseInsensitive));
    // Column n reads sub-item n-1. When either row lacks that sub-item, the row with more
    // sub-items sorts after the other.
    if (column > a.subItems.size() || column > b.subItems.size())
        return sign(static_cast<int>(a.subItems.size() - b.subItems.size()));
    return sign(QString::compare(a.subItems[column - 1], b.subItems[column - 1], Qt::CaseInsensitive));
}

QString countText(std::uint32_t count, std::uint8_t kind)
{
    const char* key = kind == mecCall::Received  ? "CALLRECORDS_LAB_STR_CRSavedReceivedRecordNum"
                      : kind == mecCall::Dialled ? "CALLRECORDS_LAB_STR_CRSavedDialedRecordNum"
                                                 : "CALLRECORDS_LAB_STR_CRSavedMissedRecordNum";
    return QString::number(count) + QLatin1Char('/') + QString::number(Capacity) + QLatin1Char(' ') + langText(key);
}

QString captionOf(std::uint8_t kind)
{
    return langText(kind == mecCall::Received  ? "CALLRECORDS_BTN_STR_CRReceivedRecord"
                    : kind == mecCall::Dialled ? "CALLRECORDS_BTN_STR_CRDialedRecord"
                                               : "CALLRECORDS_BTN_STR_CRMissedRecord");
}

Buttons buttonsFor(int rows, int selected)
{
    Buttons b;
    if (rows == 0)
        return b;
    b.clear = true;
    // The new-message and remove buttons need at least one selected row, and dial and save-number
    // need exactly one. With rows present but none selected, only clear is on.
    b.newMessage = b.remove = selected >= 1;
    b.dial = b.saveNumber = selected == 1;
    return b;
}

} // namespace callrecords
