#pragma once

// How the message list shows a message: the cells of its row, their order
// when sorted, and the short forms the reader's labels take.

#include "business/SmsRecord.h"

#include <QString>

namespace smslist {

enum Column : int { Number = 0, Name = 1, Date = 2, Status = 3, Parts = 4, ColumnCount = 5 };

// "yyyy-mm-dd  hh:mm:ss" shown day first, "dd-mm-yyyy hh:mm:ss"; a text
// that is no such date (empty too) shows as all zeros.
QString dayFirstDate(const char* date);
// How many messages a row stands for: the parts present of a joined long
// message, else 1.
int messageCount(const SMS_RECORD& record);
// "present/total" for a joined long message, else empty.
QString partsText(const SMS_RECORD& record);
// The text of a cell; the status is the "new" text for an unread message.
QString cellText(const SMS_RECORD& record, int column);
// What a row sorts by in a column: the cell's text without case, or for
// the date column the time as a number (its day-first text would not sort
// by time), so that a sort works out each row's key once.
struct SortKey {
    quint64 time = 0;
    QString text;
    bool operator<(const SortKey& other) const
    {
        return time != other.time ? time < other.time : text < other.text;
    }
};
SortKey sortKey(const SMS_RECORD& record, int column);
bool lessThan(const SMS_RECORD& a, const SMS_RECORD& b, int column);

// A label's text: whole when it takes at most `limit` bytes (UTF-8), else
// its first characters within `keep` bytes and "...". A character is never
// cut in two.
QString shortLabelText(const QString& text, int limit = 20, int keep = 17);

} // namespace smslist
