/*
 * Removes or moves SMS records one at a time through asynchronous card requests. Each completion
 * callback calls nextRecord, so only one request is pending at a time. Sums count messages, as
 * smslist::messageCount gives them per record, into total, succeeded and failed, and finished_
 * receives them once at the end. The progress run's nextStep can end the run early, and once
 * cardWent_ is set, a record that needs the card ends it with every remaining record counted as
 * failed. SmsBulkWork owns one progress run and one bulk run together, and begin replaces any
 * earlier pair.
 */
#include "sms/SmsBulkRun.h"

#include "business/CardRequest.h"
#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "settings/Ui_progressbox.h"
#include "sms/SmsListRows.h"

#include <cstring>
#include <string_view>
#include <tuple>

// Gives "label:total, success:n, fail:m" with the labels taken from the language strings.
QString bulkSummary(const char* key, const BulkSums& sums)
{
    return QStringLiteral("%1:%2, %3:%4, %5:%6")
        .arg(langText(key))
        .arg(sums.total)
        .arg(langText("PUB_MSG_STR_Success"))
        .arg(sums.succeeded)
        .arg(langText("PUB_MSG_STR_Fail"))
        .arg(sums.failed);
}

std::uint8_t moveTarget(std::uint8_t storage)
{
    // Any storage other than Sim moves to Sim.
    return storage == mecsms::Sim ? mecsms::Pc : mecsms::Sim;
}

SmsBulkRun::SmsBulkRun(TBL_sms& store, ProgressRun& progress, UnreadTaken unreadTaken, QObject* parent)
    : QObject(parent), store_(store), progress_(progress), unreadTaken_(std::move(unreadTaken))
{
}

void SmsBulkRun::remove(std::vector<SMS_RECORD> records, Finished finished)
{
    moving_ = false;
    start(std::move(records), std::move(finished));
}

void SmsBulkRun::move(std::vector<SMS_RECORD> records, TargetFull targetFull, Finished finished)
{
    moving_ = true;
    targetFull_ = std::move(targetFull);
    start(std::move(records), std::move(finished));
}

void SmsBulkRun::start(std::vector<SMS_RECORD> records, Finished finished)
{
    // Every field is reset here, so the same object can run again. The first record is started
    // before start returns.
    records_ = std::move(records);
    next_ = 0;
    sums_ = {};
    finished_ = std::move(finished);
    running_ = true;
    nextRecord();
}

int SmsBulkRun::takeOn(const SMS_RECORD& record)
{
    // unreadTaken_ is told when a record is taken on, before its outcome is known.
    if (record.status == mecsms::StatusUnread && unreadTaken_)
        unreadTaken_();
    const int count = smslist::messageCount(record);
    sums_.total += count;
    return count;
}

bool SmsBulkRun::needsCard(const SMS_RECORD& record) const
{
    // A move always involves the card, since one side is always Sim. A removal needs it only for
    // records not stored on the PC.
    return moving_ || record.storage != mecsms::Pc;
}

void SmsBulkRun::leaveTheRest()
{
    for (; next_ < records_.size(); ++next_) {
        const int count = smslist::messageCount(records_[next_]);
        sums_.total += count;
        sums_.failed += count;
    }
}

void SmsBulkRun::nextRecord()
{
    // An ended progress run finishes without counting the records left, while the cardWent_ path
    // below counts them as failed.
    if (next_ >= records_.size() || !progress_.nextStep()) {
        finish();
        return;
    }
    if (cardWent_ && needsCard(records_[next_])) {
        leaveTheRest();
        finish();
        return;
    }
    // next_ moves on before the request, so the callback's nextRecord takes the following record.
    const SMS_RECORD& record = records_[next_++];
    const int count = takeOn(record);
    if (moving_)
        moveRecord(record, count);
    else
        removeRecord(record, count);
}

void SmsBulkRun::removeRecord(const SMS_RECORD& record, int count)
{
    // The lambdas capture record and count by value because the request completes later. this must
    // still be alive when the callback runs.
    askCard(this, [&store = store_, record] { return store.RemoveMessage(&record); },
            CardDone<>([this, count](MecCode code) {
                if (code == smsresult::Ok) {
                    sums_.succeeded += count;
                    sums_.changed = true;
                } else {
                    sums_.failed += count;
                }
                nextRecord();
            }));
}

void SmsBulkRun::moveRecord(const SMS_RECORD& record, int count)
{
    SMS_RECORD copy = record;
    copy.storage = moveTarget(record.storage);
    // strnlen keeps the view inside the field even when it has no terminating NUL.
    const std::string_view number(copy.number, strnlen(copy.number, sizeof copy.number));
    TBL_sms::StoredText prepared;
    // Counts the record as failed, reports a full target together with the original record, and
    // goes on with the next record.
    const auto refused = [this, record, count](std::uint16_t code) {
        sums_.failed += count;
        if ((code == smsresult::SimFull || code == smsresult::PcFull) && targetFull_)
            targetFull_(code, record);
        nextRecord();
    };
    // When preparation fails, no card request is made and FinishStore is not called.
    if (const std::uint16_t code = store_.PrepareStoreFor(copy, number, prepared); code != smsresult::Ok) {
        refused(code);
        return;
    }
    askCard(this,
            [&store = store_, record, prepared] {
                const TBL_sms::MoveOutcome outcome = store.MoveStored(record, prepared);
                return std::tuple{outcome.code, outcome};
            },
            CardDone<TBL_sms::MoveOutcome>([this, count, refused](MecCode, const TBL_sms::MoveOutcome& outcome) {
                store_.FinishStore();
                // changed is set whenever a copy was written, even when the move as a whole then
                // fails, so callers still see that the stores changed.
                if (outcome.copied)
                    sums_.changed = true;
                if (outcome.code != smsresult::Ok) {
                    refused(outcome.code);
                    return;
                }
                sums_.succeeded += count;
                nextRecord();
            }));
}

void SmsBulkRun::finish()
{
    // The running_ guard makes finished_ fire once per run.
    if (!running_)
        return;
    running_ = false;
    if (finished_)
        finished_(sums_);
}

SmsBulkWork::SmsBulkWork() = default;
SmsBulkWork::~SmsBulkWork() = default;

SmsBulkRun& SmsBulkWork::begin(QWidget* owner, bool cancellable, const QString& text, std::function<void(bool)> busy,
                               TBL_sms& store, SmsBulkRun::UnreadTaken unreadTaken)
{
    // Any earlier run and its progress run are dropped first. The returned reference stays valid
    // until the next begin or end.
    end();
    progress_ = std::make_unique<ProgressRun>(
        owner, cancellable ? MsgButtonMode::MSG_BUTTON_SINGLE : MsgButtonMode::MSG_BUTTON_NO, text, std::move(busy));
    run_ = std::make_unique<SmsBulkRun>(store, *progress_, std::move(unreadTaken));
    return *run_;
}

void SmsBulkWork::end()
{
    // Deletion is deferred to the event loop, so a call still running in the object can return
    // first.
    if (run_)
        run_.release()->deleteLater();
    progress_.reset();
}
