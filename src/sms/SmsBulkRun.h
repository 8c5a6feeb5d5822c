#pragma once

// Deleting and moving messages one after the other under a progress box,
// for the list and the reader: what was done is counted in messages (a
// joined long message counts its parts), the cancel of the box is read
// before each message, and each message is finished once started, so
// nothing is lost or left half moved. The card deletes and saves on its own
// thread; the run goes on from one completion to the next.
//
// The card going stops the run before the next message that needs it (a
// move always does, a removal from the SIM too); the messages not tried
// count as failed, since they are where they were. A message whose move the
// card's going cut off is in one place, the old one (TBL_sms::MoveStored).

#include "business/SmsRecord.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ProgressRun;
class QWidget;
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

class SmsBulkRun : public QObject {
public:
    // Called for every unread message taken on: the new-message indicator
    // goes.
    using UnreadTaken = std::function<void()>;
    // A move that the target refused for want of room: the code (4204 PC,
    // 4205 SIM) and the message.
    using TargetFull = std::function<void(std::uint16_t code, const SMS_RECORD& record)>;
    // The run's end, once, on the window thread, unless the run goes first.
    using Finished = std::function<void(const BulkSums& sums)>;

    SmsBulkRun(TBL_sms& store, ProgressRun& progress, UnreadTaken unreadTaken, QObject* parent = nullptr);

    void remove(std::vector<SMS_RECORD> records, Finished finished);
    void move(std::vector<SMS_RECORD> records, TargetFull targetFull, Finished finished);
    bool running() const { return running_; }
    // The card went (the page heard it): the run stops before the next
    // message that needs the card, even should the card come back.
    void cardWent() { cardWent_ = true; }

private:
    void start(std::vector<SMS_RECORD> records, Finished finished);
    void nextRecord();
    void removeRecord(const SMS_RECORD& record, int count);
    void moveRecord(const SMS_RECORD& record, int count);
    // Whether the card's going stops the run at this message.
    bool needsCard(const SMS_RECORD& record) const;
    // What is left of the run counts as failed: it stayed where it was.
    void leaveTheRest();
    // The message's count, added to the total; an unread one is told.
    int takeOn(const SMS_RECORD& record);
    void finish();

    TBL_sms& store_;
    ProgressRun& progress_;
    UnreadTaken unreadTaken_;
    TargetFull targetFull_;
    bool moving_ = false;
    std::vector<SMS_RECORD> records_;
    std::size_t next_ = 0;
    BulkSums sums_;
    Finished finished_;
    bool running_ = false;
    bool cardWent_ = false;
};

// A bulk run and its progress box, held by the page that started it while
// the card works.
class SmsBulkWork {
public:
    SmsBulkWork();
    ~SmsBulkWork();
    SmsBulkWork(const SmsBulkWork&) = delete;
    SmsBulkWork& operator=(const SmsBulkWork&) = delete;

    // The box shows (with a cancel button when `cancellable`), `busy(true)`
    // is told; the run is ready to be given its work.
    SmsBulkRun& begin(QWidget* owner, bool cancellable, const QString& text, std::function<void(bool)> busy,
                      TBL_sms& store, SmsBulkRun::UnreadTaken unreadTaken);
    // From the run's end: the box goes, `busy(false)` is told, the run goes
    // once it has returned.
    void end();
    bool active() const { return run_ != nullptr; }
    // The page heard the card go: the run under way (if any) stops before
    // the next message that needs the card.
    void cardWent()
    {
        if (run_)
            run_->cardWent();
    }

private:
    std::unique_ptr<ProgressRun> progress_;
    std::unique_ptr<SmsBulkRun> run_;
};
