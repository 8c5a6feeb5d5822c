#pragma once

// Deleting and moving messages one after the other under a progress box,
// for the list and the reader: what was done is counted in messages (a
// joined long message counts its parts), the cancel of the box is polled
// before each message, and each message is finished once started, so
// nothing is lost or left half moved.

#include "business/SmsRecord.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class ProgressRun;
class TBL_sms;

struct BulkSums {
    int total = 0;
    int succeeded = 0;
    int failed = 0;
    // At least one message left its place (the list reads its box again).
    bool changed = false;
};

// "<what>:<total>, Succeeded:<n>, Failed:<n>" with the text of the key.
QString bulkSummary(const char* key, const BulkSums& sums);

// The other side of a move: the SIM for the PC (and the card memory, which
// is listed with it), the PC for the SIM.
std::uint8_t moveTarget(std::uint8_t storage);

class SmsBulkRun {
public:
    // Called for every unread message taken on: the new-message indicator
    // goes.
    using UnreadTaken = std::function<void()>;
    // A move that the target refused for want of room: the code (4204 PC,
    // 4205 SIM) and the message.
    using TargetFull = std::function<void(std::uint16_t code, const SMS_RECORD& record)>;

    SmsBulkRun(TBL_sms& store, ProgressRun& progress, UnreadTaken unreadTaken);

    BulkSums remove(const std::vector<SMS_RECORD>& records);
    BulkSums move(const std::vector<SMS_RECORD>& records, const TargetFull& targetFull);

private:
    // The message's count, added to the total; an unread one is told.
    int takeOn(const SMS_RECORD& record, BulkSums& sums);

    TBL_sms& store_;
    ProgressRun& progress_;
    UnreadTaken unreadTaken_;
};
