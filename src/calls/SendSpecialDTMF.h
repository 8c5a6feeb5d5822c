#pragma once

// The DTMF suffix sender: once a dialled call is answered, the rest of a
// dial string with a pause (P) or wait (W) goes out as DTMF tones. A P
// pauses three seconds, a W stops until the Dial button continues.
//
// It runs on the window thread, driven by the window's event loop rather
// than by a thread of its own: each tone goes to the card through the card
// client and the next character follows its answer, a P starts the
// one-shot PauseTimer and the rest follows when it fires. Stopping the
// sender (a call released, all calls over) stops the timer and drops the
// answer of a tone on its way, so nothing more goes out; the number field
// and the SpicalDTMF label change in the order the tones go out, with no
// lock between the sender and the call window. The suffix, the dialled part
// and the paused flag are the machine's DialString.

#include "calls/DialString.h"

#include <QString>
#include <QTimer>

#include <cstdint>

class CallLibrary;

// Where the sender shows its progress.
class DtmfSuffixDisplay {
public:
    virtual ~DtmfSuffixDisplay() = default;
    // SpicalDTMF: what is left of the suffix.
    virtual void showSuffixRest(const QString& rest) = 0;
    // The number field, caret at the end.
    virtual void showDialled(const QString& text) = 0;
};

class SendSpecialDTMF {
public:
    static constexpr int PauseMs = 3000;

    SendSpecialDTMF(DialString& dial, CallLibrary& library, DtmfSuffixDisplay& display);
    SendSpecialDTMF(const SendSpecialDTMF&) = delete;
    SendSpecialDTMF& operator=(const SendSpecialDTMF&) = delete;

    // Sends the suffix up to its end, its next W or its next P. The first
    // tone waits for the event loop, so that what the window is showing
    // now (the answered call) comes before it.
    void start();
    // Nothing more is sent; the suffix is the caller's to drop.
    void stop();
    // The Dial button while stopped at a W: the rest goes on from the
    // character after the W (a P or W there keeps its meaning).
    void continueAfterWait();
    // Started and not yet through its stretch (queued, waiting for a
    // tone's answer, or in a P's pause); stopped at a W it is not running.
    bool running() const { return running_; }

    // PauseTimer: the P's pause is over.
    void PauseTimerTimer();
    QTimer PauseTimer;

private:
    void runPass();
    void toneSent(QChar c);
    void finishPass();

    DialString& dial_;
    CallLibrary& library_;
    DtmfSuffixDisplay& display_;
    bool running_ = false;
    // A tone waits for the card's answer: the pass goes on from there.
    bool toneOnItsWay_ = false;
    // A queued start, or a tone's answer, that a stop or a later start has
    // overtaken is void.
    std::uint64_t generation_ = 0;
};
