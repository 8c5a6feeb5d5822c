#pragma once

// The message list: one box (inbox, sent, drafts) of one storage (the PC,
// with the card memory, or the SIM), with reading, replying, forwarding,
// moving between the PC and the SIM, deleting, saving a number and calling
// back. A page of the main panel.

#include "sms/SmsBulkRun.h"
#include "sms/SmsScreensHost.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QTreeView;
class SmsListModel;
class TBL_sms;
class TFrmSmsMain;
class TImButton;
struct SMS_RECORD;

class TFrmSmsList : public QWidget, public SmsListControl {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;
    // A store that lists on and on is cut here.
    static constexpr int MaxRows = 100000;

    TFrmSmsList(TBL_sms& store, SmsScreensHost& host, QWidget* parent = nullptr);

    // The other message screens; set once after all are made.
    void setScreens(TFrmSmsMain* main, SmsReaderControl* reader, SmsEditorControl* editor);

    // SmsListControl
    void Reload() override;
    void SelectFolder(std::uint8_t folder) override;
    bool HasNeighbour(int step) const override;
    bool ReadNeighbour(int step) override;

    // Shows that box and reads it (the new-message indicator does this).
    void ShowBox(std::uint8_t folder, std::uint8_t storage);
    std::uint8_t folder() const { return folder_; }
    std::uint8_t storage() const { return storage_; }
    void CardStateChanged(int state);
    // Selects the row of the message at this index of the shown storage.
    bool selectMessage(std::uint16_t index, std::uint8_t storage);

    SmsListModel& model() { return *model_; }
    std::vector<SMS_RECORD> selectedRecords() const;

    void btnEditSmsClick();
    void btnReplySmsClick();
    void btnForwordSmsClick();
    void btnSaveToClick();
    void btnDelSmsClick();
    void btnSaveNumClick();
    void btnCallBackClick();
    void btnWriteSmsClick();
    void btnCancelClick();
    void cbbChooseStorageChange(int item);

    TImButton* btnReceiveBox;
    TImButton* btnSendBox;
    TImButton* btnDraftBox;
    TImButton* btnWriteSms;
    TImButton* btnEditSms;
    TImButton* btnReplySms;
    TImButton* btnForwordSms;
    TImButton* btnSaveTo;
    TImButton* btnDelSms;
    TImButton* btnSaveNum;
    TImButton* btnCallBack;
    TImButton* btnCancel;
    QComboBox* cbbChooseStorage;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QTreeView* ListViewSms;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The confirmed runs on the records selected when asked.
    void deleteRecords(const std::vector<SMS_RECORD>& records);
    void moveRecords(const std::vector<SMS_RECORD>& records);
    void buildControls();
    void applySkin();
    void setTexts();
    void updateButtons();
    void selectionChanged();
    void placeColumnLabels();
    QString boxCaption() const;
    // Exactly one row selected, else the warning (the key for several).
    bool oneSelected(const char* severalKey, SMS_RECORD* record) const;
    int firstSelectedRow() const;
    void readMessage(int row);
    void markRead(const SMS_RECORD& record);

    TBL_sms& store_;
    SmsScreensHost& host_;
    TFrmSmsMain* main_ = nullptr;
    SmsReaderControl* reader_ = nullptr;
    SmsEditorControl* editor_ = nullptr;
    SmsListModel* model_;
    std::uint8_t folder_ = 0;
    std::uint8_t storage_ = 2;
    int cardState_ = 0;
    int sortColumn_ = 1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString savedCaption_;
    // The message read last, for the reader's previous and next; its row
    // is found again after each reload.
    int readRow_ = -1;
    std::uint16_t readIndex_ = 0;
    std::uint8_t readStorage_ = 0;
    // A delete or a move under way.
    SmsBulkWork bulk_;
};
