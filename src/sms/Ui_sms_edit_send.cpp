// The editor's send and save: the recipients read and checked, then the
// text sent to each of them under the progress box, or saved as drafts.

#include "app/Ui_messagebox.h"
#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "settings/Ui_progressbox.h"
#include "sms/SmsSendRun.h"
#include "sms/RecipientList.h"
#include "sms/Ui_sms_edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// Defined here rather than in the header, which only declares ProgressRun: destroying the
// unique_ptr members needs the complete type.
TFrmSmsEdit::~TFrmSmsEdit() = default;

// Too many recipients fails both a save and a send. Only a send also needs at least one number,
// and then focus returns to the recipient field.
bool TFrmSmsEdit::readRecipients(bool forSending, std::vector<std::string>& numbers)
{
    const std::string typed = EdRecvPer->text().trimmed().toStdString();
    if (RecipientList::splitTyped(typed, numbers) == RecipientList::TooManyRecipients) {
        showTooManyRecipients();
        return false;
    }
    if (forSending && numbers.empty()) {
        ShowMessage(host_.mainWindow(), langText("SMS_MSG_STR_ADDRESSEMPTY"), MsgIcon::Warning);
        EdRecvPer->setFocus();
        return false;
    }
    return true;
}

bool TFrmSmsEdit::numbersValid(const std::vector<std::string>& numbers)
{
    // The characters a number may contain come from the store.
    const std::string allowed = store_.numberCharacters();
    for (const std::string& number : numbers) {
        // Stops at the first bad number, names it in the message, and selects the whole field so
        // it can be retyped.
        if (!RecipientList::isValidNumber(number, allowed)) {
            ShowMessage(host_.mainWindow(),
                        QStringLiteral("%1:%2").arg(QString::fromStdString(number),
                                                    langText("SMS_MSG_STR_PHONENUMINVALID")),
                        MsgIcon::Warning);
            EdRecvPer->selectAll();
            EdRecvPer->setFocus();
            return false;
        }
    }
    return true;
}

void TFrmSmsEdit::btnSentClick()
{
    // What is sent is what the editor holds now, whatever happens to it
    // while the boxes below are up.
    SendOrder order{memoText(), counter_.count(MeContent->toPlainText()).parts, draftToReplace(), {}};
    if (!readRecipients(true, order.numbers))
        return;
    // An empty text goes out only after the user says yes; No returns the focus to the text.
    if (!MeContent->document()->isEmpty()) {
        confirmSend(std::move(order));
        return;
    }
    Ask(host_.mainWindow(), langText("SMS_MSG_STR_EmptySMS"), MsgIcon::QuestionYesNo,
        [editor = QPointer<TFrmSmsEdit>(this), order = std::move(order)](bool confirmed) mutable {
            if (!editor)
                return;
            if (!confirmed) {
                editor->MeContent->setFocus();
                return;
            }
            editor->confirmSend(std::move(order));
        });
}

void TFrmSmsEdit::confirmSend(SendOrder order)
{
    if (!numbersValid(order.numbers))
        return;
    // The question states the total number of messages: recipients times parts, e.g. 3 numbers and
    // a 2-part text give 6. The product is taken in 64 bits.
    const qint64 messages = static_cast<qint64>(order.numbers.size()) * order.parts;
    Ask(host_.mainWindow(), QStringLiteral("%1%2").arg(messages).arg(langText("SMS_MSG_STR_SENDCOUNT")),
        MsgIcon::QuestionYesNo, [editor = QPointer<TFrmSmsEdit>(this), order = std::move(order)](bool confirmed) mutable {
            if (editor && confirmed)
                editor->startSend(std::move(order));
        });
}

void TFrmSmsEdit::startSend(SendOrder order)
{
    // One send at a time, also when two were confirmed.
    if (sending_)
        return;
    sending_ = true;
    // The progress box's button mode depends on whether there is more than one recipient. Its
    // callback switches the host's bulk-work state on and off.
    const bool several = order.numbers.size() > 1;
    sendProgress_ = std::make_unique<ProgressRun>(
        host_.mainWindow(), several ? MsgButtonMode::MSG_BUTTON_SINGLE : MsgButtonMode::MSG_BUTTON_NO,
        langText("SMS_MSG_STR_SENDHINT"), [this](bool on) { host_.setBulkWork(on); });
    // The run reports to the progress box and is owned by the editor until sendFinished releases
    // it.
    sendRun_ = std::make_unique<SmsSendRun>(*sendProgress_);
    sendRun_->start(SmsOutgoingStore::of(store_, sendRun_.get()), order.text, std::move(order.numbers), order.parts,
                    order.draft, [this](const BulkSums& sums) { sendFinished(sums); });
}

void TFrmSmsEdit::sendFinished(const BulkSums& sums)
{
    // Called from inside the run: it goes once it has returned.
    sendRun_.release()->deleteLater();
    // The progress box goes at once, and sending_ is cleared so a new send can start.
    sendProgress_.reset();
    sending_ = false;
    ShowMessage(host_.mainWindow(), bulkSummary("SMS_MSG_STR_SEND", sums), MsgIcon::Information);
    // The editor closes after each finished send, and the list is read again only if the store
    // changed.
    Close();
    if (sums.changed)
        list_.Reload();
}

void TFrmSmsEdit::btnSaveasClick()
{
    std::vector<std::string> numbers;
    // Saving checks the numbers like a send, but accepts no numbers at all.
    if (!readRecipients(false, numbers) || !numbersValid(numbers))
        return;
    SmsOutgoingStore store = SmsOutgoingStore::of(store_, this);
    // The edited unsent draft, if any, is passed on to be replaced by the saved copies.
    const DraftSave saved = saveAsDrafts(store, memoText(), numbers, draftToReplace());
    // Replaced: it is not removed a second time.
    if (saved.draftRemoved)
        source_.reset();
    // On failure, the message describes what went wrong.
    if (saved.code != smsresult::Ok) {
        ShowMessage(host_.mainWindow(), draftSaveFailure(saved), MsgIcon::Warning);
        // The editor keeps the text, which not every copy holds.
        if (saved.changed)
            list_.Reload();
        return;
    }
    // Closes before the reload, as a finished send does.
    Close();
    if (saved.changed)
        list_.Reload();
}
