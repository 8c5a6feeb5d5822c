/*
 * Sends one text to a list of recipients one after another and keeps a PC copy of each, and saves
 * unsent drafts. SmsOutgoingStore::of binds send, save and remove to a TBL_sms. start resets the
 * run and calls nextRecipient, which steps the progress box and sends. The send's completion goes
 * to sent, which counts parts, removes the edited draft on the first success and calls keepCopy.
 * keepCopy saves the copy and then pauses through pauseThen before the next recipient. The box's
 * cancel stops the send under way and cuts a waiting pause short.
 */
#include "sms/SmsSendRun.h"

#include "business/SmsPartSender.h"
#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "platform/RecordText.h"
#include "settings/Ui_progressbox.h"
#include "sms/RecipientList.h"

#include <QPointer>

#include <algorithm>

namespace {

// "Recipient:<number>,<what>"
QString toNumber(const std::string& number, const char* what)
{
    return QStringLiteral("%1%2,%3")
        .arg(langText("SMS_MSG_STR_ToNumber"), QString::fromStdString(number), langText(what));
}

} // namespace

SmsOutgoingStore SmsOutgoingStore::of(TBL_sms& store, QObject* owner)
{
    return {
        [&store, owner](const std::string& text, const std::string& number, Sent sent) -> Stop {
            // The QPointer goes null once the sender is deleted, by deleteLater or together with
            // its owner, so neither the completion nor the stop function touches a deleted sender.
            QPointer<SmsPartSender> sender = new SmsPartSender(store, owner);
            // The completion schedules the sender's deletion before reporting, so each sender is
            // let go after its one completion.
            sender->start(text, number, mecsms::Pc, [sender, sent = std::move(sent)](std::uint16_t code, int parts) {
                if (sender)
                    sender->deleteLater();
                sent(code, parts);
            });
            return [sender] {
                if (sender)
                    sender->stop();
            };
        },
        [&store](const SMS_RECORD& record, const std::string& number) {
            return store.StoreForRecipients(record, number);
        },
        [&store](const SMS_RECORD& record) { return store.RemoveMessage(&record); },
    };
}

SMS_RECORD outgoingCopy(const std::string& text, bool sent)
{
    // Value-initialised, so every field not set here is zero, the number and the date among them.
    SMS_RECORD r{};
    r.size = sizeof r;
    r.storage = mecsms::Pc;
    r.status = sent ? mecsms::StatusSent : mecsms::StatusUnsent;
    r.folder = sent ? smsfolder::Sent : smsfolder::Draft;
    copyRecordText(r.text, sizeof r.text, text, SmsTextLimit);
    return r;
}

SmsSendRun::SmsSendRun(ProgressRun& progress, QObject* parent) : QObject(parent), progress_(progress)
{
    Timer_Pause.setSingleShot(true);
    Timer_Pause.setInterval(PauseMs);
    // The single-shot timer fires once per start, and its tick runs whatever afterPause_ holds at
    // that moment.
    connect(&Timer_Pause, &QTimer::timeout, this, &SmsSendRun::Timer_PauseTimer);
    // Cancel is hooked once, for the run's whole life, and reaches the run through this.
    progress_.onCancel([this] { cancelled(); });
}

void SmsSendRun::start(SmsOutgoingStore store, const std::string& text, std::vector<std::string> numbers,
                       int parts, std::optional<SMS_RECORD> draft, Finished finished)
{
    store_ = std::move(store);
    text_ = text;
    numbers_ = std::move(numbers);
    nextNumber_ = 0;
    parts_ = parts;
    draft_ = std::move(draft);
    draftTried_ = false;
    sums_ = {};
    finished_ = std::move(finished);
    running_ = true;
    nextRecipient();
}

void SmsSendRun::nextRecipient()
{
    if (nextNumber_ >= numbers_.size()) {
        finish();
        return;
    }
    // The index moves on before the send, so a later completion or cancel cannot send to the same
    // number twice.
    const std::string number = numbers_[nextNumber_++];
    progress_.setText(toNumber(number, "SMS_MSG_STR_SENDHINT"));
    // When the box will not take another step, the run ends with the sums so far. Numbers not
    // reached are never added to the total.
    if (!progress_.nextStep()) {
        finish();
        return;
    }
    // Each recipient adds the text's parts before the send: 3 recipients and 2 parts give a total
    // of 6.
    sums_.total += parts_;
    stopSend_ = store_.send(text_, number, [this, number](std::uint16_t code, int sent) {
        // The stop function is cleared first, so a cancel arriving after this send completed calls
        // nothing.
        stopSend_ = nullptr;
        this->sent(number, code, sent);
    });
}

