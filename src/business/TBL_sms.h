#pragma once

#include "business/SmsMerge.h"
#include "business/SmsRecord.h"
#include "business/SmsTextParts.h"
#include "device/MecApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class AllConfigFile;
class QObject;

// The short-message store: every message the library reports for the SIM,
// the card memory and the PC, one list per storage, long messages joined
// into one entry each, counted per folder. The screens read it on the
// window thread; what waits for the card (loading a storage, deleting,
// marking, saving to the SIM) the card client runs on the card thread; the
// library's new-message callback calls MessageArrived on the library's
// event thread. So the lists are guarded by one lock, never held across a
// call into the library; the settings record (the reference counter) is
// touched on the window thread only (the Prepare and Finish steps).
class TBL_sms {
public:
    // The message limits of a storage and text kind (2: 7-bit, 4: UCS-2).
    struct Limits {
        int single;    // one message holds this much
        int perPart;   // each part of a long message
        int capacity;  // messages the storage can hold
    };
    using LimitsLookup = std::function<Limits(std::uint8_t storage, int kind)>;
    // The phonebook name of a number, empty when it has none.
    using ContactLookup = std::function<std::string(const std::string& number)>;
    // The window device events are posted to; null: none.
    using WindowLookup = std::function<QObject*()>;

    static constexpr int KindSevenBit = 2;
    static constexpr int KindUcs2 = 4;

    // A text on its way to one number: cut into parts, under its
    // long-message reference.
    struct OutgoingText {
        std::uint8_t storage = 0;
        std::string number;
        SmsTextParts cut;
        std::uint16_t reference = 0;
        int parts() const { return static_cast<int>(cut.parts.size()); }
        // Part `part` (from 0) as the library sends it, stamped now.
        MEC_SMS_RECORD part(int part) const;
    };
    // A message on its way into a storage, whole or in parts.
    struct StoredText {
        SMS_RECORD record{};
        SmsTextParts cut;
        bool codes = false;     // the parts are GSM codes, not UTF-8
        std::uint16_t time[6] = {};
        char date[24] = {};
        std::uint16_t reference = 0;
    };

    explicit TBL_sms(WindowLookup window = {});
    ~TBL_sms();
    TBL_sms(const TBL_sms&) = delete;
    TBL_sms& operator=(const TBL_sms&) = delete;

    // Until the settings object gives the card's field limits: 160/153
    // septets, 70/67 UCS-2 characters; SIM 255, card memory and PC 65535.
    static Limits defaultLimits(std::uint8_t storage, int kind);
    void setLimits(LimitsLookup lookup);
    // Unset (until the phonebook store exists): every name is empty.
    void setContactLookup(ContactLookup lookup);
    // The settings record holding the message reference counter; default
    // the program's general settings.
    void setSettings(AllConfigFile* settings);
    // The characters a recipient number may hold (besides ";"); default
    // digits, '+', '*' and '#' until the contact store gives the card's.
    void setNumberCharacters(std::string characters);
    // What a text of a kind is measured and cut against: the limits of the
    // card memory, as saving and sending use them.
    SmsKindLimits messageLimits(int kind) const;
    std::string numberCharacters() const { return numberCharacters_; }

    // --- the lists (TBL_sms.cpp, SmsMerge.cpp) --------------------------
    void StoreFromDevice(const MEC_SMS_RECORD& record);
    void MergeLongMessages(std::uint8_t storage);
    void Recount(std::uint8_t storage);
    // Folders 1 to 3 their own count, 0 their sum; any other code 0.
    int FolderCount(std::uint8_t folder, std::uint8_t storage) const;
    int GrandTotal() const;
    // record's folder and storage choose what is listed (folder 0: all);
    // it receives a copy of the first, then the next, matching record. 13
    // at the end, 1 without a record.
    std::uint16_t FirstMessage(SMS_RECORD* record);
    std::uint16_t NextMessage(SMS_RECORD* record);
    // The listed record holding the index (itself or in its part table).
    bool FindByIndex(std::uint16_t index, std::uint8_t storage, SMS_RECORD* found) const;
    std::uint16_t CheckCapacity(std::uint8_t storage, int toAdd) const;
    // A copy of a storage's list, in order.
    std::vector<SMS_RECORD> List(std::uint8_t storage) const;

