#include "dataconn/Ui_datalogform.h"
#include "LogLibrary.h"
#include "MessageBoxRecording.h"
#include "widgets/TImButton.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct HostRecording : DataLogHost {
    void setCaption(const QString& text) override { captions << text; }
    void showInternetPage() override { ++internetShown; }
    QStringList captions;
    int internetShown = 0;
};

const QDate kToday(2009, 3, 31);  // the cutoff is 2009-01-31

class DataLogForm : public ::testing::Test {
protected:
    void SetUp() override { form.setToday([] { return kToday; }); }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < form.ListViewDataLog->topLevelItemCount(); ++i)
            texts << form.ListViewDataLog->topLevelItem(i)->text(c);
        return texts;
    }

    void select(const QStringList& users)
    {
        for (int i = 0; i < form.ListViewDataLog->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form.ListViewDataLog->topLevelItem(i);
            item->setSelected(users.contains(item->text(1)));
        }
    }

    static QDateTime when(int month, int day, int hour = 9)
    {
        return QDateTime(QDate(2009, month, day), QTime(hour, 0));
    }

    // Before the page, which reads its texts when it is made.
    struct ShippedLanguage {
        ShippedLanguage() { useShippedLanguage(); }
    } language;
    LogLibrary library;
    HostRecording host;
    MessageBoxRecording boxes;
    TDataLogForm form{library.calls, &host};
};

TEST_F(DataLogForm, ShowsItsTextsAndAListLikeAReport)
{
    form.show();
    EXPECT_EQ(host.captions, QStringList{"Connection log"});
    QTreeWidget* list = form.ListViewDataLog;
    EXPECT_EQ(list->columnCount(), 7);
    // Times, durations and amounts show whole in the font in use, and the
    // columns fit the list without a sideways scroll.
    EXPECT_EQ(list->columnWidth(0), 0);
    const QFontMetrics metrics = list->fontMetrics();
    const char* const widest[7] = {nullptr, nullptr, "2026-12-13  23:59:59", "2026-12-13  23:59:59", "99:59:59",
                                   "1023.99MB", "1023.99MB"};
    int total = 0;
    for (int c = 1; c < 7; ++c) {
        total += list->columnWidth(c);
        if (widest[c]) {
            EXPECT_GT(list->columnWidth(c), metrics.horizontalAdvance(QString::fromLatin1(widest[c]))) << c;
        }
    }
    EXPECT_GE(list->columnWidth(1), 60);
    EXPECT_LE(list->columnWidth(1), 103);
    EXPECT_LE(total, list->viewport()->width());
    EXPECT_EQ(list->headerItem()->text(1), "User name");
    EXPECT_EQ(list->headerItem()->text(6), "Sent");
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form.ClearAllButton->text(), "Delete all");
    EXPECT_EQ(form.DeleteButton->text(), "Delete");
    EXPECT_EQ(form.ReturnButton->text(), "Back");
    EXPECT_EQ(form.TotleLabel->text(), "Total data:");
    EXPECT_EQ(form.TotalTime->toolTip(), "Totals of the last two months");
    EXPECT_EQ(form.TotleDataValue->text(), "________");
    EXPECT_FALSE(form.ClearAllButton->isEnabled());
    EXPECT_FALSE(form.DeleteButton->isEnabled());

    form.ReturnButtonClick();
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(host.internetShown, 1);
    EXPECT_EQ(host.captions.last(), "Internet");
}

TEST_F(DataLogForm, RowsTotalsAndSortingByTheStoredBytes)
{
    library.save(when(3, 1), 3600, 2.0 * 1024 * 1024, 1024, "big");
    library.save(when(3, 2), 61, 900.0 * 1024, 2048, "small");
    library.save(when(1, 31), 100, 1024.0 * 1024 * 1024, 0, "on the cutoff day");
    form.Reload();
    EXPECT_EQ(column(1), (QStringList{"big", "on the cutoff day", "small"})) << "by user name at first";
    EXPECT_EQ(column(0), (QStringList{"", "", ""}));
    EXPECT_EQ(column(2)[0], "2009-03-01  09:00:00");
    EXPECT_EQ(column(3)[0], "2009-03-01  10:00:00");
    EXPECT_EQ(column(4)[0], "01:00:00");
    EXPECT_EQ(column(5)[0], "1.00KB");
    EXPECT_EQ(column(6)[0], "2.00MB");
    // 2048 + 1 + 900 + 2 KB; the cutoff day's gigabyte is not counted.
    EXPECT_EQ(form.TotleDataValue->text(), "2.88MB");
    EXPECT_EQ(form.TotalTime->text(), "1:01:01");
    EXPECT_TRUE(form.ClearAllButton->isEnabled());
    EXPECT_FALSE(form.DeleteButton->isEnabled());

    // Every click turns the direction: the first on "Sent" sorts down.
    form.ListViewDataLogColumnClick(6);
    EXPECT_EQ(form.sortDirection(), -1);
    EXPECT_EQ(column(6), (QStringList{"1.00GB", "2.00MB", "900.00KB"}));
    form.ListViewDataLogColumnClick(6);
    EXPECT_EQ(column(6), (QStringList{"900.00KB", "2.00MB", "1.00GB"}));
    form.ListViewDataLogColumnClick(1);
    EXPECT_EQ(column(1), (QStringList{"small", "on the cutoff day", "big"}));
    form.Reload();
    EXPECT_EQ(column(1), (QStringList{"small", "on the cutoff day", "big"})) << "a reload keeps the order";
}

