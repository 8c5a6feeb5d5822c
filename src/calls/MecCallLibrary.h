#pragma once

#include "calls/CallLibrary.h"

// The call operations of the device-control library itself.
class MecCallLibrary final : public CallLibrary {
public:
    MecCode dial(const std::string& number) override;
    MecCode answer(std::uint8_t& result) override;
    MecCode hangup() override;
    MecCode atdAbort() override;
    MecCode sendChld(std::int32_t code) override;
    MecCode callList(MEC_CALL_LIST& list) override;
    MecCode checkEarphone(std::uint8_t& present) override;
    MecCode emergencyList(char* list) override;
    MecCode setDtmf(char tone) override;
    MecCode readEarphoneVolume(std::int32_t& raw) override;
    MecCode setEarphoneVolume(std::int32_t position) override;
    MecCode setMicrophoneVolume(std::int32_t position) override;
    MecCode micMuteState() override;
    MecCode setMicMute(bool mute) override;
};
