#include "calls/MecCallLibrary.h"

MecCode MecCallLibrary::dial(const std::string& number)
{
    std::uint8_t unused = 0;
    return MEC_Dial(number.c_str(), &unused);
}

MecCode MecCallLibrary::answer(std::uint8_t& result) { return MEC_Answer(&result); }
MecCode MecCallLibrary::hangup() { return MEC_Hangup(); }
MecCode MecCallLibrary::atdAbort() { return MEC_ATDAbort(); }
MecCode MecCallLibrary::sendChld(std::int32_t code) { return MEC_SendCHLDCommand(code); }
MecCode MecCallLibrary::callList(MEC_CALL_LIST& list) { return MEC_SendCLCCCmd(&list); }
MecCode MecCallLibrary::checkEarphone(std::uint8_t& present) { return MEC_CheckEarPhone(&present); }
MecCode MecCallLibrary::emergencyList(char* list) { return MEC_GetEmergencyCall(list); }
MecCode MecCallLibrary::setDtmf(char tone) { return MEC_SetDTMF(tone); }
MecCode MecCallLibrary::readEarphoneVolume(std::int32_t& raw) { return MEC_ReadEarPhoneVol(&raw); }
MecCode MecCallLibrary::setEarphoneVolume(std::int32_t position) { return MEC_SetEarphoneVol(position); }
MecCode MecCallLibrary::setMicrophoneVolume(std::int32_t position) { return MEC_SetMicrophoneVol(position); }
MecCode MecCallLibrary::micMuteState() { return MEC_GetMicMuteState(); }
MecCode MecCallLibrary::setMicMute(bool mute) { return MEC_SetMicMute(mute ? 1 : 0); }