    // --- through the library (TBL_sms_store.cpp) ------------------------
    std::uint16_t LoadStorage(std::uint8_t storage);
    std::uint16_t ReloadList(std::uint8_t storage);
    // partsRemoved, when given, counts the messages (or parts of a joined
    // one) that did leave the storage, also when a later part failed.
    std::uint16_t RemoveMessage(const SMS_RECORD* record, int* partsRemoved = nullptr);
    std::uint16_t MarkMessage(const SMS_RECORD* record, int read);

    // --- saving and sending (TBL_sms_send.cpp) --------------------------
    // Saving and sending wait for the card, so each goes in three steps:
    // the preparing on the window thread (the text checked and cut, the
    // reference taken from the settings record), the card's part on the
    // card thread (the library's saves or sends; the lists change under
    // their lock), the finishing on the window thread (the reference
    // counter moves on).
    std::uint16_t StoreMessage(const SMS_RECORD& record);
    // recipients empty: the record's own number.
    std::uint16_t StoreForRecipients(const SMS_RECORD& record, std::string_view recipients);
    std::uint16_t PrepareStore(const SMS_RECORD& record, StoredText& out) const;
    // The record for one number, checked as StoreForRecipients does.
    std::uint16_t PrepareStoreFor(const SMS_RECORD& record, std::string_view number, StoredText& out) const;
    // A part saved to the PC is read back by its new index and compared
    // before it counts as saved. saved, when given, receives the index of
    // every part the library took, the one that failed its reading back
    // included.
    std::uint16_t WriteStored(const StoredText& prepared, std::vector<std::uint16_t>* saved = nullptr);
    void FinishStore();

    // --- moving (TBL_sms_move.cpp) --------------------------------------
    // One message to the other storage: the copy written as WriteStored
    // does it, then the original removed. An original that cannot be
    // removed takes the copy back out, so the message stays in one place,
    // the old one. The copy stays only where taking it out could lose the
    // message: part of a joined original already went, or the card may
    // have removed it without saying so (no answer in time).
    struct MoveOutcome {
        std::uint16_t code = 0;     // 0: moved; else why not
        bool copied = false;        // the target's list changed
        bool copyKept = false;      // the copy is still there although code != 0
    };
    MoveOutcome MoveStored(const SMS_RECORD& original, const StoredText& prepared);
    // Takes parts saved by WriteStored out of their storage again and off
    // its list; a part already gone counts as taken out.
    std::uint16_t RemoveStored(std::uint8_t storage, const std::vector<std::uint16_t>& indexes);

    // Sending to one number: Prepare, then each part with MEC_SendMessage
    // (SmsPartSender paces them), then Finish.
    std::uint16_t PrepareSend(std::string_view text, std::string_view number, std::uint8_t storage,
                              OutgoingText& out) const;
    void FinishSend();

    // --- the library's message callbacks (TBL_sms_events.cpp) -----------
    void MessageArrived(std::uint8_t storage, std::uint32_t index);
    void ReportArrived(std::uint8_t result, const char* number, const char* time);
    void FlashArrived(const char* number, const char* text);

private:
    using MessageList = SmsList;
    struct Counts {
        int folder[3] = {};
        int sum = 0;
    };

    // Callers hold lock_.
    void storeLocked(const SMS_RECORD& record);
    void mergeLocked(std::uint8_t storage);
    void recountLocked(std::uint8_t storage);
    const SMS_RECORD* findLocked(std::uint16_t index, std::uint8_t storage) const;
    // A part deleted from the card leaves its joined entry.
    void dropPartLocked(std::uint8_t storage, std::uint16_t index);

    // The next record of the running filter, named outside the lock.
    std::uint16_t handOut(SMS_RECORD* record);

    QObject* window() const;
    Limits limits(std::uint8_t storage, int kind) const;
    // The message limits of a text kind: those of the card memory.
    SmsKindLimitsLookup kindLimits() const;
    AllConfigFile& settings() const;

    mutable std::mutex lock_;
    std::array<MessageList, 3> lists_;
    std::array<Counts, 3> counts_{};
    int grandTotal_ = 0;
    std::uint8_t filterFolder_ = 0;
    std::uint8_t filterStorage_ = 0;
    std::array<std::size_t, 3> cursors_{};

    WindowLookup window_;
    LimitsLookup limits_;
    ContactLookup contactName_;
    AllConfigFile* settings_ = nullptr;
    std::string numberCharacters_;
};
