#pragma once

// The message editor: a new message, a reply, a forward, or a message of
// the sent box or the draft box edited again. It counts characters and
// parts as the user types and refuses text beyond five parts, sends the
// text to each recipient with a copy of every sent or failed message kept
// on the PC, or saves it to the draft box. A page of the main panel.

#include "business/SmsRecord.h"
#include "platform/WindowMessage.h"
#include "sms/SmsScreensHost.h"
#include "sms/SmsSendRun.h"
#include "sms/SmsTextCounter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ProgressRun;
class TBL_sms;
class TImButton;
class TYbBackImage;

class TFrmSmsEdit : public QWidget, public SmsEditorControl {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;
    static constexpr int RecipientTextLimit = 20000;
    // Posted to the phonebook window with wParam 1 when an editor it opened
    // closes: it takes the main window's title back.
    static constexpr unsigned PhonebookEditorClosed = wm::User + 200;

    TFrmSmsEdit(TBL_sms& store, SmsScreensHost& host, SmsListControl& list, QWidget* parent = nullptr);
    // A send still under way ends with the editor: no part after the one
    // the card has, nothing delivered into the editor any more.
    ~TFrmSmsEdit() override;

    // SmsEditorControl
    void Open(int mode, const SMS_RECORD* record) override;
    int mode() const override { return mode_; }
    void CardStateChanged(int state) override;
    QWidget* page() override { return this; }

    // A new message to these numbers (";" between them), shown at once.
    void WriteToNumbers(const QString& numbers, bool fromPhonebook);
    // The phonebook window, once it exists; null: nobody is told.
    void setPhonebookWindow(QObject* window) { phonebook_ = window; }
    // The send under way, null when none.
    SmsSendRun* sendRun() const { return sendRun_.get(); }

    const std::optional<SMS_RECORD>& sourceRecord() const { return source_; }
    bool openedFromPhonebook() const { return fromPhonebook_; }
    // Of the text as last counted.
    const SmsTextCount& textCount() const { return count_; }

    void btnSentClick();
    void btnSaveasClick();
    void btnCancelClick();
    void btnSearchNumClick();
    // Back to mode 1 with empty fields, hidden.
    void Close();

    TYbBackImage* HeadImage;
    TYbBackImage* SmsBkImage;
    TImButton* btnReceiveBox;
    TImButton* btnSendBox;
    TImButton* btnDraftBox;
    TImButton* btnWriteSms;
    QLabel* Label1;
    QLineEdit* EdRecvPer;
    TImButton* btnSearchNum;
    QPlainTextEdit* MeContent;
    QLabel* SMSCharacterCount_Items;
    TImButton* btnSent;
    TImButton* btnSaveas;
    TImButton* btnCancel;

signals:
    // The editor closed and hid itself; the main window shows the page to
    // go back to when neither a box of the list nor the phonebook took over.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applySkin();
    void setTexts();
    void EdRecvPerChange();
    void MeContentChange();
    void toBox(std::uint8_t folder);
    // Shows the box unless one of these limit boxes is already up.
    void showLimitBox(const char* key);
    // `closed` runs once the box was closed.
    void showTooManyRecipients(std::function<void()> closed = {});
    // What a send sends, taken when Send was pressed.
    struct SendOrder {
        std::string text;
        int parts = 1;
        std::optional<SMS_RECORD> draft;
        std::vector<std::string> numbers;
    };
    // The numbers typed (at least one for sending); false after telling
    // the user what is wrong.
    bool readRecipients(bool forSending, std::vector<std::string>& numbers);
    // False after telling the user which number is not one.
    bool numbersValid(const std::vector<std::string>& numbers);
    // The numbers checked, then the user asked how many messages go out.
    void confirmSend(SendOrder order);
    void startSend(SendOrder order);
    // The edited unsent draft on the PC, the one that a send or a save replaces.
    std::optional<SMS_RECORD> draftToReplace() const;
    std::string memoText() const;
    void sendFinished(const BulkSums& sums);

    TBL_sms& store_;
    SmsScreensHost& host_;
    SmsListControl& list_;
    SmsTextCounter counter_;
    SmsTextCount count_;
    std::unique_ptr<ProgressRun> sendProgress_;
    std::unique_ptr<SmsSendRun> sendRun_;
    QPointer<QObject> phonebook_;
    std::optional<SMS_RECORD> source_;
    int mode_ = New;
    int cardState_ = 0;
    QString titleAtShow_;
    bool fromPhonebook_ = false;
    // Such a box is up: no second one shows meanwhile.
    bool limitBoxUp_ = false;
    bool recipientBoxUp_ = false;
    // A send is running: a close asked for meanwhile waits for its end.
    bool sending_ = false;
    bool closeAfterSend_ = false;
};
