#pragma once

#include "calls/CallRecords.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;
class TBL_Cr;
class TImButton;

// What the call-records page needs of the main window and the other windows.
struct CallRecordsHost {
    virtual ~CallRecordsHost() = default;
    // The main window's title area.
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // The missed-call indicator goes out.
    virtual void clearMissedCall() = 0;
    // The call window dials the number.
    virtual void dialNumber(const QString& number) = 0;
    // The phonebook opens a new contact with the number.
    virtual void saveNumber(const QString& number) = 0;
    // The message editor opens with these recipients, ";" between them.
    virtual void writeMessage(const QString& numbers) = 0;
    // The number's contact name (PC, card memory, then SIM); empty for none.
    virtual QString contactName(const QString& number) = 0;
};

// One row of the list; it owns a copy of its record.
class CallRecordItem : public QTreeWidgetItem {
public:
    CallRecordItem(const callrecords::Row& row, const int& sortColumn);
    const callrecords::Row& row() const { return row_; }
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    callrecords::Row row_;
    const int& sortColumn_;
};

// The call-records page: the missed, received and dialled calls kept on the
// PC, one kind at a time, with calling back, writing a message, saving a
// number to the phonebook and deleting. It lives hidden in the main
// window's content panel; the call window adds a record when a call ends.
class TCrForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;

    // host may be null.
    TCrForm(TBL_Cr& calls, CallRecordsHost* host, QWidget* parent = nullptr);
    // The host is going away: the page calls nothing on it any more, not
    // even from the hide its own destruction brings.
    void hostEnding() { host_ = nullptr; }

    std::uint8_t kind() const { return kind_; }
    int sortColumn() const { return sortColumn_; }
    int sortDirection() const { return sortDirection_; }

    // Shows the list of a kind (1 missed, 2 received, 3 dialled), read anew.
    void ShowKind(std::uint8_t kind);
    // The kind the page shows when it is shown next (hidden and shown again,
    // it reads its list anew).
    void setKind(std::uint8_t kind);
    // A finished call: stored (a refused save is not reported), and listed
    // when its kind is shown. Nothing without a start time.
    void AddCallRecord(std::uint8_t kind, const QDateTime& start, const QString& number);

    void CRDiallingClick();
    void CRNewMsgClick();
    void CRSaveNumberClick();
    void CRDeleteClick();
    void CRClearClick();
    // A header click: that column sorts, in the other direction each time.
    void LvCallRecordColumnClick(int column);

    // Where "now" comes from for a record's duration; tests set a clock.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    TImButton* CRMissed;
    TImButton* CRReceived;
    TImButton* CRDialled;
    QTreeWidget* LvCallRecord;
    QLabel* RecordSaved;
    TImButton* CRDialling;
    TImButton* CRNewMsg;
    TImButton* CRSaveNumber;
    TImButton* CRDelete;
    TImButton* CRClear;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void applySkin();
    void setTexts();
    void reload();
    void addRow(const MEC_CALL_ENTRY& record);
    void updateCount();
    void updateButtons();
    void sortList();
    QList<CallRecordItem*> selectedRows() const;
    // The confirmed deletes.
    void deleteEntries(const std::vector<std::uint32_t>& entries);
    void clearEntries();

    TBL_Cr& calls_;
    CallRecordsHost* host_;
    std::uint8_t kind_ = mecCall::Missed;
    int sortColumn_ = 3;
    int sortDirection_ = -1;
    QString savedCaption_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTime(); };
};
