/*
 * Turns a message record into the list's cell texts, sort keys and short label texts. Fixed-size
 * text fields are read up to their first zero or their full size. Dates are split by parseSmsDate
 * into six numbers. sortKey keys the date column by one number and every other column by its
 * case-folded cell text, with the time left at 0.
 */
#include "sms/SmsListRows.h"

#include "config/ResStringManager.h"
#include "device/MecApi.h"

#include <cstring>

namespace smslist {

namespace {
QString fieldText(const char* field, std::size_t size)
{
    // strnlen stops at the field's size, so a field filled to its end with no zero is still read
    // within its bounds.
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, size)));
}

// The record's date as one comparable number; 0 when it has none.
quint64 dateKey(const SMS_RECORD& record)
{
    std::uint16_t t[6] = {};
    if (!parseSmsDate(std::string_view(record.date, strnlen(record.date, sizeof record.date)), t))
        return 0;
    // Year, then month to second in two digits each (a field beyond its
    // range still orders as its number).
    quint64 key = t[0];
    // Each field after the year is given three decimal places: 2024-05-07 08:09:10 becomes
    // 2024005007008009010, which still fits in 64 bits.
    for (int i = 1; i < 6; ++i)
        key = key * 1000 + t[i];
    return key;
}
} // namespace

QString dayFirstDate(const char* date)
{
    std::uint16_t t[6] = {};
    // The parse result is not checked; t starts at zero, so any field the parse leaves unset shows
    // as zeros.
    parseSmsDate(std::string_view(date, strnlen(date, sizeof SMS_RECORD::date)), t);
    return QString::asprintf("%02d-%02d-%04d %02d:%02d:%02d", t[2], t[1], t[0], t[3], t[4], t[5]);
}

int messageCount(const SMS_RECORD& record)
{
    return isJoined(record) ? usedParts(record) : 1;
}

QString partsText(const SMS_RECORD& record)
{
    // A message not marked long, or one with no parts present, shows an empty parts cell.
    if (record.longMessage == 0 || usedParts(record) == 0)
        return {};
    return QString::asprintf("%d/%d", usedParts(record), record.totalParts);
}

QString cellText(const SMS_RECORD& record, int column)
{
    switch (column) {
    case Number: return fieldText(record.number, sizeof record.number);
    case Name: return fieldText(record.contactName, sizeof record.contactName);
    case Date: return dayFirstDate(record.date);
    case Status: return record.status == mecsms::StatusUnread ? langText("STR_PB_STRING_NAME_NEW") : QString();
    case Parts: return partsText(record);
    default: return {};
    }
}

SortKey sortKey(const SMS_RECORD& record, int column)
{
    if (column == Date)
        return {dateKey(record), {}};
    return {0, cellText(record, column).toCaseFolded()};
}

bool lessThan(const SMS_RECORD& a, const SMS_RECORD& b, int column)
{
    return sortKey(a, column) < sortKey(b, column);
}

QString shortLabelText(const QString& text, int limit, int keep)
{
    // With the defaults, a 25-byte text is cut to its first 17 bytes of whole characters and then
    // "..." is added, 20 bytes in all. A text of at most 20 bytes is returned as it is.
    if (text.toUtf8().size() <= limit)
        return text;
    QString kept;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        const int size = static_cast<int>(character.toUtf8().size());
        if (bytes + size > keep)
            break;
        kept += character;
        bytes += size;
        i += units;
    }
    return kept + QStringLiteral("...");
}

} // namespace smslist
