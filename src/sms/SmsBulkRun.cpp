#include "sms/SmsBulkRun.h"

#include "business/TBL_sms.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "settings/Ui_progressbox.h"
#include "sms/SmsListRows.h"

#include <cstring>
#include <string_view>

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
    return storage == mecsms::Sim ? mecsms::Pc : mecsms::Sim;
}

SmsBulkRun::SmsBulkRun(TBL_sms& store, ProgressRun& progress, UnreadTaken unreadTaken)
    : store_(store), progress_(progress), unreadTaken_(std::move(unreadTaken))
{
}

int SmsBulkRun::takeOn(const SMS_RECORD& record, BulkSums& sums)
{
    if (record.status == mecsms::StatusUnread && unreadTaken_)
        unreadTaken_();
    const int count = smslist::messageCount(record);
    sums.total += count;
    return count;
}

BulkSums SmsBulkRun::remove(const std::vector<SMS_RECORD>& records)
{
    BulkSums sums;
    for (const SMS_RECORD& record : records) {
        if (!progress_.nextStep())
            break;
        const int count = takeOn(record, sums);
        if (store_.RemoveMessage(&record) == smsresult::Ok) {
            sums.succeeded += count;
            sums.changed = true;
        } else {
            sums.failed += count;
        }
    }
    return sums;
}

BulkSums SmsBulkRun::move(const std::vector<SMS_RECORD>& records, const TargetFull& targetFull)
{
    BulkSums sums;
    for (const SMS_RECORD& record : records) {
        if (!progress_.nextStep())
            break;
        const int count = takeOn(record, sums);
        SMS_RECORD copy = record;
        copy.storage = moveTarget(record.storage);
        const std::string_view number(copy.number, strnlen(copy.number, sizeof copy.number));
        const std::uint16_t saved = store_.StoreForRecipients(copy, number);
        if (saved != smsresult::Ok) {
            sums.failed += count;
            if ((saved == smsresult::SimFull || saved == smsresult::PcFull) && targetFull)
                targetFull(saved, record);
            continue;
        }
        // Copied: only now does the message leave its old place. A removal
        // that fails leaves it in both places, never in none.
        sums.changed = true;
        if (store_.RemoveMessage(&record) == smsresult::Ok)
            sums.succeeded += count;
        else
            sums.failed += count;
    }
    return sums;
}