void SmsSendRun::sent(const std::string& number, std::uint16_t code, int sent)
{
    // A store that claims more than the text's parts is not believed.
    sent = std::clamp(sent, 0, parts_);
    sums_.succeeded += sent;
    sums_.failed += parts_ - sent;
    if (code == smsresult::Ok) {
        // The edited draft has gone out: it leaves the draft box.
        if (draft_ && !draftTried_) {
            // The flag is set before the removal, so a failed removal is not tried again for later
            // recipients.
            draftTried_ = true;
            if (store_.remove(*draft_) == smsresult::Ok)
                sums_.changed = true;
        }
        progress_.setText(toNumber(number, "SMS_MSG_STR_SENDFINISHED"));
        keepCopy(number, true);
    } else if (code == smsresult::PcFull) {
        report(langText("SMS_MSG_STR_OUTOFDBCAP"), [this, number] { keepCopy(number, false); });
    } else if (code == RecipientList::InvalidNumber) {
        report(QStringLiteral("%1:%2").arg(QString::fromStdString(number), langText("SMS_MSG_STR_PHONENUMINVALID")),
               [this, number] { keepCopy(number, false); });
    } else {
        progress_.setText(toNumber(number, "SMS_MSG_STR_SENDFAILED"));
        keepCopy(number, false);
    }
}

// Every text is kept on the PC: in the sent box when it went out, else in
// the draft box, so nothing typed is lost.
void SmsSendRun::keepCopy(const std::string& number, bool wentOut)
{
    const std::uint16_t saved = store_.save(outgoingCopy(text_, wentOut), number);
    const auto next = [this] { pauseThen([this] { nextRecipient(); }); };
    if (saved == smsresult::Ok) {
        sums_.changed = true;
        next();
        return;
    }
    // A failed save is reported for a pause, and then the run still goes on to the next recipient.
    // A full PC gets the capacity text; any other code gets the general database text.
    report(QStringLiteral("%1:%2").arg(
               toNumber(number, "SMS_MSG_STR_SAVEFAILED"),
               langText(saved == smsresult::PcFull ? "SMS_MSG_STR_OUTOFDBCAP" : "PUB_MSG_STR_DBOperateFailed")),
           next);
}

void SmsSendRun::report(const QString& text, std::function<void()> next)
{
    progress_.setText(text);
    pauseThen(std::move(next));
}

void SmsSendRun::pauseThen(std::function<void()> next)
{
    // Once cancelled, nothing is waited for any more.
    if (progress_.box().isCancelled()) {
        next();
        return;
    }
    afterPause_ = std::move(next);
    Timer_Pause.start();
}

void SmsSendRun::Timer_PauseTimer()
{
    Timer_Pause.stop();
    // The callback is moved out and the member cleared before the call. A moved-from std::function
    // is left unspecified, and the callback may set a new pause of its own.
    if (auto next = std::move(afterPause_)) {
        afterPause_ = nullptr;
        next();
    }
}

void SmsSendRun::cancelled()
{
    // The send under way is stopped, and a waiting pause has its tick run now rather than after
    // PauseMs.
    if (stopSend_)
        stopSend_();
    if (pausing())
        Timer_PauseTimer();
}

void SmsSendRun::finish()
{
    // This guard makes finished_ run at most once, even if finish is reached again.
    if (!running_)
        return;
    running_ = false;
    if (finished_)
        finished_(sums_);
}

DraftSave saveAsDrafts(SmsOutgoingStore& store, const std::string& text, const std::vector<std::string>& numbers,
                       const std::optional<SMS_RECORD>& draft)
{
    DraftSave result;
    // The old draft goes first: on a full PC storage it makes the room.
    if (draft) {
        result.draftRemoved = store.remove(*draft) == smsresult::Ok;
        result.changed = result.draftRemoved;
    }
    // With no numbers, one copy is still saved, under an empty number.
    const std::vector<std::string> targets = numbers.empty() ? std::vector<std::string>{std::string()} : numbers;
    for (const std::string& number : targets) {
        const std::uint16_t code = store.save(outgoingCopy(text, false), number);
        // The first failing save ends the loop, so numbers after it are not tried. code stays 0
        // only when every copy was saved.
        if (code != smsresult::Ok) {
            result.code = code;
            result.number = number;
            break;
        }
        result.changed = true;
    }
    return result;
}

QString draftSaveFailure(const DraftSave& result)
{
    const QString failed = langText("SMS_MSG_STR_SAVEFAILED");
    // A full PC and an invalid number get their own reasons; any other code gets the general
    // database failure.
    if (result.code == smsresult::PcFull)
        return QStringLiteral("%1:%2").arg(failed, langText("SMS_MSG_STR_OUTOFDBCAP"));
    if (result.code == RecipientList::InvalidNumber)
        return QStringLiteral("%1:%2,%3")
            .arg(failed, QString::fromStdString(result.number), langText("SMS_MSG_STR_PHONENUMINVALID"));
    return QStringLiteral("%1:%2").arg(failed, langText("PUB_MSG_STR_DBOperateFailed"));
}
