#pragma once

// Drives the editor's send to its end as its timers would: the card's
// answers come through the event loop, and each pause (between two parts
// of a long message, between two recipients) is ticked as soon as it
// starts; `atPause(ms)` sees each one first.

#include "Pump.h"
#include "business/SmsPartSender.h"
#include "sms/SmsSendRun.h"
#include "sms/Ui_sms_edit.h"

#include <functional>

inline SmsPartSender* pausingPartSender(SmsSendRun& run)
{
    for (SmsPartSender* sender : run.findChildren<SmsPartSender*>())
        if (sender->pausing())
            return sender;
    return nullptr;
}

inline bool driveSend(TFrmSmsEdit& editor, const std::function<void(int ms)>& atPause = {})
{
    for (;;) {
        const bool waiting = pumpEventsUntil([&] {
            SmsSendRun* run = editor.sendRun();
            return !run || run->pausing() || pausingPartSender(*run);
        });
        SmsSendRun* run = editor.sendRun();
        if (!run)
            return true;
        if (!waiting)
            return false;
        if (run->pausing()) {
            if (atPause)
                atPause(run->Timer_Pause.interval());
            run->Timer_PauseTimer();
        } else if (SmsPartSender* sender = pausingPartSender(*run)) {
            if (atPause)
                atPause(sender->Timer_PartPause.interval());
            sender->Timer_PartPauseTimer();
        }
    }
}
