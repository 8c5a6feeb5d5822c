// The call records: the record of a finished call and a row's texts, and
// the page over the real library with its store in a temporary folder.

#include "LogLibrary.h"
#include "MessageBoxRecording.h"
#include "calls/CallRecords.h"
#include "calls/Ui_crform.h"
#include "config/ResStringManager.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A fixed "now" keeps the date and duration texts reproducible.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0, 0));

TEST(CallRecordLogic, TheRecordOfAFinishedCall)
{
    useShippedLanguage();
    // The start is 3725 s (1 h 2 min 5 s) before 10:00:00, which gives the 08:57:55 text below and
    // a duration of 3725.
    const std::optional<MEC_CALL_ENTRY> dialled =
        callrecords::recordOf(mecCall::Dialled, kNow.addSecs(-3725), QStringLiteral("+8613800000000"), kNow);
    ASSERT_TRUE(dialled);
    EXPECT_EQ(dialled->kind, mecCall::Dialled);
    EXPECT_EQ(dialled->storage, mecsms::Pc);
    EXPECT_EQ(dialled->recordSize, 0u);
    EXPECT_EQ(dialled->duration, 3725u);
    EXPECT_EQ(callrecords::dateTimeText(*dialled), "2026-12-13  08:57:55");
    EXPECT_EQ(callrecords::numberOf(*dialled), "+8613800000000");

    // A call with no valid start time yields no record.
    EXPECT_FALSE(callrecords::recordOf(mecCall::Missed, QDateTime(), QStringLiteral("1"), kNow)) << "no start time";
    // A connection log entry is not a kind this record accepts.
    EXPECT_FALSE(callrecords::recordOf(mecCall::ConnectionLog, kNow, QStringLiteral("1"), kNow));
    // A start 60 s after the end is clamped to a duration of 0.
    EXPECT_EQ(callrecords::recordOf(mecCall::Missed, kNow.addSecs(60), QStringLiteral("1"), kNow)->duration, 0u)
        << "a clock set back gives no negative time";

    // A number longer than the record holds is cut, never inside a character.
    const QString longNumber = QString(42, QLatin1Char('1')) + QStringLiteral("€9");
    const MEC_CALL_ENTRY cut = *callrecords::recordOf(mecCall::Missed, kNow, longNumber, kNow);
    EXPECT_EQ(callrecords::numberOf(cut), QString(42, QLatin1Char('1')));
    EXPECT_EQ(cut.text[43], 0);
}

