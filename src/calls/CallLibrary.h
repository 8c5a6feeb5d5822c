#pragma once

// The library operations the call manager uses, behind an interface so that
// the machine is tested with a recorder; MecCallLibrary passes them to the
// device-control library through the card client. Each answers once through
// its completion, on the window thread: the library's code (0 for success),
// then its outputs (valid only with code 0). Nothing here waits for the card.

#include "business/CardRequest.h"
#include "device/MecApi.h"

#include <array>
#include <cstdint>
#include <string>

// MEC_GetEmergencyCall's entries, as the library fills them.
using EmergencyListBytes = std::array<char, MecEmergencyListSize>;

class CallLibrary {
public:
    virtual ~CallLibrary() = default;

    virtual void dial(const std::string& number, CardDone<> done) = 0;
    // The output: 1 connected, 2 failed, other values failed without a message.
    virtual void answer(CardDone<std::uint8_t> done) = 0;
    virtual void hangup(CardDone<> done) = 0;
    virtual void atdAbort(CardDone<> done) = 0;
    // The +CHLD code: 0, 1, 2, 3, 10 + call id, 20 + call id.
    virtual void sendChld(std::int32_t code, CardDone<> done) = 0;
    virtual void callList(CardDone<MEC_CALL_LIST> done) = 0;
    // The output: 0 when no earphone is plugged in.
    virtual void checkEarphone(CardDone<std::uint8_t> done) = 0;
    virtual void emergencyList(CardDone<EmergencyListBytes> done) = 0;

    // The keypad and the audio controls.
    // One DTMF tone: 0-9, '*' or '#'.
    virtual void setDtmf(char tone, CardDone<> done) = 0;
    // The loudspeaker level as the card has it, raw 0..255.
    virtual void readEarphoneVolume(CardDone<std::int32_t> done) = 0;
    // Bar positions: earphone 0..5, microphone 0..3.
    virtual void setEarphoneVolume(std::int32_t position, CardDone<> done) = 0;
    virtual void setMicrophoneVolume(std::int32_t position, CardDone<> done) = 0;
    // The code is MecMicMuted or MecMicNotMuted; anything else is a failure.
    virtual void micMuteState(CardDone<> done) = 0;
    virtual void setMicMute(bool mute, CardDone<> done) = 0;
};