TEST_F(DataLogForm, DeletesTheSelectedRowsOnlyWhenConfirmed)
{
    for (const char* user : {"a", "b", "c", "d"})
        library.save(when(3, 10 + user[0] - 'a'), 10, 0, 0, user);
    form.Reload();
    select({"b", "d"});
    EXPECT_TRUE(form.DeleteButton->isEnabled());

    boxes.answers = {2};
    form.DeleteButtonClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Delete the selected connection records?");
    EXPECT_EQ(boxes.boxes[0].icon, 4);
    EXPECT_EQ(column(1), (QStringList{"a", "b", "c", "d"}));

    select({"b", "d"});
    boxes.answers = {1};
    form.DeleteButtonClick();
    EXPECT_EQ(column(1), (QStringList{"a", "c"}));
    EXPECT_EQ(library.count(), 2u);
    EXPECT_FALSE(form.DeleteButton->isEnabled());

    form.ListViewDataLog->clearSelection();
    form.DeleteButtonClick();
    EXPECT_EQ(boxes.boxes.size(), 2u) << "nothing selected: nothing asked";
}

TEST_F(DataLogForm, DeletesEverythingWhenConfirmed)
{
    library.save(when(3, 1), 10, 1024, 1024, "a");
    library.save(when(3, 2), 10, 1024, 1024, "b");
    form.Reload();
    select({"a"});
    boxes.answers = {2};
    form.ClearAllButtonClick();
    EXPECT_EQ(column(1).size(), 2);
    EXPECT_FALSE(form.DeleteButton->isEnabled()) << "a refusal clears the selection";
    EXPECT_TRUE(form.ListViewDataLog->selectedItems().isEmpty());

    boxes.answers = {1};
    form.ClearAllButtonClick();
    EXPECT_EQ(boxes.boxes.back().text, "Delete all connection records?");
    EXPECT_EQ(form.ListViewDataLog->topLevelItemCount(), 0);
    EXPECT_EQ(library.count(), 0u);
    EXPECT_EQ(form.TotleDataValue->text(), "________");
    EXPECT_EQ(form.TotalTime->text(), "________");
    EXPECT_FALSE(form.ClearAllButton->isEnabled());
}

TEST_F(DataLogForm, OldRecordsGoWhenTheLogIsOpenedNotWhileItIsShown)
{
    library.save(when(1, 30), 10, 0, 0, "old");
    library.save(when(1, 31), 10, 0, 0, "cutoff day");
    library.save(when(3, 30), 10, 0, 0, "new");
    form.Reload();
    EXPECT_EQ(column(1).size(), 3);
    form.Reload();
    EXPECT_EQ(library.count(), 3u) << "a reload drops nothing";

    form.OpenLog();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(column(1), (QStringList{"cutoff day", "new"}));
    EXPECT_EQ(library.count(), 2u);
}

TEST_F(DataLogForm, AFinishedConnectionIsListedAndOneOfNoSecondsIsNot)
{
    datalog::FinishedConnection c;
    c.end = QDateTime(QDate(2009, 3, 20), QTime(10, 0, 0));
    c.seconds = 0;
    c.userName = QStringLiteral("nobody");
    EXPECT_FALSE(form.WriteConnectionLog(c));
    EXPECT_EQ(library.count(), 0u);
    EXPECT_EQ(form.ListViewDataLog->topLevelItemCount(), 0);

    c.seconds = 90;
    c.userName = QStringLiteral("someone");
    c.bytesSent = 2048;
    EXPECT_TRUE(form.WriteConnectionLog(c));
    EXPECT_EQ(column(1), QStringList{"someone"});
    EXPECT_EQ(column(2), QStringList{"2009-03-20  09:58:30"});
    EXPECT_EQ(column(3), QStringList{"2009-03-20  10:00:00"});
    EXPECT_EQ(form.TotalTime->text(), "0:01:30");
    EXPECT_EQ(form.TotleDataValue->text(), "2.00KB");
}

} // namespace
