#include "sms/SmsSendRun.h"

#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "platform/RecordText.h"
#include "settings/Ui_progressbox.h"
#include "sms/RecipientList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

// "Recipient:<number>,<what>"
QString toNumber(const std::string& number, const char* what)
{
    return QStringLiteral("%1%2,%3")
        .arg(langText("SMS_MSG_STR_ToNumber"), QString::fromStdString(number), langText(what));
}

} // namespace

SmsOutgoingStore SmsOutgoingStore::of(TBL_sms& store)
{
    return {
        [&store](const std::string& text, const std::string& number, int* sent) {
            return store.SendText(text, number, mecsms::Pc, sent);
        },
        [&store](const SMS_RECORD& record, const std::string& number) {
            return store.StoreForRecipients(record, number);
        },
        [&store](const SMS_RECORD& record) { return store.RemoveMessage(&record); },
    };
}

SMS_RECORD outgoingCopy(const std::string& text, bool sent)
{
    SMS_RECORD r{};
    r.size = sizeof r;
    r.storage = mecsms::Pc;
    r.status = sent ? mecsms::StatusSent : mecsms::StatusUnsent;
    r.folder = sent ? smsfolder::Sent : smsfolder::Draft;
    copyRecordText(r.text, sizeof r.text, text, SmsTextLimit);
    return r;
}

void SmsSendRun::waitWithEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

SmsSendRun::SmsSendRun(SmsOutgoingStore store, ProgressRun& progress, Pause pause)
    : store_(std::move(store)), progress_(progress), pause_(pause ? std::move(pause) : Pause(&waitWithEvents))
{
}

void SmsSendRun::report(const QString& text)
{
    progress_.setText(text);
    QCoreApplication::processEvents();
    pause_(PauseMs);
}

BulkSums SmsSendRun::send(const std::string& text, const std::vector<std::string>& numbers, int parts,
                          const std::optional<SMS_RECORD>& draft)
{
    BulkSums sums;
    bool draftTried = false;
    for (const std::string& number : numbers) {
        progress_.setText(toNumber(number, "SMS_MSG_STR_SENDHINT"));
        if (!progress_.nextStep())
            break;
        sums.total += parts;
        int sent = 0;
        const std::uint16_t code = store_.send(text, number, &sent);
        // A store that claims more than the text's parts is not believed.
        sent = std::clamp(sent, 0, parts);
        sums.succeeded += sent;
        sums.failed += parts - sent;

        std::uint16_t saved;
        if (code != smsresult::Ok) {
            if (code == smsresult::PcFull)
                report(langText("SMS_MSG_STR_OUTOFDBCAP"));
            else if (code == RecipientList::InvalidNumber)
                report(QStringLiteral("%1:%2").arg(QString::fromStdString(number),
                                                   langText("SMS_MSG_STR_PHONENUMINVALID")));
            else
                progress_.setText(toNumber(number, "SMS_MSG_STR_SENDFAILED"));
            saved = store_.save(outgoingCopy(text, false), number);
        } else {
            // The edited draft has gone out: it leaves the draft box.
            if (draft && !draftTried) {
                draftTried = true;
                if (store_.remove(*draft) == smsresult::Ok)
                    sums.changed = true;
            }
            progress_.setText(toNumber(number, "SMS_MSG_STR_SENDFINISHED"));
            saved = store_.save(outgoingCopy(text, true), number);
        }
        if (saved == smsresult::Ok) {
            sums.changed = true;
        } else {
            report(QStringLiteral("%1:%2").arg(
                toNumber(number, "SMS_MSG_STR_SAVEFAILED"),
                langText(saved == smsresult::PcFull ? "SMS_MSG_STR_OUTOFDBCAP" : "PUB_MSG_STR_DBOperateFailed")));
        }
        QCoreApplication::processEvents();
        pause_(PauseMs);
    }
    return sums;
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
    const std::vector<std::string> targets = numbers.empty() ? std::vector<std::string>{std::string()} : numbers;
    for (const std::string& number : targets) {
        const std::uint16_t code = store.save(outgoingCopy(text, false), number);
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
    if (result.code == smsresult::PcFull)
        return QStringLiteral("%1:%2").arg(failed, langText("SMS_MSG_STR_OUTOFDBCAP"));
    if (result.code == RecipientList::InvalidNumber)
        return QStringLiteral("%1:%2,%3")
            .arg(failed, QString::fromStdString(result.number), langText("SMS_MSG_STR_PHONENUMINVALID"));
    return QStringLiteral("%1:%2").arg(failed, langText("PUB_MSG_STR_DBOperateFailed"));
}
