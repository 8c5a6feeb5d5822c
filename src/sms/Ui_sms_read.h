#pragma once

// The message reader: one received message with its sender's name and
// number, its time and its text; reply, forward, move, delete, save the
// number, call back. A page of the main panel.

#include "business/SmsRecord.h"
#include "sms/SmsBulkRun.h"
#include "sms/SmsScreensHost.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class TBL_sms;
class TFrmSmsMain;
class TImButton;

class TFrmSmsRead : public QWidget, public SmsReaderControl {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;

    TFrmSmsRead(TBL_sms& store, SmsScreensHost& host, QWidget* parent = nullptr);

    void setScreens(TFrmSmsMain* main, SmsListControl* list, SmsEditorControl* editor);

    // SmsReaderControl
    void MarkedRead(std::uint16_t index, std::uint8_t storage) override;
    void ShowRecord(const SMS_RECORD& record) override;
    void CardStateChanged(int state) override;

    const std::optional<SMS_RECORD>& record() const { return record_; }
    // The sender's name as the phonebook has it now (empty: none); the name
    // label and its hint take it when it differs.
    void ShowContactName(const QString& name);

    void btnResClick();
    void btnTransClick();
    void btnSaveToClick();
    void btnDelSmsClick();
    void btnSaveNumClick();
    void btnCallBackClick();
    void btnCancelClick();
    void btnPreviousClick();
    void btnNextClick();

    QLabel* lblSendOrRecvName;
    QLabel* lblSendOrRecvNum;
    QLabel* lblTime;
    QPlainTextEdit* mmoMsgContent;
    TImButton* btnReceiveBox;
    TImButton* btnSendBox;
    TImButton* btnDraftBox;
    TImButton* btnWriteSms;
    TImButton* btnRes;
    TImButton* btnTrans;
    TImButton* btnSaveTo;
    TImButton* btnDelSms;
    TImButton* btnSaveNum;
    TImButton* btnCallBack;
    TImButton* btnCancel;
    TImButton* btnPrevious;
    TImButton* btnNext;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The page still shows the message asked about, and nothing runs.
    bool stillShows(const SMS_RECORD& asked) const;
    // The confirmed runs on the message shown.
    void deleteShown();
    void moveShown();
    void buildControls();
    void applySkin();
    void setTexts();
    void fill();
    // Drops the message and leaves for the list, read again.
    void closeToList();
    QString number() const;

    TBL_sms& store_;
    SmsScreensHost& host_;
    TFrmSmsMain* main_ = nullptr;
    SmsListControl* list_ = nullptr;
    SmsEditorControl* editor_ = nullptr;
    std::optional<SMS_RECORD> record_;
    int cardState_ = 0;
    QString savedCaption_;
    // A delete or a move under way.
    SmsBulkWork bulk_;
};
