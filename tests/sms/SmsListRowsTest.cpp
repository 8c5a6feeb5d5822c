// How the message list shows a message, and the reader's short labels.

#include "MessageBoxRecording.h"
#include "device/MecApi.h"
#include "sms/SmsListModel.h"
#include "sms/SmsListRows.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a zero-initialised record, so every field not set here (storage, folder, long-message
// data) starts at zero; only number, date and status are filled in.
SMS_RECORD message(const char* number, const char* date, std::uint8_t status = mecsms::StatusRead)
{
    SMS_RECORD r{};
    std::strcpy(r.number, number);
    std::strcpy(r.date, date);
    r.status = status;
    return r;
}

// Builds a long message of `total` parts with only the first `present` part entries filled. For
// example, joined(2, 3) fills parts[0] and parts[1] and leaves parts[2] zero.
SMS_RECORD joined(int present, int total)
{
    SMS_RECORD r = message("10086", "2026-01-02  03:04:05");
    r.longMessage = 1;
    r.totalParts = static_cast<std::uint8_t>(total);
    for (int i = 0; i < present; ++i)
        r.parts[i] = {static_cast<std::uint16_t>(i + 1), 1, static_cast<std::uint8_t>(i + 1)};
    return r;
}

// Each row pairs a record and a column with the text cellText must give. A date "2026-12-13
// 09:05:07" is shown as "13-12-2026 09:05:07", and an empty or unreadable date becomes all zeros.
// Only an unread message gets the "new" label. A long message shows "present/total" only when at
// least one part is present.
TEST(SmsListRows, TheCellsOfARow)
{
    useShippedLanguage();
    struct Row {
        SMS_RECORD record;
        int column;
        QString text;
    };
    const std::vector<Row> rows = {
        {message("+8613800000001", "2026-12-13  09:05:07"), smslist::Date, "13-12-2026 09:05:07"},
        {message("+8613800000001", ""), smslist::Date, "00-00-0000 00:00:00"},
        {message("+8613800000001", "garbage"), smslist::Date, "00-00-0000 00:00:00"},
        {message("+8613800000001", ""), smslist::Number, "+8613800000001"},
        {message("1", "", mecsms::StatusUnread), smslist::Status, langText("STR_PB_STRING_NAME_NEW")},
        {message("1", "", mecsms::StatusRead), smslist::Status, ""},
        {message("1", "", mecsms::StatusSent), smslist::Status, ""},
        {joined(2, 3), smslist::Parts, "2/3"},
        {joined(0, 3), smslist::Parts, ""},
        {message("1", ""), smslist::Parts, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(smslist::cellText(row.record, row.column), row.text) << row.record.date << " " << row.column;
    // messageCount gives the number of parts present, but never less than one.
    EXPECT_EQ(smslist::messageCount(joined(3, 3)), 3);
    EXPECT_EQ(smslist::messageCount(joined(0, 3)), 1) << "a part that joined nothing is one message";
    EXPECT_EQ(smslist::messageCount(message("1", "")), 1);
}

// Descending by time gives b (2027-01-13), then c (2026-12-31), then a (2026-12-01), with dateless
// d last. Sorting the shown "DD-MM-YYYY" text would instead put "31-12-2026" before "13-01-2027".
TEST(SmsListRows, DatesSortInTheOrderOfTimeNotOfTheirText)
{
    SmsListModel model;
    model.setRows({message("a", "2026-12-01  10:00:00"), message("b", "2027-01-13  10:00:00"),
                   message("c", "2026-12-31  23:59:59"), message("d", "")});
    model.sort(smslist::Date, Qt::DescendingOrder);
    std::string order;
    for (const SMS_RECORD& r : model.rows())
        order += r.number;
    EXPECT_EQ(order, "bcad");

    // Number order compares the number text, so a, b, c and d sort in that order.
    model.sort(smslist::Number, Qt::AscendingOrder);
    order.clear();
    for (const SMS_RECORD& r : model.rows())
        order += r.number;
    EXPECT_EQ(order, "abcd");
}

// A QItemSelectionModel keeps a selection through a sort only through persistent indexes. This
// test shows that the sort moves them along with the rows: "a" starts at row 0 and ends last, and
// it is still the one selected.
TEST(SmsListRows, SortingKeepsTheSelectionOnItsMessages)
{
    SmsListModel model;
    model.setRows({message("a", "2026-12-01  10:00:00"), message("b", "2027-01-13  10:00:00"),
                   message("c", "2026-12-31  23:59:59")});
    QItemSelectionModel selection(&model);
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    model.sort(smslist::Date, Qt::DescendingOrder);
    const QModelIndexList selected = selection.selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_STREQ(model.row(selected.front().row()).number, "a");
}

// The rows fit a limit of 20 UTF-8 bytes. Anything longer is cut to whole characters within 17
// bytes, and then "..." is added. For example, 21 'a's become 17 'a's plus "...", which is 20
// bytes.
TEST(SmsListRows, ShortLabelsNeverCutACharacter)
{
    struct Row {
        QString text;
        QString shown;
    };
    const QString chinese = QString::fromUtf8("张伟李娜王芳刘洋陈静");  // 10 characters, 30 bytes
    const std::vector<Row> rows = {
        {QString(20, 'a'), QString(20, 'a')},
        {QString(21, 'a'), QString(17, 'a') + "..."},
        {QString(25, 'a'), QString(17, 'a') + "..."},
        // Five three-byte characters take 15 bytes, a sixth would make 18.
        {chinese, chinese.left(5) + "..."},
        {QString::fromUtf8("张伟"), QString::fromUtf8("张伟")},
        // A character outside the basic plane: four bytes, two UTF-16 units.
        {QString(16, 'a') + QString::fromUtf8("😀😀"), QString(16, 'a') + "..."},
        {QString(), QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(smslist::shortLabelText(row.text), row.shown) << row.text.toStdString();
}

} // namespace
