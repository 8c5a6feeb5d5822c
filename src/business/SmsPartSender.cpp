#include "business/SmsPartSender.h"

#include "business/CardRequest.h"
#include "device/MecCodes.h"

SmsPartSender::SmsPartSender(TBL_sms& store, QObject* parent) : QObject(parent), store_(store)
{
    Timer_PartPause.setSingleShot(true);
    Timer_PartPause.setInterval(PartPauseMs);
    connect(&Timer_PartPause, &QTimer::timeout, this, &SmsPartSender::Timer_PartPauseTimer);
}

void SmsPartSender::start(const std::string& text, const std::string& number, std::uint8_t storage, Done done)
{
    done_ = std::move(done);
    next_ = 0;
    stopped_ = false;
    running_ = true;
    if (const std::uint16_t code = store_.PrepareSend(text, number, storage, text_); code != smsresult::Ok) {
        running_ = false;
        if (done_)
            done_(code, 0);
        return;
    }
    sendPart();
}

void SmsPartSender::stop()
{
    stopped_ = true;
    if (pausing()) {
        Timer_PartPause.stop();
        finish(Stopped);
    }
}

void SmsPartSender::Timer_PartPauseTimer()
{
    Timer_PartPause.stop();
    if (!running_)
        return;
    if (stopped_) {
        finish(Stopped);
        return;
    }
    sendPart();
}

void SmsPartSender::sendPart()
{
    MEC_SMS_RECORD part = text_.part(next_);
    askCard(this, [part]() mutable { return MEC_SendMessage(&part); }, CardDone<>([this](MecCode code) {
                if (code != mec::Ok) {
                    // This recipient's later parts would arrive without it.
                    finish(code);
                    return;
                }
                ++next_;
                if (next_ >= text_.parts())
                    finish(smsresult::Ok);
                else if (stopped_)
                    finish(Stopped);
                else
                    Timer_PartPause.start();
            }));
}

void SmsPartSender::finish(std::uint16_t code)
{
    if (!running_)
        return;
    running_ = false;
    // The reference counter moves on after every recipient, sent or not.
    store_.FinishSend();
    if (done_)
        done_(code, next_);
}
