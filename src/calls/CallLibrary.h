#pragma once

// The library operations the call manager uses, behind an interface so that
// the machine is tested with a recorder; MecCallLibrary passes them to the
// device-control library. Each returns the library's code, 0 for success.

#include "device/MecApi.h"

#include <cstdint>
#include <string>

class CallLibrary {
public:
    virtual ~CallLibrary() = default;

    virtual MecCode dial(const std::string& number) = 0;
    // result: 1 connected, 2 failed, other values failed without a message.
    virtual MecCode answer(std::uint8_t& result) = 0;
    virtual MecCode hangup() = 0;
    virtual MecCode atdAbort() = 0;
    // The +CHLD code: 0, 1, 2, 3, 10 + call id, 20 + call id.
    virtual MecCode sendChld(std::int32_t code) = 0;
    // list arrives zeroed.
    virtual MecCode callList(MEC_CALL_LIST& list) = 0;
    // present: 0 when no earphone is plugged in.
    virtual MecCode checkEarphone(std::uint8_t& present) = 0;
    // list holds MecEmergencyListSize bytes.
    virtual MecCode emergencyList(char* list) = 0;

    // The keypad and the audio controls.
    // One DTMF tone: 0-9, '*' or '#'.
    virtual MecCode setDtmf(char tone) = 0;
    // The loudspeaker level as the card has it, raw 0..255.
    virtual MecCode readEarphoneVolume(std::int32_t& raw) = 0;
    // Bar positions: earphone 0..5, microphone 0..3.
    virtual MecCode setEarphoneVolume(std::int32_t position) = 0;
    virtual MecCode setMicrophoneVolume(std::int32_t position) = 0;
    // MecMicMuted or MecMicNotMuted; anything else is a failure.
    virtual MecCode micMuteState() = 0;
    virtual MecCode setMicMute(bool mute) = 0;
};
