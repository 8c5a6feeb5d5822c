#pragma once

// What the message editor does with its text: send it to each recipient
// one after the other under the progress box, keeping a copy of every sent
// or failed message on the PC, or save it to the draft box. A send is a
// job of completions and timers: each part goes to the card on its thread,
// the pauses are timers, and the box's cancel button stops it between any
// two steps (no part after the one under way, no pause waited out, no
// recipient after the one whose copy is being kept).

#include "business/SmsRecord.h"
#include "sms/SmsBulkRun.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ProgressRun;
class TBL_sms;

// The message store as sending and saving use it; tests put a scripted one
// in its place.
struct SmsOutgoingStore {
    // The store's code and the messages that went out.
    using Sent = std::function<void(std::uint16_t code, int sent)>;
    // Stops a send before its next part.
    using Stop = std::function<void()>;
    // Sends the text to one number; `sent` runs once, on the window thread.
    std::function<Stop(const std::string& text, const std::string& number, Sent sent)> send;
    // StoreForRecipients of the record for one number (the PC: at once).
    std::function<std::uint16_t(const SMS_RECORD& record, const std::string& number)> save;
    std::function<std::uint16_t(const SMS_RECORD& record)> remove;

    // The real store: sending through the PC storage code, as the editor
    // does; the sends belong to `owner` and end with it.
    static SmsOutgoingStore of(TBL_sms& store, QObject* owner);
};

// The PC copy of a text: sent (status 3, sent box) or unsent (status 4,
// draft box); no number, no date (the store stamps it).
SMS_RECORD outgoingCopy(const std::string& text, bool sent);

class SmsSendRun : public QObject {
    Q_OBJECT
public:
    // Between two recipients, and after a failure the box reports.
    static constexpr int PauseMs = 5000;
    using Finished = std::function<void(const BulkSums& sums)>;

    explicit SmsSendRun(ProgressRun& progress, QObject* parent = nullptr);

    // parts: the messages the text goes out as, for each recipient. draft:
    // the edited unsent draft on the PC, removed once, when the text first
    // went out; sums.changed: a copy was saved or the draft removed.
    // `finished` runs once, at the end, unless the run goes first. The
    // store's sends are best made to belong to the run
    // (SmsOutgoingStore::of(store, run)), so that they end with it.
    void start(SmsOutgoingStore store, const std::string& text, std::vector<std::string> numbers, int parts,
               std::optional<SMS_RECORD> draft, Finished finished);
    bool running() const { return running_; }

    // The pause; its tick goes on with the run.
    QTimer Timer_Pause;
    void Timer_PauseTimer();
    bool pausing() const { return Timer_Pause.isActive(); }

private:
    void nextRecipient();
    void sent(const std::string& number, std::uint16_t code, int sent);
    void keepCopy(const std::string& number, bool wentOut);
    // The text stays up for the pause, then `next`.
    void report(const QString& text, std::function<void()> next);
    void pauseThen(std::function<void()> next);
    void cancelled();
    void finish();

    SmsOutgoingStore store_;
    ProgressRun& progress_;
    std::string text_;
    std::vector<std::string> numbers_;
    std::size_t nextNumber_ = 0;
    int parts_ = 0;
    std::optional<SMS_RECORD> draft_;
    bool draftTried_ = false;
    BulkSums sums_;
    Finished finished_;
    SmsOutgoingStore::Stop stopSend_;
    std::function<void()> afterPause_;
    bool running_ = false;
};

struct DraftSave {
    std::uint16_t code = 0;  // the first failure; 0: every copy saved
    std::string number;      // the number that failed
    bool changed = false;    // a copy was saved or the draft removed
    bool draftRemoved = false;
};

// One unsent copy per number (one without a number when there is none);
// draft, the edited unsent draft on the PC, is removed first, once. Stops
// at the first failure.
DraftSave saveAsDrafts(SmsOutgoingStore& store, const std::string& text, const std::vector<std::string>& numbers,
                       const std::optional<SMS_RECORD>& draft);

// The warning of a failed save: "<failed>:<reason>", with the number for
// a refused one.
QString draftSaveFailure(const DraftSave& result);
