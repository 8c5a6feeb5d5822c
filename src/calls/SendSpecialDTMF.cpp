/*
 * Sends the part of a dial string from its P or W onward as DTMF tones, one card request at a
 * time. The work is driven by the event loop, PauseTimer and each tone's completion. runPass
 * consumes the suffix character by character. It then waits (for a tone's answer or a P's pause),
 * stops at a W, or finishes. generation_ lets stop() and later starts void any queued pass or late
 * answer.
 */
#include "calls/SendSpecialDTMF.h"

#include "calls/CallLibrary.h"
#include "calls/CallLog.h"

SendSpecialDTMF::SendSpecialDTMF(DialString& dial, CallLibrary& library, DtmfSuffixDisplay& display)
    : dial_(dial), library_(library), display_(display)
{
    PauseTimer.setSingleShot(true);
    PauseTimer.setInterval(PauseMs);
    // The timer itself is the context, so a timeout is dropped once the timer is destroyed with
    // the sender.
    QObject::connect(&PauseTimer, &QTimer::timeout, &PauseTimer, [this] { PauseTimerTimer(); });
}

void SendSpecialDTMF::start()
{
    PauseTimer.stop();
    running_ = true;
    toneOnItsWay_ = false;
    // The generation is bumped before queuing. If stop() or another start() runs first, this
    // queued pass sees a different number and does nothing.
    const std::uint64_t generation = ++generation_;
    QMetaObject::invokeMethod(
        &PauseTimer,
        [this, generation] {
            if (running_ && generation == generation_)
                runPass();
        },
        Qt::QueuedConnection);
}

void SendSpecialDTMF::stop()
{
    running_ = false;
    toneOnItsWay_ = false;
    ++generation_;
    PauseTimer.stop();
}

void SendSpecialDTMF::continueAfterWait()
{
    if (!dial_.paused)
        return;
    dial_.paused = false;
    PauseTimer.stop();
    running_ = true;
    toneOnItsWay_ = false;
    ++generation_;
    runPass();
}

void SendSpecialDTMF::PauseTimerTimer()
{
    if (running_ && !toneOnItsWay_)
        runPass();
}

void SendSpecialDTMF::runPass()
{
    // Every round takes one character off the suffix, so the pass ends; a
    // tone ends the round and the pass goes on with its answer.
    while (running_ && !dial_.suffix.isEmpty()) {
        const QChar c = dial_.suffix.front();
        dial_.suffix.remove(0, 1);
        display_.showSuffixRest(dial_.suffix);
        if (c == u'P') {
            display_.showDialled(dial_.dialPart);
            PauseTimer.start();
            return;
        }
        if (c == u'W') {
            dial_.paused = true;
            display_.showDialled(dial_.suffix);
            break;
        }
        if (isToneCharacter(c)) {
            toneOnItsWay_ = true;
            library_.setDtmf(static_cast<char>(c.unicode()), [this, c, generation = generation_](MecCode code) {
                if (!running_ || generation != generation_)
                    return;
                toneOnItsWay_ = false;
                if (code != 0)
                    qCInfo(callsLog) << "tone" << c << "not sent, code" << code;
                // A tone the card refused still counts as sent, and the pass moves on.
                toneSent(c);
                runPass();
            });
            return;
        }
        // A '+' in the suffix is no tone: it joins the dialled part without a card request.
        toneSent(c);
    }
    finishPass();
}

void SendSpecialDTMF::toneSent(QChar c)
{
    dial_.dialPart += c;
    display_.showDialled(dial_.dialPart);
    display_.showSuffixRest(QString());
}

void SendSpecialDTMF::finishPass()
{
    running_ = false;
    if (dial_.suffix.isEmpty()) {
        display_.showSuffixRest(QString());
        dial_.pending = false;
        dial_.paused = false;
    }
}
