#pragma once

#include "dataconn/ConnectionLog.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <functional>

class QLabel;
class QTreeWidget;
class TBL_Cr;
class TImButton;
class TYbBackImage;

// What the log page needs of the main window.
struct DataLogHost {
    virtual ~DataLogHost() = default;
    // The text of the main window's title area.
    virtual void setCaption(const QString& text) = 0;
    virtual void showInternetPage() = 0;
};

// One row of the log list; it owns a copy of its record.
class DataLogItem : public QTreeWidgetItem {
public:
    DataLogItem(const MEC_CALL_ENTRY& record, const int& sortColumn);
    const datalog::Row& row() const { return row_; }
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    datalog::Row row_;
    const int& sortColumn_;
};

// The connection log page: every finished dial-up connection with its
// user name, start, end, duration and bytes received and sent, totals of
// the last two months, and deleting. It lives hidden in the main window's
// content panel; the Internet page opens it (OpenLog) and writes a record
// when a connection ends (WriteConnectionLog).
class TDataLogForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 620;
    static constexpr int Height = 330;

    // host may be null.
    TDataLogForm(TBL_Cr& calls, DataLogHost* host, QWidget* parent = nullptr);

    // Stores the record of a finished connection and reloads; false for a
    // connection of 0 seconds (nothing stored) or a refused save, which is
    // not reported.
    bool WriteConnectionLog(const datalog::FinishedConnection& connection);
    // From the Internet page: reload, drop the records older than two
    // months, and bring the page to the front.
    void OpenLog();
    void Reload();

    void DeleteButtonClick();
    void ClearAllButtonClick();
    void ReturnButtonClick();
    // A header click: that column sorts, in the other direction.
    void ListViewDataLogColumnClick(int column);

    int sortColumn() const { return sortColumn_; }
    int sortDirection() const { return sortDirection_; }
    // Where "today" comes from for the cutoff; tests set a fixed day.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    TYbBackImage* BkImage;
    QTreeWidget* ListViewDataLog;
    QLabel* TotleLabel;
    QLabel* TotleDataValue;
    QLabel* TotalTimeLabel;
    QLabel* TotalTime;
    TImButton* DeleteButton;
    TImButton* ClearAllButton;
    TImButton* ReturnButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The confirmed delete of the rows selected now.
    void deleteSelected();
    void setTexts();
    void fitColumns();
    void applySkin();
    void purge();
    void sortList();
    void updateButtons();
    std::vector<MEC_CALL_ENTRY> shownRecords() const;

    ConnectionLog log_;
    DataLogHost* host_;
    int sortColumn_ = 1;
    int sortDirection_ = 1;
    std::function<QDate()> today_ = [] { return QDate::currentDate(); };
};
