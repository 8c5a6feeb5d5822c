#pragma once

// What the message editor does with its text: send it to each recipient
// one after the other under the progress box, keeping a copy of every sent
// or failed message on the PC, or save it to the draft box. Nothing stops
// a send but the box's cancel button, polled before each recipient.

#include "business/SmsRecord.h"
#include "sms/SmsBulkRun.h"

#include <QString>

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
    // SendText to one number; sent: the messages that went out.
    std::function<std::uint16_t(const std::string& text, const std::string& number, int* sent)> send;
    // StoreForRecipients of the record for one number.
    std::function<std::uint16_t(const SMS_RECORD& record, const std::string& number)> save;
    std::function<std::uint16_t(const SMS_RECORD& record)> remove;

    // The real store: sending through the PC storage code, as the editor does.
    static SmsOutgoingStore of(TBL_sms& store);
};

// The PC copy of a text: sent (status 3, sent box) or unsent (status 4,
// draft box); no number, no date (the store stamps it).
SMS_RECORD outgoingCopy(const std::string& text, bool sent);

class SmsSendRun {
public:
    // Between two recipients, and after a failure the box reports.
    static constexpr int PauseMs = 5000;
    using Pause = std::function<void(int ms)>;
    // The default pause: a local event loop, so the windows keep running.
    static void waitWithEvents(int ms);

    SmsSendRun(SmsOutgoingStore store, ProgressRun& progress, Pause pause);

    // parts: the messages the text goes out as, for each recipient. draft:
    // the edited unsent draft on the PC, removed once, when the text first
    // went out. changed: a copy was saved or the draft removed.
    BulkSums send(const std::string& text, const std::vector<std::string>& numbers, int parts,
                  const std::optional<SMS_RECORD>& draft);

private:
    // The text stays up for the pause.
    void report(const QString& text);

    SmsOutgoingStore store_;
    ProgressRun& progress_;
    Pause pause_;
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