TEST(CallRecordLogic, RowsCountsAndButtons)
{
    useShippedLanguage();
    MEC_CALL_ENTRY withheld = *callrecords::recordOf(mecCall::Missed, kNow, QString(), kNow);
    // 100*3600+61 = 360061 s, shown as "100:01:01": hours are not wrapped.
    withheld.duration = 100 * 3600 + 61;
    // With no number, the row shows the no-number text and an empty name, ignoring the name passed
    // in.
    const callrecords::Row row = callrecords::rowOf(withheld, QStringLiteral("ignored"));
    EXPECT_EQ(row.subItems, (QStringList{langText("CALL_MEMO_STR_NONUM"), QString(), "2026-12-13  10:00:00", "100:01:01"}));
    EXPECT_EQ(callrecords::rowOf(*callrecords::recordOf(mecCall::Missed, kNow, "10086", kNow), "Service").subItems[0],
              "Service");

    // The count is shown out of 50, the most a kind keeps.
    EXPECT_EQ(callrecords::countText(12, mecCall::Missed), "12/50 " + langText("CALLRECORDS_LAB_STR_CRSavedMissedRecordNum"));
    EXPECT_EQ(callrecords::countText(0, mecCall::Dialled), "0/50 " + langText("CALLRECORDS_LAB_STR_CRSavedDialedRecordNum"));

    struct Case {
        int rows, selected;
        callrecords::Buttons expected;
    };
    // No rows: nothing enabled. Rows but no selection: only Clear. One selected: every action. Two
    // selected: only message, remove and clear, since dialling and saving need a single number.
    const Case cases[] = {
        {0, 0, {}},
        {3, 0, {.clear = true}},
        {3, 1, {.dial = true, .newMessage = true, .saveNumber = true, .remove = true, .clear = true}},
        {3, 2, {.newMessage = true, .remove = true, .clear = true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callrecords::buttonsFor(c.rows, c.selected), c.expected) << c.rows << " " << c.selected;
}

// A fake host that records each callback the page makes, so tests can check what reached the main
// window.
struct RecordingHost : CallRecordsHost {
    QString caption() const override { return title; }
    void setCaption(const QString& text) override { title = text; }
    void clearMissedCall() override { ++missedCleared; }
    void dialNumber(const QString& number) override { dialled << number; }
    void saveNumber(const QString& number) override { saved << number; }
    void writeMessage(const QString& numbers) override { messages << numbers; }
    // An unknown number returns an empty name.
    QString contactName(const QString& number) override { return names.value(number); }

    QString title = QStringLiteral("Main");
    int missedCleared = 0;
    QStringList dialled, saved, messages;
    QHash<QString, QString> names;
};

class CallRecordsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.names.insert(QStringLiteral("13800000001"), QStringLiteral("Alice"));
        // The page's clock is fixed, so times and durations match `kNow`.
        page.setClock([] { return kNow; });
    }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < page.LvCallRecord->topLevelItemCount(); ++i)
            texts << page.LvCallRecord->topLevelItem(i)->text(c);
        return texts;
    }
    void select(const QStringList& numbers)
    {
        for (int i = 0; i < page.LvCallRecord->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = page.LvCallRecord->topLevelItem(i);
            // Rows are selected by their number column (2); any row not listed is deselected.
            item->setSelected(numbers.contains(item->text(2)));
        }
    }
    std::uint32_t stored(std::uint8_t kind)
    {
        std::uint32_t n = 0;
        // Counts the stored records of a kind through the real library, independently of what the
        // page shows.
        library.calls.GetCallEntryCount(kind, mecsms::Pc, &n);
        return n;
    }

    // Members are built in declaration order, so the language is set before the page is
    // constructed.
    struct ShippedLanguage {
        ShippedLanguage() { useShippedLanguage(); }
    } language;
    LogLibrary library;
    RecordingHost host;
    MessageBoxRecording boxes;
    // Declared last, the page is built after the library and host it takes, and is destroyed
    // before them.
    TCrForm page{library.calls, &host};
};

TEST_F(CallRecordsPage, ListsEachKindNewestFirstWithNames)
{
    page.AddCallRecord(mecCall::Missed, kNow.addSecs(-7200), QStringLiteral("13800000001"));
    page.AddCallRecord(mecCall::Missed, kNow.addSecs(-60), QStringLiteral("10086"));
    page.AddCallRecord(mecCall::Received, kNow.addSecs(-30), QStringLiteral("13800000001"));
    page.AddCallRecord(mecCall::Missed, QDateTime(), QStringLiteral("999"));  // no start: nothing
    EXPECT_EQ(stored(mecCall::Missed), 2u);

    page.show();
    EXPECT_EQ(host.title, langText("CALLRECORDS_BTN_STR_CRMissedRecord"));
    // Opening on missed calls clears the missed-call indicator once.
    EXPECT_EQ(host.missedCleared, 1) << "showing the missed calls clears the indicator";
    EXPECT_EQ(column(2), (QStringList{"10086", "13800000001"}));
    // Only "13800000001" has a name; the other row's name column is empty.
    EXPECT_EQ(column(1), (QStringList{"", "Alice"}));
    EXPECT_EQ(page.RecordSaved->text(), callrecords::countText(2, mecCall::Missed));

    page.CRReceived->click();
    EXPECT_EQ(page.kind(), mecCall::Received);
    // The received call started 30 s before now.
    EXPECT_EQ(column(4), QStringList{"00:00:30"});
    EXPECT_EQ(host.title, langText("CALLRECORDS_BTN_STR_CRReceivedRecord"));

    // A call that ends while its kind is shown joins the list at once.
    page.AddCallRecord(mecCall::Received, kNow.addSecs(-5), QStringLiteral("555"));
    EXPECT_EQ(column(2), (QStringList{"555", "13800000001"}));
    EXPECT_EQ(page.RecordSaved->text(), callrecords::countText(2, mecCall::Received));

    // A second sort on the number column reverses the order.
    page.LvCallRecordColumnClick(2);
    EXPECT_EQ(column(2), (QStringList{"13800000001", "555"})) << "a header click sorts that column the other way";

    page.hide();
    EXPECT_EQ(host.title, QStringLiteral("Main")) << "the main window's title comes back";
}

