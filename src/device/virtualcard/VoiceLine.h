#pragma once

// The card's voice side: the calls (VoiceCalls), what happens to them in
// time on the card's own clock (the far end answering, the network giving
// up, the ring repeating), and what the client hears of it on the AT port
// (RING or +CRING with +CLIP, +CCWA, NO CARRIER, BUSY, NO ANSWER). The AT
// commands (ServiceVoice.cpp) and the control socket (ControlVoice.cpp) act
// through it. Single-threaded like Modem.

#include "device/virtualcard/AtResult.h"
#include "device/virtualcard/VoiceCalls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace virtualcard {

class Modem;

class VoiceLine {
public:
    // Tones kept for the control socket: the latest ones.
    static constexpr std::size_t MaxTones = 256;

    explicit VoiceLine(Modem& modem);

    const VoiceCalls& calls() const { return calls_; }
    const std::string& tones() const { return tones_; }

    // The client's side. Each is false when the situation does not allow
    // it, and then nothing has changed.
    // A dial the card has already found allowed; the far end's plan for the
    // number starts.
    bool dial(const std::string& number, bool emergency);
    // A dial that waits for its outcome abandoned by the client: the call
    // goes, and NO CARRIER is the dial's result.
    Final abandonDial();
    bool answer();
    void releaseAll();
    bool hold(HoldCode code);
    // +VTS during an active call; the tone is recorded.
    bool tone(char tone);

    // The far side. false when there is no such call; why says it in words.
    std::optional<int> incoming(const std::string& number, std::string* why);
    bool farAnswer(std::optional<int> index);
    // The dialled call does not come about: BUSY, NO ANSWER or, rejected,
    // NO CARRIER.
    bool farFails(Final how);
    bool hangUp(int index);
    bool hangUpAll();
    bool cancel();
    // The ringing call's next RING (+CLIP), or the waiting call's +CCWA,
    // now instead of at the next beat of the card's clock.
    bool ringNow();

    // The card.
    void powerOff();        // every call gone, nothing said
    void serviceChanged();  // radio or registration lost: the calls drop

private:
    void startPlan(std::uint64_t serial, const std::string& number);
    void stopTimers(std::vector<std::uint64_t>& timers);
    // What the dial, or the call in the foreground, came to: the held ATD's
    // result, or an unsolicited code when OK was given at once (nothing for
    // an answered call). Lines: a connect line, before the held result or
    // on its own.
    void dialOutcome(Final result, std::vector<std::string> lines = {});
    // The far end took the dialled call.
    bool dialAnswered(std::uint64_t serial);
    void ended(Ending ending);
    // After every change: an incoming call rings, a call that no longer
    // rings stops.
    void changed();
    void ring(std::uint64_t serial);
    void announceWaiting();

    Modem& modem_;
    VoiceCalls calls_;
    std::string tones_;
    // The timers of the dial in progress and of the ring: cancelled when
    // their call goes, so that a client dialling and hanging up without end
    // leaves no timers behind.
    std::uint64_t dialSerial_ = 0;
    std::vector<std::uint64_t> dialTimers_;
    std::uint64_t ringingSerial_ = 0;
    std::vector<std::uint64_t> ringTimers_;
};

}  // namespace virtualcard
