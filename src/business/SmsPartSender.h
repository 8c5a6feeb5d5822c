#pragma once

// One text to one number, part after part, through the card client: the
// pause between two parts of a long message is a timer, so the windows go
// on meanwhile, and a stop takes effect before the next part.
//
// Threads: the window thread; the parts go out on the card thread.

#include "business/TBL_sms.h"
#include "device/MecCodes.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class SmsPartSender : public QObject {
    Q_OBJECT
public:
    static constexpr int PartPauseMs = 2000;
    // The store's code (0 when every part went out) and the parts that did.
    using Done = std::function<void(std::uint16_t code, int sent)>;
    // Given with the code when the sender was stopped between two parts.
    static constexpr std::uint16_t Stopped = mec::Failed;

    explicit SmsPartSender(TBL_sms& store, QObject* parent = nullptr);

    // Sends `text` to `number` from `storage`'s settings (the PC for the
    // editor); `done` runs once, on the window thread, unless the sender
    // goes first.
    void start(const std::string& text, const std::string& number, std::uint8_t storage, Done done);
    // No part after the one under way; done gets Stopped and the parts sent.
    void stop();

    // The pause between two parts; its tick sends the next one.
    QTimer Timer_PartPause;
    void Timer_PartPauseTimer();
    bool pausing() const { return Timer_PartPause.isActive(); }

private:
    void sendPart();
    void finish(std::uint16_t code);

    TBL_sms& store_;
    TBL_sms::OutgoingText text_;
    Done done_;
    int next_ = 0;
    bool stopped_ = false;
    bool running_ = false;
};
