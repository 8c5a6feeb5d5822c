#pragma once

// The call records' logic without the page: the record of a finished call,
// a row's texts and order, the count label and which buttons a selection
// allows.

#include "device/MecApi.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace callrecords {

// What the page shows as a kind's capacity.
constexpr int Capacity = 50;
// A number longer than this is cut to fit the record's text.
constexpr int MaxNumberBytes = 43;

// The record of a call that started at `start` and ended at `now`, of kind
// 1 missed, 2 received or 3 dialled, in the PC storage; none without a
// start time or for another kind. A start after `now` (the clock went back)
// gives 0 seconds.
std::optional<MEC_CALL_ENTRY> recordOf(std::uint8_t kind, const QDateTime& start, const QString& number,
                                       const QDateTime& now);

QString numberOf(const MEC_CALL_ENTRY& record);
// "2026-12-13  09:05:01": two blanks between date and time.
QString dateTimeText(const MEC_CALL_ENTRY& record);
// "01:02:03"; a hundred hours and more take three digits.
QString durationText(std::uint32_t seconds);

// One row: the empty caption of the check-box column, then name, number,
// date and time, duration. `name` is the number's contact name, empty for
// none; a record without a number shows "CALL_MEMO_STR_NONUM" instead.
struct Row {
    QString caption;
    QStringList subItems;
    MEC_CALL_ENTRY record{};
};
Row rowOf(const MEC_CALL_ENTRY& record, const QString& name);

// <0, 0, >0 as a sorts before, with or after b by column: column 0 the
// captions, a column beyond the sub-items of either row the number of
// sub-items, the others the texts case-insensitively (the zero-padded
// times sort by time).
int compareRows(const Row& a, const Row& b, int column);

// "12/50 missed calls saved".
QString countText(std::uint32_t count, std::uint8_t kind);
// The list's caption and the main window's title for a kind.
QString captionOf(std::uint8_t kind);

struct Buttons {
    bool dial = false;
    bool newMessage = false;
    bool saveNumber = false;
    bool remove = false;
    bool clear = false;
    bool operator==(const Buttons&) const = default;
};
Buttons buttonsFor(int rows, int selected);

} // namespace callrecords