// The main window tells the page it is ending before its children are
// hidden and destroyed: the hide must not call back into a host half gone.
TEST_F(CallRecordsPage, AHostThatEndedIsNotCalledAnyMore)
{
    page.show();
    host.title = QStringLiteral("Ending");
    // After this, no host callback may run: no title restore on hide, no indicator clear on
    // showing again, and no dial, message or save.
    page.hostEnding();
    page.hide();
    page.show();
    page.AddCallRecord(mecCall::Missed, kNow.addSecs(-60), QStringLiteral("10086"));
    select({QStringLiteral("10086")});
    page.CRDiallingClick();
    page.CRNewMsgClick();
    page.CRSaveNumberClick();
    page.hide();
    EXPECT_EQ(host.title, "Ending");
    EXPECT_EQ(host.missedCleared, 1) << "only the first showing, while the host was there";
    EXPECT_TRUE(host.dialled.isEmpty() && host.messages.isEmpty() && host.saved.isEmpty());
}

TEST_F(CallRecordsPage, ActionsOnTheSelection)
{
    for (const char* number : {"111", "222", "333"})
        page.AddCallRecord(mecCall::Dialled, kNow.addSecs(-10), QString::fromLatin1(number));
    // Nothing is selected yet, so Dial is disabled while Clear is enabled.
    page.ShowKind(mecCall::Dialled);
    EXPECT_FALSE(page.CRDialling->isEnabled());
    EXPECT_TRUE(page.CRClear->isEnabled());

    select({"222"});
    EXPECT_TRUE(page.CRDialling->isEnabled());
    page.CRDiallingClick();
    page.CRSaveNumberClick();
    EXPECT_EQ(host.dialled, QStringList{"222"});
    EXPECT_EQ(host.saved, QStringList{"222"});

    select({"111", "333"});
    EXPECT_FALSE(page.CRDialling->isEnabled());
    EXPECT_FALSE(page.CRSaveNumber->isEnabled());
    EXPECT_TRUE(page.CRNewMsg->isEnabled());
    page.CRDiallingClick();
    page.CRNewMsgClick();
    EXPECT_EQ(host.dialled, QStringList{"222"}) << "no call with two rows chosen";
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0], QStringLiteral("111;333")) << "in list order, no ';' at the end";

    // Deleting asks first; "no" keeps everything.
    boxes.answers = {2};
    page.CRDeleteClick();
    EXPECT_EQ(stored(mecCall::Dialled), 3u);
    boxes.answers = {1};
    page.CRDeleteClick();
    EXPECT_EQ(boxes.boxes.back().text, langText("CALLRECORDS_MSG_STR_CRDeleteCallRecordsWarning"));
    EXPECT_EQ(column(2), QStringList{"222"});
    EXPECT_EQ(stored(mecCall::Dialled), 1u);
    EXPECT_EQ(page.RecordSaved->text(), callrecords::countText(1, mecCall::Dialled));

    boxes.answers = {1};
    page.CRClearClick();
    EXPECT_EQ(page.LvCallRecord->topLevelItemCount(), 0);
    EXPECT_EQ(stored(mecCall::Dialled), 0u);
    EXPECT_FALSE(page.CRClear->isEnabled());
}

TEST_F(CallRecordsPage, EmptyingTheMissedCallsClearsTheIndicatorAndAKindKeepsFifty)
{
    // 52 missed calls, one second apart, numbered 1000 to 1051; only the 50 newest are kept, so
    // 1000 and 1001 are dropped.
    for (int i = 0; i < 52; ++i)
        page.AddCallRecord(mecCall::Missed, kNow.addSecs(-600 + i), QString::number(1000 + i));
    page.ShowKind(mecCall::Missed);
    EXPECT_EQ(page.LvCallRecord->topLevelItemCount(), 50);
    EXPECT_EQ(page.RecordSaved->text(), callrecords::countText(50, mecCall::Missed));
    EXPECT_EQ(page.LvCallRecord->topLevelItem(0)->text(2), "1051") << "the newest first, the oldest gone";

    const int before = host.missedCleared;
    page.LvCallRecord->selectAll();
    boxes.answers = {1};
    page.CRDeleteClick();
    EXPECT_EQ(page.LvCallRecord->topLevelItemCount(), 0);
    // Deleting every missed call clears the indicator once more.
    EXPECT_EQ(host.missedCleared, before + 1);
}

}  // namespace
